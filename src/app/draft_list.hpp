#pragma once
// The draft list's logic without the toolkit: row clicks and the
// multi-selection, the row commands and their targets, scrolling to the open
// draft, the sort menu's effect, the tag tree and its click rules, the
// questions the list raises, and Enter in the search field. The views in
// src/views draw from these and call them with what the user did.
//
//     if (auto open = click_row(app, uuid, {.ctrl = io.KeyCtrl, .shift = io.KeyShift}))
//         open_draft_by_uuid(app, *open);
//     run_list_command(app, uuid, list_command::Move{Folder::Archive});
//
// Nothing here reads the list from the store: rows come from the list
// worker. The store is read on the main thread only for one draft by uuid
// (Duplicate, the copies) and for the Trash count of "Empty Trash".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "domain/draft.hpp"
#include "records/action.hpp"
#include "records/enums.hpp"
#include "store/tag_store.hpp"

namespace quillery {

struct App;

// ---- Row commands ----

namespace list_command {
struct Open {};
struct ToggleFlag {};
struct TogglePin {};
struct Move { Folder folder; };
struct DeleteForGood {};
struct Duplicate {};
struct CopyLink {};
struct CopyWikiLink {};
struct CopyText {};
struct RunAction { Action action; };
}  // namespace list_command

// What a row menu entry asks for; the order of the variants is their number.
using ListCommand = std::variant<list_command::Open, list_command::ToggleFlag, list_command::TogglePin,
                                 list_command::Move, list_command::DeleteForGood, list_command::Duplicate,
                                 list_command::CopyLink, list_command::CopyWikiLink, list_command::CopyText,
                                 list_command::RunAction>;

// The drafts that Flag, Pin and Move act on: the whole selection (ascending
// uuids) when the clicked row is in a selection of two or more, else the
// clicked row alone.
std::vector<std::string> command_targets(const App& app, std::string_view clicked);

// Carries out one command of the clicked row, then asks for a list rebuild.
// Duplicate, the copies, Delete permanently and Run action act on the clicked
// draft alone. Run action starts `App::start_action` only when, after the
// open, the open draft is the clicked one and stored.
void run_list_command(App& app, const std::string& clicked, const ListCommand& command);

// ---- Selection ----

struct ClickModifiers {
    bool ctrl = false;   // toggles the row in the selection; wins over shift
    bool shift = false;  // selects the range from the anchor
};

// Applies a primary click on a row to the selection. Returns the uuid to open
// for a plain click; nothing for Ctrl and Shift clicks.
std::optional<std::string> click_row(App& app, const std::string& uuid, ClickModifiers modifiers);

// ---- Rows ----

inline constexpr float ROW_GAP = 6;
// 66 with previews on, else 44.
float list_row_height(const App& app);
// The top of a row's content, rows being `row_height` high and ROW_GAP apart.
inline float row_top(std::size_t index, float row_height) { return static_cast<float>(index) * (row_height + ROW_GAP); }
// Content height of `count` rows.
float rows_height(std::size_t count, float row_height);
// Where to scroll so that the row at `index` shows a third of the way down,
// or nothing when it is wholly visible at `offset` with `visible` height.
std::optional<float> scroll_target(std::size_t index, float row_height, float offset, float visible);
// When `scroll_to_current` is set: clears it and gives the scroll target of
// the open draft's row, if listed. An empty list keeps the flag.
std::optional<float> scroll_to_open_draft(App& app, float row_height, float offset, float visible);
// How many tag chips of these widths (text width + 10 each, 4 apart) fit
// between x0 and x1; the first that does not fit ends the chips. At most 5.
std::size_t chips_that_fit(const std::vector<float>& widths, float x0, float x1);
inline constexpr std::size_t MAX_CHIPS = 5;

// ---- Header ----

// The sort in effect: the override, else the workspace's, else modified
// newest first.
std::pair<SortBy, bool> sort_in_effect(const App& app);
// A key of the sort menu: its natural direction (Title ascending, the others
// descending).
void choose_sort_key(App& app, SortBy key);
// "Descending": the key in effect with the other direction.
void flip_sort_direction(App& app);
// "Reset": back to the workspace's or the default sort.
void reset_sort(App& app);
// A click on a folder tab, also the current one.
void choose_tab(App& app, Tab tab);
// Escape in the search field: the text emptied, the editor takes the focus.
void clear_search_to_editor(App& app);
// Enter in the search field: opens the first row of the result for the text
// as it is now, at once when the rows are for it, else when they arrive.
void search_enter(App& app);
// Called after each list result: carries out a waiting Enter when the rows
// are for its text; drops it once the search moved to another text.
void open_first_row_if_asked(App& app);

// ---- Selection bar and Trash line ----

void ask_merge(App& app, const std::vector<std::string>& uuids);
// The question names every draft in the Trash (read now), not the rows listed.
void ask_empty_trash(App& app);
void ask_delete_for_good(App& app, const std::string& uuid);

// ---- Tags ----

// The untagged marker: the picked-tags entry for drafts without tags.
inline const std::string UNTAGGED_MARKER{"\0untagged", 9};

struct TagNode {
    std::string name;         // full path, "work/clients"
    std::uint64_t count = 0;  // 0: only a parent of nested tags
};
// The tag tree of the tag counts, in byte order of the names; a parent path
// that is not a tag itself gets a node with count 0.
std::vector<TagNode> build_tag_tree(const std::vector<TagCount>& counts);
// How many "/" the name has: its indentation in steps of 12.
std::size_t tag_depth(std::string_view name);
// The text after the last "/".
std::string_view tag_leaf(std::string_view name);
// A primary click on a node; `was_picked` as the row was drawn, `combine`
// when Ctrl or Shift is held.
void click_tag(App& app, const std::string& name, bool was_picked, bool combine);
void click_untagged(App& app);
// Drops every entry equal to `entry` from the picked tags.
void unpick_tag(App& app, const std::string& entry);
void set_tag_mode(App& app, TagMode mode);
// "Exclude from list": the search text with ` -tag:"name"` added, trimmed;
// nothing for a tag holding a double quote, which the search language
// cannot quote.
std::optional<std::string> exclude_tag_search(std::string_view search, std::string_view tag);
bool can_exclude_tag(std::string_view tag);
void exclude_tag(App& app, std::string_view tag);
// The two "Remove tag" questions: the tag panel's says the drafts stay.
void ask_remove_tag(App& app, const std::string& tag, bool from_tag_panel);
// "Rename…": the Tags window opens with the rename of this tag started.
void start_tag_rename(App& app, const std::string& tag);
void open_tags_window(App& app);

}  // namespace quillery
