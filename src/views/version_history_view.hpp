#pragma once
// The Version history window's body: the versions on the left, the selected
// one's text or its comparison with the current text on the right, and the
// row "Compare with current", "Restore this version", "Copy". The body only
// fills `restore`; the frame carries the restore out.
//
//     std::optional<std::string> restore;
//     version_history_ui(open_draft_versions(app, state), palette, state, app.draft.content, restore);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "store/versions.hpp"
#include "theme/palette.hpp"

namespace quillery {

struct VersionHistoryState;

// Width of the version list, in points.
inline constexpr float VERSION_LIST_WIDTH = 200;
// The fill of a changed line: its text colour at this alpha (of 255).
inline constexpr std::uint8_t DIFF_TINT_ALPHA = 28;

// The body, once per frame while the window is open. A store error shows as
// an empty list.
void version_history_ui(const Result<std::vector<Version>>& versions, const Palette& palette,
                        VersionHistoryState& state, const std::string& current_text,
                        std::optional<std::string>& restore);
// One selectable row per version, "{date}\n{title}" at size 12.
void version_list_ui(const std::vector<Version>& versions, std::size_t& selected);
void version_actions_ui(bool& compare, const Palette& palette, std::optional<std::string>& restore,
                        const Version& version);
// One compared line across the whole width, on `fill` when given.
void diff_line_ui(std::string_view text, Rgba colour, std::optional<Rgba> fill);

// The row's label: "Mar 3, 09:05\n{title}".
std::string version_row_label(const Version& version);

}  // namespace quillery
