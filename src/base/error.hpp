#pragma once
// The program's one error type: a kind, a message and the chain of its causes.
//
// Callers that must act differently on a failure test its kind, never its text:
//
//     auto draft = load_draft(store, uuid);
//     if (!draft && draft.error().is(ErrorKind::Busy)) return retry_later();
//
// The kind is set where the failure is met (the store maps SQLite's codes, the
// IPC client says whether the app was reached) and survives context(): an
// error wrapped on its way up keeps the kind of its innermost cause. Messages
// are the texts users read; a kind never changes them.
//
// Propagation in one token, with TRY (below):
//
//     Result<Draft> load_and_touch(Store& store, std::string_view uuid) {
//         Draft draft = TRY(load_required(store, uuid));   // returns the error
//         TRY(touch(store, draft));                         // Result<void> too
//         return draft;
//     }

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillery {

// What went wrong, for callers that decide by it. Other is every failure
// nobody needs to tell apart.
enum class ErrorKind : std::uint8_t {
    Other,
    NotFound,      // the thing asked for does not exist (a draft, a row, a file, a running app)
    InvalidInput,  // the caller's input is malformed or out of range
    Busy,          // locked by someone else for longer than we wait
    Conflict,      // the change clashes with what is stored (a constraint)
    Io,            // reading or writing a file, pipe or socket failed
    Damaged,       // stored data is corrupt or not ours
    Refused,       // not allowed, or the other side declined
    Cancelled,     // stopped on request before it finished
};

// "not found", "invalid input", ... (for logs and test messages).
std::string_view error_kind_name(ErrorKind kind);

class [[nodiscard]] Error {
public:
    Error() = default;
    explicit Error(std::string message) { chain_.push_back(std::move(message)); }
    Error(ErrorKind kind, std::string message) : kind_(kind) { chain_.push_back(std::move(message)); }

    ErrorKind kind() const { return kind_; }
    bool is(ErrorKind kind) const { return kind_ == kind; }
    // The same messages with another kind: for a layer that knows better what
    // the failure means to its callers.
    Error with_kind(ErrorKind kind) const& {
        Error copy = *this;
        copy.kind_ = kind;
        return copy;
    }
    Error with_kind(ErrorKind kind) && {
        kind_ = kind;
        return std::move(*this);
    }

    // The outermost message.
    const std::string& message() const;
    // Every message, outermost first; the first is message().
    const std::vector<std::string>& chain() const { return chain_; }
    // "message: cause: cause".
    std::string long_form() const;

    // A new error whose message is `outer` and whose causes are this error's
    // chain; the kind stays this error's.
    Error context(std::string outer) const&;
    Error context(std::string outer) &&;

    friend bool operator==(const Error&, const Error&) = default;

private:
    ErrorKind kind_ = ErrorKind::Other;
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
inline std::unexpected<Error> fail(ErrorKind kind, std::string message) {
    return std::unexpected<Error>(Error(kind, std::move(message)));
}
inline std::unexpected<Error> fail(Error error) { return std::unexpected<Error>(std::move(error)); }

}  // namespace quillery

// TRY(expr): evaluates `expr` (a Result<T>, or any std::expected<T, E>); on
// failure returns its error from the enclosing function (which returns a
// Result, or a std::expected with that error type, of any value type), else
// yields the value (nothing for Result<void>).
//
//     Result<std::int64_t> count_drafts(Store& store) {
//         Statement stmt = TRY(store.prepare("SELECT count(*) FROM drafts"));
//         auto n = TRY(stmt.scalar<std::int64_t>());   // std::optional<std::int64_t>
//         return n.value_or(0);
//     }
//
// It replaces `auto x = f(); if (!x) return fail(x.error());` and leaves the
// error as it is: add context by hand where the message needs it. `expr` is
// taken by value, so an lvalue result is copied: pass std::move(r) for one
// holding a type that cannot be copied. A GNU statement expression (g++ and
// clang); not for use in a constructor's initializer list or a coroutine.
#define TRY(expr)                                                               \
    ({                                                                          \
        auto quillery_try_result = (expr);                                      \
        if (!quillery_try_result) [[unlikely]]                                  \
            return ::std::unexpected(::std::move(quillery_try_result).error()); \
        *::std::move(quillery_try_result);                                      \
    })
