#pragma once
// The SQL function "regexp"(pattern, text): the pattern in the dialect of
// regex/regex.hpp, compiled once per thread and pattern, matched anywhere in the text.

#include <cstddef>

struct sqlite3;

namespace quillery {

// The per-thread pattern cache is emptied when it holds more than this many entries.
inline constexpr std::size_t REGEXP_CACHE_LIMIT = 64;

// Registers "regexp" on the connection; returns an SQLite result code.
int register_regexp(sqlite3* db);

// Entries in the calling thread's pattern cache (compiled and invalid alike).
std::size_t regexp_cache_size();

}  // namespace quillery
