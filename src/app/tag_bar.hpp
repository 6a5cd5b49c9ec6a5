#pragma once
// The tag bar's logic: the known tags offered while the user types into the
// add-tag field, which text a frame commits, and the changes of the open
// draft's tags (each saved at once). views/tag_bar_view draws it.
//
//     auto offered = tag_suggestions(app.tag_counts, app.draft.tags, app.tag_input);
//     if (auto text = tag_commit_text({.tag_input = app.tag_input, ...}, offered, app.tag_counts))
//         commit_tags(app, *text);

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/tag_store.hpp"

namespace quillery {

struct App;

inline constexpr std::size_t TAG_SUGGESTIONS_MAX = 7;

// The catalogue's tags, in its order, that hold the trimmed, lower-cased
// input as a byte substring and are not on the draft (exact comparison);
// at most TAG_SUGGESTIONS_MAX. None for a blank input.
std::vector<std::string> tag_suggestions(const std::vector<TagCount>& catalogue,
                                         const std::vector<std::string>& draft_tags, std::string_view input);

// What happened to the add-tag field in one frame.
struct TagFieldEvents {
    std::string_view tag_input;              // the field's text after the frame
    std::optional<std::string> picked;       // a suggestion clicked in the list
    bool left_with_enter_or_tab = false;     // the field lost the focus to Enter or Tab
    bool changed = false;                    // the text changed
};

// The text to commit this frame, if any: a picked suggestion; on Enter or
// Tab the typed text when it names a catalogue tag exactly (or nothing is
// suggested), else the first suggestion; a text just typed that ends with ",".
std::optional<std::string> tag_commit_text(const TagFieldEvents& events, const std::vector<std::string>& suggestions,
                                           const std::vector<TagCount>& catalogue);

// Adds each tag of split_tags(text) to the open draft, empties the field,
// saves the draft and asks for the list again. An empty text adds nothing
// but still saves.
void commit_tags(App& app, std::string_view text);
// Takes the tag, and its ASCII-case variants, off the open draft and saves.
void remove_draft_tag(App& app, std::string_view tag);

// Where one item of a left-to-right row that wraps stands: its row (from 0)
// and its distance from the row's left edge.
struct RowSpot {
    std::size_t row = 0;
    float x = 0;
    friend bool operator==(const RowSpot&, const RowSpot&) = default;
};

// The spots of items of the given widths in rows `width` wide, `gap` apart:
// an item that does not fit in what is left of its row starts the next one
// (alone on it when it is wider than a row). With `last_right` the last item
// stands at the right end of its row. The tag bar's row: the icon, the
// chips, the field, then the editor toolbar on the right.
std::vector<RowSpot> wrap_row(std::span<const float> widths, float gap, float width, bool last_right);

}  // namespace quillery
