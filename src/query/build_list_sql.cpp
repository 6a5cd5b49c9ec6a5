/*
 * Turns a list request into one SELECT over drafts with its bound values. The helpers append
 * conditions and, in step with them, the values for their "?" marks; the marks are positional, so
 * joining must keep the order in which the conditions were added. The folder comes first, then the
 * request's search, the workspace's filters and the request's tags. Sort order and limit are
 * written straight into the text and bind nothing.
 */
#include "query/list.hpp"

#include <algorithm>
#include <cstdint>

#include "base/text.hpp"
#include "query/search.hpp"

namespace quillery {

namespace {

constexpr std::string_view kUntagged = "NOT EXISTS (SELECT 1 FROM tags x WHERE x.draft_uuid = d.uuid)";

// SQLite parses "a AND b AND c ..." one tree level per operator and refuses
// expressions deeper than 1000 levels. Up to this many parts are joined flat,
// as usual; longer lists (only from hostile or generated search text) are
// joined in parenthesised chunks, which means the same and stays shallow.
constexpr std::size_t kFlatJoin = 200;

// Joins the parts in their given order. 450 parts become three chunks of 200, 200 and 50, each
// joined flat inside parentheses, and then the three are joined. Beyond 40,000 parts there are
// more than 200 chunks, so the last call nests once more. The regrouping keeps the meaning because
// AND and OR are associative; another separator might not allow it.
void append_joined(std::string& out, const std::vector<std::string>& parts, std::string_view separator) {
    if (parts.size() <= kFlatJoin) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) out += separator;
            out += parts[i];
        }
        return;
    }
    std::vector<std::string> chunks;
    for (std::size_t start = 0; start < parts.size(); start += kFlatJoin) {
        const auto end = std::min(parts.size(), start + kFlatJoin);
        std::string chunk = "(";
        append_joined(chunk, {parts.begin() + static_cast<std::ptrdiff_t>(start), parts.begin() + static_cast<std::ptrdiff_t>(end)},
                      separator);
        chunk += ')';
        chunks.push_back(std::move(chunk));
    }
    append_joined(out, chunks, separator);
}

// The conditions below spell the folders by their codes.
static_assert(folder_code(Folder::Inbox) == 0 && folder_code(Folder::Archive) == 1 &&
              folder_code(Folder::Trash) == 2);

std::string folder_condition(std::uint8_t query_folder, Tab tab) {
    // A folder named in the search text wins over the tab. This special value has to be tested
    // before the next line, which would write it out as if it were a folder code.
    if (query_folder == kAllButTrash) return "d.folder != 2";
    if (query_folder != kNoFolder) return "d.folder = " + std::to_string(query_folder);
    switch (tab) {
        case Tab::Inbox: return "d.folder = 0";
        // The bare AND needs no parentheses because the caller joins this condition to the others
        // with AND.
        case Tab::Flagged: return "d.folder != 2 AND d.flagged = 1";
        case Tab::Archive: return "d.folder = 1";
        case Tab::All: return "d.folder != 2";
        case Tab::Trash: return "d.folder = 2";
    }
    // Reached only when tab holds a value outside the enumerators above.
    return "d.folder = 0";
}

// One parenthesised condition of tag filters joined by AND (mode all) or OR (mode any).
std::string joined_tag_clauses(const std::vector<std::string>& tags, TagMode mode, SqlParams& params,
                               bool untagged_filter) {
    std::vector<std::string> clauses;
    clauses.reserve(tags.size());
    for (const auto& tag : tags) {
        // The marker is honoured for a request's own tags; a workspace passes false, and there the
        // same text is treated as an ordinary tag. This clause has no "?" and so adds no value.
        if (untagged_filter && tag == UNTAGGED_FILTER) {
            clauses.emplace_back(kUntagged);
        } else {
            clauses.push_back(tag_clause(tag, false, params));
        }
    }
    // AND binds tighter than OR in SQL, so without the parentheses an any-mode list would mix with
    // the neighbouring conditions. Callers skip an empty tag list, which would give "()", not a
    // valid condition.
    std::string out = "(";
    append_joined(out, clauses, mode == TagMode::All ? " AND " : " OR ");
    out += ')';
    return out;
}

void workspace_conditions(const Workspace& ws, std::int64_t now, std::vector<std::string>& conditions,
                          SqlParams& params, bool walk_order) {
    if (!is_blank(ws.query)) query_clauses(parse_query(ws.query), conditions, params, walk_order);
    if (!ws.tags.empty()) conditions.push_back(joined_tag_clauses(ws.tags, ws.tag_mode, params, false));
    for (const auto& tag : ws.exclude_tags) conditions.push_back(tag_clause(tag, true, params));
    if (ws.untagged_only) conditions.emplace_back(kUntagged);
    if (ws.flag == FlagFilter::Flagged) conditions.emplace_back("d.flagged = 1");
    if (ws.flag == FlagFilter::Unflagged) conditions.emplace_back("d.flagged = 0");
    // Zero days means no window. Otherwise the window runs back from now, not from midnight: 7
    // days keeps drafts created at or after now - 7 * DAY_MS.
    if (ws.created_days != 0) {
        conditions.emplace_back("d.created_at >= ?");
        params.emplace_back(now - static_cast<std::int64_t>(ws.created_days) * DAY_MS);
    }
    if (ws.modified_days != 0) {
        conditions.emplace_back("d.modified_at >= ?");
        params.emplace_back(now - static_cast<std::int64_t>(ws.modified_days) * DAY_MS);
    }
}

// Maps the key to fixed SQL text, since a column cannot be bound as a value. NOCASE folds ASCII
// letters only, and length() of a text counts characters, not bytes.
std::string_view sort_expression(SortBy key) {
    switch (key) {
        case SortBy::Modified: return "d.modified_at";
        case SortBy::Created: return "d.created_at";
        case SortBy::Accessed: return "d.accessed_at";
        case SortBy::Title: return "d.title COLLATE NOCASE";
        case SortBy::Size: return "length(d.content)";
    }
    return "d.modified_at";
}

}  // namespace

ListSql build_list_sql(const ListRequest& request, std::string_view columns, std::int64_t now, ListPlan plan,
                       MatchSource matches) {
    ListSql out;
    std::vector<std::string> conditions;
    const auto parsed = parse_query(request.query);
    const bool walk = plan == ListPlan::BySortOrder;
    // This condition is present for every request, so the WHERE below never ends up empty.
    conditions.push_back(folder_condition(parsed.folder, request.tab));
    query_clauses(parsed, conditions, out.params, walk, matches);
    if (request.workspace) workspace_conditions(*request.workspace, now, conditions, out.params, walk);
    if (!request.tags.empty()) {
        conditions.push_back(joined_tag_clauses(request.tags, request.tag_mode, out.params, true));
    }

    SortBy key = SortBy::Modified;
    bool descending = true;
    // The request's own sort replaces the workspace's key and direction together, but leaves the
    // workspace's pinned_first in force.
    if (request.sort) {
        std::tie(key, descending) = *request.sort;
    } else if (request.workspace) {
        key = request.workspace->sort;
        descending = request.workspace->sort_desc;
    }
    const bool pinned_first = !request.workspace || request.workspace->pinned_first;

    std::string& sql = out.sql;
    sql = "SELECT ";
    // The columns go in as raw SQL, so they must come from code and refer to the table as d.
    sql += columns;
    sql += " FROM drafts d WHERE ";
    append_joined(sql, conditions, " AND ");
    sql += " ORDER BY ";
    if (pinned_first) sql += "d.pinned DESC, ";
    sql += sort_expression(key);
    sql += descending ? " DESC" : " ASC";
    if (request.limit) {
        // SQLite reads a literal beyond the signed 64-bit range as a float and
        // then refuses it; such a limit means no limit at all.
        constexpr auto kMaxLimit = static_cast<std::uint64_t>(INT64_MAX);
        sql += " LIMIT ";
        sql += std::to_string(std::min(*request.limit, kMaxLimit));
    }
    return out;
}

}  // namespace quillery
