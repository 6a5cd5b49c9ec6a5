#pragma once
// The error of the JSON record readers: a message and, for errors met while
// reading JSON text, the line and column at which reading stopped. The
// position is settled only once the reader knows where it stands (nested
// readers leave it to the outer one), so the readers pass ReadError among
// themselves and hand their callers a plain Error of kind InvalidInput.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "base/error.hpp"

namespace quillery {

struct JsonPosition {
    std::size_t line = 1;    // 1-based
    std::size_t column = 0;  // bytes of the line read so far
    friend bool operator==(const JsonPosition&, const JsonPosition&) = default;
};

struct ReadError {
    std::string message;
    std::optional<JsonPosition> position;

    // The message, followed by " at line L column C" when the position is known.
    std::string text() const;
    Error to_error() const { return Error(ErrorKind::InvalidInput, text()); }
};

template <class T>
using ReadResult = std::expected<T, ReadError>;

inline std::unexpected<ReadError> read_fail(std::string message) {
    return std::unexpected<ReadError>(ReadError{std::move(message), std::nullopt});
}

}  // namespace quillery
