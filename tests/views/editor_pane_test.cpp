#include "views/editor_pane.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "app/match_search.hpp"
#include "app/preview_source.hpp"
#include "base/recycled.hpp"
#include "base/text.hpp"
#include "pasteboard/pasteboard.hpp"
#include "text/find.hpp"
#include "ui/headless_ui.hpp"
#include "ui/key_input.hpp"
#include "ui/text_edit.hpp"
#include "ui/text_layout.hpp"
#include "views/editor_view.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

// The editor pane in a window filling the 1280 × 820 screen, on an App with
// a real library; keys reach it through the input layer, and the typed
// characters also reach the toolkit's own fields (the find row's).
class EditorPane : public AppTest {
protected:
    EditorPane() {
        forget_text_edit_state(EDITOR_TEXT_ID);
        previous_ = install_pasteboard(pasteboard);
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_Escape] = ESCAPE;
        io.KeyMap[ImGuiKey_Enter] = ENTER;
        app().settings.line_numbers = true;
    }
    ~EditorPane() override {
        forget_text_edit_state(EDITOR_TEXT_ID);
        install_pasteboard(previous_);
    }

    void frame(const std::vector<RawInput>& events = {}) {
        ui.frame(events, [&](FrameInput& input, Layers&) {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(pane_width, 820));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::Begin("central", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            ImGui::PopStyleVar();
            if (auto link = editor_pane(app(), input)) followed = link;
            ImGui::End();
        });
    }
    // The draft holds `text` with the caret at `start` (selecting `length`),
    // and the text area has the focus.
    void open(std::string_view text, std::size_t start = 0, std::size_t length = 0) {
        app().draft.content = std::string(text);
        ++app().text_revision;
        app().pending_selection = CharRange{start, length};
        app().focus_editor = true;
        frame();
        frame();
        ASSERT_TRUE(text_edit_has_focus(EDITOR_TEXT_ID));
    }
    void type(std::u32string_view text) {
        for (char32_t c : text) {
            ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
            frame({{.kind = RawInput::Kind::Char, .character = c}});
        }
    }
    void key(Key k, Modifiers modifiers = {}) {
        ImGuiIO& io = ImGui::GetIO();
        const int code = k == Key::Enter ? ENTER : k == Key::Escape ? ESCAPE : -1;
        if (code >= 0) io.KeysDown[code] = true;
        io.KeyCtrl = modifiers.command;
        io.KeyShift = modifiers.shift;
        io.KeyAlt = modifiers.alt;
        frame({press(k, modifiers)});
        if (code >= 0) io.KeysDown[code] = false;
        io.KeyCtrl = io.KeyShift = io.KeyAlt = false;
        frame();
    }
    CharRange selection() const { return {app_const().sel_start, app_const().sel_len}; }
    const App& app_const() const { return const_cast<EditorPane*>(this)->app(); }
    // A click (press, then release) at screen point (x, y), with Ctrl when asked.
    void click(float x, float y, bool ctrl = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = ctrl;
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();
        io.KeyCtrl = false;
        settle();
    }
    // Frames enough for the toolkit's double-click time to lapse.
    void settle() {
        for (int i = 0; i < 30; ++i) frame();
    }
    // The screen point of character `index` (its caret, half a row down).
    ImVec2 point_of(std::size_t index) {
        const TextLayout& layout = *app().text_layout;
        const RectF caret = layout.caret_rect(index);
        const auto [x, y] = app().text_layout_origin;
        return ImVec2(x + caret.left + 1, y + (caret.top + caret.bottom) / 2);
    }

    HeadlessUi ui;
    float pane_width = 1280;
    std::shared_ptr<MemoryPasteboard> pasteboard = std::make_shared<MemoryPasteboard>();
    std::shared_ptr<Pasteboard> previous_;
    std::optional<LinkSpan> followed;
};

TEST_F(EditorPane, TypingWithTheListAidMarksTheDraftEdited) {
    open("");
    const MonoTime before = clock.now();
    clock.advance(std::chrono::seconds(1));
    type(U"- a");
    key(Key::Enter);
    type(U"b");
    EXPECT_EQ(app().draft.content, "- a\n- b");
    EXPECT_TRUE(app().dirty);
    EXPECT_GT(app().last_edit, before);
    EXPECT_EQ(selection(), (CharRange{7, 0}));
}

TEST_F(EditorPane, PendingSelectionBecomesTheWidgetsAndIsCleared) {
    open("hello world");
    app().pending_selection = CharRange{2, 1};
    frame();
    EXPECT_FALSE(app().pending_selection);
    EXPECT_EQ(text_edit_state(EDITOR_TEXT_ID).selection, (CaretRange{2, 3}));
    EXPECT_EQ(selection(), (CharRange{2, 1}));
}

TEST_F(EditorPane, ColumnGeometry) {
    const EditorColumnGeometry plain = editor_column_geometry(1000, 760, 0);
    EXPECT_FLOAT_EQ(plain.width, 760);
    EXPECT_FLOAT_EQ(plain.left, 120);
    // Narrower than max_width: the text fills what the margins and gutter leave.
    const EditorColumnGeometry narrow = editor_column_geometry(500, 760, 40);
    EXPECT_FLOAT_EQ(narrow.width, 404);
    EXPECT_FLOAT_EQ(narrow.left, 68);
    EXPECT_FLOAT_EQ(editor_column_geometry(1000, std::nanf(""), 0).width, 944);
}

TEST_F(EditorPane, GutterIsTwoDigitsWideUntil100Lines) {
    EXPECT_FLOAT_EQ(gutter_width(8, 5), 36);
    EXPECT_FLOAT_EQ(gutter_width(8, 99), 36);
    EXPECT_FLOAT_EQ(gutter_width(8, 100), 44);
    EXPECT_FLOAT_EQ(gutter_width(8, 1000), 52);
}

TEST_F(EditorPane, GutterNumbersOneALineTheSelectionStartsLineCurrent) {
    // Line 2 wraps over several rows at the column's width.
    std::string text = "one\n" + std::string(600, 'w') + " end\nthree\nfour\nfive\nsix";
    open(text);
    const TextLayout& layout = *app().text_layout;
    ASSERT_GT(layout.rows().size(), 6u);
    const std::size_t line3 = char_count("one\n" + std::string(600, 'w') + " end\n");
    const auto numbers = gutter_numbers(layout, line3 + 2, 0, 1e6f);
    std::vector<std::size_t> lines;
    for (const auto& n : numbers) lines.push_back(n.line);
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));
    for (const auto& n : numbers) EXPECT_EQ(n.current, n.line == 3) << n.line;
    // A continuation row gets no number: line 3 is not on the row after line 2's first.
    EXPECT_GT(numbers[2].row, numbers[1].row + 1);
    // Scrolled down to line 4, the first number shown is 4; the caret on
    // line 6 makes it current.
    const auto scrolled =
        gutter_numbers(layout, char_count(text), layout.rows()[numbers[3].row].top, layout.rows()[numbers[3].row].top + 1e6f);
    ASSERT_FALSE(scrolled.empty());
    EXPECT_EQ(scrolled.front().line, 4u);
    EXPECT_TRUE(scrolled.back().current && scrolled.back().line == 6);
}

TEST_F(EditorPane, GutterNumbersNothingForAViewBelowTheText) {
    const std::string text = "one\ntwo";
    open(text);
    const TextLayout& layout = *app().text_layout;
    // Where a long draft's scroll still stands for a frame over a short one.
    EXPECT_TRUE(gutter_numbers(layout, 0, layout.height() + 5000, layout.height() + 5600).empty());
}

TEST_F(EditorPane, FocusModeHasNoGutterAndMoreSpaceAbove) {
    open("a\nb");
    const auto [x, y] = app().text_layout_origin;
    EXPECT_FLOAT_EQ(y, 18);
    app().focus_mode = true;
    frame();
    const auto [fx, fy] = app().text_layout_origin;
    EXPECT_FLOAT_EQ(fy, 48);
    // Without the gutter the column is centred on the whole width.
    const EditorColumnGeometry free = editor_column_geometry(1280, 760, 0);
    EXPECT_NEAR(fx, free.left, 1.0f);
    EXPECT_GT(x, fx);
}

struct ShortcutCase {
    const char* name;
    const char* text;
    std::size_t start, length;
    KeyPress press;
    const char* expected;
    std::size_t caret;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const ShortcutCase& c, std::ostream* out) { *out << c.name; }

class EditorShortcuts : public EditorPane, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(EditorShortcuts, ActOnTheFocusedText) {
    const ShortcutCase& c = GetParam();
    open(c.text, c.start, c.length);
    key(c.press.key, c.press.modifiers);
    EXPECT_EQ(app().draft.content, c.expected);
    EXPECT_EQ(app().sel_start, c.caret);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EditorShortcuts,
    ::testing::Values(ShortcutCase{"bold", "ab", 2, 0, {Key::B, CTRL}, "ab****", 4},
                      ShortcutCase{"italic", "ab", 0, 2, {Key::I, CTRL}, "*ab*", 1},
                      ShortcutCase{"strike", "ab", 0, 2, {Key::X, CTRL_SHIFT}, "~~ab~~", 2},
                      ShortcutCase{"code", "ab", 0, 2, {Key::C, CTRL_SHIFT}, "`ab`", 1},
                      ShortcutCase{"new_task", "a", 0, 0, {Key::Enter, CTRL}, "- [ ] a", 6},
                      ShortcutCase{"tick", "- [ ] a", 0, 0, {Key::Enter, CTRL}, "- [x] a", 0},
                      ShortcutCase{"duplicate", "a\nxyz", 3, 0, {Key::D, CTRL}, "a\nxyz\nxyz", 7},
                      ShortcutCase{"outdent_no_selection", "\tx", 1, 0, {Key::Tab, SHIFT}, "x", 0},
                      ShortcutCase{"tab_inserts", "ab", 1, 0, {Key::Tab, {}}, "a\tb", 2},
                      ShortcutCase{"tab_indents", "a\nb\nc", 0, 3, {Key::Tab, {}}, "\ta\n\tb\nc", 1},
                      ShortcutCase{"up_alt_shift", "a\nb", 2, 0, {Key::ArrowUp, ALT_SHIFT}, "b\na", 0},
                      ShortcutCase{"down_ctrl_alt", "a\nb", 0, 0, {Key::ArrowDown, CTRL_ALT}, "b\na", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorPane, PlainCtrlXAndCtrlCStillCutAndCopy) {
    open("abc", 0, 2);
    key(Key::C, CTRL);
    EXPECT_EQ(pasteboard->read_text().text, "ab");
    EXPECT_EQ(app().draft.content, "abc");
    key(Key::X, CTRL);
    EXPECT_EQ(app().draft.content, "c");
}

TEST_F(EditorPane, NoRowActsInThePreviewViewOrInLinkMode) {
    open("ab", 2, 0);
    app().settings.view = EditorView::Preview;
    key(Key::B, CTRL);
    EXPECT_EQ(app().draft.content, "ab");
    app().settings.view = EditorView::Edit;
    frame();
    app().link_mode = true;
    key(Key::B, CTRL);
    key(Key::D, CTRL);
    type(U"x");
    EXPECT_EQ(app().draft.content, "ab");
}

TEST_F(EditorPane, LinkModeClickOnAUrlGivesTheLink) {
    open("see https://a.b now");
    app().link_mode = true;
    frame();
    const ImVec2 at = point_of(6);
    click(at.x, at.y);
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->target, "https://a.b");
    EXPECT_EQ(followed->kind, LinkKind::Url);
    EXPECT_EQ(app().draft.content, "see https://a.b now");
}

TEST_F(EditorPane, ClicksToggleBoxesAndFollowLinksWithCtrl) {
    open("- [ ] x\nhttps://a.b");
    const ImVec2 box = point_of(3);
    click(box.x, box.y);
    EXPECT_EQ(app().draft.content, "- [x] x\nhttps://a.b");
    EXPECT_FALSE(followed);
    // A plain click on the URL only places the caret; with Ctrl it follows.
    const ImVec2 url = point_of(12);
    click(url.x, url.y);
    EXPECT_FALSE(followed);
    click(url.x, url.y, true);
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->target, "https://a.b");
    EXPECT_EQ(app().draft.content, "- [x] x\nhttps://a.b");
}

TEST_F(EditorPane, ADragThatSelectsNeitherTogglesNorFollows) {
    open("- [ ] x https://a.b");
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = true;
    io.MousePos = point_of(3);
    io.MouseDown[0] = true;
    frame();
    io.MousePos = point_of(16);
    frame();
    io.MouseDown[0] = false;
    frame();
    io.KeyCtrl = false;
    EXPECT_GT(app().sel_len, 0u);
    EXPECT_FALSE(followed);
    EXPECT_EQ(app().draft.content, "- [ ] x https://a.b");
}

TEST_F(EditorPane, AClickBelowTheTextPutsTheCaretAtTheEndAndFocuses) {
    app().focus_mode = true;  // no strips along the bottom: the text area has the pane's whole height
    open("ab\ncd");
    app().pending_selection = CharRange{0, 0};
    frame();
    // Another widget takes the focus first.
    ImGui::ClearActiveID();
    frame();
    ASSERT_FALSE(text_edit_has_focus(EDITOR_TEXT_ID));
    const auto [x, y] = app().text_layout_origin;
    ImGuiIO& io = ImGui::GetIO();
    // Below the least height of the widget: its desired rows.
    const float rows = std::max((820.0f - 120) / (15 * 1.5f), 8.0f);
    io.MousePos = ImVec2(x + 10, y + std::floor(rows) * 15 * 1.5f + 40);
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
    frame();
    frame();
    EXPECT_EQ(selection(), (CharRange{5, 0}));
    EXPECT_TRUE(text_edit_has_focus(EDITOR_TEXT_ID));
}

// ---- Find ----

class FindPanel : public EditorPane {
protected:
    void open_find(std::string_view text) {
        open(text);
        app().find = FindState{};
        app().find->focus_query = true;
        frame();
        frame();
    }
    std::string counter() const {
        const FindState& f = *app_const().find;
        const auto n = find_matches(app_const().draft.content, f.query, f.regex, f.match_case).size();
        return counter_text(f.query, f.current, n);
    }
    std::string selected() const {
        const App& a = app_const();
        const std::size_t from = char_to_byte(a.draft.content, a.sel_start);
        return a.draft.content.substr(from, char_to_byte(a.draft.content, a.sel_start + a.sel_len) - from);
    }
};

TEST_F(FindPanel, TypingSelectsTheFirstMatchOfWhatWasTyped) {
    open_find("foo boo");
    type(U"o");
    EXPECT_EQ(counter(), "1 of 4");
    EXPECT_EQ(selection(), (CharRange{1, 1}));
    key(Key::Enter);
    EXPECT_EQ(counter(), "2 of 4");
    EXPECT_EQ(selection(), (CharRange{2, 1}));
}

TEST_F(FindPanel, TheLastKeystrokeCountsNotTheOneBefore) {
    open_find("alpha beta");
    type(U"be");
    EXPECT_EQ(selected(), "be");
    type(U"ta");
    EXPECT_EQ(selected(), "beta");
}

TEST_F(FindPanel, EscapeClosesAndTheNextKeyGoesIntoTheText) {
    open_find("alpha beta gamma");
    type(U"BETA");
    EXPECT_EQ(selected(), "beta");
    key(Key::Escape);
    EXPECT_FALSE(app().find);
    type(U"X");
    EXPECT_EQ(app().draft.content, "alpha X gamma");
}

TEST_F(FindPanel, APickOfAWideCharacterSelectsOneCharacter) {
    open_find("caf\xC3\xA9");
    type(U"\u00E9");
    EXPECT_EQ(selection(), (CharRange{3, 1}));
}

TEST_F(FindPanel, ReplaceTheCurrentMatch) {
    open_find("foo boo");
    app().find->replace_shown = true;
    app().find->replacement = "X";
    type(U"o");
    key(Key::Enter);  // current 1
    // The Replace button, found by moving the pointer along the second row.
    ImGuiWindow* strip = nullptr;
    for (ImGuiWindow* w : GImGui->Windows)
        if (std::string_view(w->Name).find("##find-strip") != std::string_view::npos) strip = w;
    ASSERT_NE(strip, nullptr);
    const ImGuiID id = strip->GetID("Replace");
    std::optional<ImVec2> button;
    for (float x = 0; x < 600 && !button; x += 4) {
        for (float y = 30; y < 70 && !button; y += 4) {
            ImGui::GetIO().MousePos = ImVec2(x, y);
            frame();
            if (GImGui->HoveredIdPreviousFrame == id) button = ImVec2(x, y);
        }
    }
    ASSERT_TRUE(button);
    click(button->x, button->y);
    EXPECT_EQ(app().draft.content, "foX boo");
    EXPECT_EQ(counter(), "2 of 3");
}

// A draft too long to be searched on the frame: the frame that takes a typed
// character tints the matches moved with the edit and none that it broke, the
// frames after lay nothing out again while the worker's list only confirms
// the moved one, and a match the edit made shows once the worker finds it.
TEST_F(FindPanel, TypingIntoALongDraftMovesTheTintsWithTheEdit) {
    using namespace std::chrono_literals;
    open("a zq b zq c\n" + std::string(FIND_AT_ONCE_BYTES, '.'), 3);
    app().find = FindState{.query = "zq"};
    frame();
    ASSERT_TRUE(app().match_search->test_wait(app().draft.content, *app().find, 5s));
    frame();
    const auto tinted = [&] {
        const LayoutJob& job = app().text_layout->job();
        std::vector<std::string> texts;
        std::size_t end = 0;
        for (const Section& s : job.sections) {
            if (s.format.background.a == 0) continue;
            const std::string piece = job.text.substr(s.begin, s.end - s.begin);
            if (!texts.empty() && s.begin == end) texts.back() += piece;
            else texts.push_back(piece);
            end = s.end;
        }
        return texts;
    };
    ASSERT_EQ(tinted(), (std::vector<std::string>{"zq", "zq"}));

    type(U"y");  // "a zyq b zq c": the first match broken, the second moved
    ASSERT_EQ(app().draft.content.substr(0, 12), "a zyq b zq c");
    EXPECT_EQ(tinted(), (std::vector<std::string>{"zq"}));
    const TextLayout* laid = app().text_layout.get();
    frame();
    ASSERT_TRUE(app().match_search->test_wait(app().draft.content, *app().find, 5s));
    frame();
    EXPECT_EQ(app().text_layout.get(), laid) << "laid out again for the same tints";

    type(U"z");  // "a zyzq b zq c": a match no move gives
    EXPECT_EQ(tinted(), (std::vector<std::string>{"zq"}));
    ASSERT_TRUE(app().match_search->test_wait(app().draft.content, *app().find, 5s));
    frame();
    EXPECT_EQ(tinted(), (std::vector<std::string>{"zq", "zq"}));
}

TEST_F(FindPanel, AnInvalidPatternFindsNothing) {
    open_find("a(b");
    app().find->regex = true;
    type(U"(");
    EXPECT_EQ(counter(), "No matches");
    EXPECT_EQ(app().draft.content, "a(b");
}

}  // namespace

namespace {

// The tag bar in the strip under the editor, driven by the keyboard.
TEST_F(EditorPane, TheTagFieldCommitsOnEnterAndOnACommaAndKeepsTheFocus) {
    app().tag_counts = {{"homework", 1}, {"work", 2}, {"world", 1}};
    open("Tagged");
    app().draft.tags = {"world"};
    app().focus_tag_input = true;
    frame();
    frame();
    type(U"wo");
    key(Key::Enter);
    EXPECT_EQ(app().draft.tags, (std::vector<std::string>{"homework", "world"}));  // the first suggestion
    EXPECT_EQ(app().tag_input, "");
    EXPECT_TRUE(app().stored);
    frame();
    type(U"work");
    key(Key::Enter);
    EXPECT_EQ(app().draft.tags, (std::vector<std::string>{"homework", "work", "world"}));
    frame();
    type(U"a,");
    EXPECT_EQ(app().draft.tags, (std::vector<std::string>{"a", "homework", "work", "world"}));
    EXPECT_EQ(app().tag_input, "");
    EXPECT_EQ(stored(app().draft.uuid)->tags, (std::vector<std::string>{"a", "homework", "work", "world"}));
    // What the field shows empties too, keeping a letter typed right after the comma.
    const auto shown = [] { return std::string(GImGui->InputTextState.TextA.Data); };
    frame();
    EXPECT_EQ(shown(), "");
    type(U"b,c");
    frame();
    EXPECT_EQ(shown(), "c");
    EXPECT_EQ(app().tag_input, "c");
    EXPECT_EQ(app().draft.tags, (std::vector<std::string>{"a", "b", "homework", "work", "world"}));
}

// The strip's child window of the toolkit, once drawn.
ImGuiWindow* strip_window(std::string_view id) {
    for (ImGuiWindow* w : GImGui->Windows)
        if (w->Active && std::string_view(w->Name).find(id) != std::string_view::npos) return w;
    return nullptr;
}

// A row that does not fit in the strip wraps: the strip grows by a row of
// 28 points and a gap of 4 each time, and nothing reaches past its right edge.
TEST_F(EditorPane, TheTagRowWrapsInANarrowStrip) {
    open("Tagged");
    const struct {
        float width;
        std::size_t tags;
        bool taller;
    } cases[] = {{1280, 1, false}, {1280, 12, true}, {420, 0, true}, {420, 6, true}, {900, 2, false}};
    for (const auto& c : cases) {
        pane_width = c.width;
        app().draft.tags.clear();
        for (std::size_t i = 0; i < c.tags; ++i) app().draft.tags.push_back("a-longer-tag-" + std::to_string(i));
        frame();
        frame();
        const ImGuiWindow* strip = strip_window("##tag-strip");
        ASSERT_NE(strip, nullptr);
        const float height = strip->Size.y - 1 - 2 * 5;  // less its top line and margins
        const float rows = (height + 4) / (28 + 4);
        EXPECT_FLOAT_EQ(rows, std::round(rows)) << c.width << " wide, " << c.tags << " tags: " << height;
        EXPECT_EQ(rows > 1, c.taller) << c.width << " wide, " << c.tags << " tags";
        EXPECT_LE(strip->ContentSize.x, strip->Size.x - 2 * 10 + 0.5f) << c.width << " wide, " << c.tags << " tags";
    }
}

}  // namespace

// Escape drops the search's tints with it, in every view that shows the text.
TEST_F(FindPanel, EscapeLeavesNoMatchTinted) {
    for (const EditorView view : {EditorView::Edit, EditorView::Split}) {
        app().settings.view = view;
        open_find("alpha beta gamma beta");
        type(U"BETA");
        const auto tinted = [&] {
            std::size_t count = 0;
            for (const Section& s : app().text_layout->job().sections) count += s.format.background.a > 0;
            return count;
        };
        ASSERT_GT(tinted(), 0u);
        key(Key::Escape);
        ASSERT_FALSE(app().find);
        EXPECT_EQ(tinted(), 0u) << "view " << static_cast<int>(view);
        app().find.reset();
    }
}

// Typing into a long draft in the split view: from the second keystroke on,
// the text area's highlighting and layout are made in memory its earlier
// layouts held, not in fresh pages (the preview's copies of the text do not
// take it from them), each typed character is in its frame's layout, and the
// preview catches up with the text.
// A draft with more lines than the view holds has its scrollbar from its
// first frame: its text is laid out once, not again a frame later at the
// width the scrollbar leaves.
TEST_F(EditorPane, ALongDraftIsLaidOutOnceWhenItOpens) {
    pane_width = 600;  // narrower than the column's largest width
    open("short");
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "A line of words long enough to wrap somewhere in a narrow column of text.\n";
    app().draft.content = text;
    ++app().text_revision;
    frame();
    const std::shared_ptr<const TextLayout> first = app().text_layout;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->job().text, text);
    frame();
    frame();
    EXPECT_EQ(app().text_layout, first) << "laid out again at another width";
}

TEST_F(EditorPane, TypingIntoALongDraftInTheSplitViewLaysOutInTheMemoryOfEarlierLayouts) {
    using namespace std::chrono_literals;
    Recycled<std::string>::test_clear();
    Recycled<std::vector<Section>>::test_clear();
    Recycled<std::vector<LayoutRow>>::test_clear();
    Recycled<std::vector<float>>::test_clear();
    app().settings.view = EditorView::Split;
    std::string text;
    while (text.size() < 300'000) text += "# Heading\n\nSome **bold** words and `code` in a row that wraps.\n\n";
    open(text, char_count(text) / 2);
    std::set<const void*> earlier;
    auto memory_of = [](const TextLayout& layout) {
        return std::vector<const void*>{layout.glyph_x().data(), layout.rows().data(), layout.job().text.data(),
                                        layout.job().sections.data()};
    };
    for (const void* memory : memory_of(*app().text_layout)) earlier.insert(memory);
    for (int key = 0; key < 6; ++key) {
        type(U"x");
        const TextLayout& layout = *app().text_layout;
        ASSERT_EQ(layout.job().text, app().draft.content);
        for (const void* memory : memory_of(layout)) {
            if (key > 0) { EXPECT_TRUE(earlier.contains(memory)) << "keystroke " << key; }
            earlier.insert(memory);
        }
    }
    ASSERT_TRUE(app().preview && app().preview->test_wait(5s));
    frame();
    EXPECT_TRUE(app().preview->current());
}
