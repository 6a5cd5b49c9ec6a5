#pragma once
// The SQL function "regexp"(pattern, text) and the pattern dialect behind it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace re2 {
class RE2;
}

namespace quillery {

// Compiled programs larger than this are refused (the pattern matches nothing).
inline constexpr std::int64_t REGEXP_MAX_MEM = 1 << 20;
// The per-thread pattern cache is emptied when it holds more than this many entries.
inline constexpr std::size_t REGEXP_CACHE_LIMIT = 64;

// Rewrites the Perl-like dialect users write into RE2 syntax: \d \w \s (and
// their negations) become Unicode classes, and (?<name> becomes (?P<name>.
std::string to_re2_syntax(std::string_view pattern);

// Compiles a user pattern: multi-line, case-sensitive unless the pattern says
// (?i), Unicode classes, 1 MiB program budget. Null when it cannot be compiled.
std::unique_ptr<re2::RE2> compile_user_pattern(std::string_view pattern);

// Registers "regexp" on the connection; returns an SQLite result code.
int register_regexp(sqlite3* db);

// Entries in the calling thread's pattern cache (compiled and invalid alike).
std::size_t regexp_cache_size();

}  // namespace quillery
