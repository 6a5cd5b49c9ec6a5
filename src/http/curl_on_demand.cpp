// libcurl loaded on first use. The library and the twenty-odd libraries it
// pulls in (TLS, HTTP/2, IDN, LDAP, Kerberos…) cost every process start time
// in the dynamic loader, while most runs of the program never make a request.
// So the program does not link libcurl: it defines the few curl functions that
// http.cpp calls, and each loads the system's libcurl (QUILLERY_CURL_SONAME)
// once, on the first call, and forwards to it.
//
// When the library cannot be loaded, the functions answer as libcurl does when
// it cannot allocate: failure codes and null handles, and one line on
// standard error naming what could not be loaded.

// The stand-ins below must be plain functions, not the type-checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>

#ifndef QUILLERY_CURL_SONAME
#error "QUILLERY_CURL_SONAME names the libcurl to load (set by src/http/CMakeLists.txt)"
#endif

namespace {

struct CurlApi {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    void (*easy_cleanup)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    void (*free)(void*);
    CURLU* (*url)();
    void (*url_cleanup)(CURLU*);
    CURLUcode (*url_get)(CURLU*, CURLUPart, char**, unsigned int);
    CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int);
    const char* (*url_strerror)(CURLUcode);
};

template <class F>
bool bind(void* library, const char* name, F& slot) {
    slot = reinterpret_cast<F>(dlsym(library, name));
    return slot != nullptr;
}

// The loaded functions, or null when the library or one of them is missing.
// The library stays loaded for the rest of the process.
const CurlApi* curl_api() {
    static std::once_flag once;
    static CurlApi api{};
    static bool loaded = false;
    std::call_once(once, [] {
        void* library = dlopen(QUILLERY_CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            std::fprintf(stderr, "quillery: cannot load %s: %s\n", QUILLERY_CURL_SONAME, dlerror());
            return;
        }
        loaded = bind(library, "curl_global_init", api.global_init) && bind(library, "curl_easy_init", api.easy_init) &&
                 bind(library, "curl_easy_setopt", api.easy_setopt) &&
                 bind(library, "curl_easy_perform", api.easy_perform) &&
                 bind(library, "curl_easy_cleanup", api.easy_cleanup) &&
                 bind(library, "curl_easy_getinfo", api.easy_getinfo) &&
                 bind(library, "curl_easy_strerror", api.easy_strerror) &&
                 bind(library, "curl_slist_append", api.slist_append) &&
                 bind(library, "curl_slist_free_all", api.slist_free_all) && bind(library, "curl_free", api.free) &&
                 bind(library, "curl_url", api.url) && bind(library, "curl_url_cleanup", api.url_cleanup) &&
                 bind(library, "curl_url_get", api.url_get) && bind(library, "curl_url_set", api.url_set) &&
                 bind(library, "curl_url_strerror", api.url_strerror);
        if (!loaded) std::fprintf(stderr, "quillery: %s lacks a function: %s\n", QUILLERY_CURL_SONAME, dlerror());
    });
    return loaded ? &api : nullptr;
}

using AnyFunction = void (*)();

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    const CurlApi* api = curl_api();
    return api ? api->global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
    const CurlApi* api = curl_api();
    return api ? api->easy_init() : nullptr;
}

// The value after the option has the type that the option's number range
// declares; it is read as that type and passed on as that type.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    const CurlApi* api = curl_api();
    if (api == nullptr) return CURLE_FAILED_INIT;
    std::va_list args;
    va_start(args, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        rc = api->easy_setopt(handle, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        rc = api->easy_setopt(handle, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        rc = api->easy_setopt(handle, option, va_arg(args, AnyFunction));
    } else if (option < CURLOPTTYPE_BLOB) {
        rc = api->easy_setopt(handle, option, va_arg(args, curl_off_t));
    } else {
        rc = api->easy_setopt(handle, option, va_arg(args, void*));
    }
    va_end(args);
    return rc;
}

CURLcode curl_easy_perform(CURL* handle) {
    const CurlApi* api = curl_api();
    return api ? api->easy_perform(handle) : CURLE_FAILED_INIT;
}

void curl_easy_cleanup(CURL* handle) {
    if (const CurlApi* api = curl_api()) api->easy_cleanup(handle);
}

// Every piece of information is written through the one pointer that follows.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    const CurlApi* api = curl_api();
    if (api == nullptr) return CURLE_FAILED_INIT;
    std::va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return api->easy_getinfo(handle, info, out);
}

const char* curl_easy_strerror(CURLcode code) {
    const CurlApi* api = curl_api();
    return api ? api->easy_strerror(code) : "libcurl is not available";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    const CurlApi* api = curl_api();
    return api ? api->slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (const CurlApi* api = curl_api()) api->slist_free_all(list);
}

void curl_free(void* p) {
    if (const CurlApi* api = curl_api()) api->free(p);
}

CURLU* curl_url() {
    const CurlApi* api = curl_api();
    return api ? api->url() : nullptr;
}

void curl_url_cleanup(CURLU* url) {
    if (const CurlApi* api = curl_api()) api->url_cleanup(url);
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** out, unsigned int flags) {
    const CurlApi* api = curl_api();
    return api ? api->url_get(url, part, out, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags) {
    const CurlApi* api = curl_api();
    return api ? api->url_set(url, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

const char* curl_url_strerror(CURLUcode code) {
    const CurlApi* api = curl_api();
    return api ? api->url_strerror(code) : "libcurl is not available";
}

}  // extern "C"
