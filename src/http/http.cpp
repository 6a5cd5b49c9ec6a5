/*
 * Runs one HTTP request described by a JSON object and answers with a JSON object, turning
 * exceptions into error answers. The request's members become an address, headers, credentials and
 * a body, and the first thing that cannot be built is kept as the error. Only when there is none
 * does libcurl get them and block until the exchange ends. Its callbacks collect headers and body
 * in an Exchange on the stack, from which the answer is made. Each call has its own curl handle;
 * the global initialisation of libcurl is shared and has to come first.
 */
#include "http/http.hpp"

#include <algorithm>
#include <cmath>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "http/curl_common.hpp"
#include "http/response_headers.hpp"
#include "base/version.hpp"

namespace quillery {

namespace {

using json = nlohmann::json;
using http_detail::CurlPtr;
using http_detail::global_init_ok;
using http_detail::open_socket;

// Seconds. A request's own timeout is forced into the range from MIN to MAX, so 0 becomes 1 and
// 3600 becomes 600.
constexpr double DEFAULT_TIMEOUT_S = 60;
constexpr double MIN_TIMEOUT_S = 1;
constexpr double MAX_TIMEOUT_S = 600;
constexpr long MAX_REDIRECTS = 10;

// The answer when no usable response came: statusCode is 0 and, unlike in a real response, there
// is no "headers" member.
json error_response(std::string error) {
    json r = json::object();
    r["success"] = false;
    r["statusCode"] = 0;
    r["responseText"] = "";
    r["error"] = std::move(error);
    return r;
}

// The member `key` of `request` when it has the JSON type `type`.
const json* member(const json& request, const char* key, json::value_t type) {
    // A member of another type counts as absent, so "url": 5 reads like no url at all. The pointer
    // returned refers into request, which must outlive it.
    if (!request.is_object()) return nullptr;
    auto it = request.find(key);
    if (it == request.end()) return nullptr;
    if (it->type() == type) return &*it;
    // Integers and fractions are all numbers.
    if (type == json::value_t::number_float && it->is_number()) return &*it;
    return nullptr;
}

// One line without added spaces. By default dump throws on a string that is not valid UTF-8; the
// replace handler puts U+FFFD there instead.
std::string compact(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// A string gives its own characters without quotes, everything else its JSON text: 5 gives 5 and
// null gives null.
std::string value_text(const json& value) { return value.is_string() ? value.get<std::string>() : compact(value); }

// RFC 9110 token characters: methods and header names.
bool is_token(std::string_view text) {
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
               std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

// Tab, and every byte from space up except DEL: no line breaks or NULs that
// could end the header early and start another.
bool is_header_value(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == '\t' || (u >= 0x20 && u != 0x7F);
    });
}

// application/x-www-form-urlencoded.
void form_encode(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || c == '*' || c == '-' ||
            c == '.' || c == '_') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // High half of the byte first: "é" is C3 A9 in UTF-8 and becomes %C3%A9.
            out += HEX[u >> 4];
            out += HEX[u & 15];
        }
    }
}

// The members of an object as form pairs, in key order.
std::string form_pairs(const json& object) {
    std::string out;
    for (const auto& [key, value] : object.items()) {
        // Holds for an empty key too, since its pair still leaves "=" in out.
        if (!out.empty()) out += '&';
        form_encode(out, key);
        out += '=';
        form_encode(out, value_text(value));
    }
    return out;
}

std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
    char* raw = nullptr;
    // A part the address lacks, such as a query, is an error code here and gives nullopt; the
    // callers choose what stands in for it.
    if (curl_url_get(url, part, &raw, 0) != CURLUE_OK) return std::nullopt;
    // libcurl allocated raw, so curl_free has to release it; owned does so even when making the
    // string throws.
    CurlPtr<char> owned(raw);
    return std::string(raw);
}

// The parsed address with the parameters appended to its query.
struct Address {
    std::string url;       // what is requested
    std::string redacted;  // the same without user information, for error texts
};

std::expected<Address, std::string> build_address(const std::string& text, const json* parameters) {
    if (text.empty()) return std::unexpected("empty address");
    // c_str() below would end at the NUL and the rest of the address would be dropped silently.
    if (text.find('\0') != std::string::npos) return std::unexpected("invalid address");
    CurlPtr<CURLU> url(curl_url());
    if (!url) return std::unexpected("out of memory");
    // With no flags libcurl guesses no scheme, so "example.com/a" is refused here.
    if (const CURLUcode rc = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0); rc != CURLUE_OK) {
        return std::unexpected(curl_url_strerror(rc));
    }
    const auto scheme = url_part(url.get(), CURLUPART_SCHEME);
    if (!scheme || (*scheme != "http" && *scheme != "https")) return std::unexpected("URL scheme is not allowed");

    if (parameters != nullptr) {
        std::string query = url_part(url.get(), CURLUPART_QUERY).value_or("");
        const std::string pairs = form_pairs(*parameters);
        if (!pairs.empty()) query += (query.empty() ? "" : "&") + pairs;
        // Setting the query part alone would lower-case its percent escapes:
        // the whole address is set again instead. The fragment is never sent.
        curl_url_set(url.get(), CURLUPART_QUERY, nullptr, 0);
        curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0);
        std::string with_query = url_part(url.get(), CURLUPART_URL).value_or("");
        if (!query.empty()) with_query += "?" + query;
        if (curl_url_set(url.get(), CURLUPART_URL, with_query.c_str(), 0) != CURLUE_OK) {
            return std::unexpected("invalid query");
        }
    }

    Address address;
    address.url = url_part(url.get(), CURLUPART_URL).value_or(text);
    curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_OPTIONS, nullptr, 0);
    address.redacted = url_part(url.get(), CURLUPART_URL).value_or("");
    return address;
}

// What arrives while the exchange runs.
struct Exchange {
    std::string body;
    ResponseHeaders head;
};

// libcurl hands the body over in pieces, so each is appended. Returning fewer bytes than were
// received would make it abort the transfer; on_header follows the same rule.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<Exchange*>(user)->body.append(data, size * count);
    return size * count;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<Exchange*>(user)->head.take_line(std::string_view(data, size * count));
    return size * count;
}

// A response whose headers arrived in full and that was not going to be
// followed to another address: a failure after this point is a failure to
// read the body, not of the exchange.
bool final_response_arrived(const ResponseHeaders& head, CURLcode rc) {
    // A status below 200 is an interim answer such as 100 Continue, with the real one still to
    // come.
    if (rc == CURLE_TOO_MANY_REDIRECTS || !head.complete() || head.status() < 200) return false;
    // A 3xx without a Location, such as 304, leads nowhere else and counts as final.
    const bool redirect = head.status() >= 300 && head.status() < 400 && head.headers().contains("location");
    return !redirect;
}

json perform(const json& request) {
    // 1. The members read up front.
    const json* url_member = member(request, "url", json::value_t::string);
    const std::string url_text = url_member ? url_member->get<std::string>() : "";
    const json* method_member = member(request, "method", json::value_t::string);
    // Upper-cased so that the comparisons with POST, HEAD and GET further down hold for "post"
    // too.
    const std::string method = to_upper(method_member ? method_member->get<std::string>() : "GET");
    const json* timeout_member = member(request, "timeout", json::value_t::number_float);
    const double timeout = std::clamp(timeout_member ? timeout_member->get<double>() : DEFAULT_TIMEOUT_S,
                                      MIN_TIMEOUT_S, MAX_TIMEOUT_S);

    // 2. A client for this request alone.
    if (!global_init_ok()) return error_response("couldn't create the HTTP client");
    CurlPtr<CURL> curl(curl_easy_init());
    if (!curl) return error_response("couldn't create the HTTP client");
    CURL* h = curl.get();

    // 3. The method before the address.
    if (!is_token(method)) return error_response("bad method");

    // 4-8. What cannot be built is reported once everything was looked at,
    // always before anything is sent.
    std::string build_error;
    // Keeps only the first problem, so a bad address hides a bad header found after it.
    auto note = [&](std::string what) {
        if (build_error.empty()) build_error = "builder error: " + std::move(what);
    };

    const json* parameters = member(request, "parameters", json::value_t::object);
    auto address = build_address(url_text, parameters);
    if (!address) note(address.error());

    CurlPtr<curl_slist> headers;
    auto add_header = [&](const std::string& line) {
        // On failure this returns null and leaves the list alone, so headers still owns it when
        // the exception leaves. On success it returns the head, the same pointer as before unless
        // the list was empty. Hence release before reset: reset alone would free the very list it
        // was given.
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown == nullptr) throw std::bad_alloc();
        headers.release();
        headers.reset(grown);
    };
    bool has_content_type = false, has_expect = false;
    if (const json* given = member(request, "headers", json::value_t::object)) {
        for (const auto& [name, value] : given->items()) {
            const std::string text = value_text(value);
            if (!is_token(name)) {
                note("invalid header name");
                continue;
            }
            if (!is_header_value(text)) {
                note("invalid value of header " + name);
                continue;
            }
            // Remembered so that the defaults further down do not compete with a header the caller
            // gave in any letter case.
            has_content_type = has_content_type || ascii_iequals(name, "content-type");
            has_expect = has_expect || ascii_iequals(name, "expect");
            // "Name;" is how libcurl is told to send a header with an empty value.
            add_header(text.empty() ? name + ";" : name + ": " + text);
        }
    }

    if (const json* username = member(request, "username", json::value_t::string)) {
        const json* password = member(request, "password", json::value_t::string);
        const std::string user = username->get<std::string>();
        const std::string pass = password ? password->get<std::string>() : "";
        // Both are passed as C strings, which would be cut at a NUL.
        if (user.find('\0') != std::string::npos || pass.find('\0') != std::string::npos) {
            note("invalid credentials");
        } else {
            curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
            // libcurl copies these strings, so user and pass may end with this block.
            curl_easy_setopt(h, CURLOPT_USERNAME, user.c_str());
            curl_easy_setopt(h, CURLOPT_PASSWORD, pass.c_str());
        }
    }

    std::optional<std::string> body;
    auto data = request.is_object() ? request.find("data") : request.end();
    // A null "data" means the same as none: body stays unset, which differs from an empty body.
    if (request.is_object() && data != request.end() && !data->is_null()) {
        const json* encoding_member = member(request, "encoding", json::value_t::string);
        const std::string encoding = encoding_member ? encoding_member->get<std::string>() : "json";
        const char* content_type = nullptr;
        if (encoding == "form") {
            // Form data that is not an object gives an empty body, which is still sent as a body
            // with the form Content-Type.
            body = data->is_object() ? form_pairs(*data) : "";
            content_type = "application/x-www-form-urlencoded";
        } else if (encoding == "raw" || encoding == "text") {
            body = value_text(*data);
        } else {
            // Any other encoding name ends up here too, as JSON.
            body = compact(*data);
            content_type = "application/json";
        }
        if (content_type != nullptr && !has_content_type) {
            add_header(std::string("Content-Type: ") + content_type);
            has_content_type = true;
        }
    }
    // libcurl would add a form Content-Type of its own to every POST and ask
    // large bodies to wait for "100 Continue"; neither is the request's.
    if (!has_content_type) add_header("Content-Type:");
    if (!has_expect) add_header("Expect:");

    // A failed address has left a note, so past this line address holds a value.
    if (!build_error.empty()) return error_response(build_error);

    // 9. Send and wait.
    Exchange ex;
    // libcurl writes its message here while it runs. Zeroed, so that an empty first byte means it
    // gave none and the text for the code is used.
    char error_buffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, address->url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // The same limit for redirects: a Location with another scheme ends the exchange with an
    // error.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    // Milliseconds for the whole exchange, redirects and body included: 2.5 becomes 2500.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::llround(timeout * 1000)));
    const std::string user_agent = "Quillery/" + std::string(app_version());
    curl_easy_setopt(h, CURLOPT_USERAGENT, user_agent.c_str());
    // This also makes libcurl decompress, so on_body receives the decoded bytes.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, open_socket);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &ex);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &ex);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    // POST goes through libcurl's own POST, so redirects treat it as clients
    // usually do; every other method is sent as it is named.
    if (method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (method != "GET" || body) {
        // Covers GET with a body too: setting POSTFIELDS turns the request into a POST, and the
        // explicit name keeps it "GET" on the wire.
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (body || method == "POST") {
        // The explicit size lets a body with NULs go out whole. libcurl does not copy POSTFIELDS,
        // so body must live until curl_easy_perform returns. A POST without a body passes ""
        // because a null pointer would make libcurl ask its read callback for data.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body ? body->data() : "");
        if (method == "HEAD") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "HEAD");
    }

    const CURLcode rc = curl_easy_perform(h);
    // A timeout in the middle of a 200 response's body passes this test and is answered with its
    // status; a refused connection has no status and is an error.
    if (rc != CURLE_OK && !final_response_arrived(ex.head, rc)) {
        std::string reason = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(rc);
        return error_response("error sending request for url (" + address->redacted + "): " + reason);
    }

    // 10. The response.
    long status = ex.head.status();
    if (rc == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    json response = json::object();
    // A 404 is still a response: success is false while error stays empty, so a caller can tell it
    // from a failed exchange.
    response["success"] = status >= 200 && status <= 299;
    response["statusCode"] = status;
    // A body that broke off is dropped, not returned in part. Invalid bytes are converted because
    // a JSON string must be UTF-8 and dumping the answer could otherwise throw.
    response["responseText"] = rc == CURLE_OK ? to_valid_utf8(ex.body) : "";
    response["headers"] = ex.head.headers();
    response["error"] = "";
    return response;
}

}  // namespace

// The catch clauses also take the bad_alloc thrown when a header cannot be added, so the caller
// gets it as an answer with statusCode 0.
json perform_http_request(const json& request) {
    try {
        return perform(request);
    } catch (const std::exception& e) {
        return error_response(e.what());
    } catch (...) {
        return error_response("unknown failure");
    }
}

}  // namespace quillery
