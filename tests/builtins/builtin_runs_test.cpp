// Every built-in action run end to end: installed into a real library, run
// through the action engine with the real script engine, the headless host, an
// in-memory pasteboard, a recording opener and a stand-in Kova tool.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/host.hpp"
#include "actions/run.hpp"
#include "builtins/builtins.hpp"
#include "pasteboard/pasteboard.hpp"
#include "records/settings.hpp"
#include "script/script.hpp"
#include "shell/opener.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "store/settings_store.hpp"
#include "store/store.hpp"
#include "store/versions.hpp"
#include "support/env_scope.hpp"
#include "support/pattern.hpp"
#include "support/temp_dir.hpp"
#include "support/tz_scope.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

// Written between single quotes in the shell script of install_kova(), so it must not contain a
// single quote itself. The tests expect it without the line break that echo adds.
constexpr std::string_view KOVA_ANSWER = "Kova says hi";

// Gives each test its own folder with a home, a data folder and a library that holds the built-in
// actions. Actions are looked up there by name and run through run(); what they did is then read
// from the returned outcome, the store, or the host, opener and pasteboard kept here.
class BuiltinRunTest : public ::testing::Test {
protected:
    // HOME and the data folder both point inside dir_, so what an action exports lands in the
    // test's folder and not in the real home. This relies on dir_ being declared before env_,
    // since members are built in that order.
    BuiltinRunTest() : env_("QUILLERY_DATA_DIR", (dir_.path() / "data").string()) {
        env_.set("HOME", home().string());
        std::filesystem::create_directories(home());
    }
    void SetUp() override {
        // Swapped before the first ASSERT: if opening the store fails, SetUp returns early but
        // TearDown still runs and needs previous_ to put the old pasteboard back.
        previous_ = install_pasteboard(pasteboard);
        auto opened = open_store_at(dir_.path() / "drafts.sqlite");
        ASSERT_TRUE(opened) << opened.error().long_form();
        store = std::make_shared<Store>(std::move(*opened));
        ASSERT_TRUE(install_default_actions(*store));
    }
    void TearDown() override { install_pasteboard(previous_); }

    std::filesystem::path home() const { return dir_.path() / "home"; }

    // A Kova tool that answers every question the same.
    void install_kova() {
        const auto tool = dir_.path() / "kova";
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before it is made executable and run.
        std::ofstream(tool) << "#!/bin/sh\necho '" << KOVA_ANSWER << "'\n";
        std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
        ASSERT_TRUE(set_setting(*store, SETTING_KOVA_PATH, tool.string()));
    }
    // Points the setting at a path where no file is ever made, so runs end with the not-installed
    // error that BuiltinsRefuseWhatTheyCannotDo expects.
    void without_kova() { ASSERT_TRUE(set_setting(*store, SETTING_KOVA_PATH, (dir_.path() / "none").string())); }

    // Saves a new draft and returns it with its uuid, for tests that load it again or need it in
    // the library. A failed save is only an EXPECT, because ASSERT cannot be used in a function
    // that returns a value.
    Draft stored(std::string content, std::vector<std::string> tags = {}) {
        Draft d = new_draft(std::move(content));
        d.tags = std::move(tags);
        auto saved = save_draft(*store, d);
        EXPECT_TRUE(saved) << saved.error().long_form();
        return d;
    }

    // Runs an installed built-in on a draft. Start and length count code points, and the defaults
    // mean no selection with the caret at the start. An unknown name fails the test and gives an
    // empty outcome instead of dereferencing a missing action.
    RunOutcome run(std::string_view name, Draft draft, std::size_t start = 0, std::size_t length = 0) {
        auto action = find_action_by_name(*store, name).value();
        EXPECT_TRUE(action) << name;
        if (!action) return {};
        return run_action_on_draft(*store, *host,
                                   RunRequest{.draft = std::move(draft),
                                              .action = *action,
                                              .selection_start = start,
                                              .selection_length = length},
                                   ActionServices{.opener = opener, .run_script = script_runner()});
    }

    std::string pasteboard_text() {
        auto read = pasteboard->read_text();
        return read.kind == PasteboardRead::Kind::Text ? read.text : "<none>";
    }

    TempDir dir_;
    EnvScope env_;
    TzScope tz_{"UTC"};
    std::shared_ptr<Store> store;
    std::shared_ptr<HeadlessHost> host = std::make_shared<HeadlessHost>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<MemoryPasteboard> pasteboard = std::make_shared<MemoryPasteboard>();

private:
    // The pasteboard that was installed before this test, kept from SetUp until TearDown restores
    // it.
    std::shared_ptr<Pasteboard> previous_;
};

TEST_F(BuiltinRunTest, WordCountShowsWordsCharactersLinesAndReadingTime) {
    RunOutcome out = run("Word count", new_draft("a b\nc"));
    ASSERT_TRUE(out.ok) << out.error.value_or("");
    // The space and the line break count as characters: a, space, b, break, c make 5. Three words
    // still give a reading time of one minute.
    EXPECT_EQ(host->messages(), (std::vector<std::string>{"info: 3 words · 5 characters · 2 lines · 1 min read"}));

    // The selection alone is counted; characters are UTF-16 units.
    host = std::make_shared<HeadlessHost>();
    std::string many;
    for (int i = 0; i < 400; ++i) many += "w ";
    // Offsets count code points while the message counts UTF-16 units: start 2 with length 2
    // covers the emoji and the y, which are 2 + 1 = 3 units. The 400 words after them would show
    // in the count if the selection were ignored.
    out = run("Word count", new_draft("x 😀y\n" + many), 2, 2);
    ASSERT_TRUE(out.ok) << out.error.value_or("");
    EXPECT_EQ(host->messages(), (std::vector<std::string>{"info: 1 words · 3 characters · 1 lines · 1 min read"}));
    host = std::make_shared<HeadlessHost>();
    // 400 words take the reading time to 2 minutes, and each "w " adds two characters, the last
    // space included: 400 × 2 = 800.
    out = run("Word count", new_draft(many));
    EXPECT_EQ(host->messages(),
              (std::vector<std::string>{"info: 400 words · 800 characters · 1 lines · 2 min read"}));
}

TEST_F(BuiltinRunTest, CopyWikiLinkPutsTheTitleInDoubleBrackets) {
    RunOutcome out = run("Copy wiki link", new_draft("Plan\nbody"));
    ASSERT_TRUE(out.ok) << out.error.value_or("");
    EXPECT_EQ(pasteboard_text(), "[[Plan]]");
}

// One run of a text action: the pasteboard text is put in place first, then the content and
// selection go in, and the want_ fields are the draft and selection expected back.
struct TextCase {
    std::string action;
    std::string content;
    std::size_t start, length;
    std::string pasteboard;
    std::string want_content;
    std::size_t want_start, want_length;
};

TEST_F(BuiltinRunTest, TextActionsRewriteTheDraftAndPlaceTheSelection) {
    const std::vector<TextCase> cases = {
        // No selection: the whole text, caret at the start, final line break kept.
        {"Sort lines", "b10\nB2\na\n", 3, 0, "", "a\nB2\nb10\n", 0, 0},
        // Accents and case folded, digit runs by value, ties by code point.
        {"Sort lines", "zed\nÉmile\neagle\nx10\nx9\nx09", 0, 0, "", "eagle\nÉmile\nx09\nx9\nx10\nzed", 0, 0},
        // A selection sorts the lines it touches and selects them.
        {"Sort lines", "z\nb\na\ny", 3, 2, "", "z\na\nb\ny", 2, 4},
        {"Remove duplicate lines", "a\n\nb\na\n\nb \nb\n", 0, 0, "", "a\n\nb\n\nb \n", 0, 0},
        {"Remove blank lines", "a\n \t\n\nb\n", 0, 0, "", "a\nb\n", 0, 0},
        {"Make task list", "- a\n* b\nc\n\n  + d\n- [x] e", 0, 0, "", "- [ ] a\n- [ ] b\n- [ ] c\n\n  - [ ] d\n- [x] e",
         0, 0},
        {"Make task list", "- [ ] a\n  - [X] b\n\n", 0, 0, "", "a\n  b\n\n", 0, 0},
        {"Complete all tasks", "- [ ] a\n  * [ ] b\n[ ] c\nx [ ] d", 0, 0, "", "- [x] a\n  * [x] b\n[x] c\nx [ ] d", 0,
         0},
        {"Reset all tasks", "- [x] a\n- [X] b\nc [x]", 0, 0, "", "- [ ] a\n- [ ] b\nc [x]", 0, 0},
        {"UPPERCASE", "straße é", 0, 0, "", "STRASSE É", 0, 0},
        {"lowercase", "AB CD", 3, 2, "", "AB cd", 3, 2},
        {"Title Case", "the lord OF the rings\nnext line", 2, 0, "", "The Lord of the Rings\nnext line", 2, 0},
        {"Title Case", "x a tale in time", 2, 14, "", "x A Tale in Time", 2, 14},
        {"Title Case", "ﬁsh AND 😀chips", 0, 0, "", "FIsh and 😀chips", 0, 0},
        {"Link from clipboard", "see site now", 4, 4, "  https://x.org/a \n", "see [site](https://x.org/a) now", 4, 23},
        {"Link from clipboard", "ab", 1, 0, "not a link", "a[link]()b", 1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action + " on \"" + c.content + "\"");
        // Written for every case, also when empty, so that a link from an earlier case cannot
        // reach a later one.
        pasteboard->write_text(c.pasteboard);
        RunOutcome out = run(c.action, new_draft(c.content), c.start, c.length);
        ASSERT_TRUE(out.ok) << out.error.value_or("");
        EXPECT_EQ(out.draft.content, c.want_content);
        EXPECT_EQ(out.selection_start, c.want_start);
        EXPECT_EQ(out.selection_length, c.want_length);
    }
}

TEST_F(BuiltinRunTest, AppendToJournalCreatesTheJournalAndTrashesTheDraft) {
    Draft note = stored("Idea\nmore");
    RunOutcome out = run("Append to Journal", note);
    ASSERT_TRUE(out.ok) << out.error.value_or("");
    ASSERT_EQ(out.created.size(), 1u);
    auto journal = load_draft(*store, out.created.front()).value();
    ASSERT_TRUE(journal);
    // The time stamp comes from the clock, so only its shape is checked; the heading and the
    // note's text are matched exactly.
    EXPECT_TRUE(matches_whole(journal->content, R"(Journal\n\n\*\*\d{4}-\d\d-\d\d \d\d:\d\d\*\*\nIdea\nmore\n)"))
        << journal->content;
    // Loaded afresh from the store, since the move to the trash has to be saved there and not only
    // show in the outcome.
    EXPECT_EQ(load_draft(*store, note.uuid).value()->folder, Folder::Trash);

    // A second note goes to the same Journal, after a line break.
    Draft second = stored("Later");
    out = run("Append to Journal", second);
    ASSERT_TRUE(out.ok) << out.error.value_or("");
    // Nothing created means that the Journal from the first run was found and extended.
    EXPECT_TRUE(out.created.empty());
    journal = load_draft(*store, journal->uuid).value();
    // A stamp such as "2001-02-03 04:05" is 16 characters long, and the $ makes the second note
    // the end of the Journal.
    EXPECT_TRUE(matches_part(journal->content, R"(\nmore\n\n\*\*[-0-9: ]{16}\*\*\nLater\n$)"))
        << journal->content;
}

TEST_F(BuiltinRunTest, SplitAtCursorMovesTheRestIntoATaggedDraft) {
    Draft note = stored("Top\nkeep  \n\n\nrest\nof it", {"work"});
    // Offset 10 lies after the two spaces that follow "keep". Those spaces are trimmed from the
    // first part, and the three line breaks after the cursor are dropped from the second.
    RunOutcome out = run("Split at cursor", note, 10);
    ASSERT_TRUE(out.ok) << out.error.value_or("");
    EXPECT_EQ(out.draft.content, "Top\nkeep");
    ASSERT_EQ(host->messages(), (std::vector<std::string>{"success: Split into a new draft"}));
    // The outcome's created list is not used here; the new draft is found by its title, which is
    // its first line.
    auto hits = find_by_title(*store, "rest").value();
    ASSERT_EQ(hits.size(), 1u);
    auto part = load_draft(*store, hits.front().uuid).value();
    EXPECT_EQ(part->content, "rest\nof it");
    EXPECT_EQ(part->tags, (std::vector<std::string>{"work"}));
}

TEST_F(BuiltinRunTest, NewDraftFromSelectionMovesTheSelectedText) {
    // Offsets 5 to 15 hold "Moved text". The spaces on both sides stay, which is why two are left
    // between "keep" and "end".
    RunOutcome out = run("New draft from selection", new_draft("keep Moved text end"), 5, 10);
    ASSERT_TRUE(out.ok) << out.error.value_or("");
    EXPECT_EQ(out.draft.content, "keep  end");
    EXPECT_EQ(host->messages(), (std::vector<std::string>{"success: New draft: Moved text"}));
}

TEST_F(BuiltinRunTest, OpenerActionsHandTheirTargetsToTheSystem) {
    Draft note = stored("My Note\nsee https://a.example/x, (https://b.example/y) and <http://c.example>");
    // The order of these runs fixes the indexes checked below: three links, two searches, one
    // exported file, one folder and one mail make eight entries.
    ASSERT_TRUE(run("Open links", note).ok);
    // Start 3 with length 4 selects "Note" in the title; the next run has no selection and
    // searches for the whole title.
    ASSERT_TRUE(run("Search web", note, 3, 4).ok);
    ASSERT_TRUE(run("Search web", note).ok);
    RunOutcome html = run("Export as HTML", note);
    ASSERT_TRUE(html.ok) << html.error.value_or("");
    ASSERT_TRUE(run("Reveal in Finder", note).ok);
    ASSERT_TRUE(run("Email", note).ok);

    const std::string folder = (home() / "Documents" / "Quillery").string();
    const auto opened = opener->opened();
    ASSERT_EQ(opened.size(), 8u);
    EXPECT_EQ(opened[0], "https://a.example/x,");
    EXPECT_EQ(opened[1], "https://b.example/y");
    EXPECT_EQ(opened[2], "http://c.example");
    EXPECT_EQ(opened[3], "https://duckduckgo.com/?q=Note");
    EXPECT_EQ(opened[4], "https://duckduckgo.com/?q=My%20Note");
    EXPECT_EQ(opened[5], "file://" + folder + "/My Note.html");
    EXPECT_EQ(opened[6], "file://" + folder);
    EXPECT_TRUE(opened[7].starts_with("mailto:?")) << opened[7];

    // Reads the exported file back from disk, because the opener only records the target and does
    // not show that anything was written.
    std::ifstream file(folder + "/My Note.html");
    std::string written((std::istreambuf_iterator<char>(file)), {});
    EXPECT_TRUE(written.starts_with("<!doctype html><meta charset=utf-8><title>My Note</title>")) << written;
    EXPECT_NE(written.find("</style>\n<p>My Note"), std::string::npos) << written;
}

TEST_F(BuiltinRunTest, ProofreadReplacesTheSelectionAndKeepsTheOriginalAsAVersion) {
    install_kova();
    Draft note = stored("Title\nsome txet here");
    // "Title\n" is 6 characters and "some " is 5, so the misspelt word starts at 11 and is 4 long.
    RunOutcome out = run("Proofread with Kova", note, 11, 4);
    ASSERT_TRUE(out.ok) << out.error.value_or("");
    EXPECT_EQ(out.draft.content, "Title\nsome " + std::string(KOVA_ANSWER) + " here");
    const auto versions = draft_versions(*store, note.uuid).value();
    ASSERT_FALSE(versions.empty());
    // Looks through all versions, so the test depends neither on their order nor on how many a run
    // stores.
    EXPECT_NE(std::find_if(versions.begin(), versions.end(),
                           [](const Version& v) { return v.content == "Title\nsome txet here"; }),
              versions.end());
}

TEST_F(BuiltinRunTest, AskKovaOpensTheAnswerInANewDraft) {
    install_kova();
    RunOutcome out = run("Ask Kova", stored("Question\nwhy?"));
    ASSERT_TRUE(out.ok) << out.error.value_or("");
    ASSERT_EQ(out.created.size(), 1u);
    auto answer = load_draft(*store, out.created.front()).value();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->content, "# Kova: Question\n\n" + std::string(KOVA_ANSWER));
    EXPECT_EQ(answer->tags, (std::vector<std::string>{"kova"}));
    // The answer is not only created: the outcome also names it as the draft to open.
    EXPECT_EQ(out.open_draft, answer->uuid);
}

// A draft with a selection, text after the cursor and a link: every built-in
// runs to its end without an error.
TEST_F(BuiltinRunTest, EveryBuiltinRunsOnASampleDraft) {
    install_kova();
    pasteboard->write_text("https://clip.example/");
    const std::string content = "Sample\nRead https://example.com/page today\n- [ ] task\nlast line";
    // find() counts bytes and the selection counts characters; the two agree because the sample is
    // plain ASCII. "today" starts at 37 and its 5 letters are the length passed below.
    const std::size_t start = content.find("today");
    int ran = 0;
    for (const auto& entry : default_action_groups()) {
        for (const auto& action : entry.actions) {
            SCOPED_TRACE(action.name);
            // Each action gets a newly stored copy, so an edit or a move to the trash by one does
            // not change what the next one sees.
            RunOutcome out = run(action.name, stored(content), start, 5);
            EXPECT_TRUE(out.ok) << out.error.value_or(out.cancelled ? "cancelled" : "");
            // The error is dereferenced only when this check fails, and then it is known to be
            // set.
            EXPECT_FALSE(out.error) << *out.error;
            EXPECT_FALSE(out.cancelled);
            ++ran;
        }
    }
    // Groups of 10, 11, 6 and 5 actions. Without this count an empty table would pass, as the
    // loops would check nothing.
    EXPECT_EQ(ran, 32);
}

// A run that must not succeed, with the way it has to end: by an error with this exact text, or by
// being cancelled.
struct RefusalCase {
    std::string action;
    std::string content;
    std::size_t start, length;
    std::optional<std::string> error;  // none: cancelled
};

// Where a built-in needs something the draft lacks, it ends as it says.
TEST_F(BuiltinRunTest, BuiltinsRefuseWhatTheyCannotDo) {
    without_kova();
    const std::vector<RefusalCase> cases = {
        {"New draft from selection", "text", 2, 0, "Select some text first"},
        {"Split at cursor", "text\n\n", 4, 0, std::nullopt},
        {"Open links", "no links, only www.example.com", 0, 0, "No links in this draft"},
        {"Proofread with Kova", "text", 0, 0, "Kova isn't installed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        RunOutcome out = run(c.action, stored(c.content), c.start, c.length);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, c.error);
        // Exactly one of the two endings is allowed: a case with an error must not be cancelled,
        // and one without must be.
        EXPECT_EQ(out.cancelled, !c.error);
        EXPECT_EQ(out.draft.content, c.content);
    }
    // The opener is shared by all the cases, so one check after the loop covers each of them.
    EXPECT_TRUE(opener->opened().empty());
}

}  // namespace
