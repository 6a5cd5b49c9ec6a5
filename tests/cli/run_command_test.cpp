// quillery run: an action over the headless host, through the real executable.

#include <gtest/gtest.h>

#include "cli/cli_fixture.hpp"
#include "records/action.hpp"
#include "store/action_log.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::ok;
using quillery::testing::CliTest;

namespace {

// Opens the same store file that the child process uses, so a test can prepare actions and drafts
// directly and read back what the command wrote.
class RunCommand : public CliTest {
protected:
    void SetUp() override {
        auto opened = open_store_at(data_dir() / "drafts.sqlite");
        ASSERT_TRUE(opened) << opened.error().long_form();
        // store_ starts empty because the file is opened here, not in a constructor. A failed
        // assertion above keeps the test body from running, so the tests may dereference it
        // unchecked.
        store_.emplace(std::move(*opened));
    }

    void add_action(const std::string& name, std::vector<Step> steps) {
        Action action = default_action();
        action.name = name;
        action.steps = std::move(steps);
        ASSERT_TRUE(save_action(*store_, action));
    }

    std::optional<Store> store_;
};

TEST_F(RunCommand, PrintsTheContentAndSendsMessagesToStandardError) {
    add_action("Shout", {Step::Message{.template_text = "Got [[title]]"},
                         Step::InsertText{.template_text = "!", .position = InsertPosition::End},
                         Step::Message{.template_text = "second"}});
    // The action is found whatever its letter case, and [[title]] expands to the piped text's
    // first line. Messages go to standard error in step order, which leaves standard output with
    // just the content.
    const auto piped = run({"run", "shout"}, "hello");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, "hello!");
    EXPECT_EQ(piped.err, "info: Got hello\ninfo: second\n");

    Draft stored = new_draft("My Note");
    ASSERT_TRUE(save_draft(*store_, stored));
    // The argument after the action's name picks a stored draft by title, again ignoring case, and
    // the run then works on that draft. The fourth argument has no effect.
    const auto by_title = run({"run", "Shout", "my note", "ignored"});
    EXPECT_EQ(by_title.status, 0) << by_title.err;
    EXPECT_EQ(by_title.out, "My Note!");
    // The edited content is saved back to the draft as well as printed.
    EXPECT_EQ(ok(load_draft(*store_, stored.uuid))->content, "My Note!");
    // One entry per run: the run on piped text is logged too.
    EXPECT_EQ(ok(read_action_log(*store_, 10)).size(), 2u);
}

TEST_F(RunCommand, ABuiltinScriptActionRunsFromTheCommandLine) {
    Draft stored = new_draft("a b\nc");
    ASSERT_TRUE(save_draft(*store_, stored));
    // No add_action call comes first, so the action has to be there already. The draft is found by
    // its first line, "a b".
    const auto r = run({"run", "Word count", "a b"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a b\nc");
    EXPECT_EQ(r.err, "info: 3 words \u00b7 5 characters \u00b7 2 lines \u00b7 1 min read\n");
}

TEST_F(RunCommand, FailuresPrintTheErrorWithStatusOne) {
    // With create_if_missing off, a missing target draft makes the second step fail after the
    // first has already sent its message.
    add_action("Broken", {Step::Message{.template_text = "before"},
                          Step::AppendToDraft{.target = "Zed", .template_text = "x", .create_if_missing = false}});
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Names are quoted in the error exactly as typed, blanks included, and a missing name reads as
    // an empty one. In the last row the draft lookup fails before any step runs, so "info: before"
    // does not appear.
    const Case cases[] = {
        {{"run", "Broken"}, "info: before\nquillery: No draft called \"Zed\"\n"},
        {{"run", " Nope "}, "quillery: no action \" Nope \"\n"},
        {{"run"}, "quillery: no action \"\"\n"},
        {{"run", "Broken", "Missing"}, "quillery: no draft \"Missing\"\n"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.args, "text");
        EXPECT_EQ(r.status, 1) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(RunCommand, BlankInputThroughAnArchivingActionStoresNothing) {
    Action action = default_action();
    action.name = "Done";
    action.after_success = AfterSuccess::Archive;
    ASSERT_TRUE(save_action(*store_, action));
    const auto r = run({"run", "Done"}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // Counting table rows covers all folders, so a blank draft filed in the archive would show up
    // here.
    auto count = store_->prepare("SELECT count(*) FROM drafts");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->scalar<std::int64_t>().value(), std::optional<std::int64_t>(0));
}

}  // namespace
