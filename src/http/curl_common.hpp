#pragma once
// What both request paths of this module share over libcurl: owning handles,
// the one global initialisation, and sockets opened close-on-exec. Internal
// to src/http.

#include <memory>
#include <mutex>
#include <sys/socket.h>

#include <curl/curl.h>

namespace quillery::http_detail {

struct CurlDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    void operator()(char* s) const { curl_free(s); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

inline bool global_init_ok() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

// Sockets are opened close-on-exec like every other descriptor of the program.
inline curl_socket_t open_socket(void*, curlsocktype, curl_sockaddr* address) {
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

}  // namespace quillery::http_detail
