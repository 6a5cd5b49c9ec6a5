#pragma once
// The Tags window's body: the rename section while a rename is edited, the
// filter, and every tag with its count and its two row buttons.
//
//     tags_window_ui(state, palette, app);   // once per frame while the window is open

#include <optional>
#include <string>
#include <utility>

#include "theme/palette.hpp"

namespace quillery {

struct App;
struct TagsWindowState;
struct TagCount;

// The scroll area of the tag list is at most this tall (points).
inline constexpr float TAG_LIST_LIMIT = 360;

void tags_window_ui(TagsWindowState& state, const Palette& palette, App& app);
// "Rename" and "Cancel"; a rename is carried out here (app/tags_window.hpp)
// and either button closes the section.
void tag_rename_row_ui(std::optional<std::pair<std::string, std::string>>& rename, const Palette& palette, App& app);
void tag_list_ui(TagsWindowState& state, const Palette& palette, App& app);
void tag_row_ui(const TagCount& tag, std::optional<std::pair<std::string, std::string>>& rename, const Palette& palette,
                App& app);

}  // namespace quillery
