#pragma once
// Test hooks of the script engine: shorter limits, so tests can reach them
// without waiting two minutes or allocating half a gigabyte. Process-wide;
// a test sets them for its own duration and restores them.

#include <chrono>
#include <cstddef>
#include <optional>

namespace quillery {

// Replaces the script time limit until called with nothing.
void test_set_script_time_limit(std::optional<std::chrono::milliseconds> limit);
// Replaces the engine's memory ceiling until called with nothing.
void test_set_script_memory_limit(std::optional<std::size_t> bytes);

// Where the last run_script on the calling thread spent its time, in
// microseconds: making the engine and installing the natives, evaluating
// prelude, script and epilogue (and freeing the engine), and reading the
// result back.
struct ScriptPhaseTimes {
    double create_us = 0;
    double evaluate_us = 0;
    double read_back_us = 0;
};
ScriptPhaseTimes test_last_script_phases();

}  // namespace quillery
