#pragma once
// Internal to the script module: the QuickJS engine underneath a script run.
// One Engine per run; it lives on the thread that evaluates the script.

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <quickjs.h>

#include "base/error.hpp"

namespace quillery {

// A script's own running time before the engine stops it, counted from the
// engine's start and again from the return of each blocking native.
inline constexpr std::chrono::seconds SCRIPT_TIME_LIMIT{120};
// The engine's allocation ceiling per run.
inline constexpr std::size_t SCRIPT_MEMORY_LIMIT = 512ull * 1024 * 1024;

// The run's deadline, shared by the interrupt handler and the blocking
// natives; the mutex guards the one instant.
class ScriptDeadline {
public:
    using Clock = std::chrono::steady_clock;
    // Armed at now + the time limit.
    ScriptDeadline();
    // Moves the deadline to now + the time limit (after a blocking native).
    void renew();
    // True when the current instant is strictly later than the deadline.
    bool passed();

private:
    std::mutex mutex_;
    Clock::time_point at_;
};

// The engine's interrupt handler: true stops the script.
bool script_interrupt_check(ScriptDeadline& deadline);

// The time limit and memory ceiling in force (the constants above unless a
// test shortened them, see script/testing.hpp).
std::chrono::milliseconds script_time_limit();
std::size_t script_memory_limit();

// A runtime with its memory ceiling and interrupt handler and one context with
// every standard built-in object. The engine's own stack check stays at its
// default size.
class Engine {
public:
    // Fails with the engine's words when the runtime or context cannot be made.
    static Result<std::unique_ptr<Engine>> create(std::shared_ptr<ScriptDeadline> deadline);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    JSContext* context() const { return context_; }

private:
    Engine() = default;
    JSRuntime* runtime_ = nullptr;
    JSContext* context_ = nullptr;
    std::shared_ptr<ScriptDeadline> deadline_;
};

// Evaluates `source` as strict global code named "eval_script". The final
// value belongs to the caller (JS_FreeValue). A thrown value becomes an error
// whose only message is: an object's `message` (plus "\n" and its `stack` when
// that is a non-empty string), a thrown string itself, or "script error".
Result<JSValue> evaluate_js(JSContext* context, std::string_view source);

// The text of a string value (invalid sequences replaced); none for any other
// value or when the conversion fails.
std::optional<std::string> js_string_text(JSContext* context, JSValueConst value);

}  // namespace quillery
