/*
 * Turns a pasted address into a theme, or into an error worded for the user. fetch_theme checks
 * the address, downloads the page under time, size and redirect limits, and hands the body to
 * read_theme_page, which walks the embedded JSON and validates what it takes. theme_fetch_thread
 * runs this off the main thread and passes the outcome through a channel. Its arguments are owned
 * by value, because the detached thread can outlive its caller.
 */
#include "theme/theme_fetch.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "base/waker.hpp"
#include "http/http_get.hpp"
#include "records/json_text.hpp"
#include "theme/colour_map_json.hpp"
#include "theme/web_url.hpp"

namespace quillery {

namespace {

using json = nlohmann::json;

std::unexpected<Error> page_changed() {
    return fail(ErrorKind::Damaged, "Couldn't find a theme on that page (" + theme_gallery_host() + " may have changed)");
}

// The member `key` of an object, or null.
const json* member(const json& value, const char* key) {
    // The result points into `value`, so it is usable only while that JSON lives.
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

// A string member as text; a missing member or another type reads as "".
std::string string_member(const json& value, const char* key, std::size_t max_chars) {
    const json* m = member(value, key);
    return m && m->is_string() ? clean_text(m->get_ref<const std::string&>(), max_chars) : std::string();
}

// Meant for decoded characters, not bytes: in UTF-8, bytes 0x80 to 0x9F also occur inside ordinary
// letters.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string clean_text(std::string_view text, std::size_t max_chars) {
    std::string kept;
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size() && count < max_chars;) {
        const std::size_t start = pos;
        const char32_t c = decode_utf8(text, pos);
        // Dropped characters do not count toward the limit. Trimming comes after the cut, so the
        // result can be shorter: a tab followed by "a bc" with a limit of 2 keeps "a " and returns
        // "a".
        if (is_control(c)) continue;
        kept.append(text.substr(start, pos - start));
        ++count;
    }
    return std::string(trim(kept));
}

Result<VscTheme> read_theme_page(std::string_view page) {
    static constexpr std::string_view MARKER = "window.__remixContext = ";
    const std::size_t at = page.find(MARKER);
    if (at == std::string_view::npos) return page_changed();
    // One value; whatever follows it (the rest of the script and the page) is not ours to read.
    JsonCursor cursor(page.substr(at + MARKER.size()));
    auto context = cursor.value();
    if (!context) return page_changed();

    const json* state = member(*context, "state");
    const json* loader_data = state ? member(*state, "loaderData") : nullptr;
    if (!loader_data || !loader_data->is_object() || loader_data->empty()) return page_changed();
    const json* ext = nullptr;
    const json* th = nullptr;
    // Entries without a results.extensions array are passed over, and only the first extension of
    // each array is looked at. `ext` and `th` point into `context`, which must stay alive and
    // unchanged until the theme is filled in.
    for (const auto& [key, value] : loader_data->items()) {  // key order
        const json* results = member(value, "results");
        const json* extensions = results ? member(*results, "extensions") : nullptr;
        if (!extensions || !extensions->is_array() || extensions->empty()) continue;
        const json& first = extensions->front();
        const json* theme = member(first, "theme");
        if (theme && theme->is_object()) {
            ext = &first;
            th = theme;
            break;
        }
    }
    if (!ext) return page_changed();

    const std::string publisher_id = string_member(*ext, "publisherName", 100);
    const std::string extension_id = string_member(*ext, "name", 100);
    const std::string theme_id = string_member(*th, "name", 200);
    const std::string slug = publisher_id + "." + extension_id;
    // The two parts are tested for emptiness on their own because the joined slug never is empty:
    // a missing publisher would still give ".name".
    if (publisher_id.empty() || extension_id.empty() || !is_valid_segment(slug) || !is_valid_segment(theme_id)) {
        return page_changed();
    }

    VscTheme theme;
    theme.slug = slug;
    theme.theme = theme_id;
    theme.name = string_member(*th, "displayName", 80);
    if (theme.name.empty()) theme.name = theme_id;
    theme.extension = string_member(*ext, "displayName", 80);
    theme.publisher = string_member(*ext, "publisherDisplayName", 80);
    if (const json* colors = member(*th, "colors"); colors && colors->is_object()) {
        theme.colors = filter_colour_map(*colors);
    }
    // Also reached when `colors` is missing or not an object.
    if (!theme.colors.contains("editorBackground")) {
        return fail(ErrorKind::Damaged, "That theme doesn't say what its background colour is");
    }
    return theme;
}

Result<VscTheme> fetch_theme(std::string_view text) {
    // A bad address returns here, before any request is made.
    const std::string address = TRY(parse_theme_url(text));
    const std::string host = theme_gallery_host();

    HttpGet get{.url = address, .user_agent = std::string(THEME_FETCH_USER_AGENT)};
    get.deadline = std::chrono::seconds(THEME_FETCH_SECONDS);
    get.max_body = THEME_PAGE_MAX_BYTES;
    get.https_only = true;
    get.max_redirects = THEME_FETCH_MAX_REDIRECTS;
    // Decides on each redirect target: it must parse, use https and stay on a gallery host, so a
    // redirect cannot lead the fetch to another site.
    get.follow = [](std::string_view target) {
        const auto url = parse_web_url(target);
        return url && url->scheme == "https" && is_gallery_host(url->host);
    };
    if (auto site = test_theme_site()) {
        get.test_ca_file = site->ca_file;
        get.test_connect_to = site->connect_to;
    }

    auto reply = http_get(get);
    if (!reply) return fail(std::move(reply.error()).context("Couldn't reach " + host));
    // Tested before the general range check, which would otherwise report it as a plain refusal.
    if (reply->status == 404) return fail(ErrorKind::NotFound, host + " has no theme at that address");
    if (reply->status < 200 || reply->status > 299) {
        std::string status = std::to_string(reply->status);
        // A status without a known phrase is shown as its number alone.
        if (const std::string_view reason = http_reason_phrase(reply->status); !reason.empty()) {
            status += " " + std::string(reason);
        }
        return fail(ErrorKind::Refused, host + " answered " + status);
    }
    // Checked after the status, so an error reply whose body also failed is reported by its
    // status.
    if (reply->body_error) return fail(std::move(*reply->body_error).context("Couldn't read the theme page"));
    return read_theme_page(to_valid_utf8(reply->body));
}

void theme_fetch_thread(std::string text, Sender<ThemeFetchResult> results, std::shared_ptr<Waker> waker) {
    auto theme = fetch_theme(text);
    ThemeFetchResult result = theme ? ThemeFetchResult(std::move(*theme)) : ThemeFetchResult(theme.error().long_form());
    // The window may have gone; then nobody is waiting for this.
    (void)results.send(std::move(result));
    // The wake follows the send, so the frame it asks for can find the result already in the
    // channel.
    if (waker) waker->wake();
}

bool start_theme_fetch(std::string text, Sender<ThemeFetchResult> results, std::shared_ptr<Waker> waker) {
    try {
        // The thread constructor throws when the system cannot start a thread; the handler turns
        // that into false, and then no result arrives on the channel.
        std::thread(theme_fetch_thread, std::move(text), std::move(results), std::move(waker)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace quillery
