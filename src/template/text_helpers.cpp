/*
 * Turns arbitrary text into forms that other syntaxes accept: file names, slugs, HTML, URL
 * components, JSON strings and shell words. The functions share no state and return new strings.
 * Titles and slugs are built from decoded characters, while the HTML, URL and shell escapers go
 * byte by byte. That works because the characters they single out are ASCII, and no byte of a
 * multi-byte UTF-8 character is below 0x80.
 */
#include "template/text_helpers.hpp"

#include "base/text.hpp"
#include "records/json_write.hpp"

namespace quillery {

namespace {

bool is_title_forbidden(char32_t c) {
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
    switch (c) {
        case '"': case '#': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
            return true;
        default:
            return false;
    }
}

// Characters are copied as their original bytes, so an invalid byte (read as
// U+FFFD) passes through unchanged.
template <class Keep>
std::string filter_chars(std::string_view text, Keep keep) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = decode_utf8(text, pos);
        if (keep(c)) out.append(text, start, pos - start);
    }
    return out;
}

}  // namespace

std::string filter_title_chars(std::string_view text) {
    return filter_chars(text, [](char32_t c) { return !is_title_forbidden(c); });
}

std::string make_safe_title(std::string_view text) {
    // `t` below is a view into `filtered`, which must therefore outlive it. "a/b: c." is filtered
    // to "ab c." and ends as "ab c".
    const std::string filtered = filter_title_chars(text);
    std::string_view t = trim(filtered);
    while (!t.empty() && t.front() == '.') t.remove_prefix(1);
    while (!t.empty() && t.back() == '.') t.remove_suffix(1);
    if (t.empty()) return "Untitled";
    return std::string(take_chars(t, 120));
}

std::string slugify(std::string_view text) {
    const std::string lower = to_lower(text);
    std::string out;
    out.reserve(lower.size());
    // A dash is owed, not written, until the next kept character arrives, so a trailing run leaves
    // none, and the test for an empty `out` drops a leading one. " a--b " gives "a-b".
    bool pending_dash = false;
    std::size_t pos = 0;
    while (pos < lower.size()) {
        const std::size_t start = pos;
        const char32_t c = decode_utf8(lower, pos);
        if (!is_alphanumeric(c)) {
            pending_dash = true;
            continue;
        }
        if (pending_dash && !out.empty()) out += '-';
        pending_dash = false;
        out.append(lower, start, pos - start);
    }
    return out;
}

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string url_encode_component(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3 / 2);
    for (const char ch : text) {
        // Plain char may be signed; without the cast a byte from 0x80 up could give a negative
        // index into HEX.
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
                          c == '-' || c == '.' || c == '_';
        if (keep) {
            out += ch;
        } else if (c == ' ') {
            out += "%20";
        } else {
            // A multi-byte character becomes one group per byte: "é" (C3 A9) gives "%C3%A9".
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

std::string json_string_literal(std::string_view text) {
    std::string out;
    write_json_string(out, text);
    return out;
}

std::string shell_quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (const char c : text) {
        // Nothing can be escaped inside single quotes, so the quoted part is closed, a
        // backslash-escaped quote added and a new part opened; the shell joins adjacent parts into
        // one word.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    out += '\'';
    return out;
}

}  // namespace quillery
