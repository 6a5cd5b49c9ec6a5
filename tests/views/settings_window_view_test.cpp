/*
 * Drives the body of the settings window headless, one ImGui frame at a time, and checks what a
 * control did to the app's settings, to the stored keys and to the window's own state. The fixture
 * points HOME and QUILLERY_DATA_DIR into a temporary directory and hands the view fake services: a
 * picker with a fixed answer and an opener that records its calls. Tests act through activate(),
 * type() and press(), which run the frames themselves, and wait with settle() for work held in
 * state.task.
 */
#include "views/settings_window_view.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/app_fixture.hpp"
#include "app/settings_window.hpp"
#include "shell/opener.hpp"
#include "store/settings_store.hpp"
#include "support/env_scope.hpp"
#include "support/temp_dir.hpp"
#include "ui/headless_ui.hpp"
#include "ui/key_input.hpp"
#include "ui/straight_colour.hpp"

using namespace quillery;
using namespace quillery::testing;
using namespace std::chrono_literals;

namespace {

// Answers a picker request at once with the answer given at construction; nullopt plays a
// cancelled dialog. The counters are atomic so that a test may read them while run() is on another
// thread.
class FakeDialogs final : public DialogRunner {
public:
    explicit FakeDialogs(std::optional<std::string> answer) : answer_(std::move(answer)) {}
    DialogAnswer run(DialogKind kind) override {
        ++runs;
        last = kind;
        return answer_;
    }
    std::atomic<int> runs = 0;
    std::atomic<DialogKind> last = DialogKind::Folder;

private:
    std::optional<std::string> answer_;
};

class SettingsView : public AppTest {
protected:
    // home is declared before env, so its path exists when HOME is set here.
    SettingsView() : env("HOME", home.path().native()) {
        env.set("QUILLERY_DATA_DIR", (home.path() / "data").native());
        ImGuiIO& io = ImGui::GetIO();
        // press() sets KeysDown by the harness's key codes, while ImGui's widgets look keys up
        // through this map, so a key missing here would be pressed without effect.
        io.KeyMap[ImGuiKey_Enter] = ENTER;
        io.KeyMap[ImGuiKey_Backspace] = BACKSPACE;
        io.KeyMap[ImGuiKey_Tab] = TAB;
        // Off the screen, so that no widget is hovered until a test moves the mouse.
        io.MousePos = ImVec2(-100, -100);
    }
    // One frame of the body; `before` runs first inside the harness window.
    void draw(const std::function<void()>& before = {}) {
        ui.frame([&] {
            ImGui::SetWindowSize(ImVec2(560, 700));  // the sheet's default width
            if (before) before();
            settings_window_ui(state, app(), settings_colours(app().palette), services);
        });
    }
    // Keyboard activation of the widget with this label, as Space on a
    // focused widget does: asked for in one frame, done in the next.
    void activate(const char* label) {
        // GetID hashes the label with the window's id stack, so the text must match the widget's
        // full label, icon characters included, and the widget must not sit under a pushed id. An
        // id that belongs to no widget raises no error: the test just sees nothing change.
        draw([&] { ImGui::ActivateItem(ImGui::GetID(label)); });
        draw();
    }
    void type(std::string_view text) {
        // The copy gives the terminating zero that a string_view need not have.
        ImGui::GetIO().AddInputCharactersUTF8(std::string(text).c_str());
        draw();
    }
    void press(int key) {
        ImGui::GetIO().KeysDown[key] = true;
        draw();
        // Released for a frame, or a second press of the same key would count as holding it.
        ImGui::GetIO().KeysDown[key] = false;
        draw();
    }
    // Frames until the picker or job under way has reported its end.
    void settle() {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (state.task && std::chrono::steady_clock::now() < deadline) {
            draw();
            std::this_thread::sleep_for(2ms);
        }
        // A failed ASSERT returns from settle() only; the calling test goes on with the failure
        // recorded.
        ASSERT_FALSE(state.task) << "the task never ended";
    }
    // nullopt means the key is not stored, which differs from a stored empty text.
    std::optional<std::string> key(std::string_view name) {
        return ok(get_setting(*app().store, name));
    }

    TempDir home;
    EnvScope env;
    HeadlessUi ui;
    SettingsWindowState state;
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>(std::nullopt);
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    // Built from dialogs and opener, so it is declared after them. Replacing services.dialogs in a
    // test leaves the dialogs member on the first fake.
    SettingsServices services{dialogs, opener};
};

// Whether anything in the harness window was painted in this colour.
bool painted_in(ImU32 colour) {
    for (ImGuiWindow* w : GImGui->Windows) {
        // An inactive window keeps the draw list of an earlier frame, which would give a false
        // match.
        if (!w->Active) continue;
        for (const ImDrawVert& v : w->DrawList->VtxBuffer)
            if (v.col == colour) return true;
    }
    return false;
}

TEST_F(SettingsView, EveryTabDrawsAndATabClickOnlySwitches) {
    const Settings before = app().settings;
    for (const char* tab : {"Drafts", "Sync & Backup", "Capture", "Kova", "Editor"}) {
        SCOPED_TRACE(tab);
        activate(tab);
        EXPECT_EQ(settings_tab_label(state.current_tab), tab);
        draw();
    }
    EXPECT_EQ(app().settings, before);
    EXPECT_FALSE(key("ui_settings")) << "a tab switch writes nothing";
    EXPECT_EQ(state.status, "");
}

TEST_F(SettingsView, ControlsChangeTheSettingsInTheFrameOfTheClick) {
    app().settings.line_numbers = true;
    activate("Line numbers");
    EXPECT_FALSE(app().settings.line_numbers);
    activate("IBM Plex Mono");
    EXPECT_TRUE(app().settings.mono);

    // The typed address marks the old state: if the button kept the state of a window already
    // open, it would still be there.
    app().windows.themes_window_state.emplace().address = "typed";
    activate("\uE1DD  Themes\u2026");
    ASSERT_TRUE(app().windows.themes_window_state);
    EXPECT_EQ(app().windows.themes_window_state->address, "") << "opened afresh";

    activate("Capture");
    activate("Global quick-capture shortcut");
    EXPECT_FALSE(app().settings.hotkey);
}

TEST_F(SettingsView, TabKeyRadiosAreOnOnlyForTheirExactText) {
    const ImU32 check = ImGui::GetColorU32(ImGuiCol_CheckMark);
    std::string tab = "   ";
    auto radios = [&](const std::function<void()>& before = {}) {
        ui.frame([&] {
            if (before) before();
            tab_key_choice_ui(tab);
        });
    };
    radios();
    EXPECT_FALSE(painted_in(check)) << "three spaces: no radio on";
    // One frame asks for the activation, the next changes tab, and the mark is looked for in a
    // third, drawn wholly from the new value.
    radios([&] { ImGui::ActivateItem(ImGui::GetID("4 spaces")); });
    radios();
    EXPECT_EQ(tab, "    ");
    radios();
    EXPECT_TRUE(painted_in(check));
}

TEST_F(SettingsView, NewDraftAfterMenuSelectsOnlyAnEqualRow) {
    const ImU32 selected = ImGui::GetColorU32(ImGuiCol_Header);
    std::uint32_t minutes = 7;
    auto menu = [&](const std::function<void()>& before = {}) {
        ui.frame([&] {
            if (before) before();
            new_draft_after_menu_ui(minutes);
        });
    };
    menu();
    EXPECT_FALSE(painted_in(selected)) << "7 matches no row";
    menu([&] { ImGui::ActivateItem(ImGui::GetID("Never")); });
    menu();
    EXPECT_EQ(minutes, 0u);
    menu();
    EXPECT_TRUE(painted_in(selected));
}

TEST_F(SettingsView, ATypedFolderTakesEffectOnEnterOnly) {
    state.current_tab = SettingsTab::SyncBackup;
    draw();
    press(TAB);  // the first field of the tab takes the keyboard
    type("/tmp/notes");
    draw();
    EXPECT_EQ(app().settings.sync_folder, "") << "nothing while typing";
    EXPECT_EQ(state.typed_folder, "/tmp/notes");
    press(ENTER);
    EXPECT_EQ(app().settings.sync_folder, "/tmp/notes");
    EXPECT_FALSE(state.typed_folder);

    // Typing again and leaving the field by a click elsewhere.
    press(TAB);
    type("/x");
    EXPECT_EQ(app().settings.sync_folder, "/tmp/notes");
    ASSERT_TRUE(state.typed_folder);
    // Read back instead of spelled out, since whether "/x" replaces or extends the old text
    // depends on what focusing the field selects.
    const std::string typed = *state.typed_folder;
    EXPECT_NE(typed, "/tmp/notes");
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(1200, 800);
    io.MouseDown[0] = true;
    draw();
    io.MouseDown[0] = false;
    draw();
    EXPECT_EQ(app().settings.sync_folder, typed);
}

TEST_F(SettingsView, ChooseTakesThePickedFolderAndACancelNothing) {
    state.current_tab = SettingsTab::SyncBackup;
    app().settings.sync_folder = "/before";
    draw();
    activate("Choose\u2026");
    settle();
    EXPECT_EQ(dialogs->runs, 1);
    EXPECT_EQ(app().settings.sync_folder, "/before");

    auto picking = std::make_shared<FakeDialogs>(std::string("/home/me/Sync"));
    services.dialogs = picking;
    activate("Choose\u2026");
    settle();
    EXPECT_EQ(picking->last, DialogKind::Folder);
    EXPECT_EQ(app().settings.sync_folder, "/home/me/Sync");
}

TEST_F(SettingsView, LibraryButtonsExportAndOpenTheBackupsFolder) {
    stored_draft("one");
    state.current_tab = SettingsTab::SyncBackup;
    // A regular file stands where the export path needs a directory, so writing "a
    // file/Quillery.json" has to fail.
    std::ofstream(home.path() / "a file") << "x";
    services.dialogs = std::make_shared<FakeDialogs>((home.path() / "a file" / "Quillery.json").native());
    draw();
    activate("\uE318  Export JSON\u2026");
    settle();
    EXPECT_TRUE(state.status.starts_with("Export failed: ")) << state.status;
    draw();
    EXPECT_TRUE(painted_in(to_imgui(app().palette[10]))) << "the status line";

    activate("\uE247  Backups folder");
    // The wait draws no frames, so the opener has to be reached without further help from the
    // view.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (opener->opened().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
    ASSERT_EQ(opener->opened().size(), 1u);
    EXPECT_EQ(opener->opened()[0], (home.path() / "data" / "Backups").native());
}

TEST_F(SettingsView, KovaControlsWriteTheirKeys) {
    state.current_tab = SettingsTab::Kova;
    ASSERT_TRUE(set_setting(*app().store, "mcp_allow_any_action", "TRUE"));
    ASSERT_TRUE(set_setting(*app().store, "kova_path", "ab"));
    ASSERT_TRUE(set_setting(*app().store, "kova_permissions", "other"));
    draw();
    // The path field is the tab's first; emptied, it writes the empty text.
    press(TAB);
    // Two presses empty "ab" whether focus selects the whole text or leaves the cursor at its end.
    press(BACKSPACE);
    press(BACKSPACE);
    EXPECT_EQ(key("kova_path"), "") << "the empty text is written, the key stays";

    activate("Let AI agents run any action (including script, shell, HTTP and file steps)");
    EXPECT_EQ(key("mcp_allow_any_action"), "1") << "TRUE showed off; the toggle turns it on";
    EXPECT_EQ(key("kova_permissions"), "other") << "nothing written until a pick";
    activate("Full access");
    EXPECT_EQ(key("kova_permissions"), "full");

}

TEST_F(SettingsView, RegisteringReportsInTheStatusLine) {
    state.current_tab = SettingsTab::Kova;
    const auto file = home.path() / ".kova" / "user-settings.json";
    std::filesystem::create_directories(file.parent_path());
    // An entry with the id "quillery" counts as registered even though it is disabled.
    std::ofstream(file) << R"({"mcp":{"servers":[{"id":"quillery","disabled":true}]}})";
    draw();
    draw();  // a new window shows its content from its second frame
    EXPECT_TRUE(painted_in(to_imgui(app().palette[16]))) << "the registered note";
    activate("Re-register with Kova");
    EXPECT_FALSE(state.status.empty());
    EXPECT_FALSE(state.status.starts_with("Couldn't register")) << state.status;

    // The directory stays, so what fails below is registering with the settings file missing. The
    // button goes by its other label again, which shows that the view looked at the file anew.
    std::filesystem::remove(file);
    draw();
    activate("Register with Kova");
    EXPECT_TRUE(state.status.starts_with("Couldn't register: ")) << state.status;
}

}  // namespace
