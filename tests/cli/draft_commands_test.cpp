/*
 * Runs the draft commands as separate processes and compares exit status, standard output and
 * standard error with exact texts. What a process stored is read back over a connection that the
 * test opens itself, so the checks do not rest on the program's own account. Most tests start with
 * capture, whose returned uuid then names the draft for later commands and for stored. Where the
 * command line cannot produce a state, such as old times, a damaged page or hundreds of rows, the
 * test writes to the library directly and closes its connection before it runs the program.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cli/cli_fixture.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "support/pattern.hpp"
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
        // open_store() takes no path, so the test process itself needs the variable that leads to
        // the fixture's folder. The last argument replaces a value already set, which could
        // otherwise point at another library.
        setenv("QUILLERY_DATA_DIR", data_dir().c_str(), 1);
        auto store = open_store();
        if (!store) ADD_FAILURE() << store.error().long_form();
        return std::move(*store);
    }

    // Captures a draft through the command line and returns its identifier.
    std::string capture(const std::vector<std::string>& args, const std::string& input = {}) {
        // The command word has to come first. With empty args the command is a bare "new", which
        // takes its text from input.
        std::vector<std::string> all{"new"};
        all.insert(all.end(), args.begin(), args.end());
        const auto r = run(all, input);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning a string cannot do.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(quillery::testing::matches_whole(r.out, "[0-9A-Fa-f-]{36}\n")) << r.out;
        // Drops the final line feed, so 37 bytes become the 36 of the uuid. If nothing was
        // printed, size() - 1 wraps to the largest value and substr still gives an empty string.
        return r.out.substr(0, r.out.size() - 1);
    }

    // Opens a new connection on each call, so it sees whatever the processes have committed by
    // then. A missing draft is recorded as a failure and an empty Draft is returned, which lets
    // the caller's comparisons go on.
    Draft stored(const std::string& uuid) {
        auto store = open();
        auto draft = ok(load_draft(store, uuid));
        if (!draft) ADD_FAILURE() << "no stored draft " << uuid;
        return draft.value_or(Draft{});
    }
};

// The message is given without the program's prefix and line feed, which are added here. The exact
// comparison also proves that nothing else was written to standard error, and that a failed
// command leaves standard output empty.
void expect_failure(const ProcessResult& r, const std::string& message) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quillery: " + message + "\n");
}

}  // namespace

TEST_F(DraftCommands, NewStoresTextTagsAndFlag) {
    const auto r = run({"new", "--tag", "work,home", "Buy", "milk"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Stricter than the check in capture: the groups, the upper case and the version digit 4 are
    // fixed here.
    ASSERT_TRUE(quillery::testing::matches_whole(r.out, "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[0-9A-F]{4}-[0-9A-F]{12}\n"))
        << r.out;
    EXPECT_EQ(r.err, "");
    // 8 + 4 + 4 + 4 + 12 digits and four hyphens make 36 characters; the line feed stays behind.
    const Draft d = stored(r.out.substr(0, 36));
    EXPECT_EQ(d.content, "Buy milk");
    // The tags were given as "work,home" and come back sorted.
    EXPECT_EQ(d.tags, (std::vector<std::string>{"home", "work"}));
    EXPECT_FALSE(d.flagged);
    EXPECT_EQ(d.folder, Folder::Inbox);

    // aliases, the flag anywhere, a second --tag's value dropped, leading space kept
    const Draft f = stored(capture({"--flag", " ", "indented", "--tag", "a", "--tag", "b", "  "}));
    // The words are joined with one space each: " " and "indented" give two leading spaces, which
    // stay, while the blank last word is trimmed away.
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
    // Blanks, tabs and line feeds go from the end only; the two leading spaces and the inner line
    // feed are kept.
    EXPECT_EQ(d.content, "  Hello\nworld");
    EXPECT_EQ(d.tags, std::vector<std::string>{"inbox-zero"});

    for (const char* input : {"", " \n\t\n"}) {
        expect_failure(run({"new"}, input), "nothing to capture");
    }
    expect_failure(run({"new", "--tag", "x"}), "nothing to capture");
    expect_failure(run({"capture", "  ", "--flag"}), "nothing to capture");
    // the failures stored nothing
    const auto listed = run({"search"}).out;
    // A search without a query lists what is stored, so one line means that the draft captured at
    // the top is still alone.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 1) << listed;
}

TEST_F(DraftCommands, AppendAndPrependTrimAndJoinWithOneLineFeed) {
    const std::string uuid = capture({}, "Groceries\nmilk  \n");
    // The content is what the draft must hold after the step, not just the part that was added.
    struct Step {
        std::vector<std::string> args;
        std::string input;
        std::string content;
    };
    // The order matters, since each step works on the content the one before it left. The first
    // drops "--x" and the blanks after "bread"; the second finds the title in lower case and trims
    // the end of its input. The third adds nothing but a line feed, and the fourth shows that a
    // content already ending in one does not get a second before "end".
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
        // The answer is the uuid even when the draft was named by its title.
        EXPECT_EQ(r.out, stored(uuid).uuid + "\n");
        EXPECT_EQ(stored(uuid).content, step.content);
    }

    expect_failure(run({"append", "No such title", "x"}), "no draft \"No such title\"");
    // The first argument must equal the whole title: "Today extra" begins with the title "Today"
    // and still finds nothing.
    expect_failure(run({"prepend", "Today extra"}, "x"), "no draft \"Today extra\"");
    expect_failure(run({"append"}, "x"), "no draft \"\"");
}

TEST_F(DraftCommands, AppendLeavesTheModifiedTimeAloneWhenNothingChanges) {
    const std::string uuid = capture({"Note"});
    auto store = open();
    Draft d = *ok(load_draft(store, uuid));
    // Appending an empty text leaves exactly one line feed at the end, so a draft that already
    // ends in one comes out unchanged.
    d.content = "Note\n";
    // One second after the epoch, a time the clock cannot give now, so that any update of the
    // field would show.
    d.modified_at = 1000;
    ASSERT_TRUE(save_draft(store, d));
    ASSERT_EQ(run({"append", "Note"}).status, 0);
    EXPECT_EQ(stored(uuid).content, "Note\n");
    EXPECT_EQ(stored(uuid).modified_at, 1000);
}

TEST_F(DraftCommands, GetPrintsTheContentExactly) {
    const std::string uuid = capture({}, "My Note\nsecond line\n");
    // A decoy whose title begins with the one looked up; a prefix search could return it instead.
    capture({"My Notes"});
    for (const char* word : {"get", "show"}) {
        const auto r = run({word, "My", "Note"});
        EXPECT_EQ(r.status, 0) << r.err;
        // No line feed is added at the end. The one in the input is missing because it was trimmed
        // when the draft was captured.
        EXPECT_EQ(r.out, "My Note\nsecond line");
    }
    EXPECT_EQ(run({"get", uuid}).out, "My Note\nsecond line");
    // Titles are compared without regard to case or to blanks around the words.
    EXPECT_EQ(run({"get", "  my note  "}).out, "My Note\nsecond line");
    expect_failure(run({"get", "My", "No"}), "no draft \"My No\"");
    expect_failure(run({"show"}), "no draft \"\"");
}

// Only `new` takes options; everywhere else an option word is dropped before
// the words become a title, a query or a text.
TEST_F(DraftCommands, OptionWordsAreNeverPartOfAText) {
    const std::string uuid = capture({}, "My Note\n");
    capture({"Other", "note"});
    const auto inbox = run({"list"});
    ASSERT_EQ(inbox.status, 0) << inbox.err;
    // The output is the yardstick for the cases below, so it must be known to hold both drafts;
    // two equally empty lists would prove nothing.
    ASSERT_EQ(std::count(inbox.out.begin(), inbox.out.end(), '\n'), 2);

    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The expected text of the last case comes from a run of the program made while this table is
    // built. A lone "--" is dropped like the other option words.
    const Case cases[] = {
        {{"get", "--x", "My", "Note"}, "My Note"},
        {{"show", "My", "--raw", "Note", "--"}, "My Note"},
        {{"list", "--foo"}, inbox.out},
        {{"list", "--foo", "--bar=1"}, inbox.out},
        {{"search", "--foo"}, inbox.out},
        {{"list", "--x", "Other"}, run({"list", "Other"}).out},
    };
    for (const auto& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, 0) << c.args.front() << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.front();
    }

    // The option word stands before the uuid, so unless it is dropped first it would be taken for
    // the title.
    const auto appended = run({"append", "--at-end", uuid, "--x", "more", "--"});
    EXPECT_EQ(appended.status, 0) << appended.err;
    EXPECT_EQ(run({"get", uuid}).out, "My Note\nmore");
}

TEST_F(DraftCommands, ListShowsTheInboxAndSearchEveryFolderButTheTrash) {
    const std::string inbox = capture({"--tag", "b,a", "Inbox", "apple"});
    const std::string archived = capture({"Archived", "apple"});
    const std::string trashed = capture({"Trashed", "apple"});
    const std::string plain = capture({"Plain", "pear"});
    {
        // The block closes this connection before the program is run.
        auto store = open();
        ASSERT_TRUE(modify_draft_set_folder(store, archived, Folder::Archive));
        ASSERT_TRUE(modify_draft_set_folder(store, trashed, Folder::Trash));
        // Fixed old times, so that the dates shown do not depend on the clock
        // (2020-01-01 .. 2020-01-04 at noon UTC, the plain draft newest).
        const std::pair<const std::string*, std::int64_t> times[] = {
            {&inbox, 1'577'880'000'000}, {&archived, 1'577'966'400'000},
            {&trashed, 1'578'052'800'000}, {&plain, 1'578'139'200'000}};
        // Set by plain SQL after the folder moves, so that whatever times those left are
        // overwritten. The values lie 86'400'000 ms, one day, apart.
        for (const auto& [uuid, ms] : times) {
            ASSERT_TRUE(store.run("UPDATE drafts SET modified_at = ? WHERE uuid = ?", ms, *uuid));
        }
    }
    // The tests run with TZ=UTC; dates of another year show in full.
    const std::string inbox_line = inbox + "  2020-01-01  Inbox apple  [a, b]\n";
    const std::string archived_line = archived + "  2020-01-02  Archived apple\n";
    const std::string trashed_line = trashed + "  2020-01-03  Trashed apple\n";
    const std::string plain_line = plain + "  2020-01-04  Plain pear\n";

    // newest first; a draft without tags ends right after its title
    auto r = run({"list"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The list keeps to the inbox: the archived and trashed drafts are missing although their
    // times lie between these two.
    EXPECT_EQ(r.out, plain_line + inbox_line);

    r = run({"search", "apple"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, archived_line + inbox_line);

    // An "in:" term replaces the command's own choice of folders, so list can reach the archive
    // and search the trash.
    EXPECT_EQ(run({"list", "apple", "in:archive"}).out, archived_line);
    EXPECT_EQ(run({"search", "in:trash"}).out, trashed_line);
    EXPECT_EQ(run({"list", "apple"}).out, inbox_line);

    // Finding nothing is a success with empty output, unlike a get for a title that does not
    // exist.
    r = run({"search", "nothing-matches-this"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

// Bytes that are not UTF-8 would be stored as given and then fail every
// pattern search that reaches the draft, cutting its list short.
TEST_F(DraftCommands, TextThatIsNotUtf8IsRefusedAndNothingIsStored) {
    const std::string one = capture({"apple", "one"});
    const std::string three = capture({"apple", "three"});
    struct Case {
        std::vector<std::string> args;
        std::string input;
    };
    // Bad bytes arrive by each route: text, standard input, tag, title and query. They cover
    // different faults: \xff never occurs in UTF-8, \xc3\x28 lacks its continuation byte,
    // \xed\xa0\x80 encodes a surrogate, and \xf5 would start a code point above U+10FFFF.
    const Case cases[] = {
        {{"new", "apple two \xff"}, ""},
        {{"new"}, "x \xc3\x28"},
        {{"capture", "--tag", "t\xff", "text"}, ""},
        {{"append", one}, "x \xc3\x28"},
        {{"prepend", one, "head \xed\xa0\x80"}, ""},
        {{"append", "apple \xff", "tail"}, ""},
        {{"get", "apple \xc3"}, ""},
        {{"search", "/apple\xff/"}, ""},
        {{"list", "\xf5\x80\x80\x80"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        expect_failure(run(c.args, c.input), "the text is not valid UTF-8");
    }
    EXPECT_EQ(stored(one).content, "apple one");
    // The slashes make this a pattern search, the kind that a badly encoded draft would break off.
    // Finding both drafts shows that it ran to the end.
    const auto r = run({"search", "/apple/"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
    EXPECT_NE(r.out.find(one), std::string::npos);
    EXPECT_NE(r.out.find(three), std::string::npos);
}

// A damaged page must give an error, not an empty or short list.
TEST_F(DraftCommands, ADamagedLibraryIsAnErrorNotAShortList) {
    const std::filesystem::path file = data_dir() / "drafts.sqlite";
    std::int64_t page = 0, page_size = 0;
    {
        auto store = open();
        // One transaction for the 800 drafts, which spares a commit for each.
        ASSERT_TRUE(store.exec("BEGIN"));
        for (int i = 0; i < 800; ++i) {
            // The 200 filler letters bring the texts to more than 160,000 bytes, so the table
            // needs many leaf pages and damage to one leaves the others readable.
            ASSERT_TRUE(save_draft(store, new_draft("worker " + std::to_string(i) + " " + std::string(200, 'w'))));
        }
        ASSERT_TRUE(store.exec("COMMIT"));
        // The last leaf holds the newest drafts, which every list reads first.
        auto leaf = store.prepare(
            "SELECT pageno FROM dbstat WHERE name = 'drafts' AND pagetype = 'leaf' ORDER BY pageno DESC LIMIT 1");
        ASSERT_TRUE(leaf) << leaf.error().long_form();
        page = ok(leaf->scalar<std::int64_t>()).value_or(0);
        auto size = store.prepare("PRAGMA page_size");
        ASSERT_TRUE(size);
        page_size = ok(size->scalar<std::int64_t>()).value_or(0);
    }  // the last connection writes the log back into the file
    // Page 1 starts with the file header; junk there would make SQLite reject the file as no
    // database at all. This also catches the 0 that stands for a failed query.
    ASSERT_GT(page, 1);
    ASSERT_GT(page_size, 0);
    {
        // Opening for both reading and writing keeps the present contents; output alone would
        // truncate the file.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // SQLite counts pages from 1, so page 3 of 4096 bytes begins at offset 8192.
        f.seekp((page - 1) * page_size);
        const std::string junk(static_cast<std::size_t>(page_size), '\xa5');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
        ASSERT_TRUE(f.good());
    }
    for (const std::vector<std::string>& args : {std::vector<std::string>{"search", "worker"}, {"list"}}) {
        const auto r = run(args);
        EXPECT_EQ(r.status, 1) << args.front();
        // Rows read before the damage is met must not be printed either.
        EXPECT_TRUE(r.out.empty()) << args.front() << ": " << r.out.size() << " bytes";
        EXPECT_EQ(r.err, "quillery: " + file.string() + ": database disk image is malformed\n") << args.front();
    }
}

TEST_F(DraftCommands, ListStopsAtTwoHundredRows) {
    {
        auto store = open();
        // Five more than the limit, so a list without one would show 205 lines.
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
    const auto all = run({"list"});
    ASSERT_EQ(all.status, 0);
    ASSERT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 200);

    // `quillery list | head -1`: the list is longer than a pipe holds, so the
    // program is still writing when its reader goes. It ends quietly.
    quillery::testing::RunOptions head;
    head.stdout_lines = 1;
    const auto r = run_with({"list"}, head);
    // A signal here would mean that the broken pipe had killed the program instead of being
    // handled as a failed write.
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The reader gets the first line whole, with its line feed, so the same bytes as in the
    // undisturbed list.
    EXPECT_EQ(r.out, all.out.substr(0, all.out.find('\n') + 1));

    quillery::testing::RunOptions closed;
    closed.close_stdout = true;
    const auto unread = run_with({"list"}, closed);
    EXPECT_EQ(unread.signal, 0);
    EXPECT_EQ(unread.status, 0);
    EXPECT_EQ(unread.err, "");
    EXPECT_EQ(run({"list"}).out, all.out);

    // A write whose answer nobody reads is stored once, whole.
    const auto created = run_with({"new", "Closed", "pipe"}, closed);
    EXPECT_EQ(created.signal, 0);
    EXPECT_EQ(created.status, 0);
    EXPECT_EQ(created.err, "");
    auto store = open();
    auto stored_once = store.prepare("SELECT count(*) FROM drafts WHERE content = 'Closed pipe'");
    ASSERT_TRUE(stored_once);
    // A count of 1 rules out both a lost draft and a second attempt after the failed answer.
    EXPECT_EQ(ok(stored_once->scalar<std::int64_t>()), 1);
    auto integrity = store.prepare("PRAGMA integrity_check");
    ASSERT_TRUE(integrity);
    EXPECT_EQ(ok(integrity->scalar<std::string>()), "ok");
}
