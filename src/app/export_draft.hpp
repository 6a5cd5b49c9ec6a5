#pragma once
// The palette's "Export draft as Markdown…": the save dialog (`zenity`, run
// as a child with an argument vector on a thread of its own, so the window
// keeps drawing and answering), then, in the frame that receives the chosen
// path, the editor's text written unchanged through a temporary file renamed
// over the target. A cancelled dialog ends silently; a failure says
// "Couldn't export: …" and leaves an existing file as it was.

#include <optional>
#include <string>

#include "base/error.hpp"

namespace quillery {

struct App;

// What the dialog answered: a path, or nothing when it was cancelled.
using ExportChoice = Result<std::optional<std::string>>;

// Shows the save dialog with the suggested name "{safe title}.md"; does
// nothing while one is already shown. With `say_saved` (the editor menu's
// "Export as Markdown…") a written file is reported as "Saved {path}".
void start_export(App& app, bool say_saved = false);
// Each frame: writes the open draft's text to a chosen path. Never waits.
void take_export_choice(App& app);

}  // namespace quillery
