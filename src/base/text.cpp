/*
 * Reads and rewrites UTF-8 text held in string views, with decode_utf8 as the step that the
 * counting, slicing, trimming and case functions share. Each call moves the position by at least
 * one byte, even on bad input, so the loops built on it end. Runs of ASCII skip the decoder where
 * counting or validating allows it. Nothing here keeps state between calls, and the functions that
 * return a view point into the caller's bytes, which must outlive it.
 */
#include "base/text.hpp"

#include "base/icu_on_demand.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quillery {

namespace {
// Continuation bytes have the top bits 10, so exactly 0x80 to 0xBF pass.
bool is_cont(unsigned char b) { return (b & 0xC0) == 0x80; }

// Whether the eight bytes from `p` are all ASCII, each one character: long
// texts are mostly such runs, counted a word at a time.
bool ascii_word(const char* p) {
    std::uint64_t word;
    // Copying avoids an unaligned read through a cast pointer. The caller must have checked that
    // eight bytes remain.
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}
}  // namespace

// The caller must pass pos below s.size(), since the first byte is read unchecked.
char32_t decode_utf8(std::string_view s, std::size_t& pos) {
    const auto n = s.size();
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t len;
    char32_t cp;
    char32_t min;
    // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above lie past U+10FFFF, so
    // neither counts as a lead byte. For E2 82 AC, cp starts at 0x02, becomes 0x82 and ends as
    // 0x20AC.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return 0xFFFD;
    }
    // Only the lead byte is consumed. The continuation bytes left behind are then decoded on their
    // own and give one U+FFFD each.
    if (pos + len > n) {
        ++pos;
        return 0xFFFD;
    }
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if (!is_cont(b)) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800. F4 90 80 80 passes
    // the lead byte test but gives 0x110000, so the upper bound is needed too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += len;
    return cp;
}

void append_utf8(std::string& out, char32_t c) {
    // Surrogates and values past U+10FFFF have no UTF-8 form, so replacing them first keeps the
    // output valid for whatever value is passed.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_valid_utf8(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        // Mostly ASCII: eight bytes at a time while none has its high bit set.
        std::uint64_t word;
        while (pos + sizeof word <= s.size()) {
            std::memcpy(&word, s.data() + pos, sizeof word);
            if (word & 0x8080808080808080u) break;
            pos += sizeof word;
        }
        if (pos == s.size()) break;
        const auto b = static_cast<unsigned char>(s[pos]);
        // The word just tested may start with ASCII and hold its high bit further on. Such bytes
        // are passed singly, and the word test is tried again from the next offset.
        if (b < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t before = pos;
        // A U+FFFD really present in the text is the three bytes EF BF BD and advances by three.
        // Only an advance of one marks an error.
        if (decode_utf8(s, pos) == 0xFFFD && pos == before + 1) return false;
    }
    return true;
}

std::string to_valid_utf8(std::string_view s) {
    if (is_valid_utf8(s)) return std::string(s);
    std::string out;
    // This is a starting size, not a limit: each invalid byte grows from one byte to three.
    out.reserve(s.size() + 8);
    std::size_t pos = 0;
    while (pos < s.size()) append_utf8(out, decode_utf8(s, pos));
    return out;
}

std::size_t char_count(std::string_view s) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < s.size()) {
        if (s.size() - pos >= 8 && ascii_word(s.data() + pos)) {
            pos += 8;
            count += 8;
            continue;
        }
        if (static_cast<unsigned char>(s[pos]) < 0x80) {
            ++pos;
        } else {
            decode_utf8(s, pos);
        }
        ++count;
    }
    return count;
}

std::size_t char_to_byte(std::string_view s, std::size_t index) {
    std::size_t pos = 0;
    std::size_t i = 0;
    while (i < index && pos < s.size()) {
        // Both distances must be at least eight. Without the test on index, asking for character 3
        // of a long ASCII text would give offset 8.
        if (index - i >= 8 && s.size() - pos >= 8 && ascii_word(s.data() + pos)) {
            pos += 8;
            i += 8;
            continue;
        }
        if (static_cast<unsigned char>(s[pos]) < 0x80) {
            ++pos;
        } else {
            decode_utf8(s, pos);
        }
        ++i;
    }
    return pos;
}

std::size_t byte_to_char(std::string_view s, std::size_t byte) {
    // A cut inside a character leaves bytes that count singly: for the three-byte E2 82 AC, byte 2
    // gives 2 characters while byte 3 gives 1.
    return char_count(s.substr(0, std::min(byte, s.size())));
}

std::string_view take_chars(std::string_view s, std::size_t n) { return s.substr(0, char_to_byte(s, n)); }

bool is_white_space(char32_t c) {
    // The 25 characters of the property, spelt out (tests/base holds them
    // against ICU's table); most callers ask for every character of a text.
    if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
    switch (c) {
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

bool is_alphanumeric(char32_t c) {
    // Setting bit 0x20 folds A to Z onto a to z, so one range test covers both cases without
    // calling ICU.
    if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    const auto u = static_cast<UChar32>(c);
    if (icu::has_binary_property(u, UCHAR_ALPHABETIC)) return true;
    const auto type = icu::char_type(u);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

namespace {
// Length in bytes of the white space at the start of s.
std::size_t leading_space(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        // Decoding moves a copy, so pos still marks the first character that is not white space
        // when the loop stops.
        std::size_t next = pos;
        if (!is_white_space(decode_utf8(s, next))) break;
        pos = next;
    }
    return pos;
}

// Byte offset where the white space at the end of s begins.
std::size_t trailing_space_start(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0) {
        std::size_t start = end - 1;
        // step back to the lead byte of the last character (at most 3 steps)
        while (start > 0 && end - start < 4 && is_cont(static_cast<unsigned char>(s[start]))) --start;
        std::size_t pos = start;
        const char32_t c = decode_utf8(s, pos);
        // For "a" followed by a stray 0x80, the step back lands on "a", whose decoding ends at 1
        // and not at 2, so the stray byte is kept.
        if (pos != end) {
            // not a well-formed character ending here: an invalid byte, never space
            break;
        }
        if (!is_white_space(c)) break;
        end = start;
    }
    return end;
}
}  // namespace

bool is_blank(std::string_view s) { return leading_space(s) == s.size(); }

std::string_view trim_start(std::string_view s) { return s.substr(leading_space(s)); }
std::string_view trim_end(std::string_view s) { return s.substr(0, trailing_space_start(s)); }
// When the text is all white space, trim_start leaves an empty view and trim_end returns it
// unchanged.
std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

namespace {

// Full case mapping with the root locale: widen to UTF-16, map, narrow again.
std::string change_case(std::string_view s, bool upper) {
    std::vector<UChar> wide;
    wide.reserve(s.size() + 1);
    std::size_t pos = 0;
    while (pos < s.size()) {
        const char32_t c = decode_utf8(s, pos);
        if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600. Its upper ten bits give 0xD83D and its lower ten
            // 0xDE00.
            wide.push_back(static_cast<UChar>(0xD800 + ((c - 0x10000) >> 10)));
            wide.push_back(static_cast<UChar>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            wide.push_back(static_cast<UChar>(c));
        }
    }
    // Full mapping can turn one character into up to three, so the buffer allows three units for
    // each one read.
    std::vector<UChar> lower(wide.size() * 3 + 4);
    UErrorCode status = U_ZERO_ERROR;
    const auto mapper = upper ? icu::to_upper : icu::to_lower;
    const int32_t len = mapper(lower.data(), static_cast<int32_t>(lower.size()), wide.data(),
                               static_cast<int32_t>(wide.size()), "", &status);
    // If mapping fails, lower-casing still covers the ASCII letters, while upper-casing returns
    // the text as it came.
    if (U_FAILURE(status)) return upper ? std::string(s) : ascii_lower(s);
    std::string out;
    out.reserve(s.size());
    for (int32_t i = 0; i < len; ++i) {
        char32_t c = lower[i];
        // A pair is joined before encoding, since append_utf8 would turn each half into U+FFFD.
        // The test on i + 1 keeps a high surrogate at the end from reading past len.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < len && lower[i + 1] >= 0xDC00 && lower[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (lower[i + 1] - 0xDC00);
            ++i;
        }
        append_utf8(out, c);
    }
    return out;
}

bool is_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string to_lower(std::string_view s) {
    // ASCII letters map to ASCII letters under the root locale, so this path gives the same result
    // without widening.
    if (is_ascii(s)) return ascii_lower(s);
    return change_case(s, false);
}

std::string to_upper(std::string_view s) {
    if (is_ascii(s)) {
        std::string out(s);
        for (auto& c : out) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return out;
    }
    return change_case(s, true);
}

// Bytes of multi-byte characters are all 0x80 or above and never match the range, so valid UTF-8
// stays valid.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
    // The loop indexes b by a's length, so this test must come first.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace quillery
