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

// The same, for a document of another program that is changed and written
// back: a number that is not an integer of 64 bits keeps the text it was
// written as, so that the writers give back "-0" and
// "12345678901234567890123" rather than "-0.0" and "1.2345678901234568e22"
// (see JsonFloats in records/json_text.hpp).
Result<nlohmann::json> parse_json_keeping_number_text(std::string_view text);

}  // namespace quillery
