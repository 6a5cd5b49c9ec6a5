// The natives that reach beyond the run's own data: the person (prompt), the
// network, the shell, the Kova app, files, the pasteboard, the system opener,
// Markdown, Base64 and dates.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "actions/host.hpp"
#include "base/atomic_file.hpp"
#include "base/text.hpp"
#include "base/uuid.hpp"
#include "domain/draft.hpp"
#include "http/http.hpp"
#include "kova/kova.hpp"
#include "pasteboard/pasteboard.hpp"
#include "paths/paths.hpp"
#include "records/prompt.hpp"
#include "script/base64.hpp"
#include "script/natives.hpp"
#include "shell/opener.hpp"
#include "shell/shell.hpp"
#include "store/settings_store.hpp"
#include "template/dates.hpp"
#include "template/markdown.hpp"
#include "base/version.hpp"

namespace quillery::natives {

namespace fs = std::filesystem;

namespace {

// Output is one compact line. Bytes that are not valid UTF-8, as a command's output may hold,
// become U+FFFD; the library's default handler would throw on them instead.
std::string dump_json(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A path from a script: a leading "~" is the home folder.
fs::path script_path(const std::string& text) { return fs::path(expand_tilde(text)); }

// A script's time argument as whole epoch milliseconds: NaN is 0, fractions
// are cut towards zero, values beyond the 64-bit range are its limits.
std::int64_t whole_ms(double value) {
    // NaN has to go first: it fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value)) return 0;
    constexpr double limit = 9223372036854775808.0;  // 2^63
    // The bounds differ because -2^63 fits in 64 bits and 2^63 does not, so a value equal to
    // `limit` must be caught here too. In between, 1500.9 gives 1500 and -1.9 gives -1.
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(value));
}

}  // namespace

// ---- Identity ----

JSValue new_uuid(NativeCall& call) { return call.text_result(quillery::new_uuid()); }
JSValue title(NativeCall& call) { return call.text_result(derive_title(call.text(0))); }
JSValue body(NativeCall& call) { return call.text_result(draft_body(call.text(0))); }
JSValue version(NativeCall& call) { return call.text_result(app_version()); }
JSValue platform(NativeCall& call) { return call.text_result("macos"); }

// ---- Pasteboard and URLs ----

JSValue get_clipboard(NativeCall& call) {
    PasteboardRead read = read_clipboard_text();
    // A pasteboard without text gives an empty string, so a script cannot tell it from empty text.
    return call.text_result(read.kind == PasteboardRead::Kind::Text ? read.text : std::string());
}

JSValue set_clipboard(NativeCall& call) {
    set_clipboard_text(call.text(0));
    return JS_UNDEFINED;
}

JSValue open_url(NativeCall& call) {
    // Converted before the opener is looked at, so a wrong argument type throws even in a run that
    // has no opener.
    std::string url = call.text(0);
    auto opener = call.env().opener;
    return call.bool_result(opener && opener->open(url));
}

// ---- Blocking natives: each renews the deadline once its wait is over ----

JSValue prompt(NativeCall& call) {
    std::string text = call.text(0);
    auto host = call.state().host;
    auto request = read_prompt_spec_json(text);
    // Nobody is asked in either case, so the deadline is left as it was.
    if (!request || !host) return JS_UNDEFINED;
    auto reply = host->prompt(std::move(*request));
    // Renewed before the reply is checked, so a prompt that brings no reply still gives the script
    // its full time back.
    call.env().deadline->renew();
    if (!reply) return JS_UNDEFINED;
    std::string out;
    write_prompt_result_json(*reply, out);
    return call.text_result(out);
}

JSValue http(NativeCall& call) {
    auto request = nlohmann::json::parse(call.text(0), nullptr, false);
    // With exceptions off, malformed JSON parses to a discarded value; it is passed on as a JSON
    // null, and the script still receives a response object's text rather than a thrown error.
    if (request.is_discarded()) request = nullptr;
    nlohmann::json response = perform_http_request(request);
    call.env().deadline->renew();
    return call.text_result(dump_json(response));
}

// Takes the script text and a JSON array of arguments; the answer is JSON text holding the status
// and both output streams.
JSValue shell(NativeCall& call) {
    std::string script = call.text(0);
    auto parsed = nlohmann::json::parse(call.text(1), nullptr, false);
    std::vector<std::string> args;
    if (parsed.is_array()) {
        for (const auto& element : parsed) {
            // One element that is not a string drops the whole list: ["a", 1, "b"] runs with no
            // arguments, not with "a" alone. Text that is not a JSON array also means no
            // arguments.
            if (!element.is_string()) {
                args.clear();
                break;
            }
            args.push_back(element.get<std::string>());
        }
    }
    // A copy, so that moving it into the call leaves the run's draft intact.
    std::string input = call.state().context.draft.content;
    ShellResult result = run_shell(script, args, std::move(input));
    call.env().deadline->renew();
    return call.text_result(
        dump_json(nlohmann::json{{"status", result.status}, {"stderr", result.stderr}, {"stdout", result.stdout}}));
}

JSValue kova(NativeCall& call) {
    std::string prompt_text = call.text(0);
    // The store is dereferenced unchecked, so the run must have supplied one.
    auto answer = ask_kova(*call.state().store, prompt_text);
    call.env().deadline->renew();
    // A failure comes back as ordinary text; only the prefix sets it apart from an answer.
    return call.text_result(answer ? *answer : "Kova error: " + answer.error().long_form());
}

JSValue kova_available(NativeCall& call) {
    return call.bool_result(find_kova_executable(*call.state().store).has_value());
}

// ---- Files ----

JSValue file_root(NativeCall& call) {
    std::string kind = call.text(0);
    // A setting that cannot be read counts as not set.
    if (auto setting = get_setting(*call.state().store, "files_" + kind); setting && *setting && !(*setting)->empty()) {
        // A configured folder wins for whatever kind was asked, "files_cloud" for "cloud" say, and
        // is returned without being created, unlike the defaults below.
        return call.text_result(expand_tilde(**setting));
    }
    fs::path base;
    if (kind == "cloud") {
        std::string home = home_folder();
        fs::path drive = fs::path(home + "/Library/Mobile Documents/com~apple~CloudDocs");
        std::error_code error;
        // The non-throwing check counts an error as absence, which selects the Documents folder.
        base = fs::exists(drive, error) ? drive / "Quillery" : fs::path(home + "/Documents/Quillery");
    } else {
        // Every kind other than "cloud" shares this folder.
        base = app_data_dir() / "Files";
    }
    std::error_code ignored;  // the path is the answer even when it cannot be made
    fs::create_directories(base, ignored);
    return call.text_result(base.string());
}

JSValue file_read(NativeCall& call) {
    std::ifstream in(script_path(call.text(0)), std::ios::binary);
    if (!in) return JS_UNDEFINED;
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Undefined marks a file that could not be read as text; an empty file gives an empty string.
    if (in.bad() || !is_valid_utf8(bytes)) return JS_UNDEFINED;
    return call.text_result(bytes);
}

JSValue file_write(NativeCall& call) {
    fs::path path = script_path(call.text(0));
    std::string text = call.text(1);
    // A bare name such as "notes.txt" has no parent, so there is no folder to make.
    if (path.has_parent_path()) {
        std::error_code ignored;  // the write below reports what matters
        fs::create_directories(path.parent_path(), ignored);
    }
    return call.bool_result(write_file_atomic(path, text).has_value());
}

JSValue file_exists(NativeCall& call) {
    std::error_code error;
    // Links are followed, so a link whose target is gone counts as not existing.
    fs::file_status status = fs::status(script_path(call.text(0)), error);
    return call.bool_result(!error && fs::exists(status));
}

JSValue file_is_dir(NativeCall& call) {
    std::error_code error;
    fs::file_status status = fs::status(script_path(call.text(0)), error);
    return call.bool_result(!error && fs::is_directory(status));
}

JSValue file_mkdir(NativeCall& call) {
    fs::path path = script_path(call.text(0));
    std::error_code error;
    fs::create_directories(path, error);
    // The folder's presence decides, not the return value of create_directories, which is false
    // for a folder that already exists. Calling this twice therefore gives true both times.
    return call.bool_result(!error && fs::is_directory(path, error));
}

// Lists direct entries only, as full paths in whatever order the file system yields them.
JSValue file_list(NativeCall& call) {
    std::string folder = expand_tilde(call.text(0));
    auto list = nlohmann::json::array();
    std::error_code error;
    fs::directory_iterator it(fs::path(folder), error), end;
    // A missing folder, or a path that is not a folder, looks the same to the script as an empty
    // one.
    if (error) return call.text_result("[]");
    std::string prefix = folder;
    // Both "/a" and "/a/" give entries like "/a/x".
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    for (; it != end; it.increment(error)) {
        // An error partway ends the listing but keeps the entries already gathered.
        if (error) break;
        // A name that is not valid UTF-8 is altered here, so the listed path may not open that
        // file.
        list.push_back(to_valid_utf8(prefix + it->path().filename().string()));
    }
    return call.text_result(dump_json(list));
}

// ---- Text conversions ----

// A text too large to convert comes back as it is, as adjustDate gives back
// a time it cannot move: the natives answer with a value, not an error.
JSValue markdown(NativeCall& call) {
    const std::string text = call.text(0);
    const auto html = markdown_to_html(text);
    return call.text_result(html ? *html : text);
}

JSValue b64(NativeCall& call) {
    std::string text = call.text(0);
    // True encodes, false decodes; a value that is not a boolean throws.
    bool encode = call.flag(1);
    return call.text_result(encode ? base64_encode(text) : base64_decode(text));
}

// ---- Dates ----

JSValue strftime(NativeCall& call) {
    double time = call.number(0);
    std::string format = call.text(1);
    return call.text_result(format_date(local_date_time_from_ms(whole_ms(time)), format));
}

JSValue adjust_date(NativeCall& call) {
    double time = call.number(0);
    std::string adjustment = call.text(1);
    auto moved = apply_date_offset(local_date_time_from_ms(whole_ms(time)), adjustment);
    // Gives back the caller's number itself, fraction included, not the whole milliseconds used
    // for the attempt.
    if (!moved) return call.number_result(time);
    // The division drops anything below a millisecond: 1700000000 seconds and 250999999
    // nanoseconds give 1700000000250.
    return call.number_result(static_cast<double>(moved->seconds * 1000 + moved->nanos / 1'000'000));
}

}  // namespace quillery::natives

