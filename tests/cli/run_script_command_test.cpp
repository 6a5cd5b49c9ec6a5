// `quillery run` with actions whose script steps cancel or fail.

#include "cli/cli_fixture.hpp"
#include "records/action.hpp"
#include "store/catalogue.hpp"
#include "store/store.hpp"

namespace quillery::testing {
namespace {

// Each test saves an action with a script step followed by an insert step and runs it by name in a
// child process. The inserted " never" would show up in the output if the run went on past the
// script.
class RunScriptCommandTest : public CliTest {
protected:
    void save_script_action(std::string name, std::string code) {
        auto store = open_store_at(data_dir() / "drafts.sqlite");
        ASSERT_TRUE(store) << store.error().long_form();
        Action action;
        // The uuid is built before the next line moves from name; in the other order it would read
        // a moved-from string.
        action.uuid = "ACTION-" + name;
        action.name = std::move(name);
        action.steps = {Step{steps::Script{.code = std::move(code)}},
                        Step{steps::InsertText{.template_text = " never", .position = InsertPosition::End}}};
        ASSERT_TRUE(save_action(*store, action));
    }
};

TEST_F(RunScriptCommandTest, AScriptThatCancelsQuietlyEndsTheRunWithItsContent) {
    // Cancelling is not a failure: the status stays 0 and the change made to the content before
    // the call is kept.
    save_script_action("Quiet", "draft.content += ' seen'; __n.cancel('')");
    ProcessResult result = run({"run", "Quiet"}, "hello");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "hello seen");
}

TEST_F(RunScriptCommandTest, AScriptThatThrowsFailsTheRun) {
    save_script_action("Thrower", "throw 'bad input'");
    ProcessResult result = run({"run", "Thrower"}, "hello");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "quillery: bad input\n");
}

TEST_F(RunScriptCommandTest, ADeepStructureFailsTheRunWithTheEnginesStackErrorNotASignal) {
    save_script_action("Deep", "let o = {}; for (let i = 0; i < 50000; i++) o = { a: o }; JSON.stringify(o)");
    ProcessResult result = run({"run", "Deep"}, "hello");
    // Runaway recursion on the native stack would kill the child with a signal. The engine has to
    // stop at its own limit first and raise an error, which the command reports with status 1.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_TRUE(result.err.starts_with("quillery: stack overflow")) << result.err;
}

}  // namespace
}  // namespace quillery::testing
