#pragma once
// The statements that shape a library. Every one lives here: their text is
// part of the stamp that lets an opening skip them (SCHEMA_TEXT_HASH).

#include <cstdint>

namespace quillery {

// Run as one batch, in this order, before the schema.
inline constexpr const char* PRAGMA_BATCH =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;";

// Every statement is CREATE ... IF NOT EXISTS: running it on an existing
// library changes nothing.
extern const char* const SCHEMA_BATCH;

// The draft_links table and its index, made (and filled) once by
// ensure_link_index.
extern const char* const LINKS_SCHEMA;

// The draft_counts table, filled, and its triggers, made once by
// ensure_draft_counts.
extern const char* const COUNTS_SCHEMA;

// A hash of the three texts above: a library brought up to them carries it
// (with its schema cookie) in its user_version.
extern const std::uint32_t SCHEMA_TEXT_HASH;

}  // namespace quillery
