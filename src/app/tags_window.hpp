#pragma once
// The Tags window's logic: which tags its filter lists, and a rename of a tag
// with the tags nested under it across the library, followed through the
// list's picked tags, the open draft's tags and the catalogue.
//
//     for (const TagCount& t : tags_window_rows(app.tag_counts, state.filter)) ...
//     rename_tag_everywhere(app, "work", "Job");   // toast, picked tags, open draft, reload

#include <string>
#include <string_view>
#include <vector>

#include "store/tag_store.hpp"

namespace quillery {

struct App;

// The tags (in their order) that contain the filter's full Unicode lower case
// as a substring; the filter is not trimmed, and an empty one lists all.
std::vector<TagCount> tags_window_rows(const std::vector<TagCount>& tags, std::string_view filter);

// Renames `old_name` to `new_name` in the store, with a success toast "Renamed
// on {} drafts" or an error toast of the error's own message. Then, either
// way: the first picked tag equal to `old_name` becomes `new_name` in normal
// form; the open draft's tags are read again from the store when it carries
// the tag or one under it (its text, selection and unsaved state untouched);
// the catalogue is reloaded.
void rename_tag_everywhere(App& app, const std::string& old_name, const std::string& new_name);

}  // namespace quillery
