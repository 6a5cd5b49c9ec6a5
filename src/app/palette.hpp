#pragma once
// The command palette's logic: its score, its rows from drafts, actions,
// workspaces, tags and commands, its keys, and what a picked row does. The
// drawing is views/palette_view.hpp; the draft rows come from a worker
// (app/palette_query.hpp), so a slow search never holds a frame.
//
//     auto items = palette_items(app, state, draft_rows);  // sorted, at most 60
//     palette_keys(state, items.size(), down, up);
//     carry_out_palette_target(app, items[state.selected].target);

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/window_states.hpp"
#include "domain/summary.hpp"
#include "records/action.hpp"
#include "records/workspace.hpp"

namespace quillery {

struct App;

struct FuzzyScore {
    bool matched = false;
    std::int32_t score = 0;
    friend bool operator==(const FuzzyScore&, const FuzzyScore&) = default;
};

// Both texts lower-cased in full Unicode. A substring at byte p of the text
// scores 1000 − (text bytes ÷ 8) − p; otherwise the query's characters in
// order, 8 for one found without skipping, 1 after a skip. Empty query: 0.
FuzzyScore fuzzy_score(std::string_view text, std::string_view query);

// The fixed commands: (id, label with the Mac signs of its shortcut).
struct PaletteCommand {
    std::string_view id;
    std::string_view label;
};
inline constexpr std::array<PaletteCommand, 23> PALETTE_COMMANDS{{
    {"new", "New draft  \u2318N"},
    {"capture", "Quick capture  \u21e7\u2318N"},
    {"find", "Find in draft  \u2318F"},
    {"search", "Search drafts  \u21e7\u2318F"},
    {"archive", "Archive / unarchive  \u2318E"},
    {"trash", "Move to Trash  \u2318\u232b"},
    {"flag", "Flag / unflag  \u21e7\u2318D"},
    {"preview", "Toggle preview  \u2325\u2318P"},
    {"focus", "Focus mode  \u2318."},
    {"link", "Link mode  \u2318L"},
    {"versions", "Version history  \u21e7\u2318H"},
    {"arrange", "Arrange  \u21e7\u2318A"},
    {"navigate", "Navigate headings & links  \u2318\\"},
    {"themes", "Themes\u2026"},
    {"settings", "Settings  \u2318,"},
    {"new_action", "New action\u2026"},
    {"new_workspace", "New workspace\u2026"},
    {"tags", "Manage tags\u2026"},
    {"sync", "Sync folder now"},
    {"export", "Export draft as Markdown\u2026"},
    {"empty_trash", "Empty Trash\u2026"},
    {"help", "Keyboard shortcuts  \u21e7\u2318/"},
    {"log", "Action log"},
}};

// What picking a row does.
namespace palette {
struct DraftRow { std::string uuid; };
struct ActionRow { Action action; };
struct WorkspaceRow { std::optional<Workspace> workspace; };  // absent: all drafts
struct TagRow { std::string tag; };
struct CommandRow { std::string id; };
}  // namespace palette
using PaletteTarget =
    std::variant<palette::DraftRow, palette::ActionRow, palette::WorkspaceRow, palette::TagRow, palette::CommandRow>;

struct PaletteItem {
    std::string label;  // glyph, two spaces, name
    std::string kind;   // the row's right-hand text
    std::int32_t score = 0;
    PaletteTarget target;
};

inline constexpr std::size_t PALETTE_ROWS_KEPT = 60;
// The draft rows asked of the store: with a query, and without one (the
// most recently used).
inline constexpr std::uint64_t PALETTE_DRAFTS_WITH_QUERY = 30;
inline constexpr std::uint64_t PALETTE_DRAFTS_WITHOUT_QUERY = 12;

// The glyph of an icon by name; none for a name the icon font lacks.
using IconGlyphs = std::function<std::optional<std::string_view>(std::string_view name)>;

// The rows for the state's query (trimmed): `drafts` are the store's rows for
// that query in its order (palette_query.hpp), then, unless drafts only, the
// actions, workspaces, "All drafts", tags and commands that match; sorted by
// score (stable), the first 60. Command labels are matched as shown, with
// key names for the signs (shortcut_label).
std::vector<PaletteItem> palette_items(const App& app, const PaletteState& state,
                                       const std::vector<DraftSummary>& drafts, const IconGlyphs& icons);

// ArrowDown / ArrowUp move the selection round the rows, then it is kept
// within them (0 without rows).
void palette_keys(PaletteState& state, std::size_t rows, bool down, bool up);

// Carries out a picked row.
void carry_out_palette_target(App& app, const PaletteTarget& target);
// Runs the command with this id; an id not in PALETTE_COMMANDS does nothing.
void run_palette_command(App& app, std::string_view id);

}  // namespace quillery
