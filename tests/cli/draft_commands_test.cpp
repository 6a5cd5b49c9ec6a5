#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "cli/cli_fixture.hpp"
#include "cli/list_date.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::ok;
using quillery::testing::CliTest;
using quillery::testing::ProcessResult;

namespace {

class DraftCommands : public CliTest {
protected:
    // A connection of the test's own to the same library, to check what the processes stored.
    Store open() {
        setenv("QUILLERY_DATA_DIR", data_dir().c_str(), 1);
        auto store = open_store();
        if (!store) ADD_FAILURE() << store.error().long_form();
        return std::move(*store);
    }

    // Captures a draft through the command line and returns its identifier.
    std::string capture(const std::vector<std::string>& args, const std::string& input = {}) {
        std::vector<std::string> all{"new"};
        all.insert(all.end(), args.begin(), args.end());
        const auto r = run(all, input);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(std::regex_match(r.out, std::regex("[0-9A-Fa-f-]{36}\n"))) << r.out;
        return r.out.substr(0, r.out.size() - 1);
    }

    Draft stored(const std::string& uuid) {
        auto store = open();
        auto draft = ok(load_draft(store, uuid));
        if (!draft) ADD_FAILURE() << "no stored draft " << uuid;
        return draft.value_or(Draft{});
    }
};

void expect_failure(const ProcessResult& r, const std::string& message) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quillery: " + message + "\n");
}

}  // namespace

TEST_F(DraftCommands, NewStoresTextTagsAndFlag) {
    const auto r = run({"new", "--tag", "work,home", "Buy", "milk"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(std::regex_match(r.out, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[0-9A-F]{4}-[0-9A-F]{12}\n")))
        << r.out;
    EXPECT_EQ(r.err, "");
    const Draft d = stored(r.out.substr(0, 36));
    EXPECT_EQ(d.content, "Buy milk");
    EXPECT_EQ(d.tags, (std::vector<std::string>{"home", "work"}));
    EXPECT_FALSE(d.flagged);
    EXPECT_EQ(d.folder, Folder::Inbox);

    // aliases, the flag anywhere, a second --tag's value dropped, leading space kept
    const Draft f = stored(capture({"--flag", " ", "indented", "--tag", "a", "--tag", "b", "  "}));
    EXPECT_EQ(f.content, "  indented");
    EXPECT_EQ(f.tags, std::vector<std::string>{"a"});
    EXPECT_TRUE(f.flagged);
    for (const char* alias : {"create", "capture"}) {
        const auto a = run({alias, "x"});
        EXPECT_EQ(a.status, 0) << alias << a.err;
        EXPECT_EQ(stored(a.out.substr(0, 36)).content, "x");
    }
}

TEST_F(DraftCommands, NewReadsStandardInputWhenNoTextIsGiven) {
    const Draft d = stored(capture({"--tag", "inbox-zero"}, "  Hello\nworld \t\n\n"));
    EXPECT_EQ(d.content, "  Hello\nworld");
    EXPECT_EQ(d.tags, std::vector<std::string>{"inbox-zero"});

    for (const char* input : {"", " \n\t\n"}) {
        expect_failure(run({"new"}, input), "nothing to capture");
    }
    expect_failure(run({"new", "--tag", "x"}), "nothing to capture");
    expect_failure(run({"capture", "  ", "--flag"}), "nothing to capture");
    // the failures stored nothing
    const auto listed = run({"search"}).out;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 1) << listed;
}

TEST_F(DraftCommands, AppendAndPrependTrimAndJoinWithOneLineFeed) {
    const std::string uuid = capture({}, "Groceries\nmilk  \n");
    struct Step {
        std::vector<std::string> args;
        std::string input;
        std::string content;
    };
    const Step steps[] = {
        {{"append", "Groceries", "eggs", "--x", "and", "bread  "}, "", "Groceries\nmilk\neggs and bread"},
        {{"prepend", "groceries"}, "  Today \n\n", "  Today\nGroceries\nmilk\neggs and bread"},
        // the title is now "Today"; the uuid still resolves, in any case and with "u:"
        {{"append", "u:" + uuid}, "", "  Today\nGroceries\nmilk\neggs and bread\n"},
        {{"append", uuid, "end"}, "", "  Today\nGroceries\nmilk\neggs and bread\nend"},
    };
    for (const auto& step : steps) {
        const auto r = run(step.args, step.input);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, stored(uuid).uuid + "\n");
        EXPECT_EQ(stored(uuid).content, step.content);
    }

    expect_failure(run({"append", "No such title", "x"}), "no draft \"No such title\"");
    expect_failure(run({"prepend", "Today extra"}, "x"), "no draft \"Today extra\"");
    expect_failure(run({"append"}, "x"), "no draft \"\"");
}

TEST_F(DraftCommands, AppendLeavesTheModifiedTimeAloneWhenNothingChanges) {
    const std::string uuid = capture({"Note"});
    auto store = open();
    Draft d = *ok(load_draft(store, uuid));
    d.content = "Note\n";
    d.modified_at = 1000;
    ASSERT_TRUE(save_draft(store, d));
    ASSERT_EQ(run({"append", "Note"}).status, 0);
    EXPECT_EQ(stored(uuid).content, "Note\n");
    EXPECT_EQ(stored(uuid).modified_at, 1000);
}

TEST_F(DraftCommands, GetPrintsTheContentExactly) {
    const std::string uuid = capture({}, "My Note\nsecond line\n");
    capture({"My Notes"});
    for (const char* word : {"get", "show"}) {
        const auto r = run({word, "My", "Note"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "My Note\nsecond line");
    }
    EXPECT_EQ(run({"get", uuid}).out, "My Note\nsecond line");
    EXPECT_EQ(run({"get", "  my note  "}).out, "My Note\nsecond line");
    expect_failure(run({"get", "My", "No"}), "no draft \"My No\"");
    expect_failure(run({"show"}), "no draft \"\"");
}

TEST_F(DraftCommands, ListShowsTheInboxAndSearchEveryFolderButTheTrash) {
    const std::string inbox = capture({"--tag", "b,a", "Inbox", "apple"});
    const std::string archived = capture({"Archived", "apple"});
    const std::string trashed = capture({"Trashed", "apple"});
    const std::string plain = capture({"Plain", "pear"});
    {
        auto store = open();
        ASSERT_TRUE(modify_draft_set_folder(store, archived, Folder::Archive));
        ASSERT_TRUE(modify_draft_set_folder(store, trashed, Folder::Trash));
        // Fixed old times, so that the dates shown do not depend on the clock
        // (2020-01-01 .. 2020-01-04 at noon UTC, the plain draft newest).
        const std::pair<const std::string*, std::int64_t> times[] = {
            {&inbox, 1'577'880'000'000}, {&archived, 1'577'966'400'000},
            {&trashed, 1'578'052'800'000}, {&plain, 1'578'139'200'000}};
        for (const auto& [uuid, ms] : times) {
            ASSERT_TRUE(store.run("UPDATE drafts SET modified_at = ? WHERE uuid = ?", ms, *uuid));
        }
    }
    ASSERT_EQ(format_list_date(1'577'880'000'000), "2020-01-01");
    const auto line = [&](const std::string& uuid, const std::string& tail) {
        return uuid + "  " + format_list_date(stored(uuid).modified_at) + "  " + tail + "\n";
    };

    // newest first; a draft without tags ends right after its title
    auto r = run({"list"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, line(plain, "Plain pear") + line(inbox, "Inbox apple  [a, b]"));

    r = run({"search", "apple"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, line(archived, "Archived apple") + line(inbox, "Inbox apple  [a, b]"));

    EXPECT_EQ(run({"list", "apple", "in:archive"}).out, line(archived, "Archived apple"));
    EXPECT_EQ(run({"search", "in:trash"}).out, line(trashed, "Trashed apple"));
    EXPECT_EQ(run({"list", "apple"}).out, line(inbox, "Inbox apple  [a, b]"));

    r = run({"search", "nothing-matches-this"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(DraftCommands, ListStopsAtTwoHundredRows) {
    {
        auto store = open();
        for (int i = 0; i < 205; ++i) ASSERT_TRUE(save_draft(store, new_draft("row " + std::to_string(i))));
    }
    const auto r = run({"list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 200);
}

TEST_F(DraftCommands, AReaderThatGoesAwayLeavesTheLibraryIntact) {
    {
        auto store = open();
        for (int i = 0; i < 200; ++i) {
            ASSERT_TRUE(save_draft(store, new_draft(std::string(300, 'x') + std::to_string(i))));
        }
    }
    quillery::testing::RunOptions options;
    options.close_stdout = true;
    const auto r = run_with({"list"}, options);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quillery: writing to standard output: Broken pipe\n");
    const auto again = run({"list"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(std::count(again.out.begin(), again.out.end(), '\n'), 200);

    // A write whose answer cannot be printed is stored once, whole.
    const auto created = run_with({"new", "Closed", "pipe"}, options);
    EXPECT_EQ(created.signal, 0);
    EXPECT_EQ(created.status, 1);
    auto store = open();
    EXPECT_EQ(*store.prepare("SELECT count(*) FROM drafts WHERE content = 'Closed pipe'")->scalar<std::int64_t>(), 1);
    EXPECT_EQ(*store.prepare("PRAGMA integrity_check")->scalar<std::string>(), "ok");
}
