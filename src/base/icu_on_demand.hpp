#pragma once
// The four things the program asks of ICU's common library, which is loaded
// on first use instead of linked (icu_on_demand.cpp says why). Each forwards
// to the function of ICU's own name in the system's libicuuc and means what
// that function means; the first call, from any thread, loads the library,
// and a library that cannot be loaded ends the process with a message.
//
// These are our own names on purpose: the program never defines a function
// under one of ICU's names, so a library in the process that uses ICU itself
// (the window's OpenGL driver pulls libicuuc in through libxml2) always gets
// ICU's functions, whatever the order the libraries were loaded in.
//
//   if (quillery::icu::has_binary_property(c, UCHAR_ALPHABETIC)) ...

#include <unicode/uchar.h>

#include <cstdint>

namespace quillery::icu {

bool has_binary_property(UChar32 c, UProperty which);  // u_hasBinaryProperty
std::int8_t char_type(UChar32 c);                       // u_charType
// u_strToUpper and u_strToLower: full case mappings of `src` for `locale`.
std::int32_t to_upper(UChar* dest, std::int32_t capacity, const UChar* src, std::int32_t length,
                      const char* locale, UErrorCode* error);
std::int32_t to_lower(UChar* dest, std::int32_t capacity, const UChar* src, std::int32_t length,
                      const char* locale, UErrorCode* error);

}  // namespace quillery::icu
