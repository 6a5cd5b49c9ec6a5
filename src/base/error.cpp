/*
 * Keeps an error's message chain outermost first: context() inserts at the front, message() reads
 * the front and long_form() joins from there.
 */
#include "base/error.hpp"

namespace quillery {

std::string_view error_kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Other: return "other";
        case ErrorKind::NotFound: return "not found";
        case ErrorKind::InvalidInput: return "invalid input";
        case ErrorKind::Busy: return "busy";
        case ErrorKind::Conflict: return "conflict";
        case ErrorKind::Io: return "I/O";
        case ErrorKind::Damaged: return "damaged";
        case ErrorKind::Refused: return "refused";
        case ErrorKind::Cancelled: return "cancelled";
    }
    return "unknown";
}

const std::string& Error::message() const {
    // An Error made without a message has an empty chain; the static gives the returned reference
    // something lasting.
    static const std::string empty;
    return chain_.empty() ? empty : chain_.front();
}

std::string Error::long_form() const {
    std::string out;
    for (const auto& part : chain_) {
        if (!out.empty()) out += ": ";
        out += part;
    }
    return out;
}

Error Error::context(std::string outer) const& {
    Error wrapped = *this;
    // The move selects the && overload below; without it this function would call itself without
    // end.
    return std::move(wrapped).context(std::move(outer));
}

Error Error::context(std::string outer) && {
    chain_.insert(chain_.begin(), std::move(outer));
    return std::move(*this);
}

}  // namespace quillery
