/*
 * Filters the tag list and carries a rename from the store, which is changed first, into the
 * picked tags, the open draft and the catalogue that App holds.
 */
#include "app/tags_window.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "base/text.hpp"
#include "domain/draft.hpp"
#include "store/draft_store.hpp"

namespace quillery {

namespace {

// The slash test keeps mere namesakes out: for "work", "work/home" counts and "workshop" does not.
bool carries(const Draft& draft, std::string_view tag) {
    return std::ranges::any_of(draft.tags, [&](const std::string& t) {
        return t == tag || (t.size() > tag.size() && t.starts_with(tag) && t[tag.size()] == '/');
    });
}

}  // namespace

std::vector<TagCount> tags_window_rows(const std::vector<TagCount>& tags, std::string_view filter) {
    if (filter.empty()) return tags;
    const std::string needle = to_lower(filter);
    std::vector<TagCount> rows;
    for (const TagCount& t : tags)
        if (t.tag.find(needle) != std::string::npos) rows.push_back(t);
    return rows;
}

void rename_tag_everywhere(App& app, const std::string& old_name, const std::string& new_name) {
    if (auto renamed = rename_tag(*app.store, old_name, new_name))
        notify_success(app, "Renamed on " + std::to_string(*renamed) + " drafts");
    else
        push_toast(app, ToastKind::Error, renamed.error().message());

    if (auto it = std::ranges::find(app.picked_tags, old_name); it != app.picked_tags.end())
        *it = normalize_tag(new_name);

    if (carries(app.draft, old_name)) {
        // Only the tags are taken over, since replacing the whole draft would lose unsaved text.
        // When the load fails or finds no draft, the old tags stay.
        if (auto loaded = load_draft(*app.store, app.draft.uuid); loaded && *loaded)
            app.draft.tags = std::move((*loaded)->tags);
    }
    reload_catalog(app);
}

}  // namespace quillery
