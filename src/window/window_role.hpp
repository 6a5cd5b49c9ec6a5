#pragma once
// The window role: `quillery` with no arguments opens the main window.

#include "base/error.hpp"

namespace quillery {

// Asks a running window to come to the front and returns when it answers;
// otherwise opens the window and returns when it has closed. Fails when no display can
// be opened ("cannot open the window: …") or the app cannot be built
// ("app creation error: …").
Result<void> run_window();

}  // namespace quillery
