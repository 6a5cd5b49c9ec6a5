#include "records/json_parse.hpp"

#include "records/json_text.hpp"

namespace quillery {

Result<nlohmann::json> parse_json(std::string_view text) {
    JsonCursor cursor(text);
    auto value = cursor.value();
    if (!value) return std::unexpected(value.error().to_error());
    if (auto end = cursor.finish(); !end) return std::unexpected(end.error().to_error());
    return std::move(*value);
}

}  // namespace quillery
