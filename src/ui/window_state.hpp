#pragma once
// The main window's position and size, kept in the toolkit's memory file as
// one more section beside the toolkit's own:
//
//   [Quillery][MainWindow]
//   Pos=37,29
//   Size=1000,700

#include <string_view>

namespace quillery {

struct WindowGeometry {
    bool has_position = false, has_size = false;
    int x = 0, y = 0, width = 0, height = 0;
    bool valid() const { return has_position && has_size; }
};

// Reads one line of the section into `geometry`; lines it does not know, and
// numbers that are malformed or out of range, leave it as it was.
void read_window_state_line(WindowGeometry& geometry, std::string_view line);

// Registers the section with the current toolkit context: loading the memory
// fills `geometry`, saving writes it. `geometry` must outlive the context.
void register_window_state_handler(WindowGeometry& geometry);

}  // namespace quillery
