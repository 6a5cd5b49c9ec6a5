/*
 * Parses one whole JSON text into a value tree, turning a reader's error into a plain Error; the
 * two entries differ only in the JsonFloats they pass.
 */
#include "records/json_parse.hpp"

#include "records/json_text.hpp"

namespace quillery {

namespace {

Result<nlohmann::json> parse(std::string_view text, JsonFloats floats) {
    JsonCursor cursor(text, floats);
    auto value = cursor.value();
    if (!value) return std::unexpected(value.error().to_error());
    // Text such as `1 2` yields its first value and fails only here.
    if (auto end = cursor.finish(); !end) return std::unexpected(end.error().to_error());
    return std::move(*value);
}

}  // namespace

Result<nlohmann::json> parse_json(std::string_view text) { return parse(text, JsonFloats::Values); }

Result<nlohmann::json> parse_json_keeping_number_text(std::string_view text) {
    return parse(text, JsonFloats::Text);
}

}  // namespace quillery
