#pragma once
// Sets (or, with no value, removes) environment variables for the life of a
// scope and restores their earlier state after.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillery::testing {

class EnvScope {
public:
    EnvScope() = default;
    EnvScope(const char* name, std::optional<std::string> value) { set(name, std::move(value)); }
    ~EnvScope() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first.c_str(), it->second);
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

    EnvScope& set(const char* name, std::optional<std::string> value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
        return *this;
    }

private:
    static void apply(const char* name, const std::optional<std::string>& value) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace quillery::testing
