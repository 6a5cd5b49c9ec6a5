#pragma once
// Internal to the script module: the state a script's host functions share,
// their calling convention, and their registration on the global `__n`.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <quickjs.h>

#include "actions/script_outcome.hpp"
#include "base/error.hpp"
#include "script/engine.hpp"
#include "template/template.hpp"

namespace quillery {

class ActionHost;
class Store;
class SystemOpener;

// What the natives of one run collect and change. The run's template context
// lives here while the script runs and goes back to the run afterwards.
struct ScriptState {
    TemplateContext context;
    std::vector<std::string> log;
    std::vector<QueuedAction> queued;
    std::optional<std::string> failure;
    std::optional<std::string> load_workspace;
    std::optional<std::string> open_draft;
    bool cancelled = false;
    // The run's, for its duration.
    Store* store = nullptr;
    ActionHost* host = nullptr;
};

// What the natives of one run hold: the state, the deadline that the blocking
// natives renew, and the system opener of openUrl (none: opening fails).
// Owned by run_script and set as the context's opaque pointer; released with
// the engine, so no native outlives its run.
struct NativeEnv {
    std::shared_ptr<ScriptState> state;
    std::shared_ptr<ScriptDeadline> deadline;
    SystemOpener* opener = nullptr;  // the run's, for its duration
};

// Thrown inside a native for a misuse the script must see (too few
// arguments, a wrong type); the registration turns it into a JavaScript Error
// with this message. Never leaves the module.
struct NativeThrow {
    std::string message;
};

// One call of a native: converted arguments and the run's environment.
class NativeCall {
public:
    NativeCall(JSContext* context, std::span<JSValueConst> args, NativeEnv& env)
        : context_(context), args_(args), env_(env) {}

    JSContext* context() const { return context_; }
    NativeEnv& env() const { return env_; }
    ScriptState& state() const { return *env_.state; }

    // Argument `i` as text / flag / number; any other JavaScript type throws
    // "Error converting from js '{type}' into type '{wanted}'".
    std::string text(std::size_t i) const;
    bool flag(std::size_t i) const;
    double number(std::size_t i) const;

    // Results.
    JSValue text_result(std::string_view text) const;
    JSValue bool_result(bool value) const;
    JSValue number_result(double value) const;

private:
    JSContext* context_;
    std::span<JSValueConst> args_;
    NativeEnv& env_;
};

using NativeFunction = JSValue (*)(NativeCall&);

struct NativeEntry {
    const char* name;
    int params;
    NativeFunction function;
};

// Creates the object of every native in registration order and sets it as the
// global `__n`. `env` must outlive the context. Fails with the engine's
// message when an object or property cannot be made.
Result<void> install_natives(JSContext* context, NativeEnv& env);

// The natives that reach outside the run (system_natives.cpp).
namespace natives {
JSValue new_uuid(NativeCall& call);
JSValue title(NativeCall& call);
JSValue body(NativeCall& call);
JSValue version(NativeCall& call);
JSValue platform(NativeCall& call);
JSValue get_clipboard(NativeCall& call);
JSValue set_clipboard(NativeCall& call);
JSValue open_url(NativeCall& call);
JSValue prompt(NativeCall& call);
JSValue http(NativeCall& call);
JSValue file_root(NativeCall& call);
JSValue file_read(NativeCall& call);
JSValue file_write(NativeCall& call);
JSValue file_exists(NativeCall& call);
JSValue file_is_dir(NativeCall& call);
JSValue file_mkdir(NativeCall& call);
JSValue file_list(NativeCall& call);
JSValue shell(NativeCall& call);
JSValue kova(NativeCall& call);
JSValue kova_available(NativeCall& call);
JSValue markdown(NativeCall& call);
JSValue b64(NativeCall& call);
JSValue strftime(NativeCall& call);
JSValue adjust_date(NativeCall& call);
}  // namespace natives

}  // namespace quillery
