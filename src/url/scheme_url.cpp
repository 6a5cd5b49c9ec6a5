/*
 * Turns a quillery: URL into a command (an action, named parameters and tags) and builds such URLs
 * for callbacks. parse_scheme_url cleans the input, checks the scheme, cuts off fragment and
 * query, and hands what is left to the authority and path parsers; the host or else the path gives
 * the action. The query goes through parse_form, which reads back what serialize_form writes. A
 * bad scheme, host or port gives an empty optional, while malformed percent escapes and UTF-8 are
 * tolerated. No state is kept between calls.
 */
#include "url/scheme_url.hpp"

#include <array>
#include <cstdint>

#include "base/text.hpp"

namespace quillery {

namespace {

// Schemes whose URLs are ours. Compared after lower-casing.
constexpr std::array<std::string_view, 1> ACCEPTED_SCHEMES{"quillery"};
constexpr std::string_view CALLBACK_HOST = "x-callback-url";
constexpr std::string_view CLIPBOARD_MARKER = "||clipboard||";

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Gives -1 for anything but a hex digit, so the result must be tested before it is used in
// arithmetic.
int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The Encoding standard's UTF-8 decoder: each maximal invalid subpart
// becomes one U+FFFD (so "\xE2\x82A" gives U+FFFD then "A").
std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::uint32_t cp = 0;
    int needed = 0, seen = 0;
    // The range allowed for the next continuation byte. Some lead bytes narrow it, but only for
    // the byte right after them.
    unsigned char lower = 0x80, upper = 0xBF;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            if (b <= 0x7F) {
                out += static_cast<char>(b);
            } else if (b >= 0xC2 && b <= 0xDF) {
                // C0 and C1 fall outside this branch because they could only begin overlong forms
                // of ASCII.
                needed = 1;
                cp = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                // After E0 a byte below A0 would make an overlong form; after ED one above 9F
                // would encode a surrogate.
                if (b == 0xE0) lower = 0xA0;
                if (b == 0xED) upper = 0x9F;
                needed = 2;
                cp = b & 0x0F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                // F0 needs at least 90 to avoid overlong forms, and F4 at most 8F to stay within
                // U+10FFFF.
                if (b == 0xF0) lower = 0x90;
                if (b == 0xF4) upper = 0x8F;
                needed = 3;
                cp = b & 0x07;
            } else {
                append_utf8(out, 0xFFFD);
            }
            continue;
        }
        // The sequence broke off, but this byte may be valid by itself, so it is read again with
        // the state reset. A lead byte has already been consumed here, so i is at least 1 and
        // stepping back cannot wrap.
        if (b < lower || b > upper) {
            cp = 0;
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            append_utf8(out, 0xFFFD);
            --i;  // the byte starts over
            continue;
        }
        lower = 0x80;
        upper = 0xBF;
        // Each continuation byte adds six bits: for E2 82 AC, cp goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
        if (++seen == needed) {
            append_utf8(out, cp);
            cp = 0;
            needed = seen = 0;
        }
    }
    // Input ending inside a sequence gives one U+FFFD for the whole unfinished part.
    if (needed != 0) append_utf8(out, 0xFFFD);
    return out;
}

// Returns raw bytes that need not be valid UTF-8; parse_form decodes them afterwards.
std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A "%" without two hex digits after it stays as it is: "%41" becomes "A", but "5%" and
        // "%zz" are unchanged.
        if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

void append_percent(std::string& out, unsigned char b) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    out += '%';
    out += HEX[b >> 4];
    out += HEX[b & 0x0F];
}

// The C0 control percent-encode set plus `extra`, over UTF-8 bytes: every
// byte of a non-ASCII character is above 0x7E and so encoded.
std::string percent_encode(std::string_view s, std::string_view extra) {
    std::string out;
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        // "%" is encoded only when `extra` holds it, so escapes already in the text are not
        // encoded a second time.
        if (b < 0x20 || b > 0x7E || extra.find(ch) != std::string_view::npos) {
            append_percent(out, b);
        } else {
            out += ch;
        }
    }
    return out;
}

constexpr std::string_view PATH_SET = " \"#<>?`{}";

// ---- IPv6 hosts: [..] parsed and written back in the shortest form ----

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view in) {
    std::array<std::uint16_t, 8> address{};
    int piece = 0;
    // Stays -1 until "::" is seen, then holds the index where the pieces after it are stored. One
    // zero slot is left for the gap, which is widened at the end.
    int compress = -1;
    std::size_t p = 0;
    auto c = [&]() -> int { return p < in.size() ? static_cast<unsigned char>(in[p]) : -1; };
    if (c() == ':') {
        if (p + 1 >= in.size() || in[p + 1] != ':') return std::nullopt;
        p += 2;
        compress = ++piece;
    }
    while (c() != -1) {
        // All eight pieces are filled, so more text is invalid; this also keeps address[piece] in
        // bounds.
        if (piece == 8) return std::nullopt;
        if (c() == ':') {
            // A second "::" would make the length of both gaps ambiguous.
            if (compress != -1) return std::nullopt;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        while (length < 4 && c() != -1 && hex_value(static_cast<char>(c())) >= 0) {
            value = value * 16 + static_cast<unsigned>(hex_value(static_cast<char>(c())));
            ++p;
            ++length;
        }
        if (c() == '.') {
            if (length == 0) return std::nullopt;
            // The digits just read as hex begin a dotted decimal tail, so step back and read them
            // again as decimal.
            p -= static_cast<std::size_t>(length);
            // The dotted tail fills two pieces, so it can start at piece 6 at the latest.
            if (piece > 6) return std::nullopt;
            int numbers_seen = 0;
            while (c() != -1) {
                int v4 = -1;
                if (numbers_seen > 0) {
                    if (c() == '.' && numbers_seen < 4) {
                        ++p;
                    } else {
                        return std::nullopt;
                    }
                }
                if (c() == -1 || !is_digit(static_cast<char>(c()))) return std::nullopt;
                while (c() != -1 && is_digit(static_cast<char>(c()))) {
                    const int number = c() - '0';
                    if (v4 == -1) {
                        v4 = number;
                    } else if (v4 == 0) {
                        // A lone "0" is fine, but a leading zero as in "01" is refused.
                        return std::nullopt;
                    } else {
                        v4 = v4 * 10 + number;
                    }
                    if (v4 > 255) return std::nullopt;
                    ++p;
                }
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + v4);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (c() == ':') {
            ++p;
            // A single ":" may not end the address.
            if (c() == -1) return std::nullopt;
        } else if (c() != -1) {
            return std::nullopt;
        }
        address[piece] = static_cast<std::uint16_t>(value);
        ++piece;
    }
    if (compress != -1) {
        // Moves the pieces after "::" to the end, last one first. For "1::2" the 2 sits at index 2
        // with compress 2 and piece 3, so one swap puts it at index 7 and zeros fill the middle.
        int swaps = piece - compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    return address;
}

std::string write_ipv6(const std::array<std::uint16_t, 8>& a) {
    // The first longest run of two or more zero pieces is written as "::".
    int compress = -1, best = 1;
    for (int i = 0; i < 8;) {
        if (a[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && a[j] == 0) ++j;
        // The strict comparison keeps the first of equally long runs, and starting `best` at 1
        // leaves a single zero written as "0".
        if (j - i > best) {
            best = j - i;
            compress = i;
        }
        i = j;
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out = "[";
    bool ignore0 = false;
    for (int i = 0; i < 8; ++i) {
        if (ignore0 && a[i] == 0) continue;
        ignore0 = false;
        if (compress == i) {
            // After an earlier piece one ":" is already written, so only one more is needed: "1:"
            // and ":" and "2" make "[1::2]".
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        std::string piece;
        unsigned v = a[i];
        // The loop body runs at least once so that a zero piece still yields a digit.
        do {
            piece.insert(piece.begin(), HEX[v & 0xF]);
            v >>= 4;
        } while (v != 0);
        out += piece;
        if (i != 7) out += ':';
    }
    return out + "]";
}

// A host of a non-special URL: an IPv6 address in brackets, or an opaque
// host that holds none of the forbidden characters.
std::optional<std::string> parse_host(std::string_view buffer) {
    if (!buffer.empty() && buffer.front() == '[') {
        if (buffer.size() < 2 || buffer.back() != ']') return std::nullopt;
        auto address = parse_ipv6(buffer.substr(1, buffer.size() - 2));
        if (!address) return std::nullopt;
        return write_ipv6(*address);
    }
    // The explicit length is needed because the set starts with a NUL, at which a plain literal
    // would end.
    constexpr std::string_view FORBIDDEN{"\0\t\n\r #/:<>?@[\\]^|", 17};
    if (buffer.find_first_of(FORBIDDEN) != std::string_view::npos) return std::nullopt;
    return percent_encode(buffer, "");
}

// The authority between "//" and the path: [userinfo@]host[:port]. Returns the
// host text (empty for an empty host), or nothing when the URL is invalid.
std::optional<std::string> parse_authority(std::string_view authority) {
    // The last "@" ends the userinfo, which is dropped; "user@" with nothing after it is invalid.
    const auto at = authority.rfind('@');
    const bool has_userinfo = at != std::string_view::npos;
    std::string_view host_port = has_userinfo ? authority.substr(at + 1) : authority;
    if (has_userinfo && host_port.empty()) return std::nullopt;

    bool in_brackets = false;
    std::size_t colon = std::string_view::npos;
    for (std::size_t i = 0; i < host_port.size(); ++i) {
        const char ch = host_port[i];
        if (ch == '[') in_brackets = true;
        if (ch == ']') in_brackets = false;
        // Colons inside brackets belong to the IPv6 address and do not start a port.
        if (ch == ':' && !in_brackets) {
            colon = i;
            break;
        }
    }
    const std::string_view host = host_port.substr(0, colon);
    if (colon != std::string_view::npos) {
        if (host.empty()) return std::nullopt;
        // The port is only checked and then dropped. An empty one ("host:") passes, and testing
        // the limit after each digit keeps the sum from overflowing.
        unsigned long port = 0;
        for (char ch : host_port.substr(colon + 1)) {
            if (!is_digit(ch)) return std::nullopt;
            port = port * 10 + static_cast<unsigned long>(ch - '0');
            if (port > 65535) return std::nullopt;
        }
    }
    return parse_host(host);
}

bool is_single_dot(std::string_view s) { return s == "." || ascii_iequals(s, "%2e"); }
bool is_double_dot(std::string_view s) {
    return s == ".." || ascii_iequals(s, ".%2e") || ascii_iequals(s, "%2e.") || ascii_iequals(s, "%2e%2e");
}

// The path of a hierarchical URL, given the text after its first "/", as the
// URL's pathname: "/" before each segment, dot segments resolved.
std::string hierarchical_path(std::string_view rest) {
    std::vector<std::string> segments;
    for (;;) {
        const auto slash = rest.find('/');
        const bool last = slash == std::string_view::npos;
        // PATH_SET has no "%", so an encoded dot such as "%2e" reaches the tests below unchanged.
        const std::string buffer = percent_encode(rest.substr(0, slash), PATH_SET);
        if (is_double_dot(buffer)) {
            // With no segment left to remove, ".." is ignored, so the path cannot climb above its
            // root.
            if (!segments.empty()) segments.pop_back();
            // A dot segment at the end leaves a trailing slash: "a/.." gives "/" and "a/b/.."
            // gives "/a/".
            if (last) segments.emplace_back();
        } else if (is_single_dot(buffer)) {
            if (last) segments.emplace_back();
        } else {
            segments.push_back(buffer);
        }
        if (last) break;
        rest.remove_prefix(slash + 1);
    }
    std::string out;
    for (const auto& s : segments) out += "/" + s;
    return out;
}

}  // namespace

FormPairs parse_form(std::string_view query) {
    FormPairs pairs;
    while (true) {
        const auto amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        // Empty pieces, as in "a=1&&b=2", produce no pair.
        if (!piece.empty()) {
            // Only the first "=" separates: "a=b=c" has the value "b=c", and "a" alone has an
            // empty value.
            const auto eq = piece.find('=');
            std::string name(piece.substr(0, eq));
            std::string value(eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1));
            for (auto* s : {&name, &value}) {
                for (char& ch : *s) {
                    // This must come before percent decoding, or an escaped plus would turn into a
                    // space: "1%2B2+3" gives "1+2 3". UTF-8 is decoded last because one character
                    // may be spread over several escapes.
                    if (ch == '+') ch = ' ';
                }
                *s = decode_utf8_lossy(percent_decode(*s));
            }
            pairs.emplace_back(std::move(name), std::move(value));
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return pairs;
}

// Keeps the order of the pairs and any duplicates: ("a b", "1+2") becomes "a+b=1%2B2". No pairs
// give an empty string.
std::string serialize_form(std::span<const std::pair<std::string, std::string>> pairs) {
    auto encode = [](std::string& out, std::string_view s) {
        for (char ch : s) {
            if (is_alpha(ch) || is_digit(ch) || ch == '*' || ch == '-' || ch == '.' || ch == '_') {
                out += ch;
            } else if (ch == ' ') {
                out += '+';
            } else {
                append_percent(out, static_cast<unsigned char>(ch));
            }
        }
    };
    std::string out;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i) out += '&';
        encode(out, pairs[i].first);
        out += '=';
        encode(out, pairs[i].second);
    }
    return out;
}

std::optional<UrlCommand> parse_scheme_url(std::string_view text) {
    // The URL standard works on Unicode scalar values.
    const std::string decoded = decode_utf8_lossy(text);
    std::string_view s = trim(decoded);
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
    std::string input;
    // Tabs and line breaks are dropped even in the middle, so a URL wrapped over several lines
    // still parses.
    for (char ch : s) {
        if (ch != '\t' && ch != '\n' && ch != '\r') input += ch;
    }

    if (input.empty() || !is_alpha(input[0])) return std::nullopt;
    std::size_t colon = 1;
    while (colon < input.size() && (is_alpha(input[colon]) || is_digit(input[colon]) || input[colon] == '+' ||
                                    input[colon] == '-' || input[colon] == '.')) {
        ++colon;
    }
    if (colon == input.size() || input[colon] != ':') return std::nullopt;
    const std::string scheme = ascii_lower(std::string_view(input).substr(0, colon));
    bool accepted = false;
    for (auto a : ACCEPTED_SCHEMES) accepted = accepted || a == scheme;
    if (!accepted) return std::nullopt;

    // "?" and "#" end the authority and every kind of path; the fragment is ignored.
    std::string_view rest = std::string_view(input).substr(colon + 1);
    // The fragment goes first, so that a "?" inside it does not start a query.
    rest = rest.substr(0, rest.find('#'));
    const auto question = rest.find('?');
    const std::string_view query = question == std::string_view::npos ? "" : rest.substr(question + 1);
    rest = rest.substr(0, question);

    std::string host;
    std::string path;
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        // Without a slash the whole rest is the authority and the path stays empty.
        auto h = parse_authority(rest.substr(0, slash));
        if (!h) return std::nullopt;
        host = std::move(*h);
        if (slash != std::string_view::npos) path = hierarchical_path(rest.substr(slash + 1));
    } else if (rest.starts_with("/")) {
        path = hierarchical_path(rest.substr(1));
    } else {
        path = percent_encode(rest, "");  // an opaque path
    }

    UrlCommand cmd;
    if (!host.empty() && host != CALLBACK_HOST) {
        cmd.action = host;
    } else {
        std::string_view p = path;
        while (p.starts_with('/')) p.remove_prefix(1);
        while (p.ends_with('/')) p.remove_suffix(1);
        cmd.action = p;
    }
    for (auto& [name, value] : parse_form(query)) {
        if (name != "tag") {
            // When a name is repeated, the last value wins.
            cmd.params.insert_or_assign(std::move(name), std::move(value));
            continue;
        }
        // Tags add up over repeated parameters: "tag=a,b&tag=c" gives a, b and c. Splitting
        // follows decoding, so "%2C" separates too, and blank pieces are dropped.
        std::string_view v = value;
        for (;;) {
            const auto comma = v.find(',');
            const std::string_view piece = trim(v.substr(0, comma));
            if (!piece.empty()) cmd.tags.emplace_back(piece);
            if (comma == std::string_view::npos) break;
            v.remove_prefix(comma + 1);
        }
    }
    return cmd;
}

// An absent parameter gives nothing, while one present without a value gives an empty string.
std::optional<std::string> query_param(const UrlCommand& cmd, std::string_view name) {
    const auto it = cmd.params.find(name);
    if (it == cmd.params.end()) return std::nullopt;
    return it->second;
}

bool query_flag(const UrlCommand& cmd, std::string_view name) {
    const auto v = query_param(cmd, name);
    return v && (*v == "1" || ascii_iequals(*v, "yes") || ascii_iequals(*v, "true"));
}

std::optional<std::string> text_param_or_clipboard(const UrlCommand& cmd,
                                                   const std::function<std::string()>& read_clipboard) {
    auto text = query_param(cmd, "text");
    // Without the marker the clipboard is not read, and an absent "text" stays absent.
    if (!text || text->find(CLIPBOARD_MARKER) == std::string::npos) return text;
    const std::string clip = read_clipboard();
    std::string out;
    std::string_view rest = *text;
    // The search goes on only in the remaining text, so a marker inside the clipboard's own text
    // is not expanded. With clipboard "X", "a||clipboard||b" becomes "aXb".
    for (auto at = rest.find(CLIPBOARD_MARKER); at != std::string_view::npos; at = rest.find(CLIPBOARD_MARKER)) {
        out.append(rest.substr(0, at));
        out += clip;
        rest.remove_prefix(at + CLIPBOARD_MARKER.size());
    }
    out.append(rest);
    return out;
}

std::string build_callback_url(std::string_view action, std::span<const std::pair<std::string, std::string>> pairs) {
    std::string out = "quillery://x-callback-url/";
    out += action;
    const std::string query = serialize_form(pairs);
    if (!query.empty()) out += "?" + query;
    return out;
}

}  // namespace quillery
