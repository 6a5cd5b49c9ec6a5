/*
 * Matches text against user-written patterns from SQL, through RE2. For each call the callback
 * checks both arguments, takes the compiled pattern from the calling thread's cache, compiling it
 * on a miss, and answers 1 or 0. Since no cache is shared between threads, no lock is needed.
 */
#include "store/regexp.hpp"

#include <functional>
#include <unordered_map>

#include <re2/re2.h>
#include <sqlite3.h>

#include "base/text.hpp"
#include "regex/regex.hpp"

namespace quillery {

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

// NULL, numbers and blobs are refused, which ends the statement with an error instead of skipping
// the row.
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
    // Clearing comes before the lookup, so it cannot invalidate the iterator in use. With a limit
    // of 64, a 65th pattern is still added and the next call empties the map.
    if (cache.size() > REGEXP_CACHE_LIMIT) cache.clear();
    auto it = cache.find(pattern);
    if (it == cache.end()) it = cache.emplace(std::string(pattern), compile_user_pattern(pattern)).first;
    // A null entry is an invalid pattern: it matches nothing and is not compiled again for every
    // row.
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
