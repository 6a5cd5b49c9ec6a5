// The text helpers on arbitrary bytes: every helper must stay inside the text,
// never drop or invent characters, and agree with the others about where each
// character starts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.hpp"
#include "fuzz_check.hpp"

using namespace quillery;
using quillery::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Decoding walks the text in steps that agree with char_count, char_to_byte
    // and byte_to_char, yields only scalar values, and re-encodes to the same
    // bytes wherever the text is well-formed.
    std::size_t pos = 0;
    std::size_t chars = 0;
    std::string reencoded;
    while (pos < text.size()) {
        const std::size_t start = pos;
        check(char_to_byte(text, chars) == start, "char_to_byte finds each character's start");
        check(byte_to_char(text, start) == chars, "byte_to_char counts the characters before a start");
        const char32_t c = decode_utf8(text, pos);
        check(pos > start && pos <= text.size() && pos - start <= 4, "decode_utf8 steps 1 to 4 bytes inside the text");
        check(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF), "decode_utf8 yields a scalar value");
        check(c != 0xFFFD || pos - start == 1 || text.substr(start, 3) == "\xEF\xBF\xBD",
              "U+FFFD only for one invalid byte or a written U+FFFD");
        append_utf8(reencoded, c);
        ++chars;
    }
    check(char_count(text) == chars, "char_count counts decode steps");
    check(char_to_byte(text, chars + 1) == text.size(), "char_to_byte past the end is the length");
    check(take_chars(text, chars / 2).size() == char_to_byte(text, chars / 2), "take_chars takes whole characters");

    const bool valid = is_valid_utf8(text);
    const std::string repaired = to_valid_utf8(text);
    check(is_valid_utf8(repaired), "to_valid_utf8 gives valid UTF-8");
    check(repaired == reencoded, "to_valid_utf8 replaces each invalid byte with U+FFFD");
    check(valid == (repaired == text), "valid text is left as it is, invalid text is changed");
    check(char_count(repaired) == chars, "repairing keeps the number of characters");

    // Trimming returns the middle of the text and agrees with is_blank.
    const std::string_view trimmed = trim(text);
    check(trimmed.data() >= text.data() && trimmed.data() + trimmed.size() <= text.data() + text.size(),
          "trim returns a part of the text");
    check(trimmed == trim_end(trim_start(text)) && trimmed == trim_start(trim_end(text)),
          "trim is trim_start and trim_end in either order");
    check(is_blank(text) == trimmed.empty(), "is_blank agrees with trim");
    check(trim(trimmed) == trimmed, "trim is idempotent");

    // Case mapping of valid text gives valid text; ASCII helpers touch only ASCII letters.
    const std::string lower = to_lower(text);
    const std::string upper = to_upper(text);
    if (valid) {
        check(is_valid_utf8(lower), "to_lower of valid text is valid");
        check(is_valid_utf8(upper), "to_upper of valid text is valid");
    }
    const std::string ascii = ascii_lower(text);
    check(ascii.size() == text.size() && ascii_iequals(ascii, text), "ascii_lower keeps the text up to ASCII case");
    check(ascii_lower(ascii) == ascii, "ascii_lower is idempotent");
    return 0;
}
