#include "store/regexp.hpp"

#include <functional>
#include <unordered_map>

#include <re2/re2.h>
#include <sqlite3.h>

#include "base/text.hpp"

namespace quillery {

namespace {

// The Unicode White_Space characters, as the inside of a character class.
constexpr std::string_view WHITE_SPACE_CLASS =
    "\\t\\n\\x0B\\f\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}";
constexpr std::string_view WORD_CLASS = "\\p{L}\\p{M}\\p{Nd}\\p{Pc}";

}  // namespace

std::string to_re2_syntax(std::string_view p) {
    std::string out;
    out.reserve(p.size() + 16);
    bool in_class = false;
    std::size_t i = 0;
    while (i < p.size()) {
        const char c = p[i];
        if (c == '\\' && i + 1 < p.size()) {
            const char e = p[i + 1];
            if (e == 'Q') {  // literal text up to \E
                const auto end = p.find("\\E", i + 2);
                const auto stop = end == std::string_view::npos ? p.size() : end + 2;
                out.append(p.substr(i, stop - i));
                i = stop;
                continue;
            }
            i += 2;
            switch (e) {
                case 'd': out += "\\p{Nd}"; continue;
                case 'D': out += "\\P{Nd}"; continue;
                case 'w':
                    if (in_class) {
                        out += WORD_CLASS;
                    } else {
                        out += '[';
                        out += WORD_CLASS;
                        out += ']';
                    }
                    continue;
                case 's':
                    if (in_class) {
                        out += WHITE_SPACE_CLASS;
                    } else {
                        out += '[';
                        out += WHITE_SPACE_CLASS;
                        out += ']';
                    }
                    continue;
                case 'Z':
                    // End of text, or before a line feed that ends it; RE2
                    // only knows \z.
                    out += in_class ? "\\Z" : "(?:\\n?\\z)";
                    continue;
                case 'W':
                case 'S':
                    // A negated class cannot be nested inside another class;
                    // there the ASCII meaning stays.
                    if (in_class) {
                        out += '\\';
                        out += e;
                    } else {
                        out += "[^";
                        out += e == 'W' ? WORD_CLASS : WHITE_SPACE_CLASS;
                        out += ']';
                    }
                    continue;
                default:
                    out += c;
                    out += e;
                    continue;
            }
        }
        if (in_class) {
            if (c == '[' && i + 1 < p.size() && p[i + 1] == ':') {  // [:alpha:]
                const auto end = p.find(":]", i + 2);
                if (end != std::string_view::npos) {
                    out.append(p.substr(i, end + 2 - i));
                    i = end + 2;
                    continue;
                }
            }
            if (c == ']') in_class = false;
            out += c;
            ++i;
            continue;
        }
        if (c == '[') {
            in_class = true;
            out += c;
            ++i;
            if (i < p.size() && p[i] == '^') out += p[i++];
            if (i < p.size() && p[i] == ']') out += p[i++];  // a leading ] is literal
            continue;
        }
        if (c == '(' && p.substr(i).starts_with("(?<") && i + 3 < p.size() && p[i + 3] != '=' &&
            p[i + 3] != '!') {
            out += "(?P<";
            i += 3;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

std::unique_ptr<re2::RE2> compile_user_pattern(std::string_view pattern) {
    RE2::Options options;
    options.set_max_mem(REGEXP_ENGINE_MEMORY);
    options.set_log_errors(false);
    options.set_encoding(RE2::Options::EncodingUTF8);
    auto re = std::make_unique<re2::RE2>("(?m)" + to_re2_syntax(pattern), options);
    if (!re->ok() || re->ProgramSize() > REGEXP_MAX_INSTRUCTIONS) return nullptr;
    return re;
}

namespace {

// Hashes std::string and std::string_view alike, so a lookup by the
// argument's text allocates nothing.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// Pattern text -> compiled pattern, or null for a pattern that does not compile.
using PatternCache = std::unordered_map<std::string, std::unique_ptr<re2::RE2>, TextHash, std::equal_to<>>;

PatternCache& thread_cache() {
    thread_local PatternCache cache;
    return cache;
}

bool read_text(sqlite3_value* v, std::string_view& out) {
    if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    out = std::string_view(p ? p : "", static_cast<std::size_t>(n));
    return is_valid_utf8(out);
}

void regexp_function(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string_view pattern, text;
    if (argc != 2 || !read_text(argv[0], pattern) || !read_text(argv[1], text)) {
        sqlite3_result_error(ctx, "regexp: the pattern and the text must be UTF-8 text", -1);
        return;
    }
    auto& cache = thread_cache();
    if (cache.size() > REGEXP_CACHE_LIMIT) cache.clear();
    auto it = cache.find(pattern);
    if (it == cache.end()) it = cache.emplace(std::string(pattern), compile_user_pattern(pattern)).first;
    const re2::RE2* re = it->second.get();
    const bool hit = re && re2::RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *re);
    sqlite3_result_int(ctx, hit ? 1 : 0);
}

}  // namespace

int register_regexp(sqlite3* db) {
    return sqlite3_create_function_v2(db, "regexp", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, regexp_function,
                                      nullptr, nullptr, nullptr);
}

std::size_t regexp_cache_size() { return thread_cache().size(); }

}  // namespace quillery
