/*
 * Runs a multiline text widget through whole headless frames and checks the text, selection, focus
 * and layout count that come out. A test hands raw events to the fixture's frame helper, which
 * draws one window, lets an optional handler see the input first, and then calls the widget, which
 * edits the fixture's string in place and returns a response. Selection, undo history and layout
 * live between frames in state looked up by one shared id, so the fixture clears it around each
 * test. Keys act on a focused widget, so tests ask for the focus before they type.
 */
#include "ui/text_edit.hpp"

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "headless_ui.hpp"
#include "key_input.hpp"
#include "pasteboard/pasteboard.hpp"

using namespace quillery;
using quillery::testing::CTRL;
using quillery::testing::CTRL_SHIFT;
using quillery::testing::HeadlessUi;
using quillery::testing::press;
using quillery::testing::SHIFT;

namespace {

// All the tests use this one id, and so the same stored widget state; without forgetting it, a
// caret or an undo step would leak from one test to the next.
constexpr std::string_view ID = "test-text";

std::vector<RawInput> chars(std::u32string_view text) {
    std::vector<RawInput> events;
    for (char32_t c : text) events.push_back({.kind = RawInput::Kind::Char, .character = c});
    return events;
}

// A text widget in a window at the screen's top left, its text at (20, 20),
// laid out plainly; counts the layouts it asks for.
class TextEditTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so pasteboard_ already exists when it is
    // installed. The pasteboard it displaces is kept for the destructor to put back.
    TextEditTest() {
        forget_text_edit_state(ID);
        previous_ = install_pasteboard(pasteboard_);
        options.width = 400;
        options.desired_rows = 3;
        // Stands in for the caller's layout function. The layout before is passed on to
        // layout_text, and the counter lets tests tell a frame that laid out from one that only
        // painted. The empty format gives a text without characters the same 20 px row.
        layouter = [this](std::string_view t, float wrap, const TextLayout* previous) {
            ++layouts;
            LayoutJob job;
            TextFormat format;
            format.size = 15;
            format.line_height = 20;
            job.append(t, format);
            job.empty_format = format;
            job.wrap_width = wrap;
            return layout_text(std::move(job), toolkit_font_metrics(), previous);
        };
    }
    // Puts back the pasteboard that was installed before the test, so that later tests do not go
    // on using this one's memory pasteboard.
    ~TextEditTest() override {
        forget_text_edit_state(ID);
        install_pasteboard(previous_);
    }

    // Draws one frame and returns the widget's response. The handler runs inside the window but
    // ahead of the widget, so it can consume keys or draw other items; if it moves the drawing
    // cursor it must put it back at (20, 20), where the widget is expected.
    TextEditResponse frame(const std::vector<RawInput>& events = {},
                           const std::function<void(FrameInput&)>& before = {}) {
        TextEditResponse response;
        ui.frame(events, [&](FrameInput& input, Layers&) {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(800, 600));
            ImGui::Begin("editor", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            ImGui::SetCursorScreenPos(ImVec2(20, 20));
            if (before) before(input);
            response = text_edit_multiline(ID, text, layouter, options, input);
            ImGui::End();
        });
        return response;
    }
    // Spends one frame on taking the focus and delivers the events in the next, so that keys meet
    // a widget that already has it. The response of the first frame, the one that reports
    // gained_focus, is dropped.
    TextEditResponse focused_frame(const std::vector<RawInput>& events = {}) {
        focus_text_edit(ID);
        frame();
        return frame(events);
    }
    // A frame with the primary button down (or up) at screen point (x, y).
    TextEditResponse mouse(float x, float y, bool down) {
        // The mouse goes straight into the toolkit's state, not through the event list, and stays
        // as set in later frames. A click therefore takes two calls, one down and one up; a drag
        // is a second down call at another point.
        ImGui::GetIO().MousePos = ImVec2(x, y);
        ImGui::GetIO().MouseDown[0] = down;
        return frame();
    }
    // Reads the stored selection, which also works between frames when no response is at hand.
    CaretRange selection() { return text_edit_state(ID).selection; }

    HeadlessUi ui;
    std::string text;
    TextEditOptions options;
    TextLayouter layouter;
    int layouts = 0;
    std::shared_ptr<MemoryPasteboard> pasteboard_ = std::make_shared<MemoryPasteboard>();
    // What install_pasteboard returned in the constructor.
    std::shared_ptr<Pasteboard> previous_;
};

}  // namespace

TEST_F(TextEditTest, TypedCharactersGoInAtTheCaretInCharacters) {
    // Five characters but six bytes: the caret must end at 5, as selections count characters.
    const auto r = focused_frame(chars(U"h\u00e9llo"));
    EXPECT_EQ(text, "h\xC3\xA9llo");
    EXPECT_TRUE(r.changed);
    EXPECT_TRUE(r.has_focus);
    EXPECT_EQ(r.selection, (CaretRange{5, 5}));
    EXPECT_EQ(r.layout->job().text, text) << "the typed text is laid out in the frame that received it";
    // A change is reported in the frame that made it and not again in the next.
    EXPECT_FALSE(frame().changed);
}

TEST_F(TextEditTest, ASelectionWrittenBeforeDrawingIsTheWidgetsSelection) {
    text = "abcdef";
    // The state can be written before the widget was ever drawn; asking for it by id is enough to
    // have one.
    text_edit_state(ID).selection = {1, 3};
    focus_text_edit(ID);
    EXPECT_EQ(frame().selection, (CaretRange{1, 3}));
    EXPECT_EQ(frame({press(Key::ArrowRight, SHIFT)}).selection, (CaretRange{1, 4}));
    // The text has six characters, so both ends of {50, 60} come down to 6 and the selection
    // collapses.
    text_edit_state(ID).selection = {50, 60};
    EXPECT_EQ(frame().selection, (CaretRange{6, 6})) << "clamped to the text";
}

TEST_F(TextEditTest, CopyPasteAndUndoThroughThePasteboard) {
    text = "ab\xC3\xA9";
    focused_frame({press(Key::A, CTRL)});
    frame({press(Key::C, CTRL)});
    EXPECT_EQ(pasteboard_->read_text().text, "ab\xC3\xA9");
    frame({press(Key::End, CTRL)});
    EXPECT_TRUE(frame({press(Key::V, CTRL)}).changed);
    // The literal is split in two because a and b are hex digits, which the compiler would
    // otherwise read as part of the \xA9 escape.
    EXPECT_EQ(text, "ab\xC3\xA9" "ab\xC3\xA9");
    EXPECT_EQ(selection(), (CaretRange{6, 6}));
    // Undo brings back the caret along with the text: from 6 after the paste to 3, where it stood
    // before.
    frame({press(Key::Z, CTRL)});
    EXPECT_EQ(text, "ab\xC3\xA9");
    EXPECT_EQ(selection(), (CaretRange{3, 3}));
    frame({press(Key::Z, CTRL_SHIFT)});
    EXPECT_EQ(text, "ab\xC3\xA9" "ab\xC3\xA9");
    // Home leaves the caret at 0 with nothing selected, and Ctrl+Shift+X must not change the text.
    // In the next frame Shift+Right selects "a" before Ctrl+X cuts it, as events of one frame act
    // in their order.
    frame({press(Key::Home, CTRL), press(Key::X, CTRL_SHIFT)});
    frame({press(Key::ArrowRight, SHIFT), press(Key::X, CTRL)});
    EXPECT_EQ(text, "b\xC3\xA9" "ab\xC3\xA9");
    EXPECT_EQ(pasteboard_->read_text().text, "a");
    // The cut left the caret at 0, so this paste goes in front of the remaining text, with \r\n
    // becoming a single \n.
    pasteboard_->write_text("x\r\ny");
    frame({press(Key::V, CTRL)});
    EXPECT_EQ(text, "x\ny" "b\xC3\xA9" "ab\xC3\xA9") << "pasted line ends become \\n";
}

TEST_F(TextEditTest, TypingJoinsIntoWordsForUndo) {
    focused_frame(chars(U"one"));
    frame(chars(U" two"));
    frame({press(Key::Enter)});
    frame(chars(U"x"));
    EXPECT_EQ(text, "one two\nx");
    std::vector<std::string> undone;
    for (int i = 0; i < 5; ++i) {
        frame({press(Key::Z, CTRL)});
        undone.push_back(text);
    }
    // Newest first, the steps are "x", the line break, "two" and "one " with its space: a space
    // closes the step of the word before it. The fifth undo finds nothing left and leaves the text
    // empty.
    EXPECT_EQ(undone, (std::vector<std::string>{"one two\n", "one two", "one ", "", ""}));
}

TEST_F(TextEditTest, ReadOnlyStillSelectsAndReportsClicks) {
    text = "abc def";
    options.interactive = false;
    focused_frame(chars(U"zz"));
    frame({press(Key::Backspace), press(Key::Enter), press(Key::V, CTRL)});
    EXPECT_EQ(text, "abc def");
    // The text starts at (20, 20), so this point is 2 px into the first character and the caret
    // goes to 0. The Shift+Right below then selects {0, 1}, which shows that read-only text still
    // takes a caret from the mouse.
    mouse(22, 25, true);
    const auto r = mouse(22, 25, false);
    EXPECT_TRUE(r.clicked);
    ASSERT_TRUE(r.pointer);
    EXPECT_FLOAT_EQ(r.pointer->x, 22);
    EXPECT_EQ(frame({press(Key::ArrowRight, SHIFT)}).selection, (CaretRange{0, 1}));
}

TEST_F(TextEditTest, APressAHandlerConsumedNeverReachesTheWidget) {
    text = "abc";
    // With the caret at the end, a Backspace that got through would delete "c", and a leaked
    // Ctrl+A would select {0, 3}; both would show in the checks below.
    text_edit_state(ID).selection = {3, 3};
    focused_frame();
    // The handler runs before the widget in the same frame. consume_key reports whether the press
    // was there and takes it out of the input, so the widget finds nothing to act on.
    const auto r = frame({press(Key::B, CTRL), press(Key::Backspace), press(Key::A, CTRL)}, [&](FrameInput& input) {
        EXPECT_TRUE(input.consume_key(CTRL, Key::B));
        EXPECT_TRUE(input.consume_key({}, Key::Backspace));
        EXPECT_TRUE(input.consume_key(CTRL, Key::A));
    });
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(r.selection, (CaretRange{3, 3}));
    EXPECT_FALSE(r.changed);
    // Unconsumed, the same presses act.
    frame({press(Key::Backspace)});
    EXPECT_EQ(text, "ab");
}

TEST_F(TextEditTest, TabInsertsATabOnlyWithLockedFocus) {
    text = "a";
    text_edit_state(ID).selection = {1, 1};
    bool left_for_others = false;
    focused_frame();
    // Without locked focus the Tab adds nothing to the text. The next Tab is typed without asking
    // for the focus again.
    frame({press(Key::Tab)}, [](FrameInput&) {});
    EXPECT_EQ(text, "a");
    options.lock_focus = true;
    const auto r = frame({press(Key::Tab)});
    EXPECT_EQ(text, "a\t");
    EXPECT_TRUE(r.has_focus);
    EXPECT_TRUE(frame().has_focus);
    options.lock_focus = false;
    // Calls the toolkit frame directly because the input has to be examined after the widget has
    // run, while the fixture's handler runs before it. A Tab still found there was left for
    // others.
    ui.frame({press(Key::Tab)}, [&](FrameInput& input, Layers&) {
        text_edit_multiline(ID, text, layouter, options, input);
        left_for_others = input.key_pressed(Key::Tab).has_value();
    });
    EXPECT_TRUE(left_for_others);
}

TEST_F(TextEditTest, KeysMoveAndDeleteByCharactersWordsAndRows) {
    // One starting state, the keys sent in a single frame, and the text and selection expected
    // after it. Selections are {anchor, cursor}, so {7, 4} was extended to the left.
    struct Case {
        std::string text;
        CaretRange start;
        std::vector<RawInput> keys;
        std::string after;
        CaretRange selection;
    };
    // Ctrl+Left stops at the start of a word (7 to 4), Ctrl+Right at the end of one (0 to 3 to 7),
    // and a plain arrow collapses a selection to its edge. In "ab\ncd\nef" position 4 is in the
    // middle row, which spans 3 to 5. Down twice goes to 7 and then, with no row below, to the end
    // at 8; Up from the first row goes to 0. The emoji is four bytes but one step.
    const std::vector<Case> cases = {
        {"one two", {7, 7}, {press(Key::ArrowLeft, CTRL)}, "one two", {4, 4}},
        {"one two", {0, 0}, {press(Key::ArrowRight, CTRL)}, "one two", {3, 3}},
        {"one two", {3, 3}, {press(Key::ArrowRight, CTRL)}, "one two", {7, 7}},
        {"one two", {7, 7}, {press(Key::ArrowLeft, CTRL_SHIFT)}, "one two", {7, 4}},
        {"one two", {1, 5}, {press(Key::ArrowLeft)}, "one two", {1, 1}},
        {"one two", {7, 7}, {press(Key::Backspace, CTRL)}, "one ", {4, 4}},
        {"one two", {0, 0}, {press(Key::Delete, CTRL)}, " two", {0, 0}},
        {"h\xC3\xA9!", {2, 2}, {press(Key::Backspace)}, "h!", {1, 1}},
        {"h\xC3\xA9!", {1, 1}, {press(Key::Delete)}, "h!", {1, 1}},
        {"ab\ncd\nef", {4, 4}, {press(Key::Home)}, "ab\ncd\nef", {3, 3}},
        {"ab\ncd\nef", {4, 4}, {press(Key::End)}, "ab\ncd\nef", {5, 5}},
        {"ab\ncd\nef", {4, 4}, {press(Key::End, CTRL_SHIFT)}, "ab\ncd\nef", {4, 8}},
        {"ab\ncd\nef", {4, 4}, {press(Key::Home, CTRL)}, "ab\ncd\nef", {0, 0}},
        {"ab\ncd\nef", {4, 4}, {press(Key::ArrowUp)}, "ab\ncd\nef", {1, 1}},
        {"ab\ncd\nef", {4, 4}, {press(Key::ArrowDown), press(Key::ArrowDown)}, "ab\ncd\nef", {8, 8}},
        {"ab\ncd\nef", {1, 1}, {press(Key::ArrowUp)}, "ab\ncd\nef", {0, 0}},
        {"ab\ncd", {1, 1}, {press(Key::PageDown)}, "ab\ncd", {5, 5}},
        {"\xF0\x9F\x98\x80x", {0, 0}, {press(Key::ArrowRight), press(Key::Delete)}, "\xF0\x9F\x98\x80", {1, 1}},
        {"abc", {0, 3}, {press(Key::Enter)}, "\n", {1, 1}},
    };
    for (const auto& c : cases) {
        // Each case starts without the selection and undo history of the one before. The new
        // selection must be written after this and before the frames that send the keys.
        forget_text_edit_state(ID);
        text = c.text;
        text_edit_state(ID).selection = c.start;
        focused_frame(c.keys);
        EXPECT_EQ(text, c.after) << c.text;
        EXPECT_EQ(selection(), c.selection) << c.text << " from " << c.start.anchor << "," << c.start.cursor;
    }
}

TEST_F(TextEditTest, MouseClicksDragsWordsAndLines) {
    text = "alpha beta\ngamma";
    // A first frame is needed so that there is a layout from which to take positions.
    frame();
    // Held by reference through the whole test, which works because text, width and revision stay
    // the same and the widget keeps its layout.
    const auto& layout = *text_edit_state(ID).layout();
    const float row = layout.rows()[0].height;
    // Gives the screen point half a pixel right of a character's left edge, so that the nearest
    // caret position is that index, at half the height of the given row. The text's origin at 20
    // is added both ways.
    auto at = [&](std::size_t index, std::size_t row_index) {
        return std::pair{20 + layout.x_of(index) + 0.5f, 20 + row * static_cast<float>(row_index) + row / 2};
    };
    auto [x7, y0] = at(7, 0);
    mouse(x7, y0, true);
    auto r = mouse(x7, y0, false);
    // The press already took the focus one frame earlier, so the release has it without gaining
    // it.
    EXPECT_TRUE(r.has_focus && r.gained_focus == false);
    EXPECT_EQ(r.selection, (CaretRange{7, 7}));
    EXPECT_TRUE(r.clicked);

    // Takes the x of index 2, which is on the first row, with the height of the second. The second
    // row starts at 11, so the click is to land at 13.
    auto [x2, y1] = at(2, 1);
    ImGui::GetIO().KeyShift = true;
    mouse(x2, y1, true);
    ImGui::GetIO().KeyShift = false;
    mouse(x2, y1, false);
    EXPECT_EQ(selection(), (CaretRange{7, 13})) << "Shift+click extends";

    // Thirty frames of 1/60 s make half a second; without the pause a press near the last one
    // could count towards a double or triple click.
    for (int i = 0; i < 30; ++i) frame();  // past the double-click time
    auto [x1, _] = at(1, 0);
    // The button stays down while the pointer moves from character 1 to 7: the press sets the
    // anchor and the move carries the cursor along.
    mouse(x1, y0, true);
    mouse(x7, y0, true);
    EXPECT_EQ(mouse(x7, y0, false).selection, (CaretRange{1, 7})) << "a drag selects";

    for (int i = 0; i < 30; ++i) frame();
    mouse(x7, y0, true);
    mouse(x7, y0, false);
    // The selection is made on the second press, before its release. Character 7 lies in "beta",
    // which spans 6 to 10; the third press widens this to the line, 0 to 10, without its newline.
    mouse(x7, y0, true);
    EXPECT_EQ(selection(), (CaretRange{6, 10})) << "a double click selects the word";
    mouse(x7, y0, false);
    mouse(x7, y0, true);
    EXPECT_EQ(selection(), (CaretRange{0, 10})) << "a triple click selects the line";
    mouse(x7, y0, false);

    for (int i = 0; i < 30; ++i) frame();
    // Inside the 800 by 600 window but right of the widget, which ends at x = 420, so the click is
    // not the widget's.
    mouse(700, 500, true);
    const auto outside = mouse(700, 500, false);
    EXPECT_FALSE(outside.clicked);
}

TEST_F(TextEditTest, LaysOutOnlyWhenTheTextItsWidthOrTheCallersRevisionChanged) {
    text = "some text";
    frame();
    const int first = layouts;
    EXPECT_EQ(first, 1);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(layouts, first) << "frames without a change only paint";

    // The focus is taken and drawn before the counter is reset, so only the typed character can
    // add to it.
    focus_text_edit(ID);
    frame();
    layouts = 0;
    frame(chars(U"x"));
    EXPECT_EQ(layouts, 1) << "one layout for the typed character";
    frame();
    EXPECT_EQ(layouts, 1);

    // The revision tells the widget that something its layouter depends on has changed, though
    // text and width are the same.
    options.revision = 7;
    frame();
    EXPECT_EQ(layouts, 2) << "the caller's inputs changed";
    options.width = 300;
    frame();
    EXPECT_EQ(layouts, 3) << "another wrap width";

    text += "!";  // changed outside without a new revision: the size tells
    frame();
    EXPECT_EQ(layouts, 4);
    EXPECT_EQ(text_edit_state(ID).layout()->job().text, text);
}

TEST_F(TextEditTest, OutsideChangesAreOneUndoStepAndAnotherDocumentStartsAfresh) {
    options.document = 1;
    focused_frame(chars(U"draft A"));
    EXPECT_EQ(text, "draft A");

    // apply_edit, a run's outcome or a reload: one undo step.
    text = "draft A, changed";
    // The outside change and its new revision are shown in a frame of their own before the undo,
    // so that the widget can record it as a step.
    options.revision = 1;
    frame();
    frame({press(Key::Z, CTRL)});
    EXPECT_EQ(text, "draft A");

    // Another draft opens: its text is not undone into the last one's.
    text = "draft B";
    // Text, document and revision change together before the next frame. The new document number
    // is what drops the history; otherwise the undo below would bring back text from the first
    // draft.
    options.document = 2;
    options.revision = 2;
    frame();
    frame({press(Key::Z, CTRL)});
    EXPECT_EQ(text, "draft B");
    EXPECT_FALSE(text_edit_state(ID).can_undo());
}

TEST_F(TextEditTest, FocusIsGainedLostAndAskedFor) {
    text = "abc";
    auto r = frame();
    EXPECT_FALSE(r.has_focus);
    EXPECT_FALSE(text_edit_has_focus(ID));
    // The request takes effect in the next frame drawn, and only that frame reports gained_focus.
    focus_text_edit(ID);
    r = frame();
    EXPECT_TRUE(r.has_focus);
    EXPECT_TRUE(r.gained_focus);
    EXPECT_TRUE(text_edit_has_focus(ID));
    r = frame();
    EXPECT_FALSE(r.gained_focus);
    // The focus goes on the press, not on the release.
    r = mouse(700, 500, true);  // a click elsewhere in the window
    EXPECT_TRUE(r.lost_focus);
    EXPECT_FALSE(r.has_focus);
    EXPECT_FALSE(mouse(700, 500, false).has_focus);
}

TEST_F(TextEditTest, TheLookFollowsThePalette) {
    Palette palette;
    palette.slots[8] = {242, 180, 65, 255};
    palette.slots[10] = {1, 2, 3, 255};
    palette.dark = true;
    const TextEditLook dark = text_edit_look(palette);
    // The fill is slot 8 premultiplied by an alpha of 90: 242 * 90 / 255 = 85.4, 180 * 90 / 255 =
    // 63.5 and 65 * 90 / 255 = 22.9, rounded to 85, 64 and 23. The light palette uses an alpha of
    // 60.
    EXPECT_EQ(dark.selection_fill, (Rgba{85, 64, 23, 90}));
    EXPECT_EQ(dark.cursor, (Rgba{1, 2, 3, 255}));
    EXPECT_FLOAT_EQ(dark.cursor_width, 1.5f);
    palette.dark = false;
    EXPECT_EQ(text_edit_look(palette).selection_fill.a, 60);
}

namespace {

// Holding the focus does not block the rest of the window: a button stays
// hoverable (a list row's secondary click needs it).
TEST_F(TextEditTest, FocusedItLeavesOtherItemsHoverable) {
    focused_frame();
    ASSERT_TRUE(text_edit_has_focus(ID));
    bool hovered = false;
    // Inside the button drawn below, which covers 500 to 540 across and 500 to 520 down. The
    // answer of the second frame overwrites that of the first.
    ImGui::GetIO().MousePos = ImVec2(510, 510);
    for (int i = 0; i < 2; ++i) {
        frame({}, [&](FrameInput&) {
            ImGui::SetCursorScreenPos(ImVec2(500, 500));
            ImGui::Button("other", ImVec2(40, 20));
            hovered = ImGui::IsItemHovered();
            // The widget is drawn right after this handler, so the cursor goes back to its usual
            // place.
            ImGui::SetCursorScreenPos(ImVec2(20, 20));
        });
    }
    EXPECT_TRUE(hovered);
    EXPECT_TRUE(text_edit_has_focus(ID));
}

}  // namespace
