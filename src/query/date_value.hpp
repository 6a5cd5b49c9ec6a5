#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "query/search.hpp"

namespace quillery {

// Reads the value of a created:/modified:/accessed: term: an optional
// comparison and a relative amount, "today", "yesterday" or a %Y-%m-%d date.
// Nothing when the value fits no form, overflows, or names a local midnight
// that does not exist or occurs twice.
std::optional<DateFilter> read_date_value(std::string column, std::string_view value, std::int64_t now);

}  // namespace quillery
