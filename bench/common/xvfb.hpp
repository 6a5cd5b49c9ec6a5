#pragma once
// A private X server for the window benchmarks.

#include <sys/types.h>

namespace quillery::bench {

// Starts Xvfb (1600×1000×24) on a free display and points $DISPLAY at it;
// its pid, or -1.
pid_t start_xvfb();

}  // namespace quillery::bench
