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

// Compiled programs larger than this many bytes are refused (the pattern
// matches nothing).
inline constexpr std::int64_t REGEXP_MAX_PROGRAM_BYTES = 1 << 20;
// RE2 reports a program's size in instructions. An instruction takes 8 bytes;
// measured on whole compiled patterns with large programs (instructions, parse
// tree and bookkeeping together) the heap grows by 8.1 to 8.3 bytes per
// instruction, so 9 bytes per instruction errs on the large side.
inline constexpr std::int64_t REGEXP_BYTES_PER_INSTRUCTION = 9;
inline constexpr std::int64_t REGEXP_MAX_INSTRUCTIONS = REGEXP_MAX_PROGRAM_BYTES / REGEXP_BYTES_PER_INSTRUCTION;
// RE2's whole memory budget for one pattern (its default). RE2 lets the
// forward program take at most a quarter of two thirds of it (the rest goes to
// the reverse program and the DFA caches): about 1.4 MB of program here, so
// REGEXP_MAX_INSTRUCTIONS is the limit that applies.
inline constexpr std::int64_t REGEXP_ENGINE_MEMORY = 8 << 20;
// The per-thread pattern cache is emptied when it holds more than this many entries.
inline constexpr std::size_t REGEXP_CACHE_LIMIT = 64;

// Rewrites the Perl-like dialect users write into RE2 syntax: \d \w \s (and
// their negations) become Unicode classes, \Z becomes (?:\n?\z) and (?<name>
// becomes (?P<name>.
std::string to_re2_syntax(std::string_view pattern);

// Compiles a user pattern: multi-line, case-sensitive unless the pattern says
// (?i), Unicode classes, a program of at most REGEXP_MAX_PROGRAM_BYTES. Null
// when it cannot be compiled or its program is larger.
std::unique_ptr<re2::RE2> compile_user_pattern(std::string_view pattern);

// Registers "regexp" on the connection; returns an SQLite result code.
int register_regexp(sqlite3* db);

// Entries in the calling thread's pattern cache (compiled and invalid alike).
std::size_t regexp_cache_size();

}  // namespace quillery
