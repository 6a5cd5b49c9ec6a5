#pragma once
// The outside services an action run hands work to, chosen by whoever starts
// the run (the program passes the system's, tests their recording stand-ins).
// Kept apart from run.hpp so that the run's interface stays light.

#include <functional>
#include <memory>
#include <string_view>

#include "actions/script_outcome.hpp"
#include "base/error.hpp"

namespace quillery {

class SystemOpener;
struct RunState;

// Runs a script step's code against the run's state (its draft, selection and
// custom tags change in place). An error means the engine itself failed; every
// problem inside the script comes back as the outcome's failure.
using ScriptRunner = std::function<Result<ScriptOutcome>(std::string_view code, RunState& state)>;

struct ActionServices {
    // Opens URLs, mail and revealed folders; without one, opening fails.
    std::shared_ptr<SystemOpener> opener;
    // The script engine; without one, a script step fails.
    ScriptRunner run_script;
};

}  // namespace quillery
