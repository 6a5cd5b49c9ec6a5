/*
 * Draws the capture window's body and its target menu on the headless toolkit and checks what they
 * do with keys, focus, typed text and colours. The fixture keeps the state and the view from one
 * frame to the next, so focus and text carry over, while the flags start fresh in each draw. A
 * small Frame lives for one callback and records what the body asks of the window; draw() copies
 * those records out before it goes. The menu test bypasses draw() and puts the menu straight into
 * the harness window.
 */
#include "views/capture_window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/app.hpp"
#include "ui/headless_ui.hpp"
#include "ui/host.hpp"
#include "ui/key_input.hpp"
#include "ui/straight_colour.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

// The capture window's own frame: its input, the layers of the harness, and
// the window-manager requests it makes.
class CaptureFrame final : public Frame {
public:
    // Input and layers are held by reference and belong to the harness's current frame, so this
    // object must not outlive the callback it is made in.
    CaptureFrame(FrameInput& input, Layers& layers) : input_(input), layers_(layers) {}
    FrameInput& input() override { return input_; }
    Layers& layers() override { return layers_; }
    RepaintScheduler& repaint() override { return scheduler_; }
    float width() const override { return 520; }
    float height() const override { return 320; }
    bool focused() const override { return true; }
    float zoom() const override { return 1.0f; }
    void set_zoom(float) override {}
    void set_visible(bool) override {}
    // Counted rather than obeyed, so a test can tell one request from a request in every frame.
    void request_focus() override { ++focus_requests; }
    void set_minimised(bool) override {}
    void close() override {}
    void os_window(std::string_view, const OsWindowOptions&, std::function<void(Frame&)>) override {}
    bool close_requested() const override { return close_button; }

    int focus_requests = 0;
    bool close_button = false;

private:
    FrameInput& input_;
    Layers& layers_;
    RepaintScheduler scheduler_;
};

class CaptureWindow : public ::testing::Test {
protected:
    // painted_in() is asked for colours of this same palette, so it has to be set before the first
    // draw.
    CaptureWindow() { view.palette = finish_palette(builtin_dark()); }

    // One frame of the body; what the frame's input still shows afterwards
    // goes to `left`.
    CaptureFlags draw(const std::vector<RawInput>& events = {}, bool close_button = false) {
        CaptureFlags flags;
        ui.frame(events, [&](FrameInput& input, Layers& layers) {
            CaptureFrame frame(input, layers);
            // Set before the body runs, because the body asks for it while drawing.
            frame.close_button = close_button;
            capture_window_ui(frame, state, view, flags);
            // Added up over all draws of a test, which is how a repeated request in a later frame
            // would show.
            focus_requests += frame.focus_requests;
            // Copied after the body has run: a press the body took is missing here, one it merely
            // looked at remains.
            left = input.presses();
        });
        return flags;
    }
    // Looks for one vertex of exactly this colour in the active windows of the central panel.
    // Windows not drawn in this frame are passed over, since their old vertices would still match.
    bool painted_in(Rgba colour) {
        for (ImGuiWindow* w : GImGui->Windows) {
            if (!w->Active || !std::string_view(w->Name).starts_with("##panel:central")) continue;
            for (const ImDrawVert& v : w->DrawList->VtxBuffer)
                if (v.col == to_imgui(colour)) return true;
        }
        return false;
    }

    HeadlessUi ui;
    CaptureState state;
    CaptureView view;
    std::vector<KeyPress> left;
    int focus_requests = 0;
};

TEST_F(CaptureWindow, WindowKeys) {
    const Modifiers ctrl{.command = true};
    struct Case {
        const char* name;
        std::vector<RawInput> events;
        bool close_button;
        bool saving;
        bool close, save;
        // 1 means the key is still there for others, 0 that it was taken or that none was pressed.
        std::size_t presses_left;
    } cases[] = {
        {"Escape closes and stays visible to others", {press(Key::Escape)}, false, false, true, false, 1},
        {"the close button closes", {}, true, false, true, false, 0},
        {"Ctrl+Enter saves and is taken", {press(Key::Enter, ctrl)}, false, false, false, true, 0},
        {"Enter alone is the text's", {press(Key::Enter)}, false, false, false, false, 1},
        {"Escape is ignored while saving", {press(Key::Escape)}, false, true, false, false, 1},
        {"so is the close button", {}, true, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view is shared by all the cases, so each one sets the flag anew, also back to false.
        view.saving = c.saving;
        const CaptureFlags flags = draw(c.events, c.close_button);
        EXPECT_EQ(flags.close, c.close);
        EXPECT_EQ(flags.save, c.save);
        EXPECT_EQ(left.size(), c.presses_left);
    }
}

TEST_F(CaptureWindow, TakesTheFocusOnceThenTypingGoesIntoTheText) {
    draw();
    EXPECT_EQ(focus_requests, 1);
    EXPECT_TRUE(state.focused);
    draw();
    EXPECT_EQ(focus_requests, 1) << "later frames leave the focus alone";

    // Queued characters go to whichever toolkit field is active in the next frame, so this also
    // proves that the text field really got the keyboard.
    ImGui::GetIO().AddInputCharactersUTF8("hi");
    draw();
    EXPECT_EQ(state.text, "hi");

    // While a write is in flight the fields are read-only.
    view.saving = true;
    // The field still has the focus from before, so only its being read-only can keep the "!" out.
    ImGui::GetIO().AddInputCharactersUTF8("!");
    draw();
    EXPECT_EQ(state.text, "hi");
}

TEST_F(CaptureWindow, TheNotSavedLineIsDrawnInDanger) {
    draw();
    // Nothing else in the window may use this colour, or the check after the status is set would
    // prove nothing.
    EXPECT_FALSE(painted_in(view.palette.danger()));
    view.status = "Not saved: database is locked \u00B7 retrying";
    draw();
    EXPECT_TRUE(painted_in(view.palette.danger()));
}

TEST_F(CaptureWindow, TheTargetMenuPicksADraftOrANewOne) {
    // The toolkit cuts a label at "##" and makes ids from what it is given, so a title with hashes
    // would go wrong if it were used as a plain label.
    const std::vector<CaptureTarget> recent{{"u1", "First"}, {"u2", "Second ## with hashes"}};
    ImGuiID new_draft_id = 0, second_id = 0;
    // The menu drawn in the harness window; the ids of "New draft" and of
    // the second draft's row, as the menu makes them, come with it.
    auto menu = [&] {
        ui.frame([&] {
            // An id depends on the window and the id stack, so both are computed in the callback
            // that draws the menu, with PushID(1) standing for the row at index 1.
            new_draft_id = ImGui::GetID("New draft");
            ImGui::PushID(1);
            second_id = ImGui::GetID("##row");
            ImGui::PopID();
            capture_target_menu_ui(state, recent);
        });
    };
    // Where each row is: the pointer walks down the harness window (placed
    // at 60, 60) until the row is under it.
    ImGuiIO& io = ImGui::GetIO();
    auto find = [&](ImGuiID id) {
        for (float y = 0; y < 400; y += 2) {
            io.MousePos = ImVec2(100, y);
            menu();
            // HoveredId is set while the menu is drawn, so it is compared after menu() and belongs
            // to this y.
            if (GImGui->HoveredId == id) return y;
        }
        // ASSERT macros return void and cannot be used in a lambda that returns a float, so the
        // failure is recorded and -1 handed back.
        ADD_FAILURE() << "row not found";
        return -1.0f;
    };
    auto click = [&](float y) {
        io.MousePos = ImVec2(100, y);
        // The press and the release each need a frame of their own to be seen as a click.
        io.MouseDown[0] = true;
        menu();
        io.MouseDown[0] = false;
        menu();
    };
    menu();  // the ids are known once the menu was drawn
    click(find(second_id));
    // The whole pair is compared, so the title must come through with its hashes.
    EXPECT_EQ(state.target, recent[1]);
    click(find(new_draft_id));
    EXPECT_FALSE(state.target);
}

TEST_F(CaptureWindow, Labels) {
    EXPECT_EQ(capture_hint_text(), "Ctrl+Enter to save \u00B7 Esc to close");
    const std::pair<std::string, std::string> target{"u", "Shopping"};
    // `prepend` changes the label just when there is a target: a new draft has no text to put
    // anything before.
    struct Case {
        std::optional<std::pair<std::string, std::string>> target;
        bool prepend;
        const char* label;
    } cases[] = {
        {std::nullopt, false, "New draft"},
        {std::nullopt, true, "New draft"},
        {target, false, "Append to Shopping"},
        {target, true, "Prepend to Shopping"},
    };
    for (const Case& c : cases) {
        state.target = c.target;
        state.prepend = c.prepend;
        EXPECT_EQ(capture_target_label(state), c.label);
    }
}

}  // namespace
