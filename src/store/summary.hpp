#pragma once
// Reading list rows from the drafts table.

#include <cstdint>
#include <string_view>

#include "base/error.hpp"
#include "domain/summary.hpp"
#include "store/statement.hpp"

namespace quillery {

// The columns of a list row, placed after "SELECT " in a statement over "drafts d"
// on a Store's connection (char_prefix and char_count count a NUL as the
// character it is; SQLite's substr and length stop at it).
inline constexpr std::string_view SUMMARY_COLUMNS =
    "d.uuid, d.title, char_prefix(d.content, 600) AS head, d.folder, d.flagged, d.pinned, d.created_at, "
    "d.modified_at, d.accessed_at, char_count(d.content) AS len, (SELECT group_concat(tag, char(31)) FROM (SELECT tag "
    "FROM tags t WHERE t.draft_uuid = d.uuid ORDER BY tag)) AS tagl";

// What a row's preview holds: the list panel's one-line snippet of the body
// (at most 160 characters), or the head itself, the first 600 characters of
// the content, as agents read it.
enum class SummaryPreview : std::uint8_t { Snippet, Head };

// Reads a row selected with SUMMARY_COLUMNS, by column name, with the preview
// asked for. A column of the wrong type is an error (callers skip such rows).
Result<DraftSummary> map_summary_row_with(const Row& row, SummaryPreview preview);
// map_summary_row_with and the snippet.
Result<DraftSummary> map_summary_row(const Row& row);

}  // namespace quillery
