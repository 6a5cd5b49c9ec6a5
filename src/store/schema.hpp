#pragma once
// The statements every connection runs when it opens the library.

namespace quillery {

// Run as one batch, in this order, before the schema.
inline constexpr const char* PRAGMA_BATCH =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;";

// Every statement is CREATE ... IF NOT EXISTS: running it on an existing
// library changes nothing.
extern const char* const SCHEMA_BATCH;

}  // namespace quillery
