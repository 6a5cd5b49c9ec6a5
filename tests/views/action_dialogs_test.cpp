// The prompt dialog's keys and answers, the confirmation's Enter, and the
// actions panel's row glyph, drawn on the headless toolkit.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/action_results.hpp"
#include "app/app_fixture.hpp"
#include "fake_frame.hpp"
#include "ui/headless_ui.hpp"
#include "ui/key_input.hpp"
#include "views/actions_panel_view.hpp"
#include "views/confirm_dialog.hpp"
#include "views/prompt_dialog.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

// Each test parks a prompt, draws frames of its host and then reads the reply channel. No worker
// runs, so the test itself sees what a worker would get, and app().pending_prompt shows whether
// the prompt is still open.
class PromptDialog : public AppTest {
protected:
    PromptDialog() {
        // The toolkit finds Escape and Enter through KeyMap, whose entries are indices into
        // KeysDown. Without these two lines the keys set in frame() would never reach its widgets.
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_Escape] = ESCAPE;
        io.KeyMap[ImGuiKey_Enter] = ENTER;
    }
    // Parks a prompt whose answer arrives on `reply`.
    void park(PromptSpec question) {
        // Room for one message is enough: a prompt is answered once, and the test reads the answer
        // after the frame that sent it.
        auto [tx, rx] = make_channel<std::optional<PromptReply>>(1);
        reply = std::move(rx);
        // The field states are made from the question before the next line moves it away.
        auto fields = prompt_field_states(question);
        app().pending_prompt = std::make_unique<PendingPrompt>(PendingPrompt{std::move(tx), std::move(question), std::move(fields)});
    }
    // One frame of the prompt host; `key` is pressed in it (the toolkit sees
    // it as the window system reports it).
    void frame(std::optional<std::pair<Key, int>> key = std::nullopt) {
        // A key travels two ways, as a raw event for the input layer and as KeysDown for the
        // toolkit's own widgets. A test that set just one would miss half of the handling.
        std::vector<RawInput> events;
        ImGuiIO& io = ImGui::GetIO();
        if (key) {
            events.push_back(press(key->first, {}, key->second));
            io.KeysDown[key->second] = true;
        }
        ui.frame(events, [&](FrameInput& input, Layers& layers) {
            prompt_dialog_host_ui(app(), layers, input, 1280);
        });
        // The toolkit sees the release in the next frame, so a second press of the same key needs
        // a frame in between to count as new.
        if (key) io.KeysDown[key->second] = false;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // What the worker received: nothing yet, none (cancelled) or a reply.
    std::optional<std::optional<PromptReply>> received() { return reply.try_receive(); }

    // The answers of the prompt's buttons from left to right, found by
    // moving the pointer along the button row and clicking each button
    // (on a fresh copy of the prompt each time).
    std::vector<std::string> button_row(const PromptSpec& question) {
        ImGuiIO& io = ImGui::GetIO();
        park(question);
        frames(2);
        ImGuiWindow* w = ImGui::FindWindowByName("##modal:prompt");
        if (w == nullptr) return {};
        // Measured up from the window's bottom edge. With top 200, height 150 and padding 10 the
        // pointer runs along y = 320, inside the last row.
        const float y = w->Pos.y + w->Size.y - w->WindowPadding.y - 20;
        std::vector<float> starts;
        ImGuiID last = 0;
        for (float x = w->Pos.x; x < w->Pos.x + w->Size.x; x += 2) {
            io.MousePos = ImVec2(x, y);
            frame();
            const ImGuiID id = GImGui->HoveredId;
            // A button starts where the hovered id changes to a new one, and the gap between
            // buttons sets `last` back to 0. If the id first shows at x = 402, the click goes to
            // 406, a little inside the edge.
            if (id != 0 && id != last) starts.push_back(x + 4);
            last = id;
        }
        std::vector<std::string> answers;
        for (const float x : starts) {
            // The copy left from the scan goes first. park() also replaces the receiver, so no
            // answer to an older copy can be counted for this button.
            app().pending_prompt.reset();
            park(question);
            io.MousePos = ImVec2(x, y);
            // The window has to be laid out under the pointer before the button goes down, or the
            // press would hit nothing.
            frames(2);
            io.MouseDown[0] = true;
            frame();
            io.MouseDown[0] = false;
            frame();
            const auto got = received();
            // No message, an empty message and a reply are kept apart here, so a dead button shows
            // up as "nothing" and not as a cancel.
            answers.push_back(!got ? "nothing" : !*got ? "cancelled" : (*got)->button);
        }
        io.MousePos = ImVec2(-1, -1);
        return answers;
    }

    HeadlessUi ui;
    Receiver<std::optional<PromptReply>> reply;
};

TEST_F(PromptDialog, ButtonsFromLeftToRight) {
    // A prompt that names no buttons gets an OK.
    EXPECT_EQ(button_row(PromptSpec{.title = "Sure?", .cancellable = false}), (std::vector<std::string>{"OK"}));
    EXPECT_EQ(button_row(PromptSpec{.title = "Sure?", .buttons = {{.label = "Yes"}, {.label = "No"}}}),
              (std::vector<std::string>{"Yes", "No", "cancelled"}));
}

TEST_F(PromptDialog, EnterInASingleLineFieldAnswersWithTheFirstButton) {
    park(PromptSpec{.fields = {PromptField{.kind = "text", .name = "n", .value = prompt_text_value("Ann")}},
                    .buttons = {{.label = "Yes"}, {.label = "No"}}});
    frames(3);  // the field takes the focus
    // Drawing and focusing alone must not send an answer, so what arrives below comes from the
    // Enter.
    EXPECT_FALSE(received());
    frame(std::pair{Key::Enter, ENTER});
    const auto got = received();
    ASSERT_TRUE(got && *got);
    EXPECT_EQ((*got)->button, "Yes");
    EXPECT_EQ((*got)->fields.at("n"), prompt_text_value("Ann"));
    EXPECT_FALSE(app().pending_prompt);
}

TEST_F(PromptDialog, EnterInATextViewIsALineBreak) {
    park(PromptSpec{.fields = {PromptField{.kind = "textview", .name = "t", .value = prompt_text_value("a")}}});
    frames(3);
    frame(std::pair{Key::Enter, ENTER});
    // The extra frame gives a late answer the chance to show before the checks.
    frames(1);
    EXPECT_FALSE(received());
    ASSERT_TRUE(app().pending_prompt);
    // A line break where the caret was (the toolkit starts it at the text's start).
    EXPECT_EQ(app().pending_prompt->fields.at(0).text, "\na");
}

TEST_F(PromptDialog, WithoutButtonsOrCancelEscapeIsIgnoredAndOKAnswers) {
    park(PromptSpec{.fields = {PromptField{.kind = "text", .name = "n", .value = prompt_text_value("kept")}},
                    .cancellable = false});
    frames(3);
    frame(std::pair{Key::Escape, ESCAPE});
    frames(1);
    EXPECT_FALSE(received());
    ASSERT_TRUE(app().pending_prompt);
    EXPECT_EQ(app().pending_prompt->fields.at(0).text, "kept");
    // The ignored Escape must leave the prompt usable: the same field still takes Enter, and the
    // default OK is the answer.
    frame(std::pair{Key::Enter, ENTER});
    const auto got = received();
    ASSERT_TRUE(got && *got);
    EXPECT_EQ((*got)->button, "OK");
}

TEST_F(PromptDialog, EscapeCancelsACancellablePrompt) {
    park(PromptSpec{.title = "Go on?"});
    frames(2);
    frame(std::pair{Key::Escape, ESCAPE});
    const auto got = received();
    // The outer optional is set because a message came, and the inner one is empty because that
    // message is a cancel.
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
    EXPECT_FALSE(app().pending_prompt);
}

TEST_F(PromptDialog, TheConfirmationAnswersConfirmedOnEnterWithThePointerElsewhere) {
    ImGui::GetIO().MousePos = ImVec2(5, 5);
    const Palette palette = finish_palette(builtin_dark());
    ConfirmAnswer answer = ConfirmAnswer::Unanswered;
    // A first frame without the key shows that opening the dialog answers nothing by itself.
    ui.frame([&] { confirm_dialog_ui("Mail", "Run \"Mail\" on this draft?", palette, answer); });
    EXPECT_EQ(answer, ConfirmAnswer::Unanswered);
    ImGui::GetIO().KeysDown[ENTER] = true;
    ui.frame([&] { confirm_dialog_ui("Mail", "Run \"Mail\" on this draft?", palette, answer); });
    ImGui::GetIO().KeysDown[ENTER] = false;
    EXPECT_EQ(answer, ConfirmAnswer::Confirmed);
}

TEST(ActionRows, AnUnknownIconDrawsTheLightning) {
    EXPECT_EQ(action_row_glyph("no such icon"), "\uE1B4");
    // Without this check a function that returned the fallback for every name would pass.
    EXPECT_NE(action_row_glyph("search"), "\uE1B4");
}

}  // namespace
