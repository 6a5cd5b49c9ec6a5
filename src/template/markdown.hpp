#pragma once
// Markdown to HTML, the one renderer behind "%%...%%" blocks, the `md` filter
// and the script API: GitHub-flavoured Markdown with tables, footnotes,
// strikethrough and task lists, smart punctuation off, raw HTML passed
// through. A heading may end in attributes, "# Title {#id .class key=value}",
// which become attributes of its <hN> element.
//
// The parser's tree costs far more than its text: up to about 300 bytes per
// byte for one-byte nodes ("[[[", ">>>"), 500 for one-letter table rows under
// a two-column header (bench/markdown_memory_bench). So a text is converted
// only within two limits, which keep the costliest text near 140 MiB; past
// them the caller keeps the text as written.
//
//   if (auto html = markdown_to_html(text)) out += *html;
//   else out += text;

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillery {

// Texts longer than this many bytes are not converted.
inline constexpr std::size_t MARKDOWN_TEXT_LIMIT = 256u << 10;
// Nor are texts whose parse holds more than this many bytes at the end of a
// line. Within the text limit only a table does: its rows are filled up with
// empty cells to the header's number of columns.
inline constexpr std::size_t MARKDOWN_MEMORY_LIMIT = 128u << 20;

// The HTML of `markdown`; no value when the text is past either limit.
std::optional<std::string> markdown_to_html(std::string_view markdown);

}  // namespace quillery
