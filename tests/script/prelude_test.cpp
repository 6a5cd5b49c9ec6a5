// The script API that the prelude builds, seen from scripts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "script/script_fixture.hpp"
#include "store/draft_store.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

using PreludeTest = ScriptTest;

std::string read_file(const std::filesystem::path& path) {
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // mismatch in the caller's check. The empty braces stand for the end-of-stream iterator.
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// One row of the table below. Only the first log line is compared, so the code has to put what it
// checks into a single log call.
struct LogCase {
    std::string content;
    std::size_t start, length;  // the run's selection, characters
    std::string code;
    std::string log;            // the script's first log line
};

// Ranges are [start, length]. In "ab\ncd" the second line starts at 3, so a cursor at 4 gives
// [3,2]. In "ab\ncd\nef" a selection of 3 from 1 touches two lines, which with their breaks make 6
// characters. Clamping turns (10, 5) on four characters into [4,0] and (-3, 9) into [0,4].
// getTextInRange instead counts a negative start from the end, so -2 in "abcdef" gives "ef". Text
// put in by setSelectedText stays selected.
TEST_F(PreludeTest, ObjectsAnswerAsTheApiSays) {
    // addTag trims, drops a leading # and lowers the case, so ' #Work ' and 'work' leave one tag.
    // A tag replaces another with the same text before "::", but '::x', with nothing before the
    // colons, leaves ':x' alone. hasTag and removeTag ignore case and want the whole tag, so 'A'
    // does not remove 'a/b'. insert clamps its line index: 99 lands at the end, -4 at the start. A
    // task box counts only at the start of a line, after an optional indent and bullet, so "no [ ]
    // box" is not one.
    const std::vector<LogCase> cases = {
        // Line ranges include the final line break; a range at 0 starts at 0.
        {"ab\ncd", 4, 0, "console.log(JSON.stringify(editor.getSelectedLineRange()))", "[3,2]"},
        {"\nab", 0, 0, "console.log(JSON.stringify(editor.getSelectedLineRange()))", "[0,1]"},
        {"ab\ncd\nef", 1, 3, "console.log(JSON.stringify(editor.getSelectedLineRange()))", "[0,6]"},
        {"ab\ncd", 0, 0, "console.log(JSON.stringify(editor.getLineRange(4)))", "[3,2]"},
        // setSelectedRange clamps and leaves the editor clean.
        {"abcd", 0, 0, "editor.setSelectedRange(10, 5); console.log(JSON.stringify([editor.getSelectedRange(), __ed.dirty]))",
         "[[4,0],false]"},
        {"abcd", 0, 0, "editor.setSelectedRange(-3, 9); console.log(JSON.stringify(editor.getSelectedRange()))", "[0,4]"},
        {"abcdef", 0, 0, "console.log(editor.getTextInRange(-2, 5) + editor.getTextInRange(1, 2))", "efbc"},
        {"abcdef", 1, 2, "editor.setSelectedText('XYZ'); console.log(editor.getText(), editor.getSelectedRange())",
         "aXYZdef [1,3]"},
        {"abcdef", 5, 1, "editor.setText('ab'); console.log(JSON.stringify([editor.getSelectedRange(), __ed.dirty]))",
         "[[2,0],true]"},
        // Tags.
        {"t", 0, 0, "draft.addTag(' #Work '); draft.addTag('work'); console.log(draft.tags)", "[\"work\"]"},
        {"t", 0, 0, "draft.tags = ['status::open', 'a']; draft.addTag('status::done'); console.log(draft.tags)",
         "[\"a\",\"status::done\"]"},
        {"t", 0, 0, "draft.tags = [':x']; draft.addTag('::x'); console.log(draft.tags)", "[\":x\",\"::x\"]"},
        {"t", 0, 0, "draft.addTag('#'); console.log(draft.tags)", "[]"},
        {"t", 0, 0, "draft.tags = ['a/b']; console.log(draft.hasTag('A'), draft.hasTag('a/'), draft.hasTag('b'))",
         "true false false"},
        {"t", 0, 0, "draft.tags = ['a', 'a/b']; draft.removeTag('A'); console.log(draft.tags)", "[\"a/b\"]"},
        // Text helpers.
        {"", 0, 0, "draft.append('x'); const a = draft.content; draft.append('y'); draft.prepend('z', '');"
                   "console.log(a, JSON.stringify(draft.content))",
         "x \"zx\\ny\""},
        {"a\nb", 0, 0, "draft.insert('n', 1); draft.insert('e', 99); draft.insert('s', -4); console.log(JSON.stringify(draft.lines))",
         "[\"s\",\"a\",\"n\",\"b\",\"e\"]"},
        {"# Head\n- [ ] one\n  * [x] two\nno [ ] box\n[X] three", 0, 0,
         "console.log(draft.tasks.length, draft.completedTasks.length, draft.incompleteTasks.length, draft.title)",
         "3 2 1 Head"},
        {"see https://a.b/c?d=1, (http://x.y) <https://z>]", 0, 0, "console.log(draft.urls)",
         "[\"https://a.b/c?d=1,\",\"http://x.y\",\"https://z\"]"},
        {"t", 0, 0, "draft.isArchived = true; const a = draft.folder; draft.isTrashed = false;"
                    "draft.folder = 'bin'; console.log(a, draft._json().folder)",
         "archive inbox"},
        // console.log: texts as they are, other values as JSON.
        {"t", 0, 0, "console.log('a', 1)", "a 1"},
        {"t", 0, 0, "console.warn({ k: [1, 'x'] }, null, true)", "{\"k\":[1,\"x\"]} null true"},
        // Constructors and small objects.
        {"t", 0, 0, "const d = new Draft({ content: 'c', flagged: 1, syntax: '', created_at: 0 });"
                    "console.log(d.content, d.isFlagged, d.syntax, d.uuid.length, d.createdAt > 0)",
         "c true markdown 36 true"},
        {"t", 0, 0, "console.log(Base64.encode('hi'), Base64.decode('aG k='), strftime(0, '%Y'), app.isMac, device.model)",
         "aGk= hi 1970 true macos"},
        {"t", 0, 0, "console.log(adjustDate(86400000, '+1 day').getTime(), adjustDate(5, 'nonsense').getTime())",
         "172800000 5"},
        {"t", 0, 0, "console.log(GitHubMarkdown.create().render('*x*').trim(), Markdown === MultiMarkdown)",
         "<p><em>x</em></p> true"},
        {"t", 0, 0, "console.log(app.queueAction('No such action'), app.applyWorkspace({ name: 'w' }))", "false true"},
        {"t", 0, 0, "const s = new ShellScript('echo \"$1\"; echo e >&2; exit 3'); const ok = s.execute(['a b']);"
                    "console.log(ok, JSON.stringify([s.standardOutput, s.standardError, s.exitCode]))",
         "false [\"a b\\n\",\"e\\n\",3]"},
        {"t", 0, 0, "console.log(draft.permalink === 'quillery://open?uuid=' + draft.uuid, JSON.stringify(context.previewValues))",
         "true {}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Draft d = draft_with(c.content);
        // Built anew for each row, so selection, editor text and tags do not carry over from the
        // row before.
        RunState state = state_for(d, c.start, c.length);
        ScriptOutcome outcome = run(c.code, state);
        ASSERT_FALSE(outcome.failure) << *outcome.failure;
        // front() needs at least one line, so a script that logged nothing must stop the test
        // here.
        ASSERT_FALSE(outcome.log.empty());
        EXPECT_EQ(outcome.log.front(), c.log);
    }
}

TEST_F(PreludeTest, TheEditorsTextWinsOverTheDraftsContent) {
    RunState state = state_for(draft_with("old"));
    // Both texts are changed and only one can end up in the state. setText marks the editor as
    // dirty, and a changed editor decides the content.
    ScriptOutcome outcome = run("draft.content = 'from draft'; editor.setText('from editor');", state);
    ASSERT_FALSE(outcome.failure) << *outcome.failure;
    EXPECT_EQ(state.context.draft.content, "from editor");

    // Without an editor change the draft object's content is read back, also
    // after a top-level return.
    RunState second = state_for(draft_with("old"));
    // The top-level return must be accepted and must skip the last assignment, yet the content and
    // the tag set before it still have to be read back.
    outcome = run("draft.content = 'new'; draft.addTag('x'); return; draft.content = 'never';", second);
    ASSERT_FALSE(outcome.failure) << *outcome.failure;
    EXPECT_EQ(second.context.draft.content, "new");
    EXPECT_EQ(second.context.draft.tags, (std::vector<std::string>{"x"}));
}

TEST_F(PreludeTest, FileManagerKeepsPathsInsideItsBase) {
    const auto base = dir_.path() / "b";
    std::filesystem::create_directories(base);
    // Dumping the path as JSON gives a quoted and escaped text that is also a valid script
    // literal. Relative paths and those with a leading slash land below the base, so '/c' is
    // base/c. A path that already starts with the base does not get it twice, and '~/z' goes to
    // the home directory. Writing 'sub/j.json' has to create sub first.
    const std::string code = "const fm = FileManager.createForPath(" + nlohmann::json(base.string()).dump() + ");"
                             "fm.writeString('x.txt', '1'); fm.writeString('/c', '2');"
                             "fm.writeString(fm.basePath + '/y', '3'); fm.writeString('~/z', '4');"
                             "fm.writeJSON('sub/j.json', { a: [1] });"
                             "console.log(fm.readString('/c'), fm.readJSON('sub/j.json').a[0], fm.exists('y'),"
                             "  fm.isDirectory('sub'), fm.listContents('sub').length, fm.lastError === '');"
                             "fm.readString('missing'); console.log(fm.lastError);";
    RunState state = state_for(draft_with("t"));
    ScriptOutcome outcome = run(code, state);
    ASSERT_FALSE(outcome.failure) << *outcome.failure;
    EXPECT_EQ(read_file(base / "x.txt"), "1");
    EXPECT_EQ(read_file(base / "c"), "2");
    EXPECT_EQ(read_file(base / "y"), "3");
    EXPECT_EQ(read_file(dir_.path() / "home" / "z"), "4");
    // JSON is written with an indent of two spaces and no final line break.
    EXPECT_EQ(read_file(base / "sub" / "j.json"), "{\n  \"a\": [\n    1\n  ]\n}");
    // lastError stays empty through the successful calls; the failed read then names the path as
    // the script gave it.
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"2 1 true true 1 true", "Couldn't read missing"}));
}

TEST_F(PreludeTest, PromptSendsItsFieldsAndReadsTheReply) {
    host_->on_prompt = [] {
        // Field values travel as JSON text, so the picker's answer is a list of the chosen option
        // texts. The switch and the date are left out of the reply, and so they are missing from
        // fieldValues too.
        return PromptReply{.button = "OK", .fields = {{"pick", {R"(["b"])"}}, {"t", prompt_text_value("typed")}}};
    };
    // The picker takes option indexes but sends texts: [1] goes out as ["b"], and the reply ["b"]
    // comes back as [1]. Script months count from 0, so Date.UTC(2024, 1, 3, 23) is 3 February at
    // 23:00 UTC. Turning it into a local day east of UTC could give the 4th. The invalid date
    // comes after show(), so its RangeError cannot disturb the prompt already sent.
    const std::string code =
        "const p = Prompt.create(); p.title = 'T'; p.addTextField('t', null, 'v', { placeholder: 'x' });"
        "p.addSwitch('s', 'S', 1); p.addPicker('pick', 'P', [['a', 'b']], [1]); p.addDivider();"
        "p.addDatePicker('d', 'D', new Date(Date.UTC(2024, 1, 3, 23)));"
        "p.addButton('OK', 1); p.addButton('Cancel');"
        "console.log(p.show(), p.buttonPressed, JSON.stringify(p.fieldValues));"
        "try { p.addDatePicker('bad', 'B', 'not a date'); } catch (e) { console.log(e.name); }";
    RunState state = state_for(draft_with("t"));
    ScriptOutcome outcome = run(code, state);
    ASSERT_FALSE(outcome.failure) << *outcome.failure;
    // buttonPressed is the button's value, here the 1 given to addButton, and not its label.
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"true 1 {\"pick\":[1],\"t\":\"typed\"}", "RangeError"}));

    ASSERT_EQ(host_->prompts.size(), 1u);
    const PromptSpec& request = host_->prompts.front();
    EXPECT_EQ(request.title, "T");
    // Text, switch, picker, divider and date make five; the divider is sent as a field of kind
    // "label".
    ASSERT_EQ(request.fields.size(), 5u);
    // A null label from the script becomes an empty text.
    EXPECT_EQ(request.fields[0].label, "");
    EXPECT_EQ(request.fields[0].value.json, R"("v")");
    EXPECT_EQ(request.fields[1].value.json, "true");
    EXPECT_EQ(request.fields[2].kind, "select");
    EXPECT_EQ(request.fields[2].value.json, R"(["b"])");
    EXPECT_EQ(request.fields[3].kind, "label");
    EXPECT_EQ(request.fields[4].value.json, R"("2024-02-03")");
    ASSERT_EQ(request.buttons.size(), 2u);
    // A button added without a value sends its label as the value.
    EXPECT_EQ(request.buttons[1].value.json, R"("Cancel")");

    // A cancelled prompt answers false and leaves the object as it was.
    host_->on_prompt = [] { return std::nullopt; };
    RunState again = state_for(draft_with("t"));
    outcome = run("const p = new Prompt(); p.addButton('OK'); console.log(p.show(), String(p.buttonPressed))", again);
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"false undefined"}));
}

TEST_F(PreludeTest, DraftObjectsReachTheLibraryOnlyThroughUpdate) {
    Draft older = draft_with("x older");
    older.uuid = "0A1B2C3D-0000-4000-8000-0000000000AA";
    // Fixed times, 1000 here and 2000 below, make the order by modification certain, however
    // quickly the two saves follow one another.
    older.modified_at = 1000;
    ASSERT_TRUE(save_draft(*store_, older));
    Draft newer = draft_with("x newer");
    newer.uuid = "0A1B2C3D-0000-4000-8000-0000000000BB";
    newer.modified_at = 2000;
    ASSERT_TRUE(save_draft(*store_, newer));

    // Draft.create() and the assignment stay inside the script, so the first find gives undefined
    // and only the one after update() succeeds. 'made here' contains no x, so the query returns
    // just the two saved drafts, and the final false puts the older one first. queryByTitle
    // ignores letter case.
    const std::string code =
        "const made = Draft.create(); made.content = 'made here'; const before = Draft.find(made.uuid);"
        "made.update(); const found = Draft.find(made.uuid);"
        "console.log(before === undefined, found.content, Draft.query('x', 'all', [], [], 'modified', false)"
        "  .map((d) => d.content).join('|'), Draft.queryByTitle('X NEWER').length)";
    RunState state = state_for(draft_with("t"));
    ScriptOutcome outcome = run(code, state);
    ASSERT_FALSE(outcome.failure) << *outcome.failure;
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"true made here x older|x newer 1"}));
}

TEST_F(PreludeTest, ContextFailAndCancelReachTheOutcome) {
    RunState state = state_for(draft_with("t"));
    // Without a message fail() still has to give a failure text, so that the failure is not
    // mistaken for success.
    EXPECT_EQ(run("context.fail()", state).failure, "Failed");
    RunState second = state_for(draft_with("t"));
    ScriptOutcome outcome = run("context.cancel('stop')", second);
    EXPECT_TRUE(outcome.cancelled);
    // A cancel with a reason also leaves a log line, so the reason is not lost.
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"cancelled: stop"}));
}

}  // namespace
