/*
 * Feeds handle_shortcuts one frame of key presses at a time and checks what changed in the app,
 * what other(), a second connection to the same store, reads back, and which presses are left
 * over. A press that a shortcut row takes is gone from the input, while one left in it is free for
 * the text widget or an open question. Shortcuts of the user's actions end in a callback that
 * notes the action's name in picked instead of running it.
 */
#include "views/shortcuts.hpp"

#include <gtest/gtest.h>

#include "app/action_run.hpp"
#include "app/app_fixture.hpp"
#include "app/open_draft.hpp"
#include "store/settings_store.hpp"
#include "store/versions.hpp"
#include "ui/key_input.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

class Shortcuts : public AppTest {
protected:
    // One frame with these presses; the presses no row consumed.
    std::vector<KeyPress> frame(std::vector<RawInput> presses) {
        FrameInput input(presses, {});
        handle_shortcuts(app(), input, [&](App&, const Action& action) { picked.push_back(action.name); });
        return input.presses();
    }
    std::vector<KeyPress> frame(Key key, Modifiers modifiers) { return frame({press(key, modifiers)}); }

    std::vector<std::string> toast_texts() {
        std::vector<std::string> texts;
        for (const Toast& t : app().toasts) texts.push_back(t.text);
        return texts;
    }
    // Saved through other() and then opened by uuid, so the app has to read the draft from the
    // store. A failed ASSERT leaves this helper, not the test that called it.
    void open_stored(std::string_view text, Folder folder = Folder::Inbox) {
        Draft d = new_draft(text);
        d.folder = folder;
        ASSERT_TRUE(save_draft(other(), d));
        open_draft_by_uuid(app(), d.uuid);
        ASSERT_EQ(app().draft.uuid, d.uuid);
    }
    // Appended to the list in memory, not stored. The order of the calls matters, as the first
    // action with a matching shortcut wins.
    void add_action(std::string name, std::string shortcut) {
        Action a;
        a.name = std::move(name);
        a.shortcut = std::move(shortcut);
        app().actions.push_back(a);
    }

    std::vector<std::string> picked;
};

TEST_F(Shortcuts, ZoomStepsWithinItsLimitsAndIsSaved) {
    // A press moves the zoom by 0.1 and is consumed even at a limit: from 1.8 five presses go to
    // 1.9, then 2.0, and stay there; from 0.65 one press down would give 0.55 and is held at 0.6.
    // Num0 sets 1.0.
    struct Case {
        float start;
        Key key;
        int presses;
        float expected;
    } cases[] = {
        {1.8f, Key::Equals, 5, 2.0f}, {1.0f, Key::Plus, 3, 1.3f}, {0.65f, Key::Minus, 1, 0.6f}, {1.4f, Key::Num0, 1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(key_name(c.key)));
        app().settings.zoom = c.start;
        for (int i = 0; i < c.presses; ++i) EXPECT_TRUE(frame(c.key, CTRL).empty()) << "consumed";
        // Steps of 0.1 are inexact in a float, hence the tolerance.
        EXPECT_NEAR(app().settings.zoom, c.expected, 1e-4);
        EXPECT_NEAR(window.zoom(), c.expected, 1e-4);
        EXPECT_NEAR(load_settings(other()).zoom, c.expected, 1e-4);
    }
}

TEST_F(Shortcuts, GatesOfWindowsAndQuestions) {
    App& a = app();
    const std::string uuid = a.draft.uuid;
    // An open Settings window holds back Ctrl+N but not the palette's Ctrl+K. A pending
    // confirmation or prompt holds back the keys tried below and leaves the press in the input.
    a.windows.settings_window = SettingsWindowState{};
    frame(Key::N, CTRL);
    EXPECT_EQ(a.draft.uuid, uuid) << "no new draft while Settings is open";
    frame(Key::K, CTRL);
    EXPECT_TRUE(a.windows.command_palette);

    a.windows = {};
    a.windows.pending_confirm = PendingConfirm{};
    EXPECT_EQ(frame(Key::K, CTRL).size(), 1u);
    EXPECT_FALSE(a.windows.command_palette);
    a.windows = {};
    // The prompt lives outside a.windows, so resetting the windows does not clear it.
    a.pending_prompt = std::make_unique<PendingPrompt>();
    EXPECT_EQ(frame(Key::Comma, CTRL).size(), 1u);
    EXPECT_FALSE(a.windows.settings_window);
}

TEST_F(Shortcuts, NewDraftAndCapture) {
    App& a = app();
    a.draft.content = "typed, never saved";
    // Marks the text as unsaved; Ctrl+N must store it before a new draft replaces it.
    a.dirty = true;
    const std::string typed = a.draft.uuid;
    frame(Key::N, CTRL_SHIFT);
    EXPECT_TRUE(a.capture);
    EXPECT_EQ(a.draft.uuid, typed) << "Ctrl+Shift+N is not Ctrl+N";
    frame(Key::N, CTRL);
    EXPECT_NE(a.draft.uuid, typed);
    ASSERT_TRUE(stored(typed));
    EXPECT_EQ(stored(typed)->content, "typed, never saved");
}

TEST_F(Shortcuts, ArchiveAndTrashMoveTheTargets) {
    open_stored("inbox draft");
    const std::string first = app().draft.uuid;
    // What a key does depends on the draft's folder: Ctrl+E archives from the Inbox but returns an
    // archived draft to it, and the trash key returns a trashed one.
    frame(Key::E, CTRL);
    EXPECT_EQ(stored(first)->folder, Folder::Archive);
    EXPECT_NE(app().draft.uuid, first) << "a new draft takes its place";
    EXPECT_EQ(toast_texts().back(), "Archived");

    open_stored("archived draft", Folder::Archive);
    frame(Key::E, CTRL);
    EXPECT_EQ(toast_texts().back(), "Moved to Inbox");

    open_stored("trashed draft", Folder::Trash);
    const std::string trashed = app().draft.uuid;
    frame(Key::Backspace, CTRL_SHIFT);
    EXPECT_EQ(stored(trashed)->folder, Folder::Inbox);
    EXPECT_EQ(toast_texts().back(), "Moved to Inbox");

    // Three rows selected, the open draft among them: all three go.
    const std::string b = stored_draft("b"), c = stored_draft("c");
    open_stored("open one");
    const std::string open = app().draft.uuid;
    // With the open draft in the selection, the key acts on the whole selection rather than on the
    // open draft alone.
    app().selected = {open, b, c};
    frame(Key::Delete, CTRL_SHIFT);
    for (const auto& uuid : {open, b, c}) EXPECT_EQ(stored(uuid)->folder, Folder::Trash) << uuid;
}

TEST_F(Shortcuts, CtrlBackspaceAndDeleteAreLeftToTheTextWidget) {
    open_stored("words to delete");
    const std::string uuid = app().draft.uuid;
    // One press left over means that no row matched without Shift, so the text widget can still
    // delete a word.
    for (Key key : {Key::Backspace, Key::Delete}) EXPECT_EQ(frame(key, CTRL).size(), 1u) << key_name(key);
    EXPECT_EQ(app().draft.uuid, uuid);
    EXPECT_EQ(stored(uuid)->folder, Folder::Inbox);
    EXPECT_TRUE(app().toasts.empty());
}

TEST_F(Shortcuts, ShiftedAndAltRowsOnTheSameKeyStayApart) {
    App& a = app();
    a.tab = Tab::Archive;
    frame(Key::Num1, CTRL_ALT);
    EXPECT_FALSE(a.settings.show_list);
    EXPECT_EQ(a.tab, Tab::Archive) << "not tab 1";
    EXPECT_FALSE(load_settings(other()).show_list);
    frame(Key::Num1, CTRL);
    EXPECT_EQ(a.tab, Tab::Inbox);
    EXPECT_TRUE(a.settings.show_list);

    frame(Key::F, CTRL_ALT);
    ASSERT_TRUE(a.find);
    EXPECT_TRUE(a.find->replace_shown);
    // Cleared, so that a find bar after the next press could come from that press alone.
    a.find.reset();
    frame(Key::F, CTRL_SHIFT);
    EXPECT_FALSE(a.find) << "Ctrl+Shift+F searches all drafts";
    EXPECT_TRUE(a.focus_search);

    frame(Key::P, CTRL_ALT);
    EXPECT_EQ(a.settings.view, EditorView::Split);
    EXPECT_FALSE(a.windows.command_palette);
    frame(Key::P, CTRL);
    ASSERT_TRUE(a.windows.command_palette);
    EXPECT_TRUE(a.windows.command_palette->drafts_only);
}

TEST_F(Shortcuts, EscapeLeavesFocusModeWithoutTakingThePress) {
    app().focus_mode = true;
    const auto left = frame(Key::Escape, {});
    EXPECT_FALSE(app().focus_mode);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].key, Key::Escape);
}

TEST_F(Shortcuts, SaveVersionOnlyReportsAStoredVersion) {
    open_stored("worth keeping");
    const std::string uuid = app().draft.uuid;
    frame(Key::S, CTRL);
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"Version saved"});
    // Sealed: the next save of other text adds a version instead of rewriting it.
    Draft changed = *stored(uuid);
    changed.content = "changed since";
    ASSERT_TRUE(save_draft(other(), changed));
    // Newest first: index 0 holds "changed since", index 1 the version sealed by Ctrl+S. Without
    // the seal the second save would have rewritten it and left one version.
    const auto versions = *draft_versions(other(), uuid);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[1].content, "worth keeping");

    app().toasts.clear();
    // An immediate transaction takes SQLite's write lock at once, so the app's own connection
    // cannot save. It is rolled back before the checks, so a failed ASSERT there does not leave
    // the lock held.
    ASSERT_TRUE(other().exec("BEGIN IMMEDIATE"));
    frame(Key::S, CTRL);
    ASSERT_TRUE(other().exec("ROLLBACK"));
    ASSERT_EQ(app().toasts.size(), 1u);
    EXPECT_EQ(app().toasts[0].kind, ToastKind::Error);
    EXPECT_TRUE(app().toasts[0].text.starts_with("Couldn't save: ")) << app().toasts[0].text;
}

TEST_F(Shortcuts, ActionShortcuts) {
    add_action("Join", "Cmd+Shift+J");
    add_action("Palette clash", "Cmd+Shift+K");
    add_action("Upper", "CMD+U");
    add_action("Second Upper", "cmd+u");
    add_action("Shifted", "shift+y");
    struct Case {
        Key key;
        Modifiers modifiers;
        std::vector<std::string> picked;
    } cases[] = {
        {Key::J, CTRL_SHIFT, {"Join"}},
        {Key::J, CTRL, {}},
        {Key::K, CTRL_SHIFT, {}},  // the palette row takes it first
        {Key::U, CTRL, {"Upper"}},  // the first of two with one shortcut
        {Key::Y, {.shift = true}, {"Shifted"}},
        {Key::Y, CTRL_SHIFT, {}},  // a shortcut without Ctrl fires only while Ctrl is up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(key_name(c.key)) + (c.modifiers.command ? " ctrl" : "") + (c.modifiers.shift ? " shift" : ""));
        picked.clear();
        // Ctrl+Shift+K opens the palette; left open, it could hold back the shortcuts of the
        // following cases.
        app().windows = {};
        frame(c.key, c.modifiers);
        EXPECT_EQ(picked, c.picked);
    }
}

TEST(ActionShortcut, Parsing) {
    // A text is split at "+", spaces around a part are dropped and case is ignored. "cmd" and
    // "ctrl" both set command. A result needs a known modifier and a key that is accepted: "j" and
    // "super+j" lack the first, "cmd+escape" the second.
    const std::pair<const char*, std::optional<ActionShortcut>> cases[] = {
        {"Cmd+Shift+J", ActionShortcut{Key::J, {.command = true, .shift = true}}},
        {"CMD+J", ActionShortcut{Key::J, {.command = true}}},
        {" ctrl + alt + 1 ", ActionShortcut{Key::Num1, {.command = true, .alt = true}}},
        {"\u2318\u21E7+f5", std::nullopt},  // signs are parts of their own only
        {"\u2318+\u21E7+f5", ActionShortcut{Key::F5, {.command = true, .shift = true}}},
        {"option+k+j", ActionShortcut{Key::J, {.alt = true}}},  // the last key wins
        {"cmd+,", ActionShortcut{Key::Comma, {.command = true}}},
        {"cmd+escape", std::nullopt},
        {"super+j", std::nullopt},
        {"j", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_action_shortcut(text), expected) << text;
}

}  // namespace
