#include "script/engine.hpp"

#include <atomic>
#include <cmath>

#include "base/text.hpp"
#include "script/testing.hpp"

namespace quillery {

namespace {

// Zero: no test override.
std::atomic<std::int64_t> test_time_limit_ms{0};
std::atomic<std::size_t> test_memory_limit{0};

int interrupt_handler(JSRuntime*, void* opaque) {
    return script_interrupt_check(*static_cast<ScriptDeadline*>(opaque)) ? 1 : 0;
}

}  // namespace

void test_set_script_time_limit(std::optional<std::chrono::milliseconds> limit) {
    test_time_limit_ms = limit ? std::max<std::int64_t>(limit->count(), 1) : 0;
}

void test_set_script_memory_limit(std::optional<std::size_t> bytes) { test_memory_limit = bytes.value_or(0); }

std::chrono::milliseconds script_time_limit() {
    auto test = test_time_limit_ms.load();
    return test ? std::chrono::milliseconds(test) : std::chrono::milliseconds(SCRIPT_TIME_LIMIT);
}

std::size_t script_memory_limit() {
    auto test = test_memory_limit.load();
    return test ? test : SCRIPT_MEMORY_LIMIT;
}

ScriptDeadline::ScriptDeadline() : at_(Clock::now() + script_time_limit()) {}

void ScriptDeadline::renew() {
    std::lock_guard lock(mutex_);
    at_ = Clock::now() + script_time_limit();
}

bool ScriptDeadline::passed() {
    std::lock_guard lock(mutex_);
    return Clock::now() > at_;
}

bool script_interrupt_check(ScriptDeadline& deadline) { return deadline.passed(); }

Result<std::unique_ptr<Engine>> Engine::create(std::shared_ptr<ScriptDeadline> deadline) {
    std::unique_ptr<Engine> engine(new Engine());
    engine->deadline_ = std::move(deadline);
    engine->runtime_ = JS_NewRuntime();
    if (!engine->runtime_) return fail("creating the script engine: out of memory");
    // The runtime records the stack top of the thread that creates it; the
    // default stack-size check stays (size 0 would turn runaway recursion
    // into a crash of the process).
    JS_SetMemoryLimit(engine->runtime_, script_memory_limit());
    JS_SetInterruptHandler(engine->runtime_, interrupt_handler, engine->deadline_.get());
    engine->context_ = JS_NewContext(engine->runtime_);
    if (!engine->context_) return fail("creating the script context: out of memory");
    return engine;
}

Engine::~Engine() {
    if (context_) JS_FreeContext(context_);
    if (runtime_) JS_FreeRuntime(runtime_);
}

std::optional<std::string> js_string_text(JSContext* context, JSValueConst value) {
    if (!JS_IsString(value)) return std::nullopt;
    std::size_t length = 0;
    const char* bytes = JS_ToCStringLen(context, &length, value);
    if (!bytes) {
        // The failed conversion left an exception (out of memory); the caller
        // treats the value as unreadable, so it is dropped.
        JS_FreeValue(context, JS_GetException(context));
        return std::nullopt;
    }
    // Lone surrogates come out as three-byte sequences that are not UTF-8.
    std::string text = to_valid_utf8(std::string_view(bytes, length));
    JS_FreeCString(context, bytes);
    return text;
}

namespace {

// A stack with runs of one line (runaway recursion prints hundreds of
// "at f (eval_script)") keeps each run's first line and counts the rest in a
// line of its own, "… N more", indented as the line repeated.
std::string collapse_repeated_lines(std::string_view stack) {
    std::string out;
    std::size_t pos = 0;
    while (pos < stack.size()) {
        std::size_t end = stack.find('\n', pos);
        std::string_view line = stack.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        std::size_t next = end == std::string_view::npos ? stack.size() : end + 1;
        std::size_t repeats = 0;
        while (next < stack.size()) {
            std::size_t next_end = stack.find('\n', next);
            std::string_view next_line =
                stack.substr(next, next_end == std::string_view::npos ? std::string_view::npos : next_end - next);
            if (next_line != line) break;
            ++repeats;
            next = next_end == std::string_view::npos ? stack.size() : next_end + 1;
        }
        out += line;
        if (repeats > 1) {
            out += '\n';
            out += line.substr(0, line.find_first_not_of(" \t"));
            out += "… " + std::to_string(repeats) + " more";
        } else if (repeats == 1) {
            out += '\n';
            out += line;
        }
        if (stack[next - 1] == '\n') out += '\n';
        pos = next;
    }
    return out;
}

std::string thrown_text(JSContext* context, JSValueConst thrown) {
    if (JS_IsObject(thrown)) {
        JSValue message = JS_GetPropertyStr(context, thrown, "message");
        std::optional<std::string> text;
        if (!JS_IsException(message)) {
            std::size_t length = 0;
            if (const char* bytes = JS_ToCStringLen(context, &length, message)) {
                text = to_valid_utf8(std::string_view(bytes, length));
                JS_FreeCString(context, bytes);
            }
        }
        JS_FreeValue(context, message);
        if (text) {
            JSValue stack = JS_GetPropertyStr(context, thrown, "stack");
            if (auto stack_text = js_string_text(context, stack); stack_text && !stack_text->empty()) {
                *text += '\n';
                *text += collapse_repeated_lines(*stack_text);
            }
            JS_FreeValue(context, stack);
            return *text;
        }
        // Reading the message threw: that exception is not the script's.
        JS_FreeValue(context, JS_GetException(context));
    }
    if (auto text = js_string_text(context, thrown)) return *text;
    return "script error";
}

}  // namespace

Result<JSValue> evaluate_js(JSContext* context, std::string_view source) {
    // JS_Eval needs a zero byte after the source.
    std::string buffer(source);
    JSValue value = JS_Eval(context, buffer.c_str(), buffer.size(), "eval_script",
                            JS_EVAL_TYPE_GLOBAL | JS_EVAL_FLAG_STRICT);
    if (!JS_IsException(value)) return value;
    JSValue thrown = JS_GetException(context);
    std::string text = thrown_text(context, thrown);
    JS_FreeValue(context, thrown);
    return fail(std::move(text));
}

}  // namespace quillery
