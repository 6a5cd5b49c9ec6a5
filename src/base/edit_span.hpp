#pragma once
// Where a text changed between two versions, as one stretch: the bytes the
// versions share at their start and at their end are left out, and what lies
// between was replaced. Caches of work done on a long text (the editor's
// highlighting, its search matches) keep what lies outside the stretch and
// shift what follows it.
//
//   const EditSpan edit = edit_span(before, after);
//   // before[edit.start, edit.old_end) became after[edit.start, edit.new_end);
//   // a position p ≥ edit.old_end of `before` is p + edit.shift() in `after`.
//
// The shared start is taken first and as long as it goes, then the shared end
// from what is left: inserting "a" into "aa" is seen at the end.

#include <cstddef>
#include <string_view>

namespace quillery {

struct EditSpan {
    std::size_t start = 0;    // the bytes before it are the same in both
    std::size_t old_end = 0;  // end of the replaced bytes in the earlier version
    std::size_t new_end = 0;  // end of their replacement in the later one

    // How far the bytes after the stretch moved.
    std::ptrdiff_t shift() const {
        return static_cast<std::ptrdiff_t>(new_end) - static_cast<std::ptrdiff_t>(old_end);
    }
    bool empty() const { return start == old_end && start == new_end; }
    friend bool operator==(const EditSpan&, const EditSpan&) = default;
};

// The stretch that changed from `before` to `after`; for equal texts an empty
// one at their end. Compares in blocks with memcmp: on 400 KB a few tens of
// microseconds.
EditSpan edit_span(std::string_view before, std::string_view after);

}  // namespace quillery
