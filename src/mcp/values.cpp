/*
 * Builds the JSON that tools return from records already loaded by the caller. Each list builder
 * walks its span once and appends to an array, so an empty span gives [] and not null. Only the
 * action builder needs more than its rows: it joins groups to actions by uuid and consults the
 * store about what an agent may run.
 */
#include "mcp/values.hpp"

#include <nlohmann/json.hpp>

#include "base/time.hpp"
#include "domain/summary.hpp"
#include "mcp/agent_safety.hpp"
#include "records/action.hpp"
#include "records/action_group.hpp"
#include "records/enums_json.hpp"
#include "records/workspace.hpp"
#include "store/catalogue.hpp"
#include "store/versions.hpp"
#include "template/dates.hpp"

namespace quillery {

using nlohmann::json;

std::string mcp_time_text(std::int64_t ms) {
    // The current time replaces an unrepresentable one at whole milliseconds,
    // like every stored time.
    if (!in_calendar_range(ms)) ms = now_ms();
    // By here ms is in calendar range, either as given or replaced by the current time.
    return rfc3339_local(local_date_time_from_ms(ms));
}

json uuid_title_json(std::span<const DraftSummary> rows) {
    json out = json::array();
    // The nested braces become an object because each inner pair starts with a string.
    for (const DraftSummary& row : rows) out.push_back(json{{"title", row.title}, {"uuid", row.uuid}});
    return out;
}

json version_to_mcp_json(std::span<const Version> versions, std::size_t limit) {
    json out = json::array();
    // Both bounds are needed: 3 versions with limit 10 give 3 entries, 12 give the first 10, and
    // limit 0 gives none.
    for (std::size_t i = 0; i < versions.size() && i < limit; ++i) {
        const Version& v = versions[i];
        out.push_back(json{{"at", mcp_time_text(v.created_at)}, {"content", v.content}, {"id", v.id}});
    }
    return out;
}

json workspace_to_mcp_json(std::span<const Workspace> workspaces) {
    json out = json::array();
    for (const Workspace& w : workspaces) {
        json entry = json::object();
        entry["exclude_tags"] = w.exclude_tags;
        // The enumerator's value is the index, so the names must stay in FlagFilter's order.
        entry["flag"] = JsonEnum<FlagFilter>::names[static_cast<std::size_t>(w.flag)];
        entry["name"] = w.name;
        entry["query"] = w.query;
        entry["tags"] = w.tags;
        out.push_back(std::move(entry));
    }
    return out;
}

json action_to_mcp_json(std::span<const ActionGroup> groups, std::span<const Action> all_actions, Store& store) {
    // One judge over the full list serves every entry, including actions that no group lists.
    detail::SafetyJudge judge(all_actions);
    json out = json::array();
    for (const ActionGroup& group : groups) {
        for (const std::string& uuid : group.actions) {
            const Action* action = nullptr;
            // The scan stops at the first match, so a duplicate uuid later in the list is never
            // shown.
            for (const Action& a : all_actions) {
                if (a.uuid == uuid) {
                    action = &a;
                    break;
                }
            }
            if (action == nullptr) continue;
            json steps = json::array();
            for (const Step& step : action->steps) steps.push_back(step_kind_label(step));
            json entry = json::object();
            // The store is asked only for an action the judge turns down; its setting can then
            // still allow the action.
            entry["agent_can_run"] = judge.is_safe(*action, 0) || mcp_allow_any_action(store);
            entry["description"] = action->description;
            entry["group"] = group.name;
            entry["name"] = action->name;
            entry["steps"] = std::move(steps);
            out.push_back(std::move(entry));
        }
    }
    return out;
}

Error app_not_running_error(const Error&) { return Error("Quillery isn't running"); }

}  // namespace quillery
