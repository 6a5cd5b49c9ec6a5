#pragma once
// UTF-8 and Unicode helpers. Texts are std::string holding UTF-8; every helper
// here tolerates invalid UTF-8 and U+0000 (an invalid byte counts as one
// character, U+FFFD, and is never dropped by the slicing helpers).

#include <cstddef>
#include <string>
#include <string_view>

namespace quillery {

// Decodes the character starting at byte `pos` and advances `pos` past it.
// An invalid or truncated sequence yields U+FFFD and advances by one byte.
char32_t decode_utf8(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t c);

bool is_valid_utf8(std::string_view text);
// Invalid sequences replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

// Number of characters (Unicode scalar values).
std::size_t char_count(std::string_view text);
// Byte offset at which character `index` starts, counting characters as
// char_count does (an invalid byte is one); the text's byte length when it has
// `index` characters or fewer.
std::size_t char_to_byte(std::string_view text, std::size_t index);
// Number of characters in the bytes before `byte` (clamped to the text).
std::size_t byte_to_char(std::string_view text, std::size_t byte);
// The first `n` characters.
std::string_view take_chars(std::string_view text, std::size_t n);

// The Unicode White_Space property: tab, line feed, vertical tab, form feed,
// carriage return, space, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000.
bool is_white_space(char32_t c);
// Unicode Alphabetic, or a number of general category Nd, Nl or No.
bool is_alphanumeric(char32_t c);
bool is_blank(std::string_view text);  // empty or only white space
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// Full Unicode lower-casing (context-sensitive, e.g. final sigma).
std::string to_lower(std::string_view text);
// Full Unicode upper-casing (e.g. ß becomes SS).
std::string to_upper(std::string_view text);
// Equal when ASCII letters are compared without regard to case; every other
// byte must match and the lengths must be equal.
bool ascii_iequals(std::string_view a, std::string_view b);
std::string ascii_lower(std::string_view text);


}  // namespace quillery
