#pragma once
// Changing drafts by uuid from the list, the editor's header, shortcuts and
// the command palette. The open draft is changed in the App and saved (so the
// editor's next save cannot undo the change); every other draft in the store.
// A failure for one draft is an error toast and the others go on.

#include <string>
#include <string_view>
#include <vector>

#include "domain/draft.hpp"

namespace quillery {

struct App;

// The list's multi-selection when it holds two or more drafts (byte order of
// the uuids); otherwise just the open draft.
std::vector<std::string> bulk_targets(const App& app);
// Moves the drafts and shows one success toast ("Archived", "Archived: 3
// drafts", …). When the open draft leaves for the archive or the trash, a new
// empty draft takes its place.
void move_drafts_to_folder(App& app, const std::vector<std::string>& uuids, Folder folder);
// Flags every listed draft unless all of them are flagged already; then
// unflags them all.
void set_drafts_flagged(App& app, const std::vector<std::string>& uuids);
void add_tags_to_draft(App& app, std::string_view uuid, const std::vector<std::string>& tags);
void toggle_draft_pinned(App& app, std::string_view uuid);

// The success message of a move of `count` drafts into `folder`.
std::string move_message(Folder folder, std::size_t count);

}  // namespace quillery
