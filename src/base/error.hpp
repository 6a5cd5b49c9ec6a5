#pragma once
// The program's one error type: a message plus the chain of its causes.

#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace quillery {

class [[nodiscard]] Error {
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

// The outcome of an operation: a value or an Error. A thin wrapper around
// std::expected that the compiler will not let a caller drop: a result that is
// deliberately ignored says so with `(void)`, or better, with ignore_result().
template <class T>
class [[nodiscard]] Result : public std::expected<T, Error> {
public:
    using Base = std::expected<T, Error>;
    using Base::Base;
    Result(const Base& other) : Base(other) {}
    Result(Base&& other) : Base(std::move(other)) {}
};

// Drops a result whose failure the caller may ignore (the reason belongs in a comment).
template <class T>
void ignore_result(const Result<T>&) {}

// Shorthand for returning an error from a function that returns Result<T>.
inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected<Error>(Error(std::move(message)));
}
inline std::unexpected<Error> fail(Error error) { return std::unexpected<Error>(std::move(error)); }

}  // namespace quillery
