#include "views/dialogs.hpp"

#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "store/draft_store.hpp"
#include "ui/headless_ui.hpp"
#include "views/fake_frame.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

RawInput press(Key key) { return {.kind = RawInput::Kind::Press, .code = 1000 + static_cast<int>(key), .key = key}; }

// A frame over the headless toolkit whose input is the given frame's.
class InputFrame final : public Frame {
public:
    InputFrame(FrameInput& input, Layers& layers) : input_(input), inner_(layers) {}
    FrameInput& input() override { return input_; }
    Layers& layers() override { return inner_.layers(); }
    RepaintScheduler& repaint() override { return inner_.repaint(); }
    float width() const override { return 1280; }
    float height() const override { return 820; }
    bool focused() const override { return true; }
    float zoom() const override { return 1; }
    void set_zoom(float) override {}
    void set_visible(bool) override {}
    void request_focus() override {}
    void set_minimised(bool) override {}
    void close() override {}
    void os_window(std::string_view, const OsWindowOptions&, std::function<void(Frame&)>) override {}
    bool close_requested() const override { return false; }

private:
    FrameInput& input_;
    FakeFrame inner_;
};

class Dialogs : public AppTest {
protected:
    void frame(std::vector<RawInput> events = {}) {
        ui.frame(events, [&](FrameInput& input, Layers& layers) {
            InputFrame f(input, layers);
            dialogs_ui(app(), f);
        });
    }
    void open_everything() {
        auto& w = app().windows;
        w.settings_window = SettingsWindowState{};
        w.version_history = VersionHistoryState{};
        w.arrange = ArrangeState{};
        w.command_palette = PaletteState{};
        w.show_navigate = true;
        w.tags_window = TagsWindowState{};
        w.workspace_editor = default_workspace();
        w.show_shortcuts = true;
        w.show_action_log = true;
    }
    HeadlessUi ui;
};

TEST_F(Dialogs, OneEscapeClosesEverySheetAndThePalette) {
    open_everything();
    frame();
    frame();
    const auto& w = app().windows;
    EXPECT_TRUE(w.settings_window && w.version_history && w.arrange && w.command_palette && w.show_navigate &&
                w.tags_window && w.workspace_editor && w.show_shortcuts && w.show_action_log)
        << "open sheets stay open from frame to frame";

    app().focus_editor = false;
    frame({press(Key::Escape)});
    EXPECT_FALSE(w.settings_window || w.version_history || w.arrange || w.command_palette || w.show_navigate ||
                 w.tags_window || w.workspace_editor || w.show_shortcuts || w.show_action_log);
    EXPECT_TRUE(app().focus_editor) << "leaving the palette with Escape returns to the editor";
}

TEST_F(Dialogs, EscapeCancelsTheQuestionAndTheOpenDraftStays) {
    const std::string uuid = stored_draft("keep");
    app().windows.pending_confirm = PendingConfirm{"Delete permanently", "Sure?", confirm::DeleteDraft{uuid}};
    frame();
    EXPECT_TRUE(app().windows.pending_confirm) << "no answer yet";
    frame({press(Key::Escape)});
    EXPECT_FALSE(app().windows.pending_confirm);
    EXPECT_TRUE(stored(uuid));
}

}  // namespace
