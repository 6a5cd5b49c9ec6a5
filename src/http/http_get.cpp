/*
 * Performs one GET as a chain of single-hop libcurl transfers. Each pass of the loop in get() uses
 * a fresh handle and a fresh Hop, which the two callbacks fill while curl_easy_perform runs; only
 * the address, the redirect count, the CONNECT_TO list and the deadline carry over. After a hop,
 * get() either moves on to the redirect target that the caller accepted or turns the Hop into the
 * reply. http_get() wraps it so that exceptions come back as errors, and a separate table supplies
 * reason phrases.
 */
#include "http/http_get.hpp"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include <curl/curl.h>

#include "http/curl_common.hpp"
#include "http/response_headers.hpp"

namespace quillery {

namespace {

using http_detail::CurlPtr;

// What arrives during one hop.
struct Hop {
    ResponseHeaders head;
    std::string body;
    // Copied from the request because the body callback receives nothing but the Hop; 0 means no
    // cap.
    std::size_t max_body = 0;
    // Tells a stop made by on_hop_body from other failures, since the return code alone doesn't
    // say that the cap was the cause.
    bool too_large = false;
};

// The data is not NUL-terminated, so its length must come from size * count. Returning any other
// number would make libcurl abort the transfer.
std::size_t on_hop_header(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<Hop*>(user)->head.take_line(std::string_view(data, size * count));
    return size * count;
}

// Refusing the bytes past the cap makes libcurl stop the transfer at once
// (CURLE_WRITE_ERROR), so a huge body is never held in memory.
std::size_t on_hop_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* hop = static_cast<Hop*>(user);
    const std::size_t n = size * count;
    // The subtraction can't wrap, because the body never grows past the cap. With a cap of 10 and
    // 8 bytes held, a chunk of 2 is taken and a chunk of 3 is refused whole.
    if (hop->max_body != 0 && n > hop->max_body - hop->body.size()) {
        hop->too_large = true;
        return 0;
    }
    hop->body.append(data, n);
    return n;
}

// Other 3xx statuses, such as 300 and 304, are handed to the caller as final responses.
bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// "16 MiB" for whole mebibytes, else the bytes.
std::string size_text(std::size_t bytes) {
    constexpr std::size_t MIB = std::size_t{1} << 20;
    // 16777216 gives "16 MiB", 1500000 gives "1500000 bytes".
    if (bytes % MIB == 0) return std::to_string(bytes / MIB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

Result<HttpReply> get(const HttpGet& request) {
    using Clock = std::chrono::steady_clock;
    // Fixed once, before the loop, so that redirects share one time budget instead of each
    // starting a new one. The steady clock keeps wall-clock changes out of it.
    const Clock::time_point deadline = Clock::now() + request.deadline;
    if (!http_detail::global_init_ok()) return fail(ErrorKind::Io, "couldn't create the HTTP client");

    CurlPtr<curl_slist> connect_to;
    for (const std::string& entry : request.test_connect_to) {
        curl_slist* grown = curl_slist_append(connect_to.get(), entry.c_str());
        // On failure the old list is untouched and connect_to still owns it, so the throw frees
        // it.
        if (grown == nullptr) throw std::bad_alloc();
        (void)connect_to.release();
        // Appending to a non-empty list returns the same head pointer. Without the release before
        // it, this reset would free the very list it is taking over.
        connect_to.reset(grown);
    }

    std::string url = request.url;
    int redirects = 0;
    for (;;) {
        // c_str() would end at an embedded NUL, so the address fetched would differ from the one
        // that `follow` was asked about.
        if (url.find('\0') != std::string::npos) return fail(ErrorKind::InvalidInput, "invalid address");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The cast drops fractions, so 0.4 ms left becomes 0, which libcurl would read as no
        // timeout at all. Zero must therefore end here.
        if (left.count() <= 0) {
            return fail(ErrorKind::Io, "timed out after " + std::to_string(request.deadline.count()) + " ms");
        }

        CurlPtr<CURL> curl(curl_easy_init());
        if (!curl) return fail(ErrorKind::Io, "couldn't create the HTTP client");
        CURL* h = curl.get();
        Hop hop;
        hop.max_body = request.max_body;
        // Stays empty when libcurl has no detailed text; the generic curl_easy_strerror text is
        // used then.
        char error_buffer[CURL_ERROR_SIZE] = {};
        const char* protocols = request.https_only ? "https" : "http,https";
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        // Set again on every hop, so with https_only a redirect to plain http fails even if
        // `follow` accepted it.
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
        // Redirects are handled by the loop below, since libcurl's own following would bypass the
        // caller's `follow`.
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        // What remains of the budget: with a deadline of 30000 ms and 12000 ms spent on earlier
        // hops, this one gets 18000.
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        curl_easy_setopt(h, CURLOPT_USERAGENT, request.user_agent.c_str());
        curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
        // Keeps libcurl from using signals for timeouts, which would be unsafe in a program with
        // several threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
        curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, http_detail::open_socket);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_hop_body);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &hop);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_hop_header);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &hop);
        if (!request.test_ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.test_ca_file.c_str());
        if (connect_to) curl_easy_setopt(h, CURLOPT_CONNECT_TO, connect_to.get());

        const CURLcode rc = curl_easy_perform(h);
        // Interim answers (100 Continue) and a proxy's CONNECT answer come
        // before the response: without a complete final head nothing arrived.
        if (!hop.head.complete() || hop.head.status() < 200) {
            if (rc == CURLE_OK) return fail(ErrorKind::Io, "no response arrived");
            return fail(ErrorKind::Io, error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(rc));
        }
        const long status = hop.head.status();

        // The transfer's result code is not consulted here: a redirect needs only its head, so one
        // whose body broke off or passed the cap is still followed. An empty `follow` counts as a
        // refusal. With max_redirects at 3, a fourth redirect becomes the final response.
        if (is_redirect(status) && redirects < request.max_redirects && request.follow) {
            char* target = nullptr;
            if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target != nullptr) {
                // The text belongs to the handle, which is destroyed at the end of this pass, so
                // it is copied first.
                std::string next(target);
                if (request.follow(next)) {
                    url = std::move(next);
                    ++redirects;
                    continue;
                }
            }
        }

        HttpReply reply;
        reply.status = status;
        reply.headers = hop.head.headers();
        reply.url = url;
        reply.redirects = redirects;
        // Tested before the result code, because a capped body also ends in an error there and
        // libcurl's text would hide the real reason.
        if (hop.too_large) {
            reply.body_error = Error(ErrorKind::Io, "the body is larger than " + size_text(request.max_body));
        } else if (rc != CURLE_OK) {
            reply.body_error = Error(ErrorKind::Io, error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(rc));
        } else {
            // Moved only after a complete transfer; in the two branches above the partial bytes
            // are dropped.
            reply.body = std::move(hop.body);
        }
        return reply;
    }
}

}  // namespace

// get() can throw, for instance on exhausted memory or from the caller's `follow`; this is where
// such exceptions become Io errors.
Result<HttpReply> http_get(const HttpGet& request) {
    try {
        return get(request);
    } catch (const std::exception& e) {
        return fail(ErrorKind::Io, e.what());
    } catch (...) {
        return fail(ErrorKind::Io, "unknown failure");
    }
}

// The view returned points into a string literal, so it stays valid for the whole run.
std::string_view http_reason_phrase(long status) {
    struct Phrase {
        long status;
        std::string_view text;
    };
    // The registered reason phrases (RFC 9110 and its companions).
    static constexpr Phrase PHRASES[] = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {102, "Processing"},
        {103, "Early Hints"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {207, "Multi-Status"},
        {208, "Already Reported"},
        {226, "IM Used"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {418, "I'm a teapot"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Entity"},
        {423, "Locked"},
        {424, "Failed Dependency"},
        {425, "Too Early"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"},
        {507, "Insufficient Storage"},
        {508, "Loop Detected"},
        {510, "Not Extended"},
        {511, "Network Authentication Required"},
    };
    const auto* it = std::find_if(std::begin(PHRASES), std::end(PHRASES),
                                  [&](const Phrase& p) { return p.status == status; });
    return it == std::end(PHRASES) ? std::string_view() : it->text;
}

}  // namespace quillery
