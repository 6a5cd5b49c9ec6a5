/*
 * Takes an address apart from both ends: the scheme comes off the front, then the fragment and the
 * query off the back, and what is left splits into authority and path. Each step shortens one view
 * of the prepared input and writes its part, encoded, into the result. The scheme is looked up in
 * a small table, and that lookup decides how slashes, host, port, query and path are treated from
 * then on. Any failed step gives no value rather than a partly filled URL.
 */
#include "theme/web_url.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "base/text.hpp"

namespace quillery {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Needs a character that passed is_hex. Setting bit 0x20 lowers a letter, so 'F' and 'f' both give
// 15.
int hex_value(char c) { return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

struct Special {
    std::string_view scheme;
    std::optional<std::uint16_t> default_port;
};
// Schemes with rules of their own; "file" has no default port, so a port given with it is kept.
constexpr std::array<Special, 6> SPECIAL{{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

// The comparison is exact, so the scheme must already be lower case. The pointer is into the
// static table; null means an ordinary scheme.
const Special* special_scheme(std::string_view scheme) {
    for (const Special& s : SPECIAL) {
        if (s.scheme == scheme) return &s;
    }
    return nullptr;
}

// The input with the C0 controls and spaces around it removed and every tab
// and line break inside taken out, as the parser does before anything else.
std::string prepare(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    }
    return out;
}

// Appends `c`, percent-encoded when it is a control, not ASCII, or in `extra`.
void encode_into(std::string& out, char c, std::string_view extra) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    const auto u = static_cast<unsigned char>(c);
    // "%" is in none of the sets passed here, so escapes already in the text stay as they are
    // instead of being encoded twice. The bytes of a non-ASCII character are encoded one by one:
    // C3 A9 becomes "%C3%A9".
    if (u < 0x20 || u > 0x7E || extra.find(c) != std::string_view::npos) {
        out += '%';
        out += HEX[u >> 4];
        out += HEX[u & 15];
    } else {
        out += c;
    }
}

std::string percent_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it is copied as it stands. "%41" gives 4 * 16 + 1 =
        // 65, the letter "A".
        if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::string> parse_host(std::string_view input, bool special) {
    if (input.starts_with('[')) {
        // Fewer than three characters means empty brackets.
        if (!input.ends_with(']') || input.size() < 3) return std::nullopt;
        const std::string_view inside = input.substr(1, input.size() - 2);
        const bool ok = std::all_of(inside.begin(), inside.end(),
                                    [](char c) { return is_hex(c) || c == ':' || c == '.'; });
        if (!ok || inside.find(':') == std::string_view::npos) return std::nullopt;
        return ascii_lower(input);
    }
    if (!special) {
        // An opaque host: kept as written, only the forbidden host code points refused.
        for (char c : input) {
            const auto u = static_cast<unsigned char>(c);
            if (u == 0 || std::string_view(" #/:<>?@[\\]^|").find(c) != std::string_view::npos) {
                return std::nullopt;
            }
        }
        std::string out;
        for (char c : input) encode_into(out, c, "");
        return out;
    }
    // Decoding comes before the checks so that an escape cannot carry a forbidden character past
    // them: "a%2Fb" becomes "a/b" and is refused.
    const std::string host = percent_decode(input);
    if (host.empty() || !is_valid_utf8(host)) return std::nullopt;
    for (char c : host) {
        const auto u = static_cast<unsigned char>(c);
        // "%" is forbidden here, so a broken escape fails, and so does a doubly encoded one:
        // "%2541" decodes once to "%41".
        if (u <= 0x20 || u == 0x7F || std::string_view("#%/:<>?@[\\]^|").find(c) != std::string_view::npos) {
            return std::nullopt;
        }
    }
    // Lowered after decoding, so a capital written as an escape is lowered too.
    return ascii_lower(host);
}

// Escapes are still encoded in a path segment, so "%2e" has to be recognised beside the plain dot.
bool single_dot(std::string_view s) { return s == "." || ascii_iequals(s, "%2e"); }
bool double_dot(std::string_view s) {
    return s == ".." || ascii_iequals(s, ".%2e") || ascii_iequals(s, "%2e.") || ascii_iequals(s, "%2e%2e");
}

// A special URL's path after the authority: segments split at "/" (and "\"),
// dot segments resolved, characters outside the path set percent-encoded.
std::string parse_path(std::string_view rest) {
    // The slash that opens the path is dropped, as it would otherwise make an empty first segment.
    if (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    std::vector<std::string> segments;
    std::string buffer;
    // Runs one step past the last character so that the final segment is handled by the same
    // branch as the others.
    for (std::size_t i = 0;; ++i) {
        const bool end = i == rest.size();
        const char c = end ? '\0' : rest[i];
        if (end || c == '/' || c == '\\') {
            if (double_dot(buffer)) {
                // At the root there is nothing to remove, so "/../a" gives "/a".
                if (!segments.empty()) segments.pop_back();
                // A dot segment at the end leaves a directory, shown by an empty last segment:
                // "/a/b/.." becomes "/a/".
                if (end) segments.emplace_back();
            } else if (single_dot(buffer)) {
                if (end) segments.emplace_back();
            } else {
                // Empty segments are kept: "/a//b" stays as it is.
                segments.push_back(buffer);
            }
            buffer.clear();
            if (end) break;
            continue;
        }
        encode_into(buffer, c, " \"<>`#?{}");
    }
    std::string path;
    for (const std::string& s : segments) path += "/" + s;
    return path.empty() ? "/" : path;
}

}  // namespace

std::optional<WebUrl> parse_web_url(std::string_view text) {
    // The views below point into this string, so it has to live until the end of the function; the
    // result holds strings of its own.
    const std::string input = prepare(text);
    std::string_view rest = input;

    // Scheme.
    if (rest.empty() || !is_alpha(rest.front())) return std::nullopt;
    // The first colon ends the scheme, so the address needs one: "example.org/a" has no colon and
    // fails.
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view scheme_text = rest.substr(0, colon);
    if (!std::all_of(scheme_text.begin(), scheme_text.end(),
                     [](char c) { return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.'; })) {
        return std::nullopt;
    }
    WebUrl url;
    url.scheme = ascii_lower(scheme_text);
    rest.remove_prefix(colon + 1);

    // The fragment and the query end the address; take them off first.
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        // Set even when nothing follows "#", so an empty fragment can be told from an absent one.
        // The query does the same. The fragment goes first because a "?" after "#" belongs to it.
        url.fragment.emplace();
        for (char c : rest.substr(hash + 1)) encode_into(*url.fragment, c, " \"<>`");
        rest = rest.substr(0, hash);
    }
    // Looked up before the query is read, because special schemes also encode "'" there.
    const Special* special = special_scheme(url.scheme);
    if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
        url.query.emplace();
        for (char c : rest.substr(question + 1)) encode_into(*url.query, c, special ? " \"#<>'" : " \"#<>");
        rest = rest.substr(0, question);
    }

    // Authority.
    bool has_authority = false;
    if (special) {
        // Special schemes take any number of slashes, either way round.
        while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
        has_authority = true;
    } else if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        has_authority = true;
    }
    if (has_authority) {
        const std::size_t end = rest.find_first_of(special ? "/\\" : "/");
        std::string_view authority = rest.substr(0, end);
        // The path keeps its leading slash; without a slash the whole rest was authority and the
        // path is empty.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        // The last "@" ends the user part; earlier ones belong to it and are encoded, so
        // "a@b@host" has the user name "a%40b".
        if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
            const std::string_view userinfo = authority.substr(0, at);
            // The first colon splits name from password, and later ones go into the password as
            // "%3A".
            const std::size_t sep = userinfo.find(':');
            for (char c : userinfo.substr(0, sep)) encode_into(url.username, c, " \"#<>?`{}/:;=@[\\]^|");
            if (sep != std::string_view::npos) {
                for (char c : userinfo.substr(sep + 1)) encode_into(url.password, c, " \"#<>?`{}/:;=@[\\]^|");
            }
            authority.remove_prefix(at + 1);
            if (authority.empty()) return std::nullopt;
        }
        // The port follows the last colon outside an IPv6 address's brackets.
        std::string_view host_text = authority;
        std::optional<std::string_view> port_text;
        const std::size_t bracket = authority.rfind(']');
        const std::size_t port_colon = authority.rfind(':');
        // In "[::1]:8080" the last colon is at 5, after the bracket at 4, so a port follows. In
        // "[::1]" it is at 2, inside the address.
        if (port_colon != std::string_view::npos && (bracket == std::string_view::npos || port_colon > bracket)) {
            host_text = authority.substr(0, port_colon);
            port_text = authority.substr(port_colon + 1);
        }
        if (host_text.empty()) {
            if (special && url.scheme != "file") return std::nullopt;
            // Where an empty host is allowed, it cannot be combined with a port.
            if (port_text && !port_text->empty()) return std::nullopt;
        } else {
            auto host = parse_host(host_text, special != nullptr);
            if (!host) return std::nullopt;
            url.host = std::move(*host);
        }
        // A colon with no digits after it counts as no port.
        if (port_text && !port_text->empty()) {
            if (!std::all_of(port_text->begin(), port_text->end(), is_digit)) return std::nullopt;
            const std::string_view digits = *port_text;
            std::uint32_t port = 0;
            for (char c : digits) {
                port = port * 10 + static_cast<std::uint32_t>(c - '0');
                // Checked at each digit, so the value never exceeds 655359 before it is refused
                // and a long run of digits cannot overflow.
                if (port > 65535) return std::nullopt;
            }
            if (!special || !special->default_port || *special->default_port != port) {
                url.port = static_cast<std::uint16_t>(port);
            }
        }
    }

    // Path.
    if (special) {
        url.path = parse_path(rest);
    } else {
        // Dot segments are not resolved for ordinary schemes. Without an authority only controls
        // and non-ASCII bytes are encoded.
        for (char c : rest) encode_into(url.path, c, has_authority ? " \"<>`#?{}" : "");
    }
    return url;
}

}  // namespace quillery
