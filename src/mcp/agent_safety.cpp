#include "mcp/agent_safety.hpp"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "paths/paths.hpp"
#include "records/action.hpp"
#include "records/json_write.hpp"
#include "records/settings.hpp"
#include "store/catalogue.hpp"
#include "store/settings_store.hpp"
#include "template/dates.hpp"

namespace quillery {

namespace {

// Steps that reach outside the library: files, URLs, mail, scripts, shell
// commands, HTTP and the Kova app.
bool reaches_outside(const Step& step) {
    return std::holds_alternative<Step::File>(step) || std::holds_alternative<Step::OpenUrl>(step) ||
           std::holds_alternative<Step::Mail>(step) || std::holds_alternative<Step::Script>(step) ||
           std::holds_alternative<Step::Shell>(step) || std::holds_alternative<Step::Http>(step) ||
           std::holds_alternative<Step::Kova>(step);
}

// A name the run renders as a template before it looks the action up: what it
// names is only known at run time.
bool holds_template_syntax(std::string_view name) {
    return name.find("[[") != std::string_view::npos || name.find("{{") != std::string_view::npos ||
           name.find("%%") != std::string_view::npos;
}

constexpr std::uint8_t UNJUDGED = 0, SAFE = 1, UNSAFE = 2;

}  // namespace

namespace detail {

SafetyJudge::SafetyJudge(std::span<const Action> all_actions)
    : all_(all_actions), verdicts_(all_actions.size() * (AGENT_INCLUDE_DEPTH_LIMIT + 1), UNJUDGED) {}

bool SafetyJudge::is_safe(const Action& action, std::size_t depth) {
    if (depth > AGENT_INCLUDE_DEPTH_LIMIT) return false;
    for (const Step& step : action.steps) {
        if (reaches_outside(step)) return false;
        if (const auto* include = std::get_if<Step::IncludeAction>(&step)) {
            if (holds_template_syntax(include->name)) return false;
            const auto found = find_action_index(all_, include->name);
            if (!found || !stored_is_safe(*found, depth + 1)) return false;
        }
    }
    return true;
}

bool SafetyJudge::stored_is_safe(std::size_t index, std::size_t depth) {
    if (depth > AGENT_INCLUDE_DEPTH_LIMIT) return false;
    std::uint8_t& verdict = verdicts_[index * (AGENT_INCLUDE_DEPTH_LIMIT + 1) + depth];
    if (verdict == UNJUDGED) verdict = is_safe(all_[index], depth) ? SAFE : UNSAFE;
    return verdict == SAFE;
}

}  // namespace detail

bool action_is_agent_safe(const Action& action, std::span<const Action> all_actions, std::size_t depth) {
    detail::SafetyJudge judge(all_actions);
    return judge.is_safe(action, depth);
}

bool action_is_agent_safe(const Action& action, Store& store, std::size_t depth) {
    // Includes that cannot be looked up cannot be judged: not safe.
    const auto all = load_actions(store);
    return all && action_is_agent_safe(action, *all, depth);
}

bool mcp_allow_any_action(Store& store) {
    // A setting that cannot be read allows nothing.
    const auto value = get_setting(store, SETTING_MCP_ALLOW_ANY_ACTION);
    return value && *value && (**value == "true" || **value == "1");
}

bool agent_may_run_action(Store& store, const Action& action) {
    return action_is_agent_safe(action, store, 0) || mcp_allow_any_action(store);
}

void append_audit_log(std::string_view label, const nlohmann::json& detail) {
    std::string text;
    write_json_value(text, detail);
    append_audit_log_parts(label, {text});
}

void append_audit_log_parts(std::string_view label, std::initializer_list<std::string_view> detail) {
    std::string head = rfc3339_local(local_date_time_now());
    head += ' ';
    head += label;
    head += ' ';
    std::vector<std::string_view> parts{head};
    parts.insert(parts.end(), detail.begin(), detail.end());
    parts.emplace_back("\n");

    const auto path = app_data_dir() / MCP_AUDIT_FILE;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // One writev for the whole line, so lines of servers sharing the file
    // do not mix; the rest of a short write follows.
    std::size_t at = 0;
    while (at < parts.size()) {
        std::vector<iovec> pieces;
        for (std::size_t i = at; i < parts.size() && pieces.size() < IOV_MAX; ++i) {
            pieces.push_back(iovec{const_cast<char*>(parts[i].data()), parts[i].size()});
        }
        const ssize_t n = ::writev(fd, pieces.data(), static_cast<int>(pieces.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        auto left = static_cast<std::size_t>(n);
        while (at < parts.size() && left >= parts[at].size()) left -= parts[at++].size();
        if (at < parts.size()) parts[at].remove_prefix(left);
    }
    ::close(fd);
}

}  // namespace quillery
