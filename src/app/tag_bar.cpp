/*
 * Turns what happens in the add-tag field into changes of the open draft, and lays out a row of
 * items that wraps. The suggestions come first, from the catalogue and the draft's tags; the same
 * list then helps decide which text Enter or Tab commits. A committed text changes the draft in
 * App, which is saved at once. The suggestion, commit choice and layout functions depend only on
 * their arguments.
 */
#include "app/tag_bar.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/open_draft.hpp"
#include "base/text.hpp"
#include "domain/draft.hpp"
#include "domain/tags.hpp"

namespace quillery {

std::vector<std::string> tag_suggestions(const std::vector<TagCount>& catalogue,
                                         const std::vector<std::string>& draft_tags, std::string_view input) {
    std::vector<std::string> out;
    const std::string needle = to_lower(trim(input));
    if (needle.empty()) return out;
    for (const TagCount& entry : catalogue) {
        if (out.size() == TAG_SUGGESTIONS_MAX) break;
        if (entry.tag.find(needle) == std::string::npos) continue;
        if (std::find(draft_tags.begin(), draft_tags.end(), entry.tag) != draft_tags.end()) continue;
        out.push_back(entry.tag);
    }
    return out;
}

std::optional<std::string> tag_commit_text(const TagFieldEvents& events, const std::vector<std::string>& suggestions,
                                           const std::vector<TagCount>& catalogue) {
    if (events.picked) return events.picked;
    if (events.left_with_enter_or_tab) {
        if (suggestions.empty()) return std::string(events.tag_input);
        // Folded as in tag_suggestions: "Work " with "work" in the catalogue counts as known, so
        // it is committed even when the first suggestion is "homework".
        const std::string needle = to_lower(trim(events.tag_input));
        const bool known = std::any_of(catalogue.begin(), catalogue.end(),
                                       [&](const TagCount& entry) { return entry.tag == needle; });
        return known ? std::string(events.tag_input) : suggestions.front();
    }
    if (events.changed && events.tag_input.ends_with(',')) return std::string(events.tag_input);
    return std::nullopt;
}

void commit_tags(App& app, std::string_view text) {
    for (const std::string& tag : split_tags(text)) add_tag_unique(app.draft, tag);
    // Emptied only after the loop has read text, which may be a view of this very field.
    app.tag_input.clear();
    app.dirty = true;
    save_current_draft(app);
    app.list_dirty = true;
}

void remove_draft_tag(App& app, std::string_view tag) {
    remove_tag(app.draft.tags, tag);
    app.dirty = true;
    save_current_draft(app);
}

}  // namespace quillery

namespace quillery {

std::vector<RowSpot> wrap_row(std::span<const float> widths, float gap, float width, bool last_right) {
    std::vector<RowSpot> spots;
    spots.reserve(widths.size());
    std::size_t row = 0;
    float x = 0;  // where the next item of this row would start
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // The x > 0 test keeps an item wider than the row from leaving an empty row above it.
        // Widths 60, 50, 30 with gap 10 and width 100: the second would end at 120, so it starts
        // row 1, and the third follows there at 60.
        if (x > 0 && x + widths[i] > width) {
            ++row;
            x = 0;
        }
        spots.push_back({row, x});
        x += widths[i] + gap;
    }
    if (last_right && !spots.empty()) {
        RowSpot& last = spots.back();
        // Moves the item only to the right; one wider than the row keeps its place instead of
        // getting a negative x.
        last.x = std::max(last.x, width - widths.back());
    }
    return spots;
}

}  // namespace quillery
