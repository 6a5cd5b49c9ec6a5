#pragma once
// The texts the entry prints itself.

#include <string>
#include <string_view>

namespace quillery {

// The usage text: the window and MCP lines around the subcommand table's
// lines. It has no final line feed (the print adds one).
const std::string& usage_text();
// "quillery " and the version.
std::string version_line();

}  // namespace quillery
