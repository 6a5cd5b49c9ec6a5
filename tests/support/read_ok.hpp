#pragma once
// Reads that a test expects to succeed.

#include <gtest/gtest.h>

#include <source_location>
#include <utility>

#include "base/error.hpp"

namespace quillery::testing {

// The value of a read that must succeed. A failed read fails the test where
// ok() was called and gives a value-initialised T, so the checks after it
// still run (and fail on their own terms).
template <class T>
T ok(Result<T> result, std::source_location where = std::source_location::current()) {
    if (!result) {
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << result.error().long_form();
        return T{};
    }
    return std::move(*result);
}

}  // namespace quillery::testing
