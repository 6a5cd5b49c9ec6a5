// ICU's common library loaded on first use. The program asks four things of
// it (two character properties and the full case mappings), and only for text
// outside ASCII; linked, every process start mapped it with its 30 MB data
// library and resolved its symbols: 35 of the 213 page faults of `quillery
// --version`, and about 1.4 ms of the 23.5 a `quillery list` of 200 drafts
// took. So the program calls them through its own functions
// (icu_on_demand.hpp), and the first call loads the system's libicuuc
// (QUILLERY_ICU_UC_SONAME) and looks the four up in it.
//
// A property or case mapping that was not computed must never be taken for
// one that was: when the library cannot be loaded the process says so on
// standard error and aborts.

#include "base/icu_on_demand.hpp"

#include <unicode/ustring.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

#ifndef QUILLERY_ICU_UC_SONAME
#error "QUILLERY_ICU_UC_SONAME names the libicuuc to load (set by src/base/CMakeLists.txt)"
#endif

// The name a function has in the library: ICU's headers rename every entry
// point with the version (u_charType becomes u_charType_72).
#define QUILLERY_ICU_NAME(name) QUILLERY_ICU_TEXT(name)
#define QUILLERY_ICU_TEXT(name) #name

namespace {

struct IcuApi {
    decltype(&u_hasBinaryProperty) has_binary_property;
    decltype(&u_charType) char_type;
    decltype(&u_strToUpper) to_upper;
    decltype(&u_strToLower) to_lower;
};

IcuApi load_icu() {
    IcuApi api{};
    void* library = dlopen(QUILLERY_ICU_UC_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) {
        api.has_binary_property = reinterpret_cast<decltype(api.has_binary_property)>(
            dlsym(library, QUILLERY_ICU_NAME(u_hasBinaryProperty)));
        api.char_type = reinterpret_cast<decltype(api.char_type)>(dlsym(library, QUILLERY_ICU_NAME(u_charType)));
        api.to_upper = reinterpret_cast<decltype(api.to_upper)>(dlsym(library, QUILLERY_ICU_NAME(u_strToUpper)));
        api.to_lower = reinterpret_cast<decltype(api.to_lower)>(dlsym(library, QUILLERY_ICU_NAME(u_strToLower)));
    }
    if (api.has_binary_property == nullptr || api.char_type == nullptr || api.to_upper == nullptr ||
        api.to_lower == nullptr) {
        std::fprintf(stderr, "quillery: cannot load %s: %s\n", QUILLERY_ICU_UC_SONAME, dlerror());
        std::abort();
    }
    return api;
}

// Loaded once, by whichever thread asks first; the character properties are
// asked for every character of a text, so after that a call costs one check.
const IcuApi& icu_api() {
    static const IcuApi api = load_icu();
    return api;
}

}  // namespace

namespace quillery::icu {

bool has_binary_property(UChar32 c, UProperty which) { return icu_api().has_binary_property(c, which) != 0; }

std::int8_t char_type(UChar32 c) { return icu_api().char_type(c); }

std::int32_t to_upper(UChar* dest, std::int32_t capacity, const UChar* src, std::int32_t length,
                      const char* locale, UErrorCode* error) {
    return icu_api().to_upper(dest, capacity, src, length, locale, error);
}

std::int32_t to_lower(UChar* dest, std::int32_t capacity, const UChar* src, std::int32_t length,
                      const char* locale, UErrorCode* error) {
    return icu_api().to_lower(dest, capacity, src, length, locale, error);
}

}  // namespace quillery::icu
