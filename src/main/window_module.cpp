// The window's loadable part: everything of the window role, with its
// toolkit, behind one exported function (window_entry.hpp).

#include "main/window_entry.hpp"

#include "window/window_role.hpp"

extern "C" __attribute__((visibility("default"))) void quillery_window_run(quillery::Result<void>* result) {
    *result = quillery::run_window();
}
