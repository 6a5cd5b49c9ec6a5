/*
 * Translates a parsed search into SQL conditions on the drafts row d. query_clauses() appends to
 * the caller's condition and parameter lists together, so every "?" must gain its value in the
 * order the marks appear. Full-text terms become one combined test where possible, while tags,
 * flags, patterns and dates each add their own condition. tag_clause() also serves tag filters
 * that come from outside the search text.
 */
#include "base/text.hpp"
#include "query/search.hpp"
#include "domain/draft.hpp"

namespace quillery {

namespace {

constexpr std::string_view kMatch = "d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)";
// The unary plus keeps the rowid from being used as a lookup key, so the
// subquery becomes a membership test on rows the ORDER BY index yields.
constexpr std::string_view kMatchWalk = "+d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)";
// Takes no parameter: the rowids must already be in the temporary table when the statement runs.
constexpr std::string_view kSaved = "d.rowid IN (SELECT rowid FROM temp.list_matches)";
constexpr std::string_view kSavedWalk = "+d.rowid IN (SELECT rowid FROM temp.list_matches)";
// SQLite has no such built-in function, so the connection must have it registered before the
// statement is prepared.
constexpr std::string_view kInSet = "in_match_set(d.rowid)";
constexpr std::string_view kNotMatch = "d.rowid NOT IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)";
constexpr std::string_view kHasTag = "EXISTS (SELECT 1 FROM tags x WHERE x.draft_uuid = d.uuid)";

}  // namespace

std::string match_expression(const ParsedQuery& q) {
    // NOT in FTS5 needs something on its left, so a search with only negative terms has no
    // expression here; query_clauses() handles those terms one by one.
    if (q.groups.empty()) return {};
    std::string out;
    // Groups are joined by AND, the terms within one by OR. Groups {a} and {b, c} with the
    // negative term d give: a AND (b OR c) NOT d.
    for (const auto& group : q.groups) {
        if (!out.empty()) out += " AND ";
        if (group.size() == 1) {
            out += group.front();
            continue;
        }
        out += '(';
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (i > 0) out += " OR ";
            out += group[i];
        }
        out += ')';
    }
    for (const auto& term : q.not_terms) {
        out += " NOT ";
        out += term;
    }
    return out;
}

void query_clauses(const ParsedQuery& q, std::vector<std::string>& conditions, SqlParams& params, bool walk_order,
                   MatchSource source) {
    // This branch and the next add neither the groups nor the negative terms, so the stored
    // matches must come from the whole match expression, exclusions included.
    if (!q.groups.empty() && source == MatchSource::Set) {
        conditions.emplace_back(kInSet);
    } else if (!q.groups.empty() && source == MatchSource::Saved) {
        conditions.emplace_back(walk_order ? kSavedWalk : kSaved);
    } else if (!q.groups.empty()) {
        conditions.emplace_back(walk_order ? kMatchWalk : kMatch);
        params.emplace_back(match_expression(q));
    } else {
        // With no positive term, each negative one gets its own NOT IN test, whatever the source
        // or walk order.
        for (const auto& term : q.not_terms) {
            conditions.emplace_back(kNotMatch);
            params.emplace_back(term);
        }
    }
    for (const auto& [tag, negated] : q.tags) conditions.push_back(tag_clause(tag, negated, params));
    if (q.tagged) conditions.push_back(*q.tagged ? std::string(kHasTag) : "NOT " + std::string(kHasTag));
    if (q.flagged) conditions.emplace_back(*q.flagged ? "d.flagged = 1" : "d.flagged = 0");
    if (q.pinned) conditions.emplace_back(*q.pinned ? "d.pinned = 1" : "d.pinned = 0");
    for (const auto& [pattern, negated] : q.regexes) {
        conditions.emplace_back(negated ? "NOT regexp(?, d.content)" : "regexp(?, d.content)");
        params.emplace_back(pattern);
    }
    for (const auto& date : q.dates) {
        // Column and comparison become SQL text and must come from a fixed set of names and
        // operators; just the instant is bound.
        conditions.push_back("d." + date.column + " " + date.comparison + " ?");
        params.emplace_back(date.ms);
    }
    if (q.syntax) {
        conditions.emplace_back("d.syntax = ?");
        params.emplace_back(*q.syntax);
    }
}

std::string tag_clause(std::string_view tag, bool negated, SqlParams& params) {
    std::string normal = normalize_tag(tag);
    std::string inner;
    std::optional<std::string> prefix;
    // A trailing "::" asks for what lies under a prefix. The colons are stripped and exactly two
    // put back, so if "work:::" normalises to itself, the pattern is "work::%", which does not
    // match plain "work".
    if (trim_end(tag).ends_with("::")) {
        while (!normal.empty() && normal.back() == ':') normal.pop_back();
        prefix = normal + "::";
    } else if (char_count(normal) >= 2 && normal.ends_with("::")) {
        prefix = normal;
    }
    if (prefix) {
        inner = "x.tag LIKE ? ESCAPE '\\'";
        params.emplace_back(escape_like(*prefix) + "%");
    } else {
        // A plain tag matches itself and its children: "work" finds "work" and "work/home" but not
        // "workshop".
        inner = "(x.tag = ? OR x.tag LIKE ? ESCAPE '\\')";
        // Built before normal is moved from on the next line.
        std::string children = escape_like(normal) + "/%";
        params.emplace_back(std::move(normal));
        params.emplace_back(std::move(children));
    }
    // The negation covers the whole EXISTS, so it means no tag of the draft matches, not that some
    // other tag exists.
    std::string condition = negated ? "NOT " : "";
    condition += "EXISTS (SELECT 1 FROM tags x WHERE x.draft_uuid = d.uuid AND ";
    condition += inner;
    condition += ')';
    return condition;
}

}  // namespace quillery
