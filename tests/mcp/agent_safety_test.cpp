/*
 * Checks which actions an agent may run through the MCP server, and what the server's audit log
 * records. The verdict tests save actions in the fixture's store and then ask about an action that
 * may include them by name, so included names resolve against what was saved first. One unsafe
 * step, an include that cannot be resolved, a cycle or too deep a chain is enough to refuse the
 * action. A user setting, read from the same store, lifts the refusal. The log tests call the
 * append function and read the file back from the fixture's directory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/agent_safety.hpp"
#include "mcp_fixture.hpp"
#include "store/settings_store.hpp"
#include "support/pattern.hpp"
#include "support/read_ok.hpp"
#include "support/tz_scope.hpp"

using namespace quillery;
using nlohmann::json;

namespace {

class AgentSafety : public quillery::testing::McpLibrary {
protected:
    // The last argument is the depth of the action asked about. At 0, the actions it includes
    // directly are judged at depth 1.
    bool safe(const Action& a) { return action_is_agent_safe(a, *store, 0); }
    // The result is never put in the store, so only the actions its steps include have to be saved
    // beforehand.
    Action unsaved(std::vector<Step> steps) {
        Action a = default_action();
        a.steps = std::move(steps);
        return a;
    }
};

TEST_F(AgentSafety, StepKindsThatReachOutsideTheLibrary) {
    struct Case {
        Step step;
        bool safe;
    };
    // The steps are default-constructed, so each verdict here comes from the kind alone. Includes
    // have a test of their own because their verdict depends on the target.
    const Case cases[] = {
        {Step::Clipboard{}, true},    {Step::InsertText{}, true}, {Step::CreateDraft{}, true},
        {Step::AppendToDraft{}, true}, {Step::File{}, false},     {Step::OpenUrl{}, false},
        {Step::Mail{}, false},        {Step::Message{}, true},    {Step::Prompt{}, true},
        {Step::DefineTag{}, true},    {Step::SetDraft{}, true},   {Step::Script{}, false},
        {Step::Shell{}, false},       {Step::Http{}, false},      {Step::Kova{}, false},
        {Step::LoadWorkspace{}, true}, {Step::OpenDraft{}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(safe(unsaved({c.step})), c.safe) << step_kind_label(c.step);
        // Safe steps before an unsafe one do not save it.
        EXPECT_EQ(safe(unsaved({Step::Clipboard{}, Step::OpenDraft{}, c.step})), c.safe) << step_kind_label(c.step);
    }
    // An action without steps reaches nothing, so it counts as safe.
    EXPECT_TRUE(safe(unsaved({})));
}

TEST_F(AgentSafety, IncludesAreFollowed) {
    put_action("Tidy", {Step::SetDraft{}});
    put_action("Post", {Step::Http{}});
    put_action("Self", {Step::IncludeAction{"self"}});  // names are matched ignoring ASCII case
    // Each of this pair includes the other, so judging them must end in a refusal, not in endless
    // recursion.
    put_action("Ping", {Step::IncludeAction{"Pong"}});
    put_action("Pong", {Step::IncludeAction{"Ping"}});
    // Its only step is safe, so the refusal of this name below can come only from the marks in it.
    put_action("[[x]]", {Step::Clipboard{}});

    EXPECT_TRUE(safe(unsaved({Step::IncludeAction{" tidy "}})));
    EXPECT_FALSE(safe(unsaved({Step::IncludeAction{"Post"}})));
    EXPECT_FALSE(safe(unsaved({Step::IncludeAction{"Nobody"}})));
    EXPECT_FALSE(safe(unsaved({Step::IncludeAction{"Self"}})));
    EXPECT_FALSE(safe(unsaved({Step::IncludeAction{"Ping"}})));
    // The run looks up the rendered name: what such a name reaches is unknown
    // here, even when an action happens to carry the unrendered name.
    for (const char* name : {"[[x]]", "{{Tidy}}", "%%Tidy%%", "Ti[[title]]"}) {
        EXPECT_FALSE(safe(unsaved({Step::IncludeAction{name}}))) << name;
    }
}

TEST_F(AgentSafety, ChainsStopAtTheDepthLimit) {
    // "C1" includes "C2" ... each safe; the action asked about includes C1.
    auto chain_of = [&](int length, const std::string& prefix) {
        for (int i = 1; i <= length; ++i) {
            std::vector<Step> steps{Step::Clipboard{}};
            // The last action gets no include. One naming a missing action would be refused for
            // that reason and hide the depth limit.
            if (i < length) steps.push_back(Step::IncludeAction{prefix + std::to_string(i + 1)});
            put_action(prefix + std::to_string(i), steps);
        }
        return unsaved({Step::IncludeAction{prefix + "1"}});
    };
    // The action asked about is at depth 0, so "seven-7" sits at depth 7 and still passes, while
    // "eight-8" at depth 8 is refused.
    EXPECT_TRUE(safe(chain_of(7, "seven-")));
    EXPECT_FALSE(safe(chain_of(8, "eight-")));
}

TEST_F(AgentSafety, IncludesThatFanOutAreJudgedOncePerActionAndDepth) {
    // Each level includes the next one forty times: 40^6 paths to judge the safe
    // case below one by one, eight actions and eight depths to judge it once each.
    for (int level = 1; level <= 7; ++level) {
        std::vector<Step> steps(40, Step::IncludeAction{"L" + std::to_string(level + 1)});
        put_action("L" + std::to_string(level), steps);
    }
    // The deepest step is safe, so depth alone decides between the two verdicts below: L8 is at
    // depth 8 by way of L1 and at depth 7 by way of L2.
    put_action("L8", {Step::Message{}});
    const auto all = quillery::testing::ok(load_actions(*store));
    EXPECT_FALSE(action_is_agent_safe(unsaved({Step::IncludeAction{"L1"}}), all, 0));  // L8 sits at depth 8
    EXPECT_TRUE(action_is_agent_safe(unsaved({Step::IncludeAction{"L2"}}), all, 0));
}

TEST_F(AgentSafety, TheUserMayAllowEveryAction) {
    const Action shell = put_action("Shell", {Step::Shell{}});
    const Action tidy = put_action("Tidy", {Step::SetDraft{}});
    EXPECT_FALSE(mcp_allow_any_action(*store));
    EXPECT_FALSE(agent_may_run_action(*store, shell));
    EXPECT_TRUE(agent_may_run_action(*store, tidy));
    struct Case {
        const char* value;
        bool allows;
    };
    // Only the exact texts "1" and "true" allow everything; case is not folded and blanks are not
    // trimmed.
    const Case cases[] = {{"1", true},   {"true", true},  {"TRUE", false}, {"True", false},
                          {" 1", false}, {"1 ", false},   {"yes", false},  {"", false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(set_setting(*store, SETTING_MCP_ALLOW_ANY_ACTION, c.value));
        EXPECT_EQ(agent_may_run_action(*store, shell), c.allows) << '"' << c.value << '"';
    }
}

class AuditLog : public quillery::testing::McpLibrary {
protected:
    // A missing log gives an empty list. A raw line break inside an entry would show up as an
    // extra line.
    std::vector<std::string> lines() {
        std::ifstream in(dir.path() / "mcp-audit.log", std::ios::binary);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST_F(AuditLog, OneLinePerCallInLocalTime) {
    quillery::testing::TzScope utc("UTC");
    ASSERT_FALSE(std::filesystem::exists(dir.path() / "mcp-audit.log"));
    append_audit_log("create_draft", json{{"uuid", "A-1"}, {"title", "two\nlines"}});
    auto written = lines();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(quillery::testing::matches_whole(
        written[0], R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00 \S+ \{.*\})"))
        << written[0];
    // The title's line break stays escaped, which keeps the entry on one line. The keys come out
    // sorted, so "title" precedes "uuid" although it was given second.
    EXPECT_TRUE(written[0].ends_with(R"( create_draft {"title":"two\nlines","uuid":"A-1"})")) << written[0];

    quillery::testing::TzScope kolkata("Asia/Kolkata");
    append_audit_log("append_to_draft(create)", json::array({1, "x"}));
    written = lines();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(written[1].ends_with(R"(+05:30 append_to_draft(create) [1,"x"])")) << written[1];
}

TEST_F(AuditLog, TheLogIsTheOwnersAlone) {
    // Under this mask a file created with the usual mode 0666 would end up 0644, readable by
    // others, so the owner-only result must come from the append itself.
    const mode_t old_umask = ::umask(022);
    append_audit_log("create_draft", json::object());
    ::umask(old_umask);
    EXPECT_EQ(std::filesystem::status(dir.path() / "mcp-audit.log").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(AuditLog, ALineThatCannotBeWrittenIsLostQuietly) {
    // A directory under the log's name makes opening it for writing fail, even for root, whom
    // permission bits would not stop.
    std::filesystem::create_directory(dir.path() / "mcp-audit.log");
    append_audit_log("update_draft", json::object());  // neither throws nor stops
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "mcp-audit.log"));
}

}  // namespace
