#pragma once
// The front-matter Markdown form of a draft: a fixed header between two lines
// of three hyphens, then the content verbatim.
//
//     ---
//     uuid: 3F2A9C1B-…
//     tags: ["idea", "work"]
//     created: 2024-05-01T12:34:56Z
//     modified: 2024-05-01T12:34:56Z
//     flagged: false
//     folder: inbox
//     syntax: markdown
//     ---
//     content…
//
// The writer is byte-for-byte stable for a given draft (the folder sync
// hashes its output). The reader is not YAML: it knows "key: value" lines and
// the list form of the tags line, nothing more, and never fails.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "domain/draft.hpp"

namespace quillery {

// RFC 3339 in UTC with whole seconds and "Z" (milliseconds floored); an
// instant outside the calendar gives 1970-01-01T00:00:00Z.
std::string format_utc_seconds(std::int64_t ms);

// A time from a JSON value: a string in RFC 3339 (any offset) or
// "YYYY-MM-DD HH:MM:SS" read as UTC; a number as milliseconds (above 1e12),
// seconds since 1970 (above 1e9) or seconds since 2001-01-01 (the rest).
// Anything else, and a number outside the years format_utc_seconds writes,
// gives none.
std::optional<std::int64_t> parse_import_date(const nlohmann::json& value);
// The string forms of parse_import_date.
std::optional<std::int64_t> parse_date_text(std::string_view text);

std::string front_matter_text(const Draft& draft);

// A new, unsaved draft from a file's text. The fallback times stand in for
// dates the header lacks (or the whole header); without them, now.
Draft parse_front_matter(std::string_view text, std::optional<std::int64_t> fallback_modified,
                         std::optional<std::int64_t> fallback_created);

// Whether `syntax` is one of the seven syntax ids.
bool is_known_syntax(std::string_view syntax);

}  // namespace quillery
