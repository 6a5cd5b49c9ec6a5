#pragma once
// The states of the secondary windows, kept in App::windows while a window is
// open (absent or false while it is closed). Each window's own code gives its
// state its inner form; the members here are what the shell needs so far.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/channel.hpp"
#include "records/action.hpp"
#include "records/action_group.hpp"
#include "records/workspace.hpp"
#include "text/structure.hpp"
#include "theme/theme_fetch.hpp"

namespace quillery {

// The "Edit action" window (app/action_editor.hpp): the step shown open (at
// most one), the copy being edited (its uuid decides insert or replace), the
// uuid of the group Save adds it to (empty: none) and the icon picker's filter.
struct ActionEditorState {
    std::optional<std::size_t> open_step = 0;
    Action action;
    std::string group;
    std::string icon_filter;
};

// "Arrange": the pieces of the open draft's text (or of the lines the
// selection touched) in the order the user gives them (app/arrange.hpp).
struct ArrangeState {
    // The characters being arranged as (start, length); absent = the whole text.
    std::optional<std::pair<std::size_t, std::size_t>> range;
    std::vector<std::string> items;  // the pieces, in their current order
    std::string source;              // the text they were cut from
    ArrangeMode mode = ArrangeMode::Lines;
    // The uuid of the draft that was open when arranging began: the sheet is
    // not modal, so "Done" checks it still is, and that the text at `range`
    // still equals `source`, before it replaces anything.
    std::string draft_uuid;
};

// Which VS Code themes the themes window lists: all, or only those whose
// palette is dark, or light.
enum class ThemeFilter : std::uint8_t { All = 0, Dark = 1, Light = 2 };

// The themes window (app/themes_host.hpp): the theme page fetch under way, the
// address field, the last problem shown under it, and the list's filter.
struct ThemesWindowState {
    std::optional<Receiver<ThemeFetchResult>> fetch;  // present while a fetch runs
    std::string address;
    std::optional<std::string> error;
    ThemeFilter filter = ThemeFilter::All;
};

// The tabs of the Settings window, in the order of its tab row.
enum class SettingsTab : std::uint8_t { Editor = 0, Drafts = 1, SyncBackup = 2, Capture = 3, Kova = 4 };

// A folder or file picker, or an import or export, started from the Settings
// window (app/settings_tasks.hpp).
struct SettingsTask;

// The Settings window (app/settings_window.hpp): the tab shown and the
// outcome of the last import, export or registration (empty: no status line).
struct SettingsWindowState {
    std::string status;
    SettingsTab current_tab = SettingsTab::Editor;
    // The Folder field's text while it is being typed; it becomes
    // `sync_folder` only as a whole (Enter, or the field left after an edit).
    std::optional<std::string> typed_folder;
    // The picker or the import or export under way; closing the window
    // drops it and with it whatever it would still report.
    std::shared_ptr<SettingsTask> task;
};

// The command palette.
struct PaletteState {
    std::string query;
    std::size_t selected = 0;
    bool drafts_only = false;
};

// The Tags window: its filter and the rename under way (the tag and the new
// name being typed).
struct TagsWindowState {
    std::string filter;
    std::optional<std::pair<std::string, std::string>> rename;
};

// What "OK" on the question does. The order of the variants is their number.
namespace confirm {
struct EmptyTrash {};
struct DeleteDraft { std::string uuid; };
struct RunAction { Action action; };
struct DeleteAction { std::string uuid; };
struct DeleteActionGroup { std::string uuid; };
struct DeleteWorkspace { std::string id; };
struct DeleteTag { std::string tag; };
struct MergeDrafts { std::vector<std::string> uuids; };
// A followed link whose URL command would run an action: the URL.
struct FollowLink { std::string url; };
}  // namespace confirm

using ConfirmAction = std::variant<confirm::EmptyTrash, confirm::DeleteDraft, confirm::RunAction,
                                   confirm::DeleteAction, confirm::DeleteActionGroup, confirm::DeleteWorkspace,
                                   confirm::DeleteTag, confirm::MergeDrafts, confirm::FollowLink>;

// The one question waiting for an answer. Raising a question replaces one
// still waiting.
struct PendingConfirm {
    std::string title;
    std::string message;
    ConfirmAction action;
};

// The confirmation dialog's answer in one frame.
enum class ConfirmAnswer : std::uint8_t { Unanswered = 0, Declined = 1, Confirmed = 2 };

class VersionHistoryCache;

struct VersionHistoryState {
    std::size_t selected = 0;
    bool compare = false;
    // The versions read and the comparison computed, kept while the window is
    // open (app/version_history.hpp); made on first use.
    std::shared_ptr<VersionHistoryCache> cache;
};

struct WindowStates {
    std::optional<ActionEditorState> action_editor;
    std::optional<ArrangeState> arrange;
    std::optional<ThemesWindowState> themes_window_state;
    std::optional<SettingsWindowState> settings_window;
    std::optional<ActionGroup> group_editor;
    std::optional<Workspace> workspace_editor;
    std::optional<PaletteState> command_palette;
    std::optional<TagsWindowState> tags_window;
    std::optional<PendingConfirm> pending_confirm;
    std::optional<VersionHistoryState> version_history;
    bool show_navigate = false;
    bool show_shortcuts = false;
    bool show_action_log = false;
};

}  // namespace quillery
