#pragma once
// Markdown to HTML, the one renderer behind "%%...%%" blocks, the `md` filter
// and the script API: GitHub-flavoured Markdown with tables, footnotes,
// strikethrough and task lists, smart punctuation off, raw HTML passed
// through. A heading may end in attributes, "# Title {#id .class key=value}",
// which become attributes of its <hN> element.

#include <string>
#include <string_view>

namespace quillery {

std::string markdown_to_html(std::string_view markdown);

}  // namespace quillery
