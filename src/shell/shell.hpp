#pragma once
// Shell scripts run through the user's login shell, and the home-folder
// helpers that go with them.
//
//     ShellResult r = run_shell("wc -l", {}, draft.content);
//     if (r.status != 0) report(r.stderr);
//
// The shell is $SHELL when it is set, valid UTF-8 and not empty, else /bin/sh,
// started as `SHELL -lc SCRIPT quillery ARGS...`: a login shell that sees
// "quillery" as $0 and the extra arguments as $1, $2 and so on, with the
// program's environment and working folder.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillery {

// The field names are the stream names; glibc defines stdout and stderr as
// macros that name themselves, so they are plain member names here.
struct ShellResult {
    std::string stdout;  // UTF-8, invalid sequences replaced by U+FFFD
    std::string stderr;  // the same; or why the shell did not run
    // The exit code (0 to 255); -1 when a signal ended the shell, it could not
    // be started, or waiting for it failed.
    int status = -1;
};

// Runs `script` and blocks until the shell exits (no time limit). `input`,
// when given, is fed to the shell's standard input by a detached thread;
// without it the input is closed at once. A shell that stops reading early
// just cuts the input short. Never fails otherwise: a shell that cannot be
// started gives stderr "couldn't start the shell", a failed wait the system's
// error text, both with status -1. A non-zero status is the caller's to judge.
ShellResult run_shell(std::string_view script, const std::vector<std::string>& args,
                      std::optional<std::string> input);

// One exported variable: its name (used unchanged) and its value.
using ShellVariable = std::pair<std::string, std::string>;

// Quotes a value as the template engine's "shell" filter does; an empty result
// makes the exported value empty. The filter is the one implementation of that
// quoting: callers pass it in, so the two can never disagree.
using ShellQuote = std::function<std::string(std::string_view)>;

// The script of a `shell` step: one line `export NAME=QUOTED` per variable, in
// order, followed directly by `command`; run with no extra arguments and
// `input` on standard input.
ShellResult run_shell_step(std::string_view command, std::string input, const std::vector<ShellVariable>& variables,
                           const ShellQuote& quote);

}  // namespace quillery
