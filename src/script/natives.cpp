/*
 * Puts the host's functions within a script's reach as methods of the global `__n`.
 * install_natives ties the environment to the context and turns each table entry into a JS
 * function that carries its index; a call then passes through trampoline, which checks the
 * argument count, wraps the arguments in a NativeCall and turns C++ exceptions into JS ones.
 * Drafts, lists and requests cross as JSON text, not as JS objects. Natives such as cancel, fail
 * and queueAction only record something in the run's state and return, so the script runs on after
 * them.
 */
#include "script/natives.hpp"

#include <array>
#include <exception>
#include <string>

#include "actions/host.hpp"
#include "actions/run.hpp"
#include "base/text.hpp"
#include "query/list.hpp"
#include "records/action.hpp"
#include "records/enums.hpp"
#include "records/workspace.hpp"
#include "script/draft_json.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "store/versions.hpp"

namespace quillery {

namespace {

const char* type_name(JSContext* context, JSValueConst value) {
    switch (JS_VALUE_GET_TAG(value)) {
    case JS_TAG_UNDEFINED: return "undefined";
    case JS_TAG_NULL: return "null";
    case JS_TAG_BOOL: return "bool";
    case JS_TAG_INT: return "int";
    case JS_TAG_FLOAT64: return "float";
    case JS_TAG_STRING: return "string";
    case JS_TAG_SYMBOL: return "symbol";
    case JS_TAG_BIG_INT: return "bigint";
    case JS_TAG_BIG_FLOAT: return "bigfloat";
    case JS_TAG_BIG_DECIMAL: return "bigdecimal";
    case JS_TAG_OBJECT: return JS_IsFunction(context, value) ? "function" : "object";
    default: return "unknown";
    }
}

// Passing 5 where a string is wanted reads "Error converting from js 'int' into type 'string'".
// The throw leaves the native at once and becomes a JS error in trampoline, so callers need no
// check after it.
[[noreturn]] void conversion_error(JSContext* context, JSValueConst value, const char* wanted) {
    throw NativeThrow{std::string("Error converting from js '") + type_name(context, value) + "' into type '" +
                      wanted + "'"};
}

// Returns the engine's exception marker with the new Error pending; the native must hand that
// value back to the engine. JS_Throw takes over `error`, so nothing is freed here. If the Error
// cannot be made, the exception from that failure is already pending and is passed on instead.
JSValue throw_error(JSContext* context, const std::string& message) {
    JSValue error = JS_NewError(context);
    if (JS_IsException(error)) return error;
    JS_DefinePropertyValueStr(context, error, "message", JS_NewStringLen(context, message.data(), message.size()),
                              JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE);
    return JS_Throw(context, error);
}

// JSON text from a script; text that is not JSON reads as null.
nlohmann::json parse_or_null(std::string_view text) {
    auto value = nlohmann::json::parse(text, nullptr, false);
    return value.is_discarded() ? nlohmann::json() : value;
}

// With the replace handler, bytes that are not UTF-8 come out as U+FFFD. The default handler would
// throw, and one bad byte in a draft would fail the whole call.
std::string dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Store reads as the natives see them: nothing found is undefined (or a
// shorter list); a read that failed throws its error into the script, so a
// script never takes a broken library for an empty one.
template <class T>
T read_or_throw(Result<T>&& read) {
    if (!read) throw NativeThrow{read.error().long_form()};
    return std::move(*read);
}

std::optional<Draft> draft_or_none(Store& store, std::string_view uuid) {
    return read_or_throw(load_draft(store, uuid));
}

std::optional<Action> action_or_none(Store& store, std::string_view name) {
    return read_or_throw(find_action_by_name(store, name));
}

JSValue draft_result(NativeCall& call, const Draft& draft) {
    return call.text_result(dump(draft_to_script_json(draft)));
}

JSValue drafts_result(NativeCall& call, const std::vector<Draft>& drafts) {
    auto list = nlohmann::json::array();
    for (const auto& draft : drafts) list.push_back(draft_to_script_json(draft));
    return call.text_result(dump(list));
}

// ---- The run's draft and the editor state ----

JSValue current_draft(NativeCall& call) { return draft_result(call, call.state().context.draft); }

// Both ends of the selection are converted, since a length in characters does not tell how many
// units they take. In "a", U+1F600, "b" with start 1 and length 1 the ends are units 1 and 3, so
// "len" is 2. "dirty" starts as false, and apply_script_result takes the editor text over only
// when it comes back true.
JSValue editor_state(NativeCall& call) {
    const auto& ctx = call.state().context;
    const std::string& text = ctx.draft.content;
    std::size_t start = chars_to_utf16(text, ctx.selection_start);
    std::size_t end = chars_to_utf16(text, ctx.selection_start + ctx.selection_length);
    return call.text_result(
        dump(nlohmann::json{{"text", text}, {"start", start}, {"len", end - start}, {"dirty", false}}));
}

// ---- Reading drafts ----

JSValue get_draft(NativeCall& call) {
    std::string uuid = call.text(0);
    auto& state = call.state();
    // The run's own draft comes from memory, with changes the store may not have yet.
    if (uuid == state.context.draft.uuid) return draft_result(call, state.context.draft);
    auto draft = draft_or_none(*state.store, uuid);
    return draft ? draft_result(call, *draft) : JS_UNDEFINED;
}

JSValue by_title(NativeCall& call) {
    std::string title = call.text(0);
    auto& store = *call.state().store;
    std::string_view wanted = trim(title);
    std::vector<Draft> drafts;
    const auto found = read_or_throw(find_by_title(store, title));
    for (const auto& summary : found) {
        if (!ascii_iequals(summary.title, wanted)) continue;
        // A draft that is gone by the time of this second read is left out, while a read that
        // fails throws.
        if (auto draft = draft_or_none(store, summary.uuid)) drafts.push_back(std::move(*draft));
    }
    return drafts_result(call, drafts);
}

// Builds one query text and its order from a JSON request. Members that are missing or of the
// wrong type take their defaults, so text that is not a JSON object gives an empty query on
// Tab::All, sorted by Modified, descending. The request
// {"q":"milk","tags":["home"],"omit":["old"]} becomes the query: milk tag:"home" -tag:"old".
JSValue query(NativeCall& call) {
    nlohmann::json request = parse_or_null(call.text(0));
    auto string_member = [&](const char* key, std::string fallback) {
        if (request.is_object()) {
            auto it = request.find(key);
            if (it != request.end() && it->is_string()) return it->get<std::string>();
        }
        return fallback;
    };
    auto strings_member = [&](const char* key) {
        std::vector<std::string> out;
        if (!request.is_object()) return out;
        auto it = request.find(key);
        if (it == request.end() || !it->is_array()) return out;
        for (const auto& element : *it) {
            if (element.is_string()) out.push_back(element.get<std::string>());
        }
        return out;
    };
    std::string text = string_member("q", "");
    for (const auto& tag : strings_member("tags")) text += " tag:\"" + tag + "\"";
    for (const auto& tag : strings_member("omit")) text += " -tag:\"" + tag + "\"";
    std::string sort = string_member("sort", "modified");
    SortBy key = sort == "title" || sort == "name" ? SortBy::Title
                 : sort == "created"               ? SortBy::Created
                 : sort == "accessed"              ? SortBy::Accessed
                                                   : SortBy::Modified;
    bool descending = true;
    if (request.is_object()) {
        auto it = request.find("desc");
        if (it != request.end() && it->is_boolean()) descending = it->get<bool>();
    }
    ListRequest list;
    list.query = std::move(text);
    list.tab = parse_tab(string_member("filter", "all")).value_or(Tab::All);
    list.sort = std::pair{key, descending};
    return drafts_result(call, read_or_throw(list_full_drafts(*call.state().store, list)));
}

// ---- Writing drafts and versions ----

JSValue save_draft_native(NativeCall& call) {
    nlohmann::json json = parse_or_null(call.text(0));
    std::string target;
    if (json.is_object()) {
        auto it = json.find("uuid");
        if (it != json.end() && it->is_string()) target = it->get<std::string>();
    }
    auto& state = call.state();
    auto& store = *state.store;
    // The run's own draft is built on the copy in memory, another one on what the store holds.
    // Members the script left out thus keep their present values.
    if (target == state.context.draft.uuid) {
        Draft draft = apply_script_draft_json(json, state.context.draft);
        // Set before the save, so that later calls such as getDraft and editorState see the
        // script's changes even when nothing is stored.
        state.context.draft = draft;
        // A run's draft that was never stored is not created while blank.
        auto exists = draft_exists(store, draft.uuid);
        // A draft already in the store may be saved blank, which lets a script empty it. When the
        // existence check itself fails, a blank draft is not saved.
        if (!is_blank(draft.content) || (exists && *exists)) {
            // Failures are not the script's to see.
            if (save_draft(store, draft)) note_run_saved(draft);
        }
    } else {
        auto base = read_or_throw(load_draft(store, target));
        Draft draft = apply_script_draft_json(json, std::move(base));
        if (save_draft(store, draft)) note_run_saved(draft);  // failures are not the script's to see
    }
    // A stored draft that could not be read is left alone (the read's error
    // is thrown): writing the script's members onto a blank draft would
    // replace it.
    return call.text_result(target);
}

JSValue versions(NativeCall& call) {
    std::string uuid = call.text(0);
    auto list = nlohmann::json::array();
    const auto found = read_or_throw(draft_versions(*call.state().store, uuid));
    for (const auto& version : found) {
        list.push_back(nlohmann::json{
            {"content", version.content}, {"createdAt", version.created_at}, {"uuid", version.draft_uuid}});
    }
    return call.text_result(dump(list));
}

JSValue save_version(NativeCall& call) {
    std::string uuid = call.text(0);
    ignore_result(save_version_now(*call.state().store, uuid));  // failures are not the script's to see
    return JS_UNDEFINED;
}

// ---- Template tags ----

JSValue set_tag(NativeCall& call) {
    std::string key = call.text(0);
    std::string value = call.text(1);
    call.state().context.custom_tags[std::move(key)] = std::move(value);
    return JS_UNDEFINED;
}

JSValue get_tag(NativeCall& call) {
    std::string tag = call.text(0);
    auto value = eval_template_tag(tag, call.state().context);
    return value ? call.text_result(*value) : JS_UNDEFINED;
}

JSValue template_native(NativeCall& call) {
    std::string text = call.text(0);
    nlohmann::json json = parse_or_null(call.text(1));
    const auto& run = call.state().context;
    // The script's draft goes into a copy, so neither the JSON members nor a change
    // expand_template makes to its context reaches the run. JSON that is not an object leaves the
    // run's draft as the one expanded.
    TemplateContext copy = run;
    copy.draft = apply_script_draft_json(json, run.draft);
    return call.text_result(expand_template(text, copy));
}

// ---- The run's outcome ----

JSValue message(NativeCall& call) {
    // Both arguments are read before the host is looked at, so a wrong type throws with or without
    // a host.
    std::string kind = call.text(0);
    std::string text = call.text(1);
    auto host = call.state().host;
    if (host) host->message(kind, text);
    return JS_UNDEFINED;
}

JSValue log(NativeCall& call) {
    call.state().log.push_back(call.text(0));
    return JS_UNDEFINED;
}

JSValue cancel(NativeCall& call) {
    std::string text = call.text(0);
    auto& state = call.state();
    state.cancelled = true;
    if (!text.empty()) state.log.push_back("cancelled: " + text);
    return JS_UNDEFINED;
}

JSValue fail_native(NativeCall& call) {
    // There is one slot, so a second call replaces the first message. openDraft and workspace keep
    // their last argument in the same way, and neither looks it up here.
    call.state().failure = call.text(0);
    return JS_UNDEFINED;
}

JSValue open_draft(NativeCall& call) {
    call.state().open_draft = call.text(0);
    return JS_UNDEFINED;
}

JSValue workspace(NativeCall& call) {
    call.state().load_workspace = call.text(0);
    return JS_UNDEFINED;
}

// The action must exist at the time of the call: an unknown name gives false and queues nothing,
// while a store that cannot be read throws. The draft's uuid is not looked up, and an empty one is
// kept as no uuid.
JSValue queue_action(NativeCall& call) {
    std::string action = call.text(0);
    std::string uuid = call.text(1);
    auto& state = call.state();
    if (!action_or_none(*state.store, action)) return call.bool_result(false);
    state.queued.push_back(QueuedAction{
        .action_name = std::move(action),
        .draft_uuid = uuid.empty() ? std::nullopt : std::optional<std::string>(std::move(uuid)),
    });
    return call.bool_result(true);
}

// ---- Workspaces and actions ----

JSValue workspace_find(NativeCall& call) {
    std::string name = call.text(0);
    auto workspace = find_workspace_by_name(read_or_throw(load_workspaces(*call.state().store)), name);
    if (!workspace) return JS_UNDEFINED;
    std::string out;
    write_workspace_json(*workspace, out);
    return call.text_result(out);
}

JSValue workspace_all(NativeCall& call) {
    const auto workspaces = read_or_throw(load_workspaces(*call.state().store));
    // The array is joined by hand because write_workspace_json appends finished JSON text to
    // `out`; without workspaces the result is "[]".
    std::string out = "[";
    bool first = true;
    for (const auto& workspace : workspaces) {
        if (!first) out += ',';
        first = false;
        write_workspace_json(workspace, out);
    }
    out += ']';
    return call.text_result(out);
}

JSValue action_find(NativeCall& call) {
    std::string name = call.text(0);
    auto action = action_or_none(*call.state().store, name);
    if (!action) return JS_UNDEFINED;
    return call.text_result(
        dump(nlohmann::json{{"description", action->description}, {"name", action->name}, {"uuid", action->uuid}}));
}

// The 45 natives in their registration order; scripts and the prelude see
// them as methods of `__n` with `length` = params.
constexpr std::array<NativeEntry, 45> NATIVES{{
    {"currentDraft", 0, current_draft},
    {"editorState", 0, editor_state},
    {"newUuid", 0, natives::new_uuid},
    {"title", 1, natives::title},
    {"body", 1, natives::body},
    {"version", 0, natives::version},
    {"platform", 0, natives::platform},
    {"getDraft", 1, get_draft},
    {"byTitle", 1, by_title},
    {"query", 1, query},
    {"saveDraft", 1, save_draft_native},
    {"versions", 1, versions},
    {"saveVersion", 1, save_version},
    {"setTag", 2, set_tag},
    {"getTag", 1, get_tag},
    {"template", 2, template_native},
    {"getClipboard", 0, natives::get_clipboard},
    {"setClipboard", 1, natives::set_clipboard},
    {"openUrl", 1, natives::open_url},
    {"message", 2, message},
    {"log", 1, log},
    {"cancel", 1, cancel},
    {"fail", 1, fail_native},
    {"prompt", 1, natives::prompt},
    {"http", 1, natives::http},
    {"fileRoot", 1, natives::file_root},
    {"fileRead", 1, natives::file_read},
    {"fileWrite", 2, natives::file_write},
    {"fileExists", 1, natives::file_exists},
    {"fileIsDir", 1, natives::file_is_dir},
    {"fileMkdir", 1, natives::file_mkdir},
    {"fileList", 1, natives::file_list},
    {"shell", 2, natives::shell},
    {"kova", 1, natives::kova},
    {"kovaAvailable", 0, natives::kova_available},
    {"openDraft", 1, open_draft},
    {"workspace", 1, workspace},
    {"queueAction", 2, queue_action},
    {"workspaceFind", 1, workspace_find},
    {"workspaceAll", 0, workspace_all},
    {"actionFind", 1, action_find},
    {"markdown", 1, natives::markdown},
    {"b64", 2, natives::b64},
    {"strftime", 2, natives::strftime},
    {"adjustDate", 2, natives::adjust_date},
}};

// The one C function behind each native: `magic` is the index that install_natives stored, which
// keeps it within NATIVES. Exceptions have to end here, because the caller is QuickJS, which is C
// code, and a C++ exception must not unwind through its frames.
JSValue trampoline(JSContext* context, JSValueConst, int argc, JSValueConst* argv, int magic, JSValue*) {
    const NativeEntry& native = NATIVES[static_cast<std::size_t>(magic)];
    // NativeCall indexes its arguments without a bounds check, so this test keeps args_[i] in
    // range, provided a native asks only for an i below its `params`. setTag("a") fails with
    // "Error calling function with 1 argument(s) while 2 where expected". Surplus arguments are
    // let through.
    if (argc < native.params) {
        return throw_error(context, "Error calling function with " + std::to_string(argc) + " argument(s) while " +
                                        std::to_string(native.params) + " where expected");
    }
    auto* env = static_cast<NativeEnv*>(JS_GetContextOpaque(context));
    try {
        NativeCall call(context, std::span<JSValueConst>(argv, static_cast<std::size_t>(argc)), *env);
        return native.function(call);
    } catch (const NativeThrow& thrown) {
        return throw_error(context, thrown.message);
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, so that the script gets the engine's own
        // out-of-memory error and no message string has to be built.
        return JS_ThrowOutOfMemory(context);
    } catch (const std::exception& error) {
        // A library below threw where it should not; the script fails
        // rather than the process.
        return throw_error(context, error.what());
    }
}

}  // namespace

// Takes strings only and converts nothing: a number or an object throws, so no toString of the
// script runs inside a native.
std::string NativeCall::text(std::size_t i) const {
    JSValueConst value = args_[i];
    if (!JS_IsString(value)) conversion_error(context_, value, "string");
    auto text = js_string_text(context_, value);
    // The value is a string, so its conversion failed, and js_string_text has already dropped the
    // engine's exception; this error takes its place.
    if (!text) throw NativeThrow{"Error converting from js 'string' into type 'string'"};
    return std::move(*text);
}

bool NativeCall::flag(std::size_t i) const {
    JSValueConst value = args_[i];
    if (!JS_IsBool(value)) conversion_error(context_, value, "bool");
    return JS_VALUE_GET_BOOL(value) != 0;
}

// The value is known to be a number at the conversion, so JS_ToFloat64 runs no script code such as
// valueOf and its status is not needed.
double NativeCall::number(std::size_t i) const {
    JSValueConst value = args_[i];
    if (!JS_IsNumber(value)) conversion_error(context_, value, "number");
    double out = 0;
    JS_ToFloat64(context_, &out, value);
    return out;
}

JSValue NativeCall::text_result(std::string_view text) const {
    return JS_NewStringLen(context_, text.data(), text.size());
}

JSValue NativeCall::bool_result(bool value) const { return JS_NewBool(context_, value); }

JSValue NativeCall::number_result(double value) const { return JS_NewFloat64(context_, value); }

// Only the address of `env` is kept, so `env` must live as long as script code can call a native
// on this context.
Result<void> install_natives(JSContext* context, NativeEnv& env) {
    JS_SetContextOpaque(context, &env);
    JSValue object = JS_NewObject(context);
    if (JS_IsException(object)) return fail("creating the natives object: out of memory");
    for (std::size_t i = 0; i < NATIVES.size(); ++i) {
        const NativeEntry& native = NATIVES[i];
        JSValue function = JS_NewCFunctionData(context, trampoline, native.params, static_cast<int>(i), 0, nullptr);
        // JS_DefinePropertyValueStr takes over `function` even when it fails, so only `object` is
        // left to free. The test on the left keeps an exception marker from being stored as a
        // property.
        if (JS_IsException(function) ||
            JS_DefinePropertyValueStr(context, object, native.name, function, JS_PROP_C_W_E) < 0) {
            JS_FreeValue(context, JS_GetException(context));
            JS_FreeValue(context, object);
            return fail(std::string("defining the native ") + native.name + ": out of memory");
        }
        // JS_NewCFunctionData names nothing: the function's name is its key.
        JSValue named = JS_GetPropertyStr(context, object, native.name);
        JS_DefinePropertyValueStr(context, named, "name", JS_NewString(context, native.name), JS_PROP_CONFIGURABLE);
        JS_FreeValue(context, named);
    }
    JSValue global = JS_GetGlobalObject(context);
    // Takes over `object`, also on failure, so the error path below clears the pending exception
    // and must not free the object again.
    int defined = JS_SetPropertyStr(context, global, "__n", object);
    JS_FreeValue(context, global);
    if (defined < 0) {
        JS_FreeValue(context, JS_GetException(context));
        return fail("defining __n: out of memory");
    }
    return {};
}

}  // namespace quillery
