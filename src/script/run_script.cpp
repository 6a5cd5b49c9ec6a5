#include <pthread.h>

#include <cassert>
#include <chrono>

#include <functional>
#include <string>

#include "base/text.hpp"
#include "base/time.hpp"
#include "domain/draft.hpp"
#include "script/draft_json.hpp"
#include "script/engine.hpp"
#include "script/natives.hpp"
#include "script/script.hpp"
#include "script/testing.hpp"

namespace quillery {

// The prelude's text, embedded at build time from prelude.js.
extern const std::string_view SCRIPT_PRELUDE;

namespace {

constexpr std::string_view SCRIPT_OPEN = "\n;(function(){\n";
constexpr std::string_view SCRIPT_CLOSE = "\n})();\n";
constexpr std::string_view EPILOGUE = "JSON.stringify({ ed: __ed, draft: draft._json() })";

// The engine stops JavaScript recursion 256 KiB below the stack top it saw
// when it was made; natives called at that depth (SQLite, the Markdown
// renderer, libcurl) need room beyond it, more so under sanitizers.
constexpr std::size_t STACK_NEEDED = 256 * 1024 + 4 * 1024 * 1024;
constexpr std::size_t HELPER_STACK_SIZE = 16 * 1024 * 1024;

thread_local ScriptPhaseTimes last_phases;

double micros_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Bytes of stack left below the caller's frame; 0 when unknown.
std::size_t stack_left() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    void* low = nullptr;
    std::size_t size = 0;
    int got = pthread_attr_getstack(&attr, &low, &size);
    pthread_attr_destroy(&attr);
    if (got != 0) return 0;
    auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    auto bottom = reinterpret_cast<std::uintptr_t>(low);
    return here > bottom ? here - bottom : 0;
}

// Runs `work` on this thread when it has stack enough, else on a helper
// thread with a large stack, and waits for it either way.
void run_with_stack(const std::function<void()>& work) {
    if (stack_left() >= STACK_NEEDED) {
        work();
        return;
    }
    pthread_attr_t attr;
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    bool started = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, HELPER_STACK_SIZE) == 0 &&
                   pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&work)) == 0;
    pthread_attr_destroy(&attr);
    if (!started) {
        // No helper thread: the engine's own stack check still stops runaway
        // recursion as long as this thread has its 256 KiB.
        work();
        return;
    }
    pthread_join(thread, nullptr);
}

}  // namespace

Result<ScriptOutcome> run_script(std::string_view code, RunState& state) {
    Result<ScriptOutcome> answer = fail("script not run");
    ScriptPhaseTimes phases;
    run_with_stack([&] {
        auto phase_start = std::chrono::steady_clock::now();
        auto deadline = std::make_shared<ScriptDeadline>();
        auto engine = Engine::create(deadline);
        if (!engine) {
            answer = fail(engine.error());
            return;
        }
        auto script_state = std::make_shared<ScriptState>();
        script_state->context = std::exchange(state.context, new_template_context(new_draft("")));
        script_state->store = state.store;
        script_state->host = state.host;

        std::optional<Error> problem;
        std::string result_text;
        {
            NativeEnv env{.state = script_state,
                          .deadline = deadline,
                          .opener = state.services ? state.services->opener.get() : nullptr};
            JSContext* context = (*engine)->context();
            if (auto installed = install_natives(context, env); !installed) {
                problem = installed.error();
            } else {
                phases.create_us = micros_since(phase_start);
                phase_start = std::chrono::steady_clock::now();
                std::string source;
                source.reserve(SCRIPT_PRELUDE.size() + code.size() + 128);
                source += SCRIPT_PRELUDE;
                source += SCRIPT_OPEN;
                source += code;
                source += SCRIPT_CLOSE;
                source += EPILOGUE;
                auto value = evaluate_js(context, source);
                if (!value) {
                    problem = value.error();
                } else {
                    if (auto text = js_string_text(context, *value)) result_text = std::move(*text);
                    JS_FreeValue(context, *value);
                }
            }
            engine->reset();  // the context and runtime go, with every native closure
        }
        phases.evaluate_us = micros_since(phase_start);
        phase_start = std::chrono::steady_clock::now();
        // Every holder of the state (the natives' environment, their closures)
        // went with the engine: the context taken from the run goes back to it.
        assert(script_state.use_count() == 1 && "script state still borrowed after the engine went");
        ScriptState& done = *script_state;
        if (problem) {
            done.failure = problem->long_form();
        } else {
            apply_script_result(result_text, done.context);
        }
        phases.read_back_us = micros_since(phase_start);
        state.context = std::move(done.context);
        answer = ScriptOutcome{
            .log = std::move(done.log),
            .queued = std::move(done.queued),
            .failure = std::move(done.failure),
            .load_workspace = std::move(done.load_workspace),
            .open_draft = std::move(done.open_draft),
            .cancelled = done.cancelled,
        };
    });
    last_phases = phases;
    return answer;
}

ScriptPhaseTimes test_last_script_phases() { return last_phases; }

ScriptRunner script_runner() {
    return [](std::string_view code, RunState& state) { return run_script(code, state); };
}

}  // namespace quillery
