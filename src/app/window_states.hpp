#pragma once
// The states of the secondary windows, kept in App::windows while a window is
// open (absent or false while it is closed). Each window's own code gives its
// state its inner form; the members here are what the shell needs so far.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/action.hpp"
#include "records/action_group.hpp"
#include "records/workspace.hpp"
#include "text/structure.hpp"

namespace quillery {

// The action editor: the action being edited and the group to save it into.
struct ActionEditorState {
    Action action;
    std::string group_name;
    std::size_t first_step = 0;
    std::string text;
};

// "Arrange": the pieces of the open draft's text (or of the lines the
// selection touched) in the order the user gives them (app/arrange.hpp).
struct ArrangeState {
    // The characters being arranged as (start, length); absent = the whole text.
    std::optional<std::pair<std::size_t, std::size_t>> range;
    std::vector<std::string> items;  // the pieces, in their current order
    std::string source;              // the text they were cut from
    ArrangeMode mode = ArrangeMode::Lines;
};

// The themes window: the address field, its message and error, a fetch under way.
struct ThemesWindowState {
    std::string address;
    std::string message;
    std::string error;
    bool fetching = false;
};

struct SettingsWindowState {
    int tab = 0;
    std::string status;
};

// The command palette.
struct PaletteState {
    std::string query;
    std::size_t selected = 0;
    bool drafts_only = false;
};

struct TagsWindowState {
    std::string filter;
};

// The one question waiting for an answer.
struct PendingConfirm {
    std::string title;
    std::string message;
    int action = 0;
};

struct VersionHistoryState {
    std::size_t selected = 0;
    bool compare = false;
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
