// The tools as an agent reaches them: `quillery mcp` as a child process,
// requests on its standard input, replies parsed from its standard output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/uuid.hpp"
#include "store/catalogue.hpp"
#include "store/settings_store.hpp"
#include "store/store.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace quillery::testing {
namespace {

using nlohmann::json;

// Each test gets its own data folder, and everything it runs shares that folder: the command line,
// the server sessions and the direct store access of with_library. State therefore carries over
// from one session to the next within a test, though each session is a new process.
class ToolsThroughTheExecutable : public ::testing::Test {
protected:
    struct Call {
        std::string tool;
        json args;
    };

    ProcessResult run(const std::vector<std::string>& args, const std::string& input = {}) {
        RunOptions options;
        options.input = input;
        options.env = {{"QUILLERY_DATA_DIR", dir.path().string()}, {"TZ", "UTC"}};
        return run_process(args, options);
    }

    // Runs the calls in one server session; the tools/call result of each, in order.
    std::vector<json> session(const std::vector<Call>& calls) {
        // The id of each request is its index in calls, which is what lets a reply be matched to
        // its call below. Each request takes one line: dump() without an indent escapes line feeds
        // inside strings, so "Two lines\nBody" cannot split a request.
        std::string input;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            input += json{{"jsonrpc", "2.0"},
                          {"id", i},
                          {"method", "tools/call"},
                          {"params", {{"name", calls[i].tool}, {"arguments", calls[i].args}}}}
                         .dump();
            input += '\n';
        }
        const auto r = run({"mcp"}, input);
        // The end of the input is the normal way to stop the server, so it must exit with 0 and
        // leave standard error empty.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // Sized up front so that replies can be stored by id in whatever order they come. A call
        // without a reply keeps a null here, and at() throws on an id outside the batch.
        std::vector<json> results(calls.size());
        std::size_t at = 0;
        while (at < r.out.size()) {
            const auto end = r.out.find('\n', at);
            const json reply = json::parse(r.out.substr(at, end - at));
            results.at(reply["id"].get<std::size_t>()) = reply["result"];
            at = end + 1;
        }
        return results;
    }

    // A tool that fails still answers with a result: isError is true, the message is the first
    // text item, and there is no structuredContent.
    static std::string error_text(const json& result) {
        EXPECT_EQ(result.value("isError", false), true) << result.dump();
        EXPECT_FALSE(result.contains("structuredContent"));
        return result["content"][0]["text"];
    }
    // On success isError is left out rather than set to false, and the text item must hold the
    // same JSON as structuredContent, for clients that read only one of them.
    static json value(const json& result) {
        EXPECT_FALSE(result.contains("isError")) << result.dump();
        EXPECT_EQ(json::parse(result["content"][0]["text"].get<std::string>()), result["structuredContent"]);
        return result["structuredContent"];
    }

    std::vector<std::pair<std::string, json>> audit() const {
        std::vector<std::pair<std::string, json>> out;
        std::ifstream in(dir.path() / "mcp-audit.log");
        for (std::string line; std::getline(in, line);) {
            // Only the first two spaces split the line, so the JSON detail may contain spaces. In
            // "T run_action {}" they are at 1 and 12, and the label is the 10 characters from
            // index 2. If there is no log file the loop never runs and the list is empty.
            const auto first = line.find(' ');
            const auto second = line.find(' ', first + 1);
            out.emplace_back(line.substr(first + 1, second - first - 1), json::parse(line.substr(second + 1)));
        }
        return out;
    }

    // Changes the library between sessions, as the window or the command line would.
    template <class F>
    void with_library(F&& change) {
        // The store is local, so it is released before the next session's process opens the same
        // file. A failed ASSERT returns from this function only; the calling test goes on.
        auto store = open_store_at(dir.path() / "drafts.sqlite");
        ASSERT_TRUE(store) << store.error().long_form();
        change(*store);
    }

    TempDir dir;
};

TEST_F(ToolsThroughTheExecutable, DraftToolCases) {
    const auto created = run({"new", "Upper", "case"});
    ASSERT_EQ(created.status, 0) << created.err;
    // Drops the line feed after the printed uuid.
    const std::string uuid = created.out.substr(0, created.out.size() - 1);
    std::string lower = uuid;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    ASSERT_NE(lower, uuid) << "new drafts carry upper-case uuids";

    // The calls run in order and build on each other: 6 to 10 change drafts made by 2 to 5 or
    // create "Log", 11 to 15 read the outcome, and 18 moves "Binned" to the trash between the two
    // counts in 16 and 19.
    const auto r = session({
        {"create_draft", {{"content", "   "}}},                                           // 0
        {"create_draft", {{"content", 5}}},                                               // 1
        {"create_draft", {{"content", "Binned"}, {"folder", "trash"}}},                   // 2
        {"create_draft", {{"content", "Styled"}, {"syntax", "Markdown"}}},                // 3
        {"create_draft", {{"content", "One line"}}},                                      // 4
        {"create_draft", {{"content", "Two lines\nBody"}}},                               // 5
        {"append_to_draft", {{"title", "One line"}, {"text", "X"}, {"prepend", true}, {"separator", "--"}}},  // 6
        {"append_to_draft", {{"title", "Two lines"}, {"text", "X"}, {"prepend", true}, {"separator", "--"}}},  // 7
        {"append_to_draft", {{"title", "Styled"}, {"text", "X"}, {"prepend", true}}},      // 8
        {"append_to_draft", {{"title", "Two lines"}, {"text", "\u00e9!"}}},               // 9
        {"append_to_draft", {{"title", "Log"}, {"text", "hi"}, {"create_if_missing", true}}},  // 10
        {"get_draft", {{"title", "Binned"}}},                                             // 11
        {"get_draft", {{"title", "styled"}}},                                             // 12
        {"get_draft", {{"title", "One line"}}},                                           // 13
        {"get_draft", {{"title", "Two lines"}}},                                          // 14
        {"get_draft", {{"title", "Log"}}},                                                // 15
        {"list_drafts", {{"limit", 0}}},                                                  // 16
        {"list_drafts", {{"limit", 2.5}}},                                                // 17
        {"update_draft", {{"title", "Binned"}, {"folder", "trash"}}},                     // 18
        {"search_drafts", {{"folder", "deleted"}}},                                       // 19
        {"get_draft", {{"uuid", "NOPE"}, {"title", "One line"}}},                         // 20
        {"get_draft", {{"uuid", lower}, {"include_backlinks", "false"}}},                 // 21
        {"Get_Draft", {{"uuid", lower}}},                                                 // 22
        {"update_draft", {{"uuid", uuid}, {"tags", nullptr}}},                            // 23
        {"get_versions", {{"uuid", uuid}, {"limit", 0}}},                                 // 24
    });

    EXPECT_EQ(error_text(r[0]), "Error: content is empty");
    // A number where text is expected counts as a missing argument, unlike the blank string above,
    // which is present but empty.
    EXPECT_EQ(error_text(r[1]), "Error: content is required");
    // Creating in "trash" is not refused; the draft lands in the inbox.
    EXPECT_EQ(value(r[11])["folder"], "inbox");
    EXPECT_EQ(value(r[12])["syntax"], "markdown");
    // Prepending puts the text below the title, not above it. This draft has no body to separate
    // from, so "--" is not used.
    EXPECT_EQ(value(r[13])["content"], "One line\nX");
    // Call 7 puts "X--" between title and body; call 9 then appends with the default separator, a
    // line feed.
    EXPECT_EQ(value(r[14])["content"], "Two lines\nX--Body\n\u00e9!");
    EXPECT_EQ(value(r[12])["content"], "Styled\nX");
    const json log = value(r[10]);
    EXPECT_EQ(log["created"], true);
    EXPECT_EQ(value(r[15])["content"], "Log\n\nhi");

    const json total_before_trash = value(r[16])["total"];
    // "Upper case" from the command line, four from create_draft and "Log" make six.
    EXPECT_EQ(total_before_trash, 6);
    // A limit of 0 is raised to 1, while total still counts every match.
    EXPECT_EQ(value(r[16])["returned"], 1);
    // A fractional limit does not cut the list to two: all six drafts come back.
    EXPECT_EQ(value(r[17])["returned"], 6);
    EXPECT_EQ(value(r[19])["total"], 5) << "an unknown folder view falls back to every folder but the trash";

    // A uuid takes precedence over a title. An unknown one is an error, even though "One line"
    // exists.
    EXPECT_EQ(error_text(r[20]), "Error: no draft with uuid NOPE");
    const json upper = value(r[21]);
    EXPECT_EQ(upper["uuid"], uuid);
    // The string "false" is not a boolean, so backlinks stay on as by default.
    EXPECT_TRUE(upper.contains("backlinks"));
    EXPECT_EQ(error_text(r[22]), "Error: unknown tool Get_Draft");
    const json updated = value(r[23]);
    EXPECT_EQ(updated["tags"], json::array());
    // Null tags on a draft without tags change nothing, so the modified time must stay as call 21
    // saw it.
    EXPECT_EQ(updated["modified"], upper["modified"]);
    EXPECT_EQ(value(r[24])["versions"], json::array());

    const auto lines = audit();
    std::map<std::string, std::vector<json>> by_label;
    for (const auto& [label, detail] : lines) by_label[label].push_back(detail);
    // Six create_draft calls, less the two that failed: a refused call leaves no line.
    EXPECT_EQ(by_label["create_draft"].size(), 4u);
    ASSERT_EQ(by_label["append_to_draft"].size(), 4u);
    // The fourth append is call 9. Its text is two characters, but chars counts UTF-8 bytes: two
    // for the accented letter and one for "!".
    EXPECT_EQ(by_label["append_to_draft"][3]["chars"], 3);
    ASSERT_EQ(by_label["append_to_draft(create)"].size(), 1u);
    EXPECT_EQ(by_label["append_to_draft(create)"][0], (json{{"title", "Log"}, {"uuid", log["uuid"]}}));
    // Calls 18 and 23; the update that changed nothing is logged too.
    EXPECT_EQ(by_label["update_draft"].size(), 2u);
}

TEST_F(ToolsThroughTheExecutable, ActionsAndTheAppTools) {
    with_library([](Store& store) {
        Action shell;
        shell.uuid = new_uuid();
        shell.name = "Shout";
        shell.steps = {Step{steps::Shell{.command = "printf loud", .output = StepOutput::ReplaceDraft}}};
        ASSERT_TRUE(save_action(store, shell));
        auto copy = find_action_by_name(store, "Copy");
        ASSERT_TRUE(copy);
        // The library may already hold an action called "Copy"; adding one only when it is absent
        // avoids two with the same name.
        if (!*copy) {
            Action a;
            a.uuid = new_uuid();
            a.name = "Copy";
            a.steps = {Step{steps::Clipboard{.template_text = "[[draft]]"}}};
            ASSERT_TRUE(save_action(store, a));
        }
    });
    auto r = session({
        {"run_action", {{"action", "Shout"}}},                      // 0
        {"run_action", {{"action", "Copy"}, {"content", "hi"}}},    // 1
        {"get_current_draft", json::object()},                     // 2
        {"open_in_app", json::object()},                           // 3
    });
    EXPECT_EQ(error_text(r[0]),
              "Error: \"Shout\" runs code or reaches outside Quillery (script, shell, HTTP, file, Kova, URL or mail "
              "steps). The user must enable \"Let AI agents run any action\" in Quillery Settings \u25b8 Kova first.");
    const json copied = value(r[1]);
    EXPECT_EQ(copied["ok"], true);
    EXPECT_EQ(copied["messages"], json::array());
    // No app runs on this data folder, so the tool reports that. The next call fails earlier, on
    // its missing arguments.
    EXPECT_EQ(error_text(r[2]), "Error: Quillery isn't running");
    EXPECT_EQ(error_text(r[3]), "Error: give uuid or title");

    auto lines = audit();
    // Only the run of "Copy" is logged. The refused "Shout" and the two failed app tools leave
    // nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, "run_action");
    EXPECT_EQ(lines[0].second,
              (json{{"action", "Copy"}, {"error", nullptr}, {"ok", true}, {"uuid", copied["draft"]["uuid"]}}));

    // With the setting on, the action refused above must run in a new session. It is called as
    // "shout" to show that names match without regard to case.
    with_library([](Store& store) { ASSERT_TRUE(set_setting(store, "mcp_allow_any_action", "1")); });
    r = session({{"run_action", {{"action", "shout"}, {"content", "quiet"}}}});
    const json shouted = value(r[0]);
    EXPECT_EQ(shouted["ok"], true) << shouted.dump();
    // printf writes no line feed, so the shell output replaces "quiet" with exactly "loud".
    EXPECT_EQ(shouted["draft"]["content"], "loud");
}

}  // namespace
}  // namespace quillery::testing
