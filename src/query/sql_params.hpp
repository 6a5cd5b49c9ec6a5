#pragma once
// Positional statement parameters: the n-th value binds to the n-th "?".
// Lists and searches only ever add integers and texts.

#include <vector>

#include "store/statement.hpp"

namespace quillery {

using SqlParam = SqlValue;
using SqlParams = std::vector<SqlValue>;

}  // namespace quillery
