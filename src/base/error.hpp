#pragma once
// The program's one error type: a message plus the chain of its causes.

#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace quillery {

class Error {
public:
    Error() = default;
    explicit Error(std::string message) { chain_.push_back(std::move(message)); }

    // The outermost message.
    const std::string& message() const;
    // Every message, outermost first; the first is message().
    const std::vector<std::string>& chain() const { return chain_; }
    // "message: cause: cause".
    std::string long_form() const;

    // A new error whose message is `outer` and whose causes are this error's chain.
    Error context(std::string outer) const&;
    Error context(std::string outer) &&;

    friend bool operator==(const Error&, const Error&) = default;

private:
    std::vector<std::string> chain_;
};

template <class T>
using Result = std::expected<T, Error>;

// Shorthand for returning an error from a function that returns Result<T>.
inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected<Error>(Error(std::move(message)));
}
inline std::unexpected<Error> fail(Error error) { return std::unexpected<Error>(std::move(error)); }

}  // namespace quillery
