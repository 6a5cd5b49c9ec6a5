#pragma once
// Two guards around what an agent does through the MCP server: the audit log
// of every draft it creates or changes and every action it runs, and the
// test of which actions it may run at all.
//
//     if (!agent_may_run_action(store, action)) return fail(...);
//     append_audit_log("run_action", detail);

#include <cstddef>
#include <initializer_list>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quillery {

class Store;
struct Action;

// The audit file in the data folder. It only grows: nothing rotates, trims or reads it.
inline constexpr std::string_view MCP_AUDIT_FILE = "mcp-audit.log";
// The deepest include an agent-safe action may reach; the action asked about is at 0.
inline constexpr std::size_t AGENT_INCLUDE_DEPTH_LIMIT = 7;

// Appends "{local time} {label} {detail}\n" to the audit file in the data
// folder, creating it (0666 less the umask) when missing. The time is RFC
// 3339 with the local offset and a fraction of 3, 6 or 9 digits only when
// there is one; the detail is compact JSON, so a call is always one line.
// Each line is its own open in append mode, so several servers can share the
// file. Never fails: a line that cannot be written is lost silently.
void append_audit_log(std::string_view label, const nlohmann::json& detail);
// The same with the detail given as compact JSON text, in pieces written
// one after the other (a long detail is not copied into one line first).
void append_audit_log_parts(std::string_view label, std::initializer_list<std::string_view> detail);

// True when neither the action nor any action it includes, down to the depth
// limit, has a step that reaches outside the library ("file", "open_url",
// "mail", "script", "shell", "http", "kova"). An include is followed with the
// store's action lookup by name; one that names no action, that reaches past
// the limit (an action that includes itself does), or whose name holds
// template syntax ("[[", "{{", "%%": the run looks up the rendered name,
// which the test cannot know) makes the verdict false, and so does a store
// whose actions cannot be read. Callers pass depth 0.
bool action_is_agent_safe(const Action& action, Store& store, std::size_t depth);
// The same over an already loaded list of every stored action.
bool action_is_agent_safe(const Action& action, std::span<const Action> all_actions, std::size_t depth);

// Whether the user lets agents run every action: the setting
// "mcp_allow_any_action" is exactly "true" or exactly "1" (a setting that
// cannot be read allows nothing).
bool mcp_allow_any_action(Store& store);

// The agent rule: the action is agent-safe or, only when it is not, the user
// allows any action.
bool agent_may_run_action(Store& store, const Action& action);

namespace detail {

// Judges actions over one loaded list, remembering each verdict by action and
// depth, so that includes that fan out (each action including the next one
// several times) cost one judgement per action and depth, not one per path.
class SafetyJudge {
public:
    explicit SafetyJudge(std::span<const Action> all_actions);

    bool is_safe(const Action& action, std::size_t depth);

private:
    bool stored_is_safe(std::size_t index, std::size_t depth);
    std::span<const Action> all_;
    // Per stored action and depth: 0 not judged yet, 1 safe, 2 unsafe.
    std::vector<std::uint8_t> verdicts_;
};

}  // namespace detail

}  // namespace quillery
