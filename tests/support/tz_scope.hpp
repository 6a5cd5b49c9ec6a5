#pragma once
// Pins the local time zone (TZ) for the life of a scope and restores it after.

#include <cstdlib>
#include <optional>
#include <string>

namespace quillery::testing {

class TzScope {
public:
    explicit TzScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
    }
    ~TzScope() {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
    }
    TzScope(const TzScope&) = delete;
    TzScope& operator=(const TzScope&) = delete;

private:
    std::optional<std::string> saved_;
};

}  // namespace quillery::testing
