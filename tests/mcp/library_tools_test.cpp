// The library, action and app tools called in process; the app is a FakeApp
// (the real IPC server over a loop of the test's own) or nothing.

#include <sys/socket.h>

#include <thread>
#include <variant>

#include "ipc/protocol.hpp"
#include "ipc/socket.hpp"
#include "records/workspace.hpp"
#include "store/settings_store.hpp"
#include "store/versions.hpp"
#include "support/fake_app.hpp"
#include "mcp/tool_fixture.hpp"

namespace quillery::testing {
namespace {

using LibraryTools = ToolTest;

// Starts with the closing quote of the action's name, so a test puts "\"" and the stored name in
// front of it to get the whole refusal.
const std::string REFUSAL_TAIL =
    "\" runs code or reaches outside Quillery (script, shell, HTTP, file, Kova, URL or mail steps). The user must "
    "enable \"Let AI agents run any action\" in Quillery Settings \u25b8 Kova first.";

// No FakeApp runs here, so app_running has to come out false without the launcher being called.
// The workspace and the action are stored just to be counted.
TEST_F(LibraryTools, StatusCountsEachViewAndNoAppRuns) {
    put("inbox");
    put("flagged archived", {"t"}, Folder::Archive, true);
    put("flagged trashed", {"gone"}, Folder::Trash, true);
    Workspace w = default_workspace();
    ASSERT_TRUE(save_workspace(*store, w));
    store_action("One", {});

    const json status = ok("get_status");
    // Trash stands apart from the other views: of the two flagged drafts the trashed one is left
    // out, so flagged is 1, and all is 2, the inbox draft plus the archived one.
    EXPECT_EQ(status["counts"], (json{{"inbox", 1}, {"flagged", 1}, {"archive", 1}, {"all", 2}, {"trash", 1}}));
    EXPECT_EQ(status["tags"], 1) << "tags of trashed drafts are not counted";
    EXPECT_EQ(status["workspaces"], 1);
    EXPECT_EQ(status["actions"], 1);
    EXPECT_EQ(status["app_running"], false);
    EXPECT_EQ(status["app"], "Quillery");
    EXPECT_EQ(status["version"], "1.0.0");
    EXPECT_EQ(status["library"], (dir.path() / "drafts.sqlite").string());
    EXPECT_EQ(launches, 0) << "the status never starts the app";
}

TEST_F(LibraryTools, AnyActionAllowedOnlyForExactValues) {
    // The value is compared as stored, without trimming or folding case: "true" and "1" allow,
    // while "TRUE" and " true" do not. Each round overwrites the same setting, so the order of the
    // rows does not matter.
    const std::pair<const char*, bool> cases[] = {{"TRUE", false}, {" true", false}, {"yes", false},
                                                  {"true", true},  {"1", true},      {"0", false}};
    for (const auto& [value, allowed] : cases) {
        ASSERT_TRUE(set_setting(*store, "mcp_allow_any_action", value));
        EXPECT_EQ(ok("get_status")["any_action_allowed"], allowed) << value;
    }
}

TEST_F(LibraryTools, StatusWithARunningAppDoesNotBringTheWindowToTheFront) {
    // The handler would say ok to whatever reached it, so an empty seen() together with
    // app_running true shows that the app was detected without a request getting to the window's
    // side.
    FakeApp app(rendezvous(), [](const Req&) { return json{{"ok", true}}; });
    EXPECT_EQ(ok("get_status")["app_running"], true);
    EXPECT_TRUE(app.seen().empty()) << "no request (no focus) reached the window";
    EXPECT_EQ(launches, 0);
}

TEST_F(LibraryTools, StatusSendsOnlyThePingAndAnAppThatRefusesItRuns) {
    // An app from before the ping: it refuses every request it does not know.
    std::uint16_t port = 0;
    // The port goes in as 0 and is filled in by reference, so the rendezvous file can be written
    // only after this call.
    auto listener = ipc_detail::listen_loopback(port);
    ASSERT_TRUE(listener);
    ASSERT_TRUE(write_rendezvous(rendezvous(), Info{port, make_token(), 1}));
    std::string request;
    // The status call blocks until it gets an answer, so the app's side needs a thread of its own.
    // It reads byte by byte up to the newline, which is left out of request, and then answers with
    // the refusal whatever was asked.
    std::thread old_app([&] {
        ipc_detail::Fd conn(::accept(listener->get(), nullptr, nullptr));
        char c = 0;
        while (::recv(conn.get(), &c, 1, 0) == 1 && c != '\n') request += c;
        (void)::send(conn.get(), UNAUTHORIZED_REPLY.data(), UNAUTHORIZED_REPLY.size(), MSG_NOSIGNAL);
    });
    const json status = ok("get_status");
    // Joining before request is read is what makes the access free of a race, since the thread
    // writes to that string.
    old_app.join();
    // A refusal is still an answer, so the app counts as running.
    EXPECT_EQ(status["app_running"], true);
    const auto sent = parse_envelope(request);
    ASSERT_TRUE(sent) << request;
    EXPECT_TRUE(std::holds_alternative<req::Ping>(sent->req)) << request;
    EXPECT_EQ(launches, 0);
}

TEST_F(LibraryTools, TagsWorkspacesAndActionsCatalogues) {
    put("a", {"work", "home"});
    put("b", {"work"});
    put("c", {"work"}, Folder::Trash);
    // The trashed draft also has "work" but adds nothing: the count stays at 2, from a and b.
    EXPECT_EQ(ok("list_tags"), (json{{"tags", json::array({{{"tag", "home"}, {"drafts", 1}},
                                                           {{"tag", "work"}, {"drafts", 2}}})}}));

    Workspace w = default_workspace();
    w.name = "Today";
    w.query = "is:flagged";
    ASSERT_TRUE(save_workspace(*store, w));
    const json workspaces = ok("list_workspaces")["workspaces"];
    ASSERT_EQ(workspaces.size(), 1u);
    EXPECT_EQ(workspaces[0]["name"], "Today");

    const Action copy = store_action("Copy", {Step{steps::Clipboard{.template_text = "[[draft]]"}}});
    const Action shell = store_action("Run it", {Step{steps::Shell{.command = "true"}}});
    const Action loose = store_action("Loose", {});
    // The group names an action that does not exist between two that do, and Copy is in both
    // groups. The catalogue has to skip the unknown one and keep the order of the others.
    ActionGroup one{.uuid = new_uuid(), .name = "One", .actions = {copy.uuid, "no-such-action", shell.uuid}};
    ActionGroup two{.uuid = new_uuid(), .name = "Two", .actions = {copy.uuid}};
    ASSERT_TRUE(save_action_group(*store, one));
    ASSERT_TRUE(save_action_group(*store, two));
    (void)loose;

    const json actions = ok("list_actions")["actions"];
    // There is one row for each membership, not for each action: Copy and Run it in One, then Copy
    // again in Two. Loose is in no group and gets no row, otherwise there would be 4.
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0], (json{{"name", "Copy"},
                                {"group", "One"},
                                {"description", ""},
                                {"steps", json::array({"Copy to clipboard"})},
                                {"agent_can_run", true}}));
    EXPECT_EQ(actions[1]["name"], "Run it");
    EXPECT_EQ(actions[1]["steps"], json::array({"Shell command"}));
    // The setting that allows any action is not set in this test, so the shell step alone makes
    // the action unavailable to agents.
    EXPECT_EQ(actions[1]["agent_can_run"], false);
    EXPECT_EQ(actions[2]["group"], "Two");
}

TEST_F(LibraryTools, RunActionRefusesUnsafeActionsBeforeLookingAtTheDraft) {
    store_action("Open it", {Step{steps::OpenUrl{.template_text = "https://example.invalid/[[title]]"}}});
    // The name is matched after trimming and without regard to case, and the refusal quotes it as
    // stored. The call names no draft and gives no content, so getting this error rather than the
    // one about a missing draft proves that the action is checked first.
    EXPECT_EQ(error("run_action", {{"action", "  open IT "}}), "\"Open it" + REFUSAL_TAIL);
    EXPECT_TRUE(opener->opened().empty());
    EXPECT_TRUE(audit().empty());

    ASSERT_TRUE(set_setting(*store, "mcp_allow_any_action", "1"));
    const Draft d = put("Page");
    // With both uuid and content given, the uuid wins: [[title]] becomes "Page", the title of the
    // stored draft, and the content is not used.
    const json value = ok("run_action", {{"action", "Open it"}, {"uuid", d.uuid}, {"content", "ignored"}});
    EXPECT_EQ(value["ok"], true);
    EXPECT_EQ(value["draft"]["uuid"], d.uuid);
    EXPECT_EQ(opener->opened(), std::vector<std::string>{"https://example.invalid/Page"});
}

TEST_F(LibraryTools, RunActionOnContentReportsAndAudits) {
    const Action copy = store_action("Copy", {Step{steps::Clipboard{.template_text = "[[draft]]"}}});
    // The action is found by its uuid here, where other tests use its name. The content stands in
    // for a stored draft, and the template's [[draft]] puts it on the pasteboard unchanged.
    const json value = ok("run_action", {{"action", copy.uuid}, {"content", "hi"}});
    EXPECT_EQ(value["ok"], true);
    EXPECT_EQ(value["cancelled"], false);
    EXPECT_EQ(value["error"], nullptr);
    EXPECT_EQ(value["messages"], json::array());
    EXPECT_EQ(value["log"], json::array());
    EXPECT_EQ(value["created_drafts"], json::array());
    EXPECT_EQ(value["draft"]["content"], "hi");
    EXPECT_EQ(pasteboard->read_text().text, "hi");

    const auto lines = audit();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, "run_action");
    // The audit line holds the action's name even though the call gave its uuid, and the uuid in
    // it is that of the draft the run worked on.
    EXPECT_EQ(lines[0].second,
              (json{{"action", "Copy"}, {"error", nullptr}, {"ok", true}, {"uuid", value["draft"]["uuid"]}}));
}

TEST_F(LibraryTools, AFailedRunIsAToolSuccessWithItsMessages) {
    store_action("Noisy", {Step{steps::Message{.template_text = "one"}}, Step{steps::Message{.template_text = "two"}},
                           Step{steps::OpenDraft{.target = "Missing"}}, Step{steps::Message{.template_text = "never"}}});
    // The run stops at the first step that fails: the two messages before it are kept and the
    // fourth step does not run. Empty content counts as content given, so the call is not refused
    // for want of a draft.
    const json value = ok("run_action", {{"action", "Noisy"}, {"content", ""}});
    EXPECT_EQ(value["ok"], false);
    EXPECT_EQ(value["error"], "No draft \"Missing\"");
    EXPECT_EQ(value["messages"], json::array({"info: one", "info: two"}));
    const auto lines = audit();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].second["ok"], false);
    EXPECT_EQ(lines[0].second["error"], "No draft \"Missing\"");
}

TEST_F(LibraryTools, RunActionArgumentErrors) {
    store_action("Copy", {Step{steps::Clipboard{.template_text = "x"}}});
    EXPECT_EQ(error("run_action", {{"action", "  "}}), "action is required");
    EXPECT_EQ(error("run_action", {{"action", " Nope "}}), "no action \"Nope\"");
    // Content of another type counts as not given, hence the same error as for a call with no
    // draft at all.
    EXPECT_EQ(error("run_action", {{"action", "Copy"}, {"content", 3}}), "give uuid/title of a draft, or content");
    // A title that matches nothing is an error even when content is there to fall back on;
    // otherwise the action would run on another text than the one asked for.
    EXPECT_EQ(error("run_action", {{"action", "Copy"}, {"title", "Missing"}, {"content", "x"}}),
              "no draft titled \"Missing\"");
    EXPECT_TRUE(audit().empty());
}

TEST_F(LibraryTools, ProcessTemplate) {
    const Draft d = put("Heading\nthe body");
    // Without a draft both placeholders expand to nothing and the bar between them is left. With
    // one, the title is the first line and the body is what follows it.
    EXPECT_EQ(ok("process_template", {{"template", "[[title]]|[[body]]"}}), (json{{"result", "|"}}));
    EXPECT_EQ(ok("process_template", {{"template", "[[title]]|[[body]]"}, {"title", "heading"}})["result"],
              "Heading|the body");
    // An empty template is a valid one, while a template that is not a string is treated as
    // missing.
    EXPECT_EQ(ok("process_template", {{"template", ""}})["result"], "");
    EXPECT_EQ(error("process_template", {{"template", 1}}), "template is required");
    EXPECT_EQ(error("process_template", {{"template", "x"}, {"uuid", "nope"}}), "no draft with uuid nope");
    (void)d;
}

TEST_F(LibraryTools, VersionsNewestFirstWithinTheLimit) {
    const Draft d = put("v0");
    // Together with the version that exists since put(), the 12 snapshots make 13, which is the
    // count the limit of 1000 gives below.
    for (int i = 1; i <= 12; ++i) ASSERT_TRUE(snapshot_version(*store, d.uuid, "v" + std::to_string(i), true));
    // The null row means that the limit is left out of the arguments, not sent as null. Left out
    // or negative, it gives the default of 10; 0 is taken literally and gives none.
    const std::pair<json, std::size_t> cases[] = {{0, 0}, {nullptr, 10}, {1000, 13}, {-1, 10}};
    for (const auto& [limit, count] : cases) {
        json args = {{"uuid", d.uuid}};
        if (!limit.is_null()) args["limit"] = limit;
        const json value = ok("get_versions", args);
        EXPECT_EQ(value["uuid"], d.uuid);
        EXPECT_EQ(value["versions"].size(), count) << limit.dump();
    }
    EXPECT_EQ(ok("get_versions", {{"uuid", d.uuid}, {"limit", 1}})["versions"][0]["content"], "v12");
}

TEST_F(LibraryTools, OpenInAppWithoutAnAppOrArguments) {
    EXPECT_EQ(error("open_in_app"), "give uuid or title");
    EXPECT_EQ(launches, 0);
    // The launcher of the fixture counts the call and fails with this text. The call before it had
    // nothing to open and was refused without reaching the launcher, so the count goes from 0 to 1
    // here.
    EXPECT_EQ(error("open_in_app", {{"capture", true}}), "no app in tests");
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(error("get_current_draft"), "Quillery isn't running");
    EXPECT_EQ(launches, 1) << "reading the current draft never starts the app";
}

TEST_F(LibraryTools, OpenInAppSendsOneRequestToTheApp) {
    const Draft d = put("Shown");
    // The extra member of the app's answer must not show up in the tool's result, which is
    // compared whole below.
    FakeApp app(rendezvous(), [](const Req&) { return json{{"ok", true}, {"extra", 1}}; });
    // The first three calls give two targets at once to fix which one wins: search and workspace
    // each go before capture, and capture goes before title.
    EXPECT_EQ(ok("open_in_app", {{"search", " a b&c "}, {"capture", true}}), (json{{"opened", true}}));
    EXPECT_EQ(ok("open_in_app", {{"workspace", "Today"}, {"capture", true}}), (json{{"opened", true}}));
    EXPECT_EQ(ok("open_in_app", {{"capture", true}, {"title", "Shown"}}), (json{{"opened", true}}));
    EXPECT_EQ(ok("open_in_app", {{"title", "shown"}}), (json{{"opened", true}}));

    const auto seen = app.seen();
    ASSERT_EQ(seen.size(), 4u);
    ASSERT_TRUE(std::holds_alternative<req::Url>(seen[0]));
    // The search text is trimmed and then encoded for a query: the inner space becomes + and the &
    // becomes %26, since a bare & would end the parameter.
    EXPECT_EQ(std::get<req::Url>(seen[0]).url, "quillery://x-callback-url/search?query=a+b%26c");
    EXPECT_EQ(std::get<req::Url>(seen[1]).url, "quillery://x-callback-url/workspace?name=Today");
    EXPECT_TRUE(std::holds_alternative<req::Capture>(seen[2]));
    ASSERT_TRUE(std::holds_alternative<req::Open>(seen[3]));
    // The title is resolved to a uuid on the tool's side, without regard to case, before the
    // request is sent.
    EXPECT_EQ(std::get<req::Open>(seen[3]).uuid, d.uuid);
    EXPECT_EQ(launches, 0);
}

TEST_F(LibraryTools, AppRefusalsAndTheCurrentDraft) {
    const json current = {{"ok", true},        {"uuid", "U"},   {"title", "T"},   {"content", "T\nx"},
                          {"tags", json::array()}, {"selection", "x"}, {"saved", true}, {"url", "quillery://open?uuid=U"}};
    // The handler holds current by reference, so current has to be declared before the app and
    // thereby outlive it.
    FakeApp app(rendezvous(), [&](const Req& r) {
        if (std::holds_alternative<req::Current>(r)) return current;
        return json{{"ok", false}, {"error", "no such draft"}};
    });
    // The app's answer is passed on whole, with its ok member, unlike the answer to open_in_app.
    EXPECT_EQ(ok("get_current_draft"), current);
    EXPECT_EQ(error("open_in_app", {{"capture", true}}), "no such draft");
    EXPECT_EQ(launches, 0) << "an app that answered is never started again";
    EXPECT_EQ(app.seen().size(), 2u);
}

}  // namespace
}  // namespace quillery::testing
