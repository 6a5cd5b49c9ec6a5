// Writing tools against other writers on other connections: a change made
// between a tool's read and its write is kept, and a failed read never turns
// into a created draft. A real library in a temporary folder, the real
// command line as the other writer.

#include <future>
#include <thread>

#include <sqlite3.h>

#include "mcp/tool_fixture.hpp"
#include "operations/change_draft.hpp"
#include "support/process.hpp"

namespace quillery::testing {
namespace {

using ConcurrentWrites = ToolTest;

// A `quillery append` on its own connection, started between the tool's read
// and its write. It gets the time it needs to finish when nothing stops it;
// a tool that holds its write transaction makes it wait, and it finishes
// after the tool's save.
class AppendBetweenReadAndWrite {
public:
    AppendBetweenReadAndWrite(std::string title, std::string text)
        : title_(std::move(title)), text_(std::move(text)) {
        test_set_between_read_and_write([this] {
            if (started_) return;
            started_ = true;
            done_ = std::async(std::launch::async, [this] { return run_process({"append", title_, text_}, {}); });
            done_.wait_for(std::chrono::milliseconds(500));
        });
    }
    ~AppendBetweenReadAndWrite() { test_set_between_read_and_write({}); }

    ProcessResult result() { return done_.get(); }
    bool started() const { return started_; }

private:
    std::string title_, text_;
    bool started_ = false;
    std::future<ProcessResult> done_;
};

TEST_F(ConcurrentWrites, AChangeBetweenReadAndWriteIsKept) {
    struct Case {
        const char* name;
        const char* tool;
        json args;                  // the draft's title is added as "title"
        std::string content;        // expected after both writes
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {"update_draft adds a tag", "update_draft", {{"add_tags", {"agent"}}}, "Log\nfirst\nfrom the shell", {"agent"}},
        {"append_to_draft adds text", "append_to_draft", {{"text", "from the agent"}},
         "Log\nfirst\nfrom the agent\nfrom the shell", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store->exec("DELETE FROM drafts"));
        const Draft d = put("Log\nfirst");
        json args = c.args;
        args["title"] = "Log";
        {
            AppendBetweenReadAndWrite other("Log", "from the shell");
            auto value = call(c.tool, args);
            ASSERT_TRUE(value) << value.error().long_form();
            ASSERT_TRUE(other.started());
            const ProcessResult appended = other.result();
            EXPECT_EQ(appended.status, 0) << appended.err;
        }
        const Draft after = stored(d.uuid);
        EXPECT_EQ(after.content, c.content);
        EXPECT_EQ(after.tags, c.tags);
    }
}

// Several agents appending to one draft at once: every acknowledged append is there.
TEST_F(ConcurrentWrites, ConcurrentAppendsAreAllKept) {
    const Draft d = put("Journal");
    constexpr int SESSIONS = 4, APPENDS = 25;
    std::vector<std::string> errors(SESSIONS);
    std::vector<std::thread> sessions;
    for (int s = 0; s < SESSIONS; ++s) {
        sessions.emplace_back([&, s] {
            auto opened = open_store_at(dir.path() / "drafts.sqlite");
            if (!opened) return void(errors[s] = opened.error().long_form());
            auto own = std::make_shared<Store>(std::move(*opened));
            for (int i = 0; i < APPENDS; ++i) {
                const json args{{"uuid", d.uuid}, {"text", "s" + std::to_string(s) + "-" + std::to_string(i)}};
                auto value = call_mcp_tool(own, "append_to_draft", args, env);
                if (!value) errors[s] = value.error().long_form();
            }
        });
    }
    for (auto& t : sessions) t.join();
    for (const auto& e : errors) EXPECT_EQ(e, "");
    const std::string content = stored(d.uuid).content + "\n";
    for (int s = 0; s < SESSIONS; ++s) {
        for (int i = 0; i < APPENDS; ++i) {
            const std::string line = "\ns" + std::to_string(s) + "-" + std::to_string(i);
            EXPECT_NE(content.find(line + "\n"), std::string::npos) << line;
        }
    }
}

int deny_draft_reads(void*, int action, const char* table, const char*, const char*, const char*) {
    return action == SQLITE_READ && table != nullptr && std::string_view(table) == "drafts" ? SQLITE_DENY : SQLITE_OK;
}
int deny_catalogue_reads(void*, int action, const char* table, const char*, const char*, const char*) {
    if (action != SQLITE_READ || table == nullptr) return SQLITE_OK;
    const std::string_view t(table);
    return t == "tags" || t == "workspaces" || t == "actions" || t == "action_groups" || t == "versions"
               ? SQLITE_DENY
               : SQLITE_OK;
}

// A read that fails is the call's error: append_to_draft with
// create_if_missing never creates a draft then, and no tool answers with an
// empty list.
TEST_F(ConcurrentWrites, AFailedReadIsTheCallsError) {
    const Draft d = put("Existing\nbody", {"t"});
    struct Case {
        const char* tool;
        json args;
        decltype(&deny_draft_reads) deny;
    };
    const Case cases[] = {
        {"append_to_draft", {{"title", "Log"}, {"text", "x"}, {"create_if_missing", true}}, deny_draft_reads},
        {"append_to_draft", {{"title", "Existing"}, {"text", "x"}, {"create_if_missing", true}}, deny_draft_reads},
        {"append_to_draft", {{"uuid", d.uuid}, {"title", "Log"}, {"text", "x"}, {"create_if_missing", true}},
         deny_draft_reads},
        {"update_draft", {{"title", "Existing"}, {"flagged", true}}, deny_draft_reads},
        {"get_draft", {{"uuid", d.uuid}}, deny_draft_reads},
        {"list_drafts", json::object(), deny_catalogue_reads},
        {"search_drafts", {{"query", "body"}}, deny_catalogue_reads},
        {"list_tags", json::object(), deny_catalogue_reads},
        {"list_workspaces", json::object(), deny_catalogue_reads},
        {"list_actions", json::object(), deny_catalogue_reads},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.args.dump());
        sqlite3_set_authorizer(store->handle(), c.deny, nullptr);
        auto value = call(c.tool, c.args);
        sqlite3_set_authorizer(store->handle(), nullptr, nullptr);
        EXPECT_FALSE(value) << value->dump();
        auto count = store->prepare("SELECT count(*) FROM drafts")->scalar<std::int64_t>();
        ASSERT_TRUE(count && *count);
        EXPECT_EQ(**count, 1);
        EXPECT_EQ(stored(d.uuid).content, "Existing\nbody");
        EXPECT_TRUE(store->autocommit());
    }
    EXPECT_TRUE(audit().empty());

    // Only a draft that is truly missing is created.
    const json created = ok("append_to_draft", {{"title", "Log"}, {"text", "x"}, {"create_if_missing", true}});
    EXPECT_EQ(created["created"], true);
    EXPECT_EQ(stored(created["uuid"].get<std::string>()).content, "Log\n\nx");
}

}  // namespace
}  // namespace quillery::testing
