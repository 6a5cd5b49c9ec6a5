#pragma once
// Markdown to HTML, the one renderer behind "%%...%%" blocks, the `md` filter
// and the script API: GitHub-flavoured Markdown with tables, footnotes,
// strikethrough and task lists, smart punctuation off, raw HTML passed
// through. A heading may end in attributes, "# Title {#id .class key=value}",
// which become attributes of its <hN> element.
//
// The parser's tree costs far more than its text (text/markdown_memory.hpp),
// so a text is converted only within two limits, which keep the costliest
// text near 140 MiB; past them the caller keeps the text as written.
//
//   if (auto html = markdown_to_html(text)) out += *html;
//   else out += text;

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/markdown_memory.hpp"  // MARKDOWN_MEMORY_LIMIT

namespace quillery {

// Texts longer than this many bytes are not converted, nor are texts whose
// parse holds more than MARKDOWN_MEMORY_LIMIT bytes at the end of a line.
inline constexpr std::size_t MARKDOWN_TEXT_LIMIT = 256u << 10;

// The HTML of `markdown`; no value when the text is past either limit.
std::optional<std::string> markdown_to_html(std::string_view markdown);

}  // namespace quillery
