#pragma once
// Stand-in for the action engine's run types while that module is being
// written on its own branch; replaced by the real header when it lands.

#include <functional>
#include <memory>
#include <string_view>

#include "actions/host.hpp"
#include "actions/script_outcome.hpp"
#include "base/error.hpp"
#include "template/template.hpp"

namespace quillery {

class Store;
class SystemOpener;
struct RunState;

using ScriptRunner = std::function<Result<ScriptOutcome>(std::string_view code, RunState& state)>;

struct ActionServices {
    std::shared_ptr<SystemOpener> opener;
    ScriptRunner run_script;
};

struct RunState {
    TemplateContext context;
    std::shared_ptr<Store> store;
    std::shared_ptr<ActionHost> host;
    ActionServices services;
};

}  // namespace quillery
