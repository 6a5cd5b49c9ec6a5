// quillery url (and a first argument that is a scheme URL): through the
// running app when it takes the URL, else create, append, prepend and get in
// this process; the app here is a FakeApp on the real IPC server.

#include <variant>

#include <nlohmann/json.hpp>

#include "cli/cli_fixture.hpp"
#include "support/fake_app.hpp"

namespace quillery::testing {
namespace {

using nlohmann::json;

class UrlCommand : public CliTest {
protected:
    // Insists on success and on a single line of output before parsing, so calling it without
    // using the result is still a check.
    json json_out(const ProcessResult& r) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out.ends_with("\n")) << r.out;
        // find gives the first line feed; if that is also the last character, there is no other.
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line";
        return json::parse(r.out);
    }
};

TEST_F(UrlCommand, WithoutAnAppTheDraftCommandsRunHere) {
    // %0A decodes to a line feed, so "Groceries" alone becomes the title. The tag "Food" comes
    // back as "food" below.
    const json created = json_out(run({"url", "quillery://create?text=Groceries%0Amilk&tag=Food,home&flagged=yes"}));
    EXPECT_EQ(created["created"], true);
    EXPECT_EQ(created["title"], "Groceries");

    // A URL works as the first argument without "url" before it. In the x-callback-url form the
    // command is taken from the path, and the title matches in any letter case.
    json got = json_out(run({"quillery://x-callback-url/get?title=groceries", "ignored"}));
    EXPECT_EQ(got["uuid"], created["uuid"]);
    EXPECT_EQ(got["content"], "Groceries\nmilk");
    EXPECT_EQ(got["tags"], json::array({"food", "home"}));
    EXPECT_EQ(got["flagged"], true);

    // Prepending puts the text below the title line, not above it: "Groceries\nmilk" becomes
    // "Groceries\neggs\nmilk", and the append then adds "bread" as the last line.
    const json prepended =
        json_out(run({"url", "quillery://prepend?uuid=" + created["uuid"].get<std::string>() + "&text=eggs&tag=x"}));
    EXPECT_EQ(prepended["updated"], true);
    json_out(run({"url", "quillery://append?title=Groceries&text=bread"}));
    got = json_out(run({"url", "quillery://get?uuid=" + created["uuid"].get<std::string>()}));
    EXPECT_EQ(got["content"], "Groceries\neggs\nmilk\nbread");
    EXPECT_EQ(got["tags"], json::array({"food", "home", "x"}));

    struct Failure {
        std::vector<std::string> args;
        std::string err;
    };
    // A call without a URL gives the same message as a URL of another scheme.
    const Failure failures[] = {
        {{"url", "quillery://get?title=Nope"}, "quillery: no draft titled \"Nope\"\n"},
        {{"url", "quillery://create"}, "quillery: content is empty\n"},
        {{"url", "https://example.invalid/create?text=x"}, "quillery: not a quillery:// URL\n"},
        {{"url"}, "quillery: not a quillery:// URL\n"},
    };
    for (const auto& f : failures) {
        const auto r = run(f.args);
        EXPECT_EQ(r.status, 1) << f.args.back();
        EXPECT_EQ(r.out, "") << f.args.back();
        EXPECT_EQ(r.err, f.err) << f.args.back();
    }
}

TEST_F(UrlCommand, ARunningAppAnswersTheURL) {
    // The command finds the app through ipc.json in the data directory. The lambda's JSON is the
    // reply, which the command prints unchanged as one line.
    FakeApp app(data_dir() / "ipc.json", [](const Req&) { return json{{"ok", true}, {"shown", "x"}}; });
    const auto r = run({"quillery://open?uuid=X"});
    EXPECT_EQ(json_out(r), (json{{"ok", true}, {"shown", "x"}}));
    const auto seen = app.seen();
    ASSERT_EQ(seen.size(), 1u);
    // Asserted first because std::get throws when the variant holds another type.
    ASSERT_TRUE(std::holds_alternative<req::Url>(seen[0]));
    EXPECT_EQ(std::get<req::Url>(seen[0]).url, "quillery://open?uuid=X");
}

TEST_F(UrlCommand, ARefusalIsReportedOnceExceptForTheDraftCommands) {
    FakeApp app(data_dir() / "ipc.json", [](const Req&) { return json{{"ok", false}, {"error", "not now"}}; });
    // "open" has no version that runs in this process, so the app's refusal is the final answer.
    const auto refused = run({"url", "quillery://open?uuid=X"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "quillery: not now\n");
    EXPECT_EQ(app.seen().size(), 1u) << "an app that answered is neither asked again nor started";

    // "create" can run here. The app is still asked first, which takes the number of requests from
    // 1 to 2, and after its refusal the draft is made locally.
    const json created = json_out(run({"url", "quillery://create?text=local"}));
    EXPECT_EQ(created["title"], "local");
    EXPECT_EQ(app.seen().size(), 2u);
}

}  // namespace
}  // namespace quillery::testing
