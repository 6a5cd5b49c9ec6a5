#pragma once
// The work the sheets' frame (views/dialogs.hpp) does after each window's
// body, display-free: the body reports what the user asked for, these carry
// it out. Each returns true when the outcome closes the window.

#include <cstddef>
#include <optional>
#include <string>

#include "records/settings.hpp"
#include "records/workspace.hpp"
#include "text/structure.hpp"

namespace quillery {

struct App;

// Settings: when any field differs from `before` (taken before the body
// ran), the record is saved and the palette applied again; a changed
// `sync_folder` also asks for a folder sync. Runs every frame Settings is open.
void settings_after_body(App& app, const Settings& before);

// Version history's restore: the current text becomes a version of its own,
// the restored text goes into the editor with the caret at its end, the draft
// is saved, and a success toast says so. Closes the window.
void restore_version(App& app, std::string text);

// Navigate's outcomes, in this order: a jump puts the caret at the character
// position and focuses the editor; a link is followed; a uuid is opened.
// True when any of them was there.
bool navigate_after_body(App& app, std::optional<std::size_t> jump, std::optional<LinkSpan> link,
                         std::optional<std::string> open_uuid);

// The workspace editor's outcomes: save writes the workspace, reloads the
// catalogue and loads it; delete asks the question first. True when either
// was asked.
bool workspace_editor_after_body(App& app, const Workspace& workspace, bool save, bool remove);

}  // namespace quillery
