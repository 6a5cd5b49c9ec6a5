#include "query/list.hpp"

#include "base/text.hpp"
#include "query/search.hpp"

namespace quillery {

namespace {

constexpr std::string_view kUntagged = "NOT EXISTS (SELECT 1 FROM tags x WHERE x.draft_uuid = d.uuid)";

std::string folder_condition(std::uint8_t query_folder, Tab tab) {
    if (query_folder == kAllButTrash) return "d.folder != 2";
    if (query_folder != kNoFolder) return "d.folder = " + std::to_string(query_folder);
    switch (tab) {
        case Tab::Inbox: return "d.folder = 0";
        case Tab::Flagged: return "d.folder != 2 AND d.flagged = 1";
        case Tab::Archive: return "d.folder = 1";
        case Tab::All: return "d.folder != 2";
        case Tab::Trash: return "d.folder = 2";
    }
    return "d.folder = 0";
}

// One parenthesised condition of tag filters joined by AND (mode all) or OR (mode any).
std::string joined_tag_clauses(const std::vector<std::string>& tags, TagMode mode, SqlParams& params,
                               bool untagged_filter) {
    std::string out = "(";
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (i > 0) out += mode == TagMode::All ? " AND " : " OR ";
        if (untagged_filter && tags[i] == UNTAGGED_FILTER) {
            out += kUntagged;
        } else {
            out += tag_clause(tags[i], false, params);
        }
    }
    out += ')';
    return out;
}

void workspace_conditions(const Workspace& ws, std::int64_t now, std::vector<std::string>& conditions,
                          SqlParams& params) {
    if (!is_blank(ws.query)) query_clauses(parse_query(ws.query), conditions, params);
    if (!ws.tags.empty()) conditions.push_back(joined_tag_clauses(ws.tags, ws.tag_mode, params, false));
    for (const auto& tag : ws.exclude_tags) conditions.push_back(tag_clause(tag, true, params));
    if (ws.untagged_only) conditions.emplace_back(kUntagged);
    if (ws.flag == FlagFilter::Flagged) conditions.emplace_back("d.flagged = 1");
    if (ws.flag == FlagFilter::Unflagged) conditions.emplace_back("d.flagged = 0");
    constexpr std::int64_t kDayMs = 86'400'000;
    if (ws.created_days != 0) {
        conditions.emplace_back("d.created_at >= ?");
        params.emplace_back(now - static_cast<std::int64_t>(ws.created_days) * kDayMs);
    }
    if (ws.modified_days != 0) {
        conditions.emplace_back("d.modified_at >= ?");
        params.emplace_back(now - static_cast<std::int64_t>(ws.modified_days) * kDayMs);
    }
}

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

ListSql build_list_sql(const ListRequest& request, std::string_view columns, std::int64_t now) {
    ListSql out;
    std::vector<std::string> conditions;
    const auto parsed = parse_query(request.query);
    conditions.push_back(folder_condition(parsed.folder, request.tab));
    query_clauses(parsed, conditions, out.params);
    if (request.workspace) workspace_conditions(*request.workspace, now, conditions, out.params);
    if (!request.tags.empty()) {
        conditions.push_back(joined_tag_clauses(request.tags, request.tag_mode, out.params, true));
    }

    SortBy key = SortBy::Modified;
    bool descending = true;
    if (request.sort) {
        std::tie(key, descending) = *request.sort;
    } else if (request.workspace) {
        key = request.workspace->sort;
        descending = request.workspace->sort_desc;
    }
    const bool pinned_first = !request.workspace || request.workspace->pinned_first;

    std::string& sql = out.sql;
    sql = "SELECT ";
    sql += columns;
    sql += " FROM drafts d WHERE ";
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        if (i > 0) sql += " AND ";
        sql += conditions[i];
    }
    sql += " ORDER BY ";
    if (pinned_first) sql += "d.pinned DESC, ";
    sql += sort_expression(key);
    sql += descending ? " DESC" : " ASC";
    if (request.limit) {
        sql += " LIMIT ";
        sql += std::to_string(*request.limit);
    }
    return out;
}

}  // namespace quillery
