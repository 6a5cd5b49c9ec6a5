/*
 * Turns one frame's key presses into changes of the app's state and calls to the draft commands.
 * Rows run from top to bottom and a press is consumed by the row that takes it, so where rows
 * share a key, their order and the `leave` argument decide which one gets it. The rows that work
 * over open windows come first, then those of the main window, and last the shortcuts of the
 * user's actions, which therefore get only what the built-in rows left. Several commands on stored
 * drafts save first and stop if that fails.
 */
#include "views/shortcuts.hpp"

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/frame_steps.hpp"
#include "app/arrange.hpp"
#include "app/draft_changes.hpp"
#include "app/editor_commands.hpp"
#include "app/open_draft.hpp"
#include "app/toast.hpp"
#include "base/text.hpp"
#include "store/draft_store.hpp"
#include "store/settings_store.hpp"

namespace quillery {

namespace {

constexpr float ZOOM_STEP = 0.1f, ZOOM_MIN = 0.6f, ZOOM_MAX = 2.0f;

constexpr Modifiers CTRL{.command = true};
constexpr Modifiers CTRL_SHIFT{.command = true, .shift = true};
constexpr Modifiers CTRL_ALT{.command = true, .alt = true};

// Fires the row `modifiers`+`key`: takes the frame's first unconsumed press of
// the key with Ctrl exactly as given and at least the row's Shift and Alt. A
// press that also holds a modifier in `leave` belongs to another row on the
// same key (⌘N and ⇧⌘N) and is left alone.
bool fire(FrameInput& input, Modifiers modifiers, Key key, Modifiers leave = {}) {
    // Ctrl must match exactly, while extra Shift or Alt is let through unless `leave` names it.
    // For Ctrl+Shift+N, the Ctrl+N row finds Shift in its `leave` and returns false, and the
    // Ctrl+Shift+N row after it takes the press. The walk ends at the consuming call, so the list
    // is not read again after it has changed.
    for (const KeyPress& press : input.presses()) {
        const Modifiers& held = press.modifiers;
        if (press.key != key || held.command != modifiers.command) continue;
        if ((modifiers.shift && !held.shift) || (modifiers.alt && !held.alt)) continue;
        if ((leave.shift && held.shift) || (leave.alt && held.alt)) return false;
        return input.consume_key(modifiers, key);
    }
    return false;
}

// Stores a typed never-saved draft, then saves; false when the save failed
// (the draft stays open with its text, and the row stops).
bool prepare(App& app) {
    // A blank draft that was never stored is not marked, so pressing a shortcut on an empty page
    // does not by itself ask for it to be stored.
    if (!app.stored && !is_blank(app.draft.content)) app.dirty = true;
    return save_current_draft(app);
}

// Assigns a whole new state, so a palette that is already open starts over with an empty query.
void open_palette(App& app, bool drafts_only) { app.windows.command_palette = PaletteState{"", 0, drafts_only}; }

void set_zoom(App& app, float zoom) {
    // Clamped before it is used or saved, so stepping up from 1.95 gives 2.0 rather than 2.05, and
    // further steps stay there. The window and the saved record get the same value.
    app.settings.zoom = std::clamp(zoom, ZOOM_MIN, ZOOM_MAX);
    app.window_port.set_zoom(app.settings.zoom);
    save_settings(*app.store, app.settings);
}

// `flag` has to be a field of app.settings: it is changed through the reference first, and then
// the whole record is saved with it.
void toggle_saved(App& app, bool& flag) {
    flag = !flag;
    save_settings(*app.store, app.settings);
}

void open_find(App& app, bool replace) {
    // A find bar that is already open keeps its state and only gets the focus again. Asking for
    // plain find does not hide a replace field that is shown.
    if (!app.find) app.find = FindState{};
    app.find->focus_query = true;
    if (replace) app.find->replace_shown = true;
}

void move_targets(App& app, Folder away) {
    if (!prepare(app)) return;
    // The open draft alone decides the direction, and all the targets follow it. With the open
    // draft in Archive, the archive shortcut sends every target to Inbox, whatever folder each one
    // was in.
    const Folder folder = app.draft.folder == away ? Folder::Inbox : away;
    move_drafts_to_folder(app, bulk_targets(app), folder);
}

// Rows 7 to 34, in the table's order.
void window_rows(App& app, FrameInput& in) {
    if (fire(in, CTRL, Key::N, {.shift = true})) start_new_draft(app, "");
    // The press is consumed even when a capture is already open, because `fire` is evaluated
    // first; the existing capture is then kept.
    if (fire(in, CTRL_SHIFT, Key::N) && !app.capture) app.capture = CaptureState{};
    if (fire(in, CTRL, Key::F, {.shift = true, .alt = true})) open_find(app, false);
    if (fire(in, CTRL_ALT, Key::F)) open_find(app, true);
    if (fire(in, CTRL_SHIFT, Key::F)) {
        app.settings.show_list = true;
        app.focus_search = true;
    }
    constexpr Tab TABS[] = {Tab::Inbox, Tab::Flagged, Tab::Archive, Tab::All, Tab::Trash};
    for (int i = 0; i < 5; ++i) {
        // Relies on the digit keys being consecutive values from Num1 on: i = 2 gives Num3, which
        // picks Archive.
        const auto key = static_cast<Key>(static_cast<int>(Key::Num1) + i);
        // ⌥⌘1 and ⌥⌘2 toggle the panels below.
        if (fire(in, CTRL, key, {.alt = i < 2})) {
            app.tab = TABS[i];
            app.settings.show_list = true;
            app.list_dirty = true;
        }
    }
    // With `||`, both key choices pressed in one frame toggle the panel once, not twice, which
    // would cancel out.
    if (fire(in, CTRL_ALT, Key::L) || fire(in, CTRL_ALT, Key::Num1)) toggle_saved(app, app.settings.show_list);
    if (fire(in, CTRL_ALT, Key::A) || fire(in, CTRL_ALT, Key::Num2)) toggle_saved(app, app.settings.show_actions);
    if (fire(in, CTRL_ALT, Key::P)) {
        app.settings.view = next_view(app.settings.view);
        save_settings(*app.store, app.settings);
    }
    if (fire(in, CTRL, Key::Period)) app.focus_mode = !app.focus_mode;
    if (fire(in, CTRL, Key::Backslash)) app.windows.show_navigate = true;
    if (fire(in, CTRL, Key::E)) move_targets(app, Folder::Archive);
    if (fire(in, CTRL_SHIFT, Key::Backspace) || fire(in, CTRL_SHIFT, Key::Delete)) move_targets(app, Folder::Trash);
    // The draft is saved before the targets are gathered, and a failed save skips the change
    // although the press is already used up.
    if (fire(in, CTRL_SHIFT, Key::D) && prepare(app)) set_drafts_flagged(app, bulk_targets(app));
    if (fire(in, CTRL_SHIFT, Key::T)) app.focus_tag_input = true;
    if (fire(in, CTRL, Key::L)) app.link_mode = !app.link_mode;
    if (fire(in, CTRL, Key::S)) save_version_and_report(app);
    if (fire(in, CTRL_SHIFT, Key::H) && prepare(app)) app.windows.version_history = VersionHistoryState{0, false};
    // Arrange the open draft's lines, only those of the selection when there is one.
    if (fire(in, CTRL_SHIFT, Key::A)) {
        open_arrange(app, ArrangeMode::Lines,
                     app.sel_len != 0 ? std::optional(CharRange{app.sel_start, app.sel_len}) : std::nullopt);
    }
    if (fire(in, CTRL, Key::OpenBracket)) go_back(app);
    if (fire(in, CTRL, Key::CloseBracket)) go_forward(app);
    // Plus shares its key with Equals on many layouts, so either one zooms in.
    if (fire(in, CTRL, Key::Equals) || fire(in, CTRL, Key::Plus)) set_zoom(app, app.settings.zoom + ZOOM_STEP);
    if (fire(in, CTRL, Key::Minus)) set_zoom(app, app.settings.zoom - ZOOM_STEP);
    if (fire(in, CTRL, Key::Num0)) set_zoom(app, 1.0f);
}

void action_rows(App& app, FrameInput& in, const ActionShortcutRunner& run_action) {
    // The action is copied and run after the loop, so a runner that changes app.actions disturbs
    // neither the walk nor the action it was given. Matching presses are consumed even when no
    // runner is set. A shortcut text that cannot be parsed is skipped.
    std::optional<Action> picked;
    for (const Action& action : app.actions) {
        const auto shortcut = parse_action_shortcut(action.shortcut);
        if (shortcut && fire(in, shortcut->modifiers, shortcut->key)) picked = action;
    }
    if (picked && run_action) run_action(app, *picked);
}

// Changes ASCII letters only and leaves the bytes of other UTF-8 characters as they are.
std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

std::optional<ActionShortcut> parse_action_shortcut(std::string_view text) {
    // Must outlive the loop, since `rest` and `part` are views into it.
    const std::string lowered = ascii_lower(trim(text));
    if (lowered.empty()) return std::nullopt;
    std::optional<Key> key;
    Modifiers modifiers;
    std::string_view rest = lowered;
    for (;;) {
        const auto plus = rest.find('+');
        // Without a further plus, substr takes all that remains, so the last part is read before
        // the loop ends. For "cmd + shift + k" the parts are "cmd", "shift" and "k": two
        // modifiers, then a key looked up as "K" first.
        const std::string_view part = trim(rest.substr(0, plus));
        if (part == "cmd" || part == "command" || part == "\u2318" || part == "ctrl" || part == "control")
            modifiers.command = true;
        else if (part == "shift" || part == "\u21E7")
            modifiers.shift = true;
        else if (part == "alt" || part == "opt" || part == "option" || part == "\u2325")
            modifiers.alt = true;
        else if (auto named = key_from_name(ascii_upper(part)))
            key = named;
        else if (auto as_written = key_from_name(part))
            key = as_written;
        else if (auto numbered = key_from_name("Num" + std::string(part)))
            key = numbered;
        if (plus == std::string_view::npos) break;
        rest.remove_prefix(plus + 1);
    }
    // A bare "k" has no modifier and a bare "shift" no key, so both give none; a lone letter can
    // thus never fire while someone is typing.
    if (!key || !(modifiers.command || modifiers.shift || modifiers.alt)) return std::nullopt;
    return ActionShortcut{*key, modifiers};
}

void handle_shortcuts(App& app, FrameInput& in, const ActionShortcutRunner& run_action) {
    if (app.pending_prompt || app.windows.pending_confirm) return;
    // Ctrl+Shift+P has to be offered before Ctrl+P, which does not leave Shift alone and would
    // open the palette for drafts only. Ctrl+P does leave Alt, so that Ctrl+Alt+P reaches the row
    // that changes the view.
    if (fire(in, CTRL, Key::K)) open_palette(app, false);
    else if (fire(in, CTRL_SHIFT, Key::P)) open_palette(app, false);
    if (fire(in, CTRL, Key::P, {.alt = true})) open_palette(app, true);
    else if (fire(in, CTRL, Key::O)) open_palette(app, true);
    if (fire(in, CTRL, Key::Comma)) app.windows.settings_window = SettingsWindowState{};
    if (fire(in, CTRL_SHIFT, Key::Slash)) app.windows.show_shortcuts = true;
    // Asked after the rows above, so what they have just set is already in view. Returning here
    // also skips the Escape step, so Escape does not end focus mode while such a window is open.
    if (any_secondary_window_open(app)) return;
    window_rows(app, in);
    action_rows(app, in, run_action);
    // Escape leaves focus mode and stays visible to whatever handles it next.
    if (app.focus_mode && in.key_pressed(Key::Escape)) app.focus_mode = false;
}

}  // namespace quillery
