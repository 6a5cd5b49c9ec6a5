#pragma once
// Running a program as a child process with its standard streams piped, for
// the shell runner, the Kova call and the system opener.
//
// The child gets exactly three descriptors: its standard input, output and
// error. Everything else this process holds stays behind, whether or not it
// was opened close-on-exec, so a child can never keep a socket or another
// child's pipe alive. Signal dispositions and the signal mask are reset to the
// defaults: the program ignores SIGPIPE, its children must not.
//
//     auto run = run_child({"/usr/bin/env", "printf", "%s", "hi"}, {});
//     if (run) use(run->out, run->status);

#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace quillery {

struct ChildOptions {
    // No value: standard input is the null device. A value: a pipe that a
    // detached thread fills with these bytes and then closes (closed at once
    // when the bytes are empty); a child that stops reading early only cuts
    // the writing short.
    std::optional<std::string> input;
    // Off: standard output and error go to the null device and nothing is read;
    // for programs that hand over to a long-lived process, which would
    // otherwise hold the pipes open until it exits.
    bool capture = true;
    // With capture on: standard error goes to the null device instead of a
    // pipe (programs that chatter there, such as dialog tools).
    bool discard_err = false;
};

struct ChildRun {
    std::string out, err;  // raw bytes, empty when not captured
    int status = -1;       // the exit code, or -1 when a signal ended the child
};

// Starts argv[0] (searched in PATH when it has no slash) with the arguments,
// the program's environment and working folder; reads standard output and
// error to their ends together, so neither pipe can fill and stall the child;
// then waits for it. No time limit. Errors carry the system's description:
// kind Refused when the program could not be started (or its input could not
// be fed), kind Io when it ran but waiting for it failed.
Result<ChildRun> run_child(const std::vector<std::string>& argv, ChildOptions options);

// Body of the thread that feeds a child's standard input: writes all of
// `bytes` to `fd` (repeating writes that a signal interrupted; any other error
// such as a closed reading end ends the writing without a report), then
// closes `fd`. SIGPIPE is blocked in the calling thread first, so a child
// that closed its input cannot end this process whatever the disposition.
void write_child_stdin(std::string bytes, int fd);

}  // namespace quillery
