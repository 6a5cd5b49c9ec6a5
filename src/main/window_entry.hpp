#pragma once
// The seam between the executable and the window's loadable part.
//
// The window's toolkit (GLFW, OpenGL, X11, Dear ImGui, FreeType) lives in a
// module of its own, quillery-window.so next to the executable, which the
// executable loads only when the window role runs: the command line and the
// MCP server never map those libraries. The module exports this one function.

#include "base/error.hpp"

// Runs the window role (run_window) and stores its result in `*result`.
extern "C" void quillery_window_run(quillery::Result<void>* result);

// The module's file name and the name of the function it exports.
#define QUILLERY_WINDOW_MODULE "quillery-window.so"
#define QUILLERY_WINDOW_ENTRY "quillery_window_run"
