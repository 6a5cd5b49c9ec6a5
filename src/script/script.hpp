#pragma once
// Script steps: JavaScript run against an action run's draft on a fresh
// QuickJS engine per step.
//
// The source evaluated is the script prelude (which builds `draft`, `editor`,
// `context` and the rest of the script API over the host functions on `__n`),
// the step's code wrapped in a function, and an epilogue that hands the draft
// and the editor state back as JSON. A script has 120 seconds of its own
// running time, counted again after each prompt, HTTP request, shell command
// or Kova call, and 512 MiB of engine memory. Promise reactions never run.
//
//     const ActionServices services{.opener = opener, .run_script = script_runner()};
//     RunOutcome out = run_action_on_draft(store, host, request, services);

#include <string_view>

#include "actions/run.hpp"
#include "actions/services.hpp"
#include "base/error.hpp"

namespace quillery {

// Runs `code` against the run's state (with its store and host, and its
// services' opener for the scripts' openUrl): its draft, editor text, selection and
// custom tags change in place; everything else the script asks for (log
// lines, queued actions, failure, cancel, a workspace to load, a draft to
// open) is the outcome. A problem inside the script (a throw, the time or
// memory limit, a stack overflow) is the outcome's failure; an error means
// the engine itself could not be made, and then `state` is untouched.
//
// Blocks the calling thread. The engine needs more stack than its own
// 256 KiB check: on a thread with too little left, the script runs on a
// helper thread with a large stack while the caller waits.
Result<ScriptOutcome> run_script(std::string_view code, RunState& state);

// run_script in the shape the action engine takes it.
ScriptRunner script_runner();

}  // namespace quillery
