#pragma once
// The SQL functions char_count(text) and char_prefix(text, n): SQLite's own
// length() and substr() stop at a NUL byte, and a draft may hold NULs, so a
// list row would give a shorter length and preview than the draft has.
//
//     SELECT char_count(content), char_prefix(content, 600) FROM drafts

struct sqlite3;

namespace quillery {

// Registers both on `db`; an SQLite result code.
int register_text_functions(sqlite3* db);

}  // namespace quillery
