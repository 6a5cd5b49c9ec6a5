/*
 * Pins the JSON and texts given to an MCP client for versions, backlinks, workspaces and actions.
 * Whole JSON values are compared in most tests, so an extra or a missing member fails as surely as
 * a wrong one. The plain tests build records in memory and pass them straight to a converter. The
 * action test needs a library on a store instead, because the actions are loaded from it and the
 * verdict on what an agent can run depends on a setting kept there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/time.hpp"
#include "domain/summary.hpp"
#include "mcp/values.hpp"
#include "mcp_fixture.hpp"
#include "records/action_group.hpp"
#include "records/workspace.hpp"
#include "store/settings_store.hpp"
#include "store/versions.hpp"
#include "support/read_ok.hpp"
#include "support/tz_scope.hpp"

using namespace quillery;
using nlohmann::json;

namespace {

TEST(McpValues, VersionTimesAreLocalWithOffsetAndMillisecondsOnlyWhenThere) {
    struct Case {
        const char* zone;
        std::int64_t ms;
        const char* at;
    };
    // The fraction appears only when it is not zero and is padded to three digits, so 3 ms reads
    // .003. Before 1970 the seconds round down: -1500 ms is second -2 plus 500 ms, which gives
    // 23:59:58.500. In Kolkata the offset of 5:30 also moves the date on to the 15th.
    const Case cases[] = {
        {"UTC", 1'700'000'000'000, "2023-11-14T22:13:20+00:00"},
        {"UTC", 1'700'000'000'345, "2023-11-14T22:13:20.345+00:00"},
        {"UTC", 1'700'000'000'003, "2023-11-14T22:13:20.003+00:00"},
        {"Asia/Kolkata", 1'700'000'000'345, "2023-11-15T03:43:20.345+05:30"},
        {"America/New_York", 1'700'000'000'000, "2023-11-14T17:13:20-05:00"},
        {"UTC", -1'500, "1969-12-31T23:59:58.500+00:00"},
    };
    for (const auto& c : cases) {
        quillery::testing::TzScope zone(c.zone);
        const std::vector<Version> versions{{.id = 3, .draft_uuid = "D", .content = "text", .created_at = c.ms}};
        EXPECT_EQ(version_to_mcp_json(versions, 10),
                  json::array({json{{"at", c.at}, {"content", "text"}, {"id", 3}}}))
            << c.zone << " " << c.ms;
    }
}

TEST(McpValues, AnUnrepresentableTimeBecomesNow) {
    quillery::testing::TzScope utc("UTC");
    // Only the year is compared, because the clock moves on between this call and the next.
    const std::string before = mcp_time_text(now_ms()).substr(0, 4);
    const std::string at = mcp_time_text(INT64_MAX);
    EXPECT_EQ(at.substr(0, 4), before);
    EXPECT_TRUE(at.ends_with("+00:00")) << at;
}

TEST(McpValues, VersionsStopAtTheLimit) {
    std::vector<Version> versions;
    // Ids run from 25 down to 1, so a limit of 10 keeps 25 to 16, and a limit above the size, 100
    // below, returns all 25.
    for (int i = 25; i > 0; --i) versions.push_back({.id = i, .content = std::to_string(i), .created_at = 0});
    const json out = version_to_mcp_json(versions, 10);
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(out[0]["id"], 25);
    EXPECT_EQ(out[9]["id"], 16);
    EXPECT_EQ(version_to_mcp_json(versions, 100).size(), 25u);
}

TEST(McpValues, BacklinksAndWorkspacesKeepOnlyTheirMembers) {
    DraftSummary row;
    row.uuid = "U-1";
    row.title = "Title";
    row.preview = "not shown";
    row.tags = {"t"};
    EXPECT_EQ(uuid_title_json(std::vector<DraftSummary>{row}), json::parse(R"([{"title":"Title","uuid":"U-1"}])"));

    Workspace w = default_workspace();
    w.name = "Work";
    w.query = "is:flagged";
    w.tags = {"b", "a"};
    w.exclude_tags = {"z"};
    w.flag = FlagFilter::Unflagged;
    // default_tags and action_group are set here but absent from the expected JSON, so they must
    // stay out of what the client sees. The tags keep their order, b before a.
    w.default_tags = {"new"};
    w.action_group = "G";
    EXPECT_EQ(workspace_to_mcp_json(std::vector<Workspace>{w, default_workspace()}),
              json::parse(R"([{"exclude_tags":["z"],"flag":"unflagged","name":"Work","query":"is:flagged","tags":["b","a"]},
                              {"exclude_tags":[],"flag":"any","name":"Untitled workspace","query":"","tags":[]}])"));
}

class McpActionEntries : public quillery::testing::McpLibrary {};

TEST_F(McpActionEntries, ByGroupWithStepLabelsAndTheAgentVerdict) {
    const Action tidy = put_action("Tidy", {Step::SetDraft{}, Step::Clipboard{}});
    Action post = put_action("Post", {Step::Http{}});
    post.description = "sends it";
    // The description was set on the local copy only; without this save, load_actions below would
    // not return it.
    ASSERT_TRUE(save_action(*store, post));
    const Action loose = put_action("Loose");
    const Action wrapper = put_action("Wrapper", {Step::IncludeAction{"Post"}});

    ActionGroup first = default_action_group();
    first.name = "First";
    // An id that matches no action is skipped without an entry or an error. Tidy is in both groups
    // and so is listed twice, while Loose is in neither and is not listed at all.
    first.actions = {post.uuid, "DELETED-UUID", tidy.uuid};
    ActionGroup second = default_action_group();
    second.name = "Second";
    second.actions = {tidy.uuid, wrapper.uuid};
    const std::vector<ActionGroup> groups{first, second};
    const std::vector<Action> all = quillery::testing::ok(load_actions(*store));

    const json expected = json::parse(R"([
        {"agent_can_run":false,"description":"sends it","group":"First","name":"Post","steps":["HTTP request"]},
        {"agent_can_run":true,"description":"","group":"First","name":"Tidy","steps":["Set draft properties","Copy to clipboard"]},
        {"agent_can_run":true,"description":"","group":"Second","name":"Tidy","steps":["Set draft properties","Copy to clipboard"]},
        {"agent_can_run":false,"description":"","group":"Second","name":"Wrapper","steps":["Include action"]}])");
    EXPECT_EQ(action_to_mcp_json(groups, all, *store), expected);

    // Only the exact text "true" lifts the restriction: with "TRUE" the verdicts stay as they
    // were. Once it is lifted, even Post and Wrapper, which includes Post and shares its refusal,
    // can be run.
    ASSERT_TRUE(set_setting(*store, SETTING_MCP_ALLOW_ANY_ACTION, "TRUE"));
    EXPECT_EQ(action_to_mcp_json(groups, all, *store), expected);
    ASSERT_TRUE(set_setting(*store, SETTING_MCP_ALLOW_ANY_ACTION, "true"));
    for (const json& entry : action_to_mcp_json(groups, all, *store)) EXPECT_TRUE(entry["agent_can_run"]) << entry;
    (void)loose;
}

TEST(McpValues, AnyIpcFailureReadsAsTheAppNotRunning) {
    // Neither the cause nor its added context may show up in the text the client reads.
    const Error e = app_not_running_error(Error("connection refused").context("the app refused"));
    EXPECT_EQ(e.long_form(), "Quillery isn't running");
}

}  // namespace
