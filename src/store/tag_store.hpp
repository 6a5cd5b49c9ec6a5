#pragma once
// Tags across the whole library: counts, rename with nested tags, delete.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "store/store.hpp"

namespace quillery {

struct TagCount {
    std::string tag;
    std::int64_t count = 0;  // drafts outside the trash that carry the tag
    friend bool operator==(const TagCount&, const TagCount&) = default;
};

// Every tag carried by a draft outside the trash, in byte order, with the
// number of such drafts; a database error is returned.
Result<std::vector<TagCount>> tag_counts(Store& store);

// Renames the tag and every tag nested under it ("old/...") on every draft,
// trashed ones included; a draft that already has the new name keeps one
// copy. Both names are normalised first; returns the number of tag rows
// selected (0 without touching the store when either name is empty or both
// are the same). All rows change or none.
Result<std::int64_t> rename_tag(Store& store, std::string_view old_tag, std::string_view new_tag);

// Removes exactly this tag (normalised) from every draft; nested tags stay.
// Returns the number of rows deleted.
Result<std::int64_t> delete_tag(Store& store, std::string_view tag);

}  // namespace quillery
