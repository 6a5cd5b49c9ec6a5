#pragma once
// The one entry for JSON text that comes from outside the program (import
// documents, IPC and MCP lines, stored rows): parses it into a value tree.
//
// Arrays and objects may nest at most 127 levels; deeper text fails with
// "recursion limit exceeded" (never overflows the stack). A repeated key keeps
// its last value. Strings (keys too) must be well-formed UTF-8. Only white
// space may follow the value. Errors read like
// "expected `:` at line 1 column 7".

#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.hpp"

namespace quillery {

Result<nlohmann::json> parse_json(std::string_view text);

}  // namespace quillery
