/*
 * Turns search text into a ParsedQuery in one pass. for_each_token cuts the text at white space
 * outside quotes, and parse_query takes each token as a connective, a pattern, a tagged word, a
 * key filter or, failing those, a free word. Words pass through fts_term, which rebuilds them as
 * quoted full-text terms, and push_term then files them. The pending_or flag travels between these
 * steps so that an OR can join the next positive term to the group before it. Input that yields
 * nothing usable is dropped without an error.
 */
#include "base/text.hpp"
#include "base/time.hpp"
#include "query/date_value.hpp"
#include "query/search.hpp"
#include "records/enums.hpp"

namespace quillery {

namespace {

// Hands each token of search text to `each` in order while it returns
// true. Quotes ('"', and '/' at the start of a token or after a leading '-')
// keep white space inside the token and stay part of it.
template <class Each>
void for_each_token(std::string_view text, Each each) {
    std::string token;
    char32_t quote = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = decode_utf8(text, pos);
        const auto raw = text.substr(start, pos - start);
        if (quote != 0) {
            token += raw;
            if (c == quote) quote = 0;
        } else if (is_white_space(c)) {
            if (!token.empty() && !each(std::move(token))) return;
            token.clear();
        } else {
            // A slash opens a quote only at the start of a token or after a lone '-', so and/or
            // stays an ordinary word while -/a b/ is one token. A quote that is never closed runs
            // to the end of the text.
            if (c == '"' || (c == '/' && (token.empty() || token == "-"))) quote = c;
            token += raw;
        }
    }
    if (!token.empty()) each(std::move(token));
}

std::vector<std::string> tokenize(std::string_view text) {
    std::vector<std::string> tokens;
    for_each_token(text, [&](std::string token) {
        tokens.push_back(std::move(token));
        return true;
    });
    return tokens;
}

bool is_word_char(char32_t c) { return c == '_' || is_alphanumeric(c); }

std::string_view strip_quotes(std::string_view s) {
    while (!s.empty() && s.front() == '"') s.remove_prefix(1);
    while (!s.empty() && s.back() == '"') s.remove_suffix(1);
    return s;
}

// The "is:" / "flag:" words.
void apply_is_word(ParsedQuery& q, const std::string& word, bool negated) {
    // The caller has lower-cased the word. Negation flips either list, so -is:unflagged sets
    // flagged to true, just as is:flagged does. A later filter overwrites an earlier one.
    static const char* const yes[] = {"1", "yes", "true", "any", "flagged"};
    static const char* const no[] = {"0", "no", "false", "none", "unflagged"};
    for (const char* w : yes) {
        if (word == w) {
            q.flagged = !negated;
            return;
        }
    }
    for (const char* w : no) {
        if (word == w) {
            q.flagged = negated;
            return;
        }
    }
    if (word == "pinned") q.pinned = !negated;
    else if (word == "tagged") q.tagged = !negated;
    else if (word == "untagged") q.tagged = negated;
    else if (word == "archived") q.folder = static_cast<std::uint8_t>(folder_code(Folder::Archive));
    else if (word == "trashed") q.folder = static_cast<std::uint8_t>(folder_code(Folder::Trash));
}

// Applies a key:value token. Returns false when the key is not one of the
// language's keys, so that the token counts as a free word.
bool apply_key(ParsedQuery& q, std::string_view token, bool negated, bool& pending_or, std::int64_t now) {
    // Only the first colon splits the token, so a value may hold further colons.
    const auto colon = token.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string key = to_lower(token.substr(0, colon));
    const auto value = strip_quotes(token.substr(colon + 1));

    if (key == "#" || key == "tag" || key == "tags") {
        q.tags.emplace_back(to_lower(value), negated);
    } else if (key == "is" || key == "flag") {
        apply_is_word(q, to_lower(value), negated);
    } else if (key == "in" || key == "folder") {
        if (ascii_iequals(value, "all")) {
            q.folder = kAllButTrash;
        } else {
            const auto folder = parse_folder(value);
            q.folder = folder ? static_cast<std::uint8_t>(folder_code(*folder)) : kAllButTrash;
        }
    } else if (key == "title") {
        // The added quotes make fts_term treat the value as a phrase and leave out the trailing
        // '*': title:foo becomes title : "foo", which matches the whole word and not its prefixes.
        const std::string phrase = "\"" + std::string(value) + "\"";
        if (auto term = fts_term(phrase, "title")) push_term(q, std::move(*term), negated, pending_or);
    } else if (key == "syntax") {
        q.syntax = to_lower(value);
    } else if (key == "created" || key == "modified" || key == "accessed") {
        if (auto filter = read_date_value(key + "_at", value, now)) q.dates.push_back(std::move(*filter));
    } else {
        // Any later ':' would make the key hold a ':', which no key does.
        return false;
    }
    // A known key is consumed even when its value gave no filter, so an unreadable date does not
    // turn into a word search.
    return true;
}

}  // namespace

std::size_t count_query_tokens(std::string_view text, std::size_t limit) {
    std::size_t count = 0;
    // Returning false stops the scan: with a limit of 3, the fourth token raises the count to 4
    // and the rest is left unread.
    for_each_token(text, [&](std::string) { return ++count <= limit; });
    return count;
}

std::optional<std::string> fts_term(std::string_view text, std::optional<std::string_view> column) {
    auto t = trim(text);
    if (t.empty()) return std::nullopt;
    bool phrase = false;
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // quote.
    if (t.size() > 1 && t.front() == '"' && t.back() == '"') {
        t = t.substr(1, t.size() - 2);
        phrase = true;
    }
    std::string words;
    std::size_t count = 0;
    bool in_word = false;
    std::size_t pos = 0;
    while (pos < t.size()) {
        const std::size_t start = pos;
        const char32_t c = decode_utf8(t, pos);
        if (is_word_char(c)) {
            // Each run of other characters becomes a single space, and only between words, so
            // foo--bar gives "foo bar"*. Quotes and operators in the text therefore never reach
            // the full-text expression.
            if (!in_word && count > 0) words += ' ';
            if (!in_word) ++count;
            words += t.substr(start, pos - start);
            in_word = true;
        } else {
            in_word = false;
        }
    }
    if (count == 0) return std::nullopt;
    std::string term;
    if (column) {
        term += *column;
        term += " : ";
    }
    term += '"';
    term += words;
    term += '"';
    if (!phrase) term += '*';
    return term;
}

void push_term(ParsedQuery& q, std::string term, bool negated, bool& pending_or) {
    if (negated) {
        // A negated term also uses up a pending OR: a OR -b c gives the groups {a} and {c}, with b
        // excluded.
        q.not_terms.push_back(std::move(term));
    } else if (pending_or && !q.groups.empty()) {
        q.groups.back().push_back(std::move(term));
    } else {
        q.groups.push_back({std::move(term)});
    }
    pending_or = false;
}

ParsedQuery parse_query(std::string_view text) {
    ParsedQuery q;
    bool pending_or = false;
    // Read once, so that all date filters of a query are measured from the same moment.
    const auto now = now_ms();
    for (const auto& whole : tokenize(text)) {
        if (whole == "|" || whole == "OR") {
            pending_or = true;
            continue;
        }
        // Skipped without touching pending_or, since separate groups must all match anyway.
        if (whole == "AND") continue;
        std::string_view token = whole;
        bool negated = false;
        if (token.size() >= 2 && token.front() == '-') {
            negated = true;
            token.remove_prefix(1);
        }
        if (token.size() >= 2 && token.front() == '/' && token.back() == '/') {
            q.regexes.emplace_back(std::string(token.substr(1, token.size() - 2)), negated);
            continue;
        }
        const std::string lower = to_lower(token);
        if (lower == "tagged" || lower == "untagged") {
            q.tagged = (lower == "tagged") != negated;
            continue;
        }
        // Filters other than title leave pending_or set, so in a OR tag:x b the word b still joins
        // the group of a.
        if (apply_key(q, token, negated, pending_or, now)) continue;
        if (auto term = fts_term(token)) push_term(q, std::move(*term), negated, pending_or);
    }
    return q;
}

}  // namespace quillery
