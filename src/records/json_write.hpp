#pragma once
// Writers of compact JSON text, appending to one growing buffer. No white
// space is written outside strings.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillery {

// A JSON string: '"' and '\' escaped, \b \t \n \f \r, every other byte below
// 0x20 as \u00XX (lower-case hex); everything else, '/' and U+007F included,
// as it is.
void write_json_string(std::string& out, std::string_view text);
// The shortest decimal that reads back to the same double (or float), with
// ".0" on whole values; NaN and infinities as null.
void write_json_double(std::string& out, double value);
void write_json_float(std::string& out, float value);
// The double that a finite float's written digits read as (0.1f gives 0.1, not
// 0.10000000149011612), so that a value tree holding it writes the same text.
double written_float_value(float value);
// Any value tree, compact; object keys in byte order; floats as above; a
// number kept as written (JsonFloats::Text) as its text.
void write_json_value(std::string& out, const nlohmann::json& value);
std::string json_text(const nlohmann::json& value);
// Any value tree pretty-printed: two spaces per level, one member or element
// per line, "key": value, "[]" and "{}" for empty ones, object keys in byte
// order, no line feed at the end; starting at `indent` levels (the first line
// is not indented).
void write_json_pretty(std::string& out, const nlohmann::json& value, int indent = 0);
std::string json_pretty_text(const nlohmann::json& value);

}  // namespace quillery
