#include "app/edit.hpp"

#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "base/text.hpp"
#include "support/marked_text.hpp"

using namespace quillery;
using namespace quillery::testing;
using namespace std::chrono_literals;

namespace {

using Edit = AppTest;

// Puts the marked text into the open draft as saved and untouched.
void open_text(App& app, std::string_view marked_text) {
    const MarkedText m = marked(marked_text);
    app.draft.content = m.text;
    app.sel_start = m.start;
    app.sel_len = m.length;
    app.dirty = false;
    app.pending_selection.reset();
}

// What the text area does when the user types `typed` over the open draft's
// selection: the text changes, the cursor follows, the draft is marked
// edited, and then on_text_changed runs with the count and selection from
// before. The result is the text with its selection marked.
std::string type_here(App& app, std::string_view typed) {
    const std::string before = app.draft.content;
    const std::size_t start = app.sel_start;
    const std::size_t length = app.sel_len;
    const std::size_t b = char_to_byte(before, start);
    const std::size_t e = char_to_byte(before, start + length);
    app.draft.content = before.substr(0, b) + std::string(typed) + before.substr(e);
    app.sel_start = start + char_count(typed);
    app.sel_len = 0;
    app.dirty = true;
    on_text_changed(app, char_count(before), start, length);
    return show(app.draft.content, app.sel_start, app.sel_len);
}

// The same on a marked text put into the open draft.
std::string type(App& app, std::string_view marked_text, std::string_view typed) {
    open_text(app, marked_text);
    return type_here(app, typed);
}

TEST_F(Edit, ApplyEditStoresTheTextAndQueuesTheSelection) {
    App& a = app();
    a.draft.modified_at = 5;
    clock.advance(3s);
    apply_edit(a, {"h\xC3\xA9llo", 2, 9});
    EXPECT_EQ(a.draft.content, "h\xC3\xA9llo");
    EXPECT_TRUE(a.dirty);
    EXPECT_GT(a.draft.modified_at, 5);
    EXPECT_EQ(a.last_edit, clock.now());
    EXPECT_EQ(a.sel_start, 2u);
    EXPECT_EQ(a.sel_len, 3u);  // limited to the text
    EXPECT_EQ(a.pending_selection, (CharRange{2, 3}));
}

TEST_F(Edit, ApplyEditWithTheSameTextOnlyMovesTheSelection) {
    App& a = app();
    open_text(a, "abc|");
    a.draft.modified_at = 5;
    const MonoTime edited = a.last_edit;
    clock.advance(3s);
    apply_edit(a, {"abc", 99, 5});
    EXPECT_FALSE(a.dirty);
    EXPECT_EQ(a.draft.modified_at, 5);
    EXPECT_EQ(a.last_edit, edited);
    EXPECT_EQ(a.sel_start, 3u);
    EXPECT_EQ(a.sel_len, 0u);
    EXPECT_EQ(a.pending_selection, (CharRange{3, 0}));
}

TEST_F(Edit, TypingAids) {
    struct Case {
        const char* before;
        const char* typed;
        const char* after;
    };
    const Case cases[] = {
        // Brackets pair at the end, before white space or a closer, not before a letter.
        {"|", "(", "(|)"},
        {"| x", "[", "[|] x"},
        {"|)", "{", "{|})"},
        {"|x", "(", "(|x"},
        {"{ab}", "(", "(|"},             // typed over a selection: nothing pairs
        // A closer steps over the same closer.
        {"(x|)", ")", "(x)|"},
        {"[x|]", "]", "[x]|"},
        {"(x|]", ")", "(x)|]"},
        // Quotes pair after white space, punctuation or nothing, not after a letter or digit.
        {"a.|", "\"", "a.\"|\""},
        {"a |", "`", "a `|`"},
        {"|", "\"", "\"|\""},
        {"a\n|", "\"", "a\n\"|\""},
        {"a|", "\"", "a\"|"},
        {"7|", "\"", "7\"|"},
        {"\xC3\xA9|", "\"", "\xC3\xA9\"|"},
        {"|x", "\"", "\"|x"},
        {"\"x|\"", "\"", "\"x\"|"},
        {"`x|`", "`", "`x`|"},
        // Enter continues lists and quotes.
        {"> - a|", "\n", "> - a\n> - |"},
        {"> > x|", "\n", "> > x\n> |"},
        {"    code|", "\n", "    code\n|"},
        {"- [ ] |", "\n", "\n|"},
        {"- [ ] |\nnext", "\n", "\n|\nnext"},
        {"007. a|", "\n", "007. a\n8. |"},
        {"  - [x] done|", "\n", "  - [x] done\n  - [ ] |"},
        // Tab indents a list line, keeping the cursor on its character.
        {"- it|em", "\t", "\t- it|em"},
        {"- item|", "\t", "\t- item|"},
        {"|- item", "\t", "\t|- item"},
        {"> q|", "\t", "\t> q|"},
        {"a\n  * b|", "\t", "a\n\t  * b|"},
        {"pla|in", "\t", "pla\t|in"},    // a plain line keeps the typed tab
        // Nothing else triggers.
        {"|", "ab", "ab|"},              // a paste of two characters
        {"|", "()", "()|"},
        {"x|", "y", "xy|"},
    };
    for (const auto& c : cases) EXPECT_EQ(type(app(), c.before, c.typed), c.after) << c.before << " + " << c.typed;
}

TEST_F(Edit, BraceStepsOverBrace) {
    // Braces mark selections in the other fixtures.
    App& a = app();
    a.draft.content = "{x}";
    a.sel_start = 2;
    a.sel_len = 0;
    EXPECT_EQ(type_here(a, "}"), "{x}|");
}

TEST_F(Edit, TabWithSpacesSetting) {
    App& a = app();
    a.settings.tab = "    ";
    EXPECT_EQ(type(a, "pla|in", "\t"), "pla    |in");
    EXPECT_EQ(type(a, "- it|em", "\t"), "    - it|em");
    a.settings.tab = "";
    EXPECT_EQ(type(a, "- it|em", "\t"), "- it|em");  // an empty tab text: the tab goes, nothing is added
}

TEST_F(Edit, SettingsAndSyntaxTurnAidsOff) {
    App& a = app();
    a.settings.continue_lists = false;
    EXPECT_EQ(type(a, "- a|", "\n"), "- a\n|");
    a.settings.continue_lists = true;
    for (const char* syntax : {"plain", "javascript"}) {
        a.draft.syntax = syntax;
        EXPECT_EQ(type(a, "- a|", "\n"), "- a\n|") << syntax;
    }
    for (const char* syntax : {"markdown", "taskpaper", "python"}) {
        a.draft.syntax = syntax;
        EXPECT_EQ(type(a, "- a|", "\n"), "- a\n- |") << syntax;
    }
    a.settings.auto_pair = false;
    EXPECT_EQ(type(a, "|", "("), "(|");
    EXPECT_EQ(type(a, "(x|)", ")"), "(x)|)");
    EXPECT_EQ(type(a, "|", "\""), "\"|");
}

TEST_F(Edit, AnAidMarksTheDraftEditedAndQueuesTheCursor) {
    App& a = app();
    EXPECT_EQ(type(a, "|", "("), "(|)");
    EXPECT_TRUE(a.dirty);
    EXPECT_EQ(a.pending_selection, (CharRange{1, 0}));
}

TEST_F(Edit, DeletionsAndSelectionsAfterTheEditTriggerNothing) {
    App& a = app();
    open_text(a, "(x)|");
    // A deletion of ")" leaves "(x" with the cursor after "x".
    a.draft.content = "(x";
    a.sel_start = 2;
    on_text_changed(a, 3, 3, 0);
    EXPECT_EQ(a.draft.content, "(x");
    EXPECT_FALSE(a.pending_selection);
    // An edit that leaves a selection.
    a.draft.content = "(x(";
    a.sel_start = 2;
    a.sel_len = 1;
    on_text_changed(a, 2, 2, 0);
    EXPECT_EQ(a.draft.content, "(x(");
    EXPECT_FALSE(a.pending_selection);
}

}  // namespace
