#include <algorithm>
#include <optional>

#include "query/list.hpp"
#include "query/plan_choice.hpp"
#include "query/search.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

// A term in this many drafts or more makes reading every match and sorting
// them cost more than walking the list order until the page is full: the
// walk tests about limit × drafts / matches rows, the other plan reads every
// match's row. At 100,000 drafts, "Inbox" (in 35,000) took 80 ms by its
// matches and 10 ms by the walk.
constexpr std::uint64_t COMMON_DRAFTS = 2000;
// Past this many index terms under one prefix the count stops: the prefix is
// common enough.
constexpr int PREFIX_TERMS = 64;

char ascii_lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// How many drafts hold the word (or, for a prefix, some word starting with it),
// as the index counts them; nothing when it cannot be told. Only ASCII words
// are looked up: the index folds other letters in ways this does not repeat.
std::optional<std::uint64_t> word_drafts(Store& store, std::string_view word, bool prefix) {
    std::string term;
    for (char c : word) {
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
        term += ascii_lower_char(c);
    }
    if (term.empty()) return std::nullopt;
    if (!prefix) {
        auto stmt = store.prepare("SELECT doc FROM temp.drafts_vocab WHERE term = ?");
        if (!stmt) return std::nullopt;
        stmt->bind(1, term);
        auto doc = stmt->scalar<std::int64_t>();
        if (!doc) return std::nullopt;
        return *doc ? static_cast<std::uint64_t>(std::max<std::int64_t>(**doc, 0)) : 0;
    }
    std::string end = term;
    ++end.back();  // ASCII, so the next byte value is still a character below 0x80
    auto stmt = store.prepare("SELECT doc FROM temp.drafts_vocab WHERE term >= ? AND term < ? LIMIT " +
                              std::to_string(PREFIX_TERMS));
    if (!stmt) return std::nullopt;
    stmt->bind(1, term).bind(2, end);
    std::uint64_t sum = 0;
    int terms = 0;
    while (true) {
        auto more = stmt->step();
        if (!more) return std::nullopt;
        if (!*more) break;
        auto doc = stmt->row().get<std::int64_t>(0);
        if (!doc) return std::nullopt;
        sum += static_cast<std::uint64_t>(std::max<std::int64_t>(*doc, 0));
        ++terms;
    }
    if (terms == PREFIX_TERMS) return COMMON_DRAFTS;
    return sum;
}

// At most how many drafts one term of the search language matches: a phrase
// no more than its rarest word. Terms look like `column : "w1 w2"*`.
std::optional<std::uint64_t> term_drafts(Store& store, std::string_view term) {
    const auto open = term.find('"');
    const auto close = term.rfind('"');
    if (open == std::string_view::npos || close <= open) return std::nullopt;
    const bool prefix = term.substr(close + 1) == "*";
    std::string_view words = term.substr(open + 1, close - open - 1);
    std::optional<std::uint64_t> least;
    while (!words.empty()) {
        const auto space = words.find(' ');
        const auto word = words.substr(0, space);
        words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
        auto n = word_drafts(store, word, prefix && words.empty());
        if (!n) return std::nullopt;
        least = least ? std::min(*least, *n) : *n;
    }
    return least;
}

// At most how many drafts the full-text groups match together: every group
// must match, and a group matches no more than the sum of its terms.
std::optional<std::uint64_t> matching_drafts(Store& store, const ParsedQuery& parsed) {
    std::optional<std::uint64_t> least;
    for (const auto& group : parsed.groups) {
        std::uint64_t sum = 0;
        for (const auto& term : group) {
            auto n = term_drafts(store, term);
            if (!n) return std::nullopt;
            sum += *n;
        }
        least = least ? std::min(*least, sum) : sum;
    }
    return least;
}

}  // namespace

namespace {

// Whether the walk can serve the request at all: a page of the order the
// indexes keep (pinned first, newest first by modification) with search terms.
bool walkable(const ListRequest& request, const ParsedQuery& parsed) {
    if (!request.limit) return false;
    const SortBy key = request.sort ? request.sort->first
                       : request.workspace ? request.workspace->sort
                                           : SortBy::Modified;
    const bool pinned_first = !request.workspace || request.workspace->pinned_first;
    return key == SortBy::Modified && pinned_first && !parsed.groups.empty();
}

ListPlan plan_for(const ListRequest& request, std::uint64_t drafts) {
    const std::uint64_t common = std::max<std::uint64_t>(COMMON_DRAFTS, *request.limit * 20);
    return drafts >= common ? ListPlan::BySortOrder : ListPlan::ByMatches;
}

}  // namespace

ListPlan choose_list_plan(Store& store, const ListRequest& request) {
    const ParsedQuery parsed = parse_query(request.query);
    if (!walkable(request, parsed)) return ListPlan::ByMatches;
    if (!store.exec("CREATE VIRTUAL TABLE IF NOT EXISTS temp.drafts_vocab USING fts5vocab(main, drafts_fts, row)"))
        return ListPlan::ByMatches;
    const auto drafts = matching_drafts(store, parsed);
    if (!drafts) return ListPlan::ByMatches;
    return plan_for(request, *drafts);
}

bool walks_when_common(const ListRequest& request) { return walkable(request, parse_query(request.query)); }

ListPlan choose_list_plan(const ListRequest& request, std::uint64_t matching_drafts) {
    if (!walks_when_common(request)) return ListPlan::ByMatches;
    return plan_for(request, matching_drafts);
}

ListSql plan_list_sql(Store& store, const ListRequest& request, std::string_view columns, MatchSource matches) {
    return build_list_sql(request, columns, now_ms(), choose_list_plan(store, request), matches);
}

}  // namespace quillery
