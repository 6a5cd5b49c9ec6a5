#pragma once
// Asking the Kova assistant: its command-line tool, run once per question.
//
//     auto answer = ask_kova(store, "Summarise: " + text);
//     if (!answer) return fail(answer.error());
//
// The settings table steers the call, read afresh each time:
//   kova_path         the tool; when set and not blank (leading "~" expanded)
//                     it is the only candidate
//   kova_permissions  "auto", "full" or "ask" exactly; anything else is "ask"
//   kova_model        passed trimmed after -m when not blank

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace quillery {

class Store;

// The tool's path: kova_path when it is set (and nothing else, even when
// nothing exists there); otherwise the first that exists of
// HOME/.kova/bin/kova, HOME/.kova/bin/kova.exe, /usr/local/bin/kova and
// /opt/homebrew/bin/kova. "Exists" follows symbolic links; a folder counts.
std::optional<std::filesystem::path> find_kova_executable(Store& store);

// Runs `TOOL -p PROMPT --format text --permissions MODE -d WORKDIR [-m MODEL]`
// with standard input on the null device, in the program's environment and
// working folder, and waits without a time limit. WORKDIR is "kova-work" in
// the data folder, created when missing.
//
// The answer is standard output (UTF-8, trimmed) when it is not empty or the
// tool exited with 0, whatever the exit status. Errors: no tool,
// "Kova isn't installed (set its path in Settings ▸ Kova)"; a tool that
// cannot be started or waited for, "couldn't start Kova" with the system's
// error as cause; empty output and a failing exit, the trimmed standard error
// (possibly empty) and nothing else.
Result<std::string> ask_kova(Store& store, std::string_view prompt);

}  // namespace quillery
