#pragma once
// Positional statement parameters: the n-th value binds to the n-th "?".

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quillery {

using SqlParam = std::variant<std::int64_t, std::string>;
using SqlParams = std::vector<SqlParam>;

}  // namespace quillery
