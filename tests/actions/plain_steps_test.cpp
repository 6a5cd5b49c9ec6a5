// The steps that work on drafts, URLs, mail, notices and template tags.

#include <gtest/gtest.h>

#include "action_fixture.hpp"
#include "support/read_ok.hpp"

using quillery::testing::ok;

namespace quillery::testing {
namespace {

// A short way to set a custom tag ahead of the step under test.
Step define(std::string name, std::string value) {
    return Step::DefineTag{.name = std::move(name), .template_text = std::move(value)};
}

// The target is matched against the title without outer spaces and without regard to case, so "
// shopping " finds "Shopping". That is the draft the run is working on, so the step must edit the
// run's text: a separate write to the stored copy would collide with the run's own save at the
// end.
TEST_F(ActionTest, AppendToTheRunsOwnDraftByTitleChangesTheRunNotTheStoredCopy) {
    const Draft d = put("Shopping\nmilk");
    const auto out = run_steps({Step::AppendToDraft{.target = " shopping ", .template_text = "eggs",
                                                    .prepend = true, .separator = "\n"}},
                               d);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.draft.content, "eggs\nShopping\nmilk");
    // "eggs\nShopping\nmilk" has 4 + 1 + 8 + 1 + 4 = 18 characters.
    EXPECT_EQ(out.selection_start, 18u);  // the cursor at the end
    EXPECT_EQ(ok(load_draft(*store, d.uuid))->content, "eggs\nShopping\nmilk");  // saved once, by the run
}

TEST_F(ActionTest, AppendToAnotherDraftStoresItThere) {
    // The template is expanded for the run's draft and not for the target, so [[title]] gives
    // "Entry" and not "Log".
    const Draft other = put("Log\nfirst");
    const auto out = run_steps({Step::AppendToDraft{.target = "log", .template_text = "[[title]]", .separator = "\n"}},
                               unsaved("Entry"));
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(ok(load_draft(*store, other.uuid))->content, "Log\nfirst\nEntry");
    // Changing a draft that already exists does not count as creating one.
    EXPECT_TRUE(out.created.empty());
}

TEST_F(ActionTest, AppendToAMissingDraftCreatesItOrFails) {
    // The created draft gets the trimmed target as its first line, then a blank line and the text.
    // With that first line as its title, a later append to "Notes" can find it.
    const auto made = run_steps({Step::AppendToDraft{.target = "  Notes  ", .template_text = "x",
                                                     .create_if_missing = true}},
                                unsaved("Entry"));
    ASSERT_EQ(made.created.size(), 1u);
    EXPECT_EQ(ok(load_draft(*store, made.created[0]))->content, "Notes\n\nx");

    const auto refused = run_steps({Step::AppendToDraft{.target = " Zed", .create_if_missing = false}}, unsaved("E"));
    // The message quotes the target as it was written, with its leading space, although the search
    // ignores such spaces.
    EXPECT_EQ(refused.error, "No draft called \" Zed\"");
}

TEST_F(ActionTest, CreateDraftStoresItWithTagsFolderAndTheRunsSyntax) {
    Draft d = unsaved("Source");
    d.syntax = "plain";
    // The tag list is split at commas, trimmed and lower-cased, and duplicates are dropped: "b,
    // A,b" becomes "a" and "b". The second step shows that new_draft_uuid can be used as soon as
    // the create step is done.
    const auto out = run_steps({Step::CreateDraft{.template_text = "From [[title]]", .tags = "b, A,b",
                                                  .flagged = true, .archive = true, .open = true},
                                insert_end(" -> [[new_draft_uuid]]")},
                               d);
    ASSERT_EQ(out.created.size(), 1u);
    const auto made = ok(load_draft(*store, out.created[0]));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->content, "From Source");
    EXPECT_EQ(made->tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(made->flagged);
    EXPECT_EQ(made->folder, Folder::Archive);
    EXPECT_EQ(made->syntax, "plain");
    // The run opens nothing itself. It hands the uuid to its caller in the outcome.
    EXPECT_EQ(out.open_draft, made->uuid);
    EXPECT_EQ(out.draft.content, "Source -> " + made->uuid);
}

TEST_F(ActionTest, MailBuildsTheMailtoUrl) {
    struct Case {
        Step::Mail mail;
        std::string url;
    };
    const Case cases[] = {
        {{.to = "ann; bob,", .subject = "Hi there"}, "mailto:ann,bob?subject=Hi%20there"},
        {{.to = " ann ,, ;"}, "mailto:ann?"},
        {{.to = "x@y", .cc = "c", .bcc = "b", .subject = "a+b&c", .body = "l\xC3\xA9"},
         "mailto:x@y?cc=c&bcc=b&subject=a%2Bb%26c&body=l%C3%A9"},
    };
    for (const auto& c : cases) {
        const auto out = run_steps({c.mail}, unsaved("E"));
        EXPECT_TRUE(out.ok) << c.url;
        // Calling back() on an empty vector is undefined, so the test stops here if no URL was
        // opened.
        ASSERT_FALSE(opener->opened().empty());
        EXPECT_EQ(opener->opened().back(), c.url);
    }
}

TEST_F(ActionTest, OpenUrlEncodesTagValuesOnlyWhenAsked) {
    // Only the tag's value is encoded, not the address around it: "a b&c" becomes "a%20b%26c"
    // while "://" and "?" stay. The spaces around the first template are trimmed before the URL is
    // opened.
    const auto encoded = run_steps({define("v", "a b&c"), Step::OpenUrl{.template_text = " x://q?v=[[v]] ", .encode = true},
                                    Step::OpenUrl{.template_text = "x://q?v=[[v]]", .encode = false},
                                    insert_end("[[v]]")},
                                   unsaved(""));
    EXPECT_EQ(opener->opened(), (std::vector<std::string>{"x://q?v=a%20b%26c", "x://q?v=a b&c"}));
    EXPECT_EQ(encoded.draft.content, "a b&c");  // the flag does not outlive the step
}

TEST_F(ActionTest, OpeningFailuresFailTheStep) {
    // This replaces the fixture's opener with one that reports failure, and must happen before the
    // runs that use it. The error quotes the expanded text untrimmed, hence the double space after
    // "opening" and the one at the end.
    opener = std::make_shared<RecordingOpener>(false);
    EXPECT_EQ(run_steps({Step::OpenUrl{.template_text = " x://[[title]] "}}, unsaved("T")).error, "opening  x://T ");
    EXPECT_EQ(run_steps({Step::Mail{.to = "a"}}, unsaved("T")).error, "opening the mail app");
}

TEST_F(ActionTest, DefineTagTrimsTheNameAndServesLaterSteps) {
    // The tag is stored under "greeting", without the spaces, or the later [[greeting]] would not
    // find it. The tag in its value is expanded too, which gives "Hi Ann".
    const auto out = run_steps({define(" greeting ", "Hi [[title]]"), insert_end(" [[greeting]]")}, unsaved("Ann"));
    EXPECT_EQ(out.draft.content, "Ann Hi Ann");
}

TEST_F(ActionTest, SetDraftChangesFlagFolderAndTags) {
    const Draft d = put("Note", {"keep", "old"});
    // Two toggles cancel out. The changed flag compares the draft at the end with the draft at the
    // start, and does not record that steps touched it.
    const auto toggled = run_steps({Step::SetDraft{.flag = FlagChange::Toggle}, Step::SetDraft{.flag = FlagChange::Toggle}}, d);
    EXPECT_FALSE(toggled.changed);

    // The tag texts go through the same template expansion and clean-up as elsewhere: "New"
    // becomes "new", [[title]] becomes "note", and "OLD" removes "old". The result comes out in
    // alphabetical order.
    const auto out = run_steps({Step::SetDraft{.flag = FlagChange::On, .folder = Folder::Trash,
                                               .add_tags = "New, [[title]]", .remove_tags = "OLD"}},
                               d);
    const auto stored = ok(load_draft(*store, d.uuid));
    EXPECT_TRUE(stored->flagged);
    EXPECT_EQ(stored->folder, Folder::Trash);
    EXPECT_EQ(stored->tags, (std::vector<std::string>{"keep", "new", "note"}));
}

TEST_F(ActionTest, MessagesClipboardAndCallerRequests) {
    const Draft target = put("Target");
    // Unlike step output that is sent to a message, the text of a Message step keeps its outer
    // spaces.
    const auto out = run_steps({Step::Message{.template_text = " Done [[title]] "},
                                Step::Clipboard{.template_text = "[[title]]!"},
                                Step::LoadWorkspace{.name = " No such [[title]]"},
                                Step::OpenDraft{.target = "target"}},
                               unsaved("Ann"));
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(host->messages(), std::vector<std::string>{"info:  Done Ann "});
    EXPECT_EQ(read_clipboard_text().text, "Ann!");
    // The workspace name is not looked up during the run, so a name that matches nothing is no
    // error here. It is passed on expanded, with its leading space.
    EXPECT_EQ(out.load_workspace, " No such Ann");
    EXPECT_EQ(out.open_draft, target.uuid);

    // OpenDraft does need its target to exist, as it has to turn the title into a uuid.
    EXPECT_EQ(run_steps({Step::OpenDraft{.target = "Nowhere"}}, unsaved("Ann")).error, "No draft \"Nowhere\"");
}

}  // namespace
}  // namespace quillery::testing
