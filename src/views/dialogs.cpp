/*
 * Draws the main window's sheets over its panels, one turn after another, and carries out what was
 * asked for in them. A sheet is open while its optional in app.windows holds a state or its flag
 * is true. Bodies that have an outcome, such as a jump, a restore or a save, leave it in locals of
 * the turn, which acts on it once the sheet is drawn. The question comes last, over whatever
 * sheets are open.
 */
#include "views/dialogs.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/action_editor.hpp"
#include "app/action_menus.hpp"
#include "app/app.hpp"
#include "app/arrange.hpp"
#include "app/navigate.hpp"
#include "app/sheets.hpp"
#include "app/version_history.hpp"
#include "base/error.hpp"
#include "records/settings.hpp"
#include "store/action_log.hpp"
#include "store/draft_store.hpp"
#include "store/versions.hpp"
#include "text/structure.hpp"
#include "ui/host.hpp"
#include "ui/input.hpp"
#include "ui/layers.hpp"
#include "views/action_editor_view.hpp"
#include "views/action_log_view.hpp"
#include "views/arrange_view.hpp"
#include "views/confirm_modal.hpp"
#include "views/group_editor_view.hpp"
#include "views/navigate_view.hpp"
#include "views/palette_view.hpp"
#include "views/settings_window_view.hpp"
#include "views/shortcuts_window_view.hpp"
#include "views/tags_window_view.hpp"
#include "views/version_history_view.hpp"
#include "views/workspace_editor_view.hpp"

namespace quillery {

namespace {

// ---- The window bodies ----
// Each body is drawn by its own view with what it gets here; the outcomes it
// fills are carried out below, after the body.

void settings_body(App& app, SettingsWindowState& state, const Palette& palette) {
    settings_window_ui(state, app, settings_colours(palette));
}

void version_history_body(const Result<std::vector<Version>>& versions, const Palette& palette,
                          VersionHistoryState& state, const std::string& current_text,
                          std::optional<std::string>& restore) {
    version_history_ui(versions, palette, state, current_text, restore);
}

void arrange_body(ArrangeState& state, const Palette& palette, bool& apply, float list_height) {
    arrange_window_ui(state.mode, state.items, state.source, palette, apply, list_height);
}

void navigate_body(Frame& frame, const std::string& text, Rgba slot7, const NavigateLists& lists,
                   std::optional<std::size_t>& jump, std::optional<LinkSpan>& follow,
                   std::optional<std::string>& open_uuid) {
    navigate_window_ui(frame.height(), text, slot7, lists, jump, follow, open_uuid);
}

void tags_body(TagsWindowState& state, const Palette& palette, App& app) { tags_window_ui(state, palette, app); }

void workspace_body(Workspace& workspace, const Palette& palette, App& app, bool& save, bool& remove) {
    workspace_editor_ui(workspace, palette, app, save, remove);
}

void shortcuts_body(const Palette& palette) { shortcuts_window_ui(palette[6], palette[10]); }

void action_log_body(const Result<std::vector<ActionLogEntry>>& entries, const Palette& palette) {
    action_log_window_ui(entries, action_log_colours(palette));
}

// ---- The frame around them ----

SheetSize size_from_available(float width, float height, float max_w, float max_h) {
    // The width leaves 56 points and the height 104 around the sheet, within limits. With maxima
    // of 760 × 480, a window of 1000 × 700 gives 760 × 480, and one of 300 × 200 gives the minimum
    // of 260 × 120. Both maxima must be at least those minima, as std::clamp requires.
    return {std::clamp(width - 56, 260.0f, max_w), std::clamp(height - 104, 120.0f, max_h)};
}

// Takes an optional state out for its turn and puts it back while the
// window stays open (replacing whatever was written there meanwhile).
template <class State, class Turn>
void optional_sheet(std::optional<State>& member, bool escape, Turn turn) {
    if (!member) return;
    State state = std::move(*member);
    // Moving out of an optional leaves it engaged, so it is emptied by hand. During the turn the
    // window therefore counts as closed in App, and the turn works on a local state that changes
    // to App cannot destroy.
    member.reset();
    bool open = true;
    const bool closes = turn(state, open);
    // The window closes when the turn says so, when the sheet cleared `open`, or on Escape.
    // Nothing is written back then, so the old state is dropped, while a new one put there during
    // the turn stays and is shown in the next frame.
    if (!closes && open && !escape) member = std::move(state);
}

}  // namespace

void sheet_window(Layers& layers, std::string_view title, std::string_view id, SheetSize size, bool& open,
                  const std::function<void()>& body) {
    // Only ever clears `open`; the caller sets it to true before the call.
    if (!layers.sheet(id, title, size.width, size.height, body)) open = false;
}

void dialogs_ui(App& app, Frame& frame) {
    Layers& layers = frame.layers();
    // Read once, before any sheet is drawn, so one press means the same to each turn that heeds
    // it.
    const bool escape = frame.input().key_pressed(Key::Escape).has_value();
    const float avail_w = frame.width(), avail_h = frame.height();
    // A copy, so the turns that use it keep the same colours for the whole frame even if one of
    // them changes the App's palette.
    const Palette palette = app.palette;

    // 1. Settings.
    optional_sheet(app.windows.settings_window, escape, [&](SettingsWindowState& state, bool& open) {
        // The body gets the App itself and can change its settings while drawing; this copy lets
        // the step after it see what they were before.
        const Settings before = app.settings;
        sheet_window(layers, "Settings", "settings", {560, 420}, open,
                     [&] { settings_body(app, state, palette); });
        settings_after_body(app, before);
        // The body has no outcome that closes the sheet, which leaves the close button and Escape.
        return false;
    });

    // 2. Version history.
    optional_sheet(app.windows.version_history, escape, [&](VersionHistoryState& state, bool& open) {
        const auto& versions = open_draft_versions(app, state);
        std::optional<std::string> restore;
        sheet_window(layers, "Version history", "versions", size_from_available(avail_w, avail_h, 760, 480), open,
                     [&] { version_history_body(versions, palette, state, app.draft.content, restore); });
        // Without a choice the sheet stays open. A restore takes the chosen text out of the
        // optional and closes the sheet, which drops its state.
        if (!restore) return false;
        restore_version(app, std::move(*restore));
        return true;
    });

    // 3. Arrange.
    optional_sheet(app.windows.arrange, escape, [&](ArrangeState& state, bool& open) {
        bool apply = false;
        // The list height passed here follows the window: at 700 points it is 596, and the arrange
        // view subtracts 120 from it, so the cards get at most 476.
        sheet_window(layers, "Arrange", "arrange", size_from_available(avail_w, avail_h, 560, 460), open,
                     [&] { arrange_body(state, palette, apply, std::max(avail_h - 104, 120.0f)); });
        // Until "Done" is pressed the new order lives only in this state; closing the sheet in
        // another way drops it and leaves the draft alone.
        if (!apply) return false;
        (void)apply_arrangement(app, state);  // a changed text is reported there
        // Closes whatever the result of applying was.
        return true;
    });

    // 4. The command palette.
    command_palette_turn(app, frame);

    // 5. Navigate.
    if (app.windows.show_navigate) {
        // Kept between frames: the outline is found again when the text
        // changed, the library's lists are read off the main thread.
        const NavigateLists lists = navigate_lists(app);
        // The three outcomes start empty in each frame, so a click is acted on once.
        std::optional<std::size_t> jump;
        std::optional<LinkSpan> follow;
        std::optional<std::string> open_uuid;
        bool open = true;
        sheet_window(layers, "Navigate", "navigate", {420, 420}, open, [&] {
            navigate_body(frame, app.draft.content, palette[7], lists, jump, follow, open_uuid);
        });
        // Runs after the body has finished with the draft's text and the lists, since following an
        // outcome may change what the App shows.
        if (navigate_after_body(app, jump, std::move(follow), std::move(open_uuid))) open = false;
        // This window keeps no state of its own between frames, so a flag is enough to hold it
        // open.
        app.windows.show_navigate = open && !escape;
    }

    // 6. Tags.
    optional_sheet(app.windows.tags_window, escape, [&](TagsWindowState& state, bool& open) {
        // The body receives the App and returns no outcome, so nothing is left to carry out after
        // it.
        sheet_window(layers, "Tags", "tags", {420, 420}, open, [&] { tags_body(state, palette, app); });
        return false;
    });

    // 7. The workspace editor.
    optional_sheet(app.windows.workspace_editor, escape, [&](Workspace& workspace, bool& open) {
        // Both are local to the frame: a press reaches the step below once, and that step's return
        // value decides whether the editor closes.
        bool save = false, remove = false;
        sheet_window(layers, "Workspace", "ws-edit", {520, 420}, open,
                     [&] { workspace_body(workspace, palette, app, save, remove); });
        return workspace_editor_after_body(app, workspace, save, remove);
    });

    // 8. Keyboard shortcuts.
    if (app.windows.show_shortcuts) {
        bool open = true;
        sheet_window(layers, "Keyboard shortcuts", "help", {460, 420}, open, [&] { shortcuts_body(palette); });
        // A flag like Navigate's: the close button or Escape clears it, and nothing else has to be
        // kept.
        app.windows.show_shortcuts = open && !escape;
    }

    // 9. Action log.
    if (app.windows.show_action_log) {
        // Read again on each frame the sheet is shown, so new entries appear while it is open. A
        // failed read travels on inside the Result for the body to show.
        const auto entries = read_action_log(*app.store, 200);
        bool open = true;
        sheet_window(layers, "Action log", "alog", {560, 420}, open, [&] { action_log_body(entries, palette); });
        app.windows.show_action_log = open && !escape;
    }

    // 10. The action editor, then the group editor. Save keeps the window
    // open when the store refuses, so it can be pressed again. Only their
    // close buttons discard: Escape closes their pop-ups and combos, and must
    // not throw away a whole action with them.
    optional_sheet(app.windows.action_editor, false, [&](ActionEditorState& state, bool& open) {
        bool save = false, save_and_run = false;
        const auto [width, height] = action_editor_default_size(avail_w, avail_h);
        sheet_window(layers, "Edit action", "action-editor", {width, height}, open,
                     [&] { action_editor_window_ui(state, palette, save, save_and_run, app.groups); });
        // The store is reached only when `save` was set; `save_and_run` on its own does nothing. A
        // false result puts the edited state back into App for the next frame, and true closes the
        // editor.
        return save && save_action_editor(app, state, save_and_run);
    });
    optional_sheet(app.windows.group_editor, false, [&](ActionGroup& group, bool& open) {
        bool save = false;
        sheet_window(layers, "Action group", "group-editor", {320, 160}, open,
                     [&] { group_editor_window_ui(group.name, group.actions, palette, save); });
        // The same rule for the group: its edits live in the local state and reach the store only
        // through this call.
        return save && save_group_editor(app, group);
    });

    // 11. The question.
    confirm_modal_ui(app, layers);
}

}  // namespace quillery
