// libcrypto loaded on first use. Folder sync hashes file contents with
// SHA-256, and that is all the program asks of OpenSSL; linking libcrypto
// would make every process start resolve its few thousand symbols. So the
// program defines the two functions content_hash calls, and the first call
// loads the system's libcrypto (QUILLERY_CRYPTO_SONAME) and forwards to it.
//
// A hash that was not computed must never be compared as if it were: when the
// library cannot be loaded the process says so on standard error and aborts.

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

#ifndef QUILLERY_CRYPTO_SONAME
#error "QUILLERY_CRYPTO_SONAME names the libcrypto to load (set by src/io/CMakeLists.txt)"
#endif

namespace {

struct CryptoApi {
    int (*digest)(const void*, size_t, unsigned char*, unsigned int*, const EVP_MD*, ENGINE*);
    const EVP_MD* (*sha256)();
};

const CryptoApi& crypto_api() {
    static std::once_flag once;
    static CryptoApi api{};
    std::call_once(once, [] {
        void* library = dlopen(QUILLERY_CRYPTO_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr) {
            api.digest = reinterpret_cast<decltype(api.digest)>(dlsym(library, "EVP_Digest"));
            api.sha256 = reinterpret_cast<decltype(api.sha256)>(dlsym(library, "EVP_sha256"));
        }
        if (api.digest == nullptr || api.sha256 == nullptr) {
            std::fprintf(stderr, "quillery: cannot load %s: %s\n", QUILLERY_CRYPTO_SONAME, dlerror());
            std::abort();
        }
    });
    return api;
}

}  // namespace

extern "C" {

int EVP_Digest(const void* data, size_t count, unsigned char* md, unsigned int* size, const EVP_MD* type,
               ENGINE* engine) {
    return crypto_api().digest(data, count, md, size, type, engine);
}

const EVP_MD* EVP_sha256() { return crypto_api().sha256(); }

}  // extern "C"
