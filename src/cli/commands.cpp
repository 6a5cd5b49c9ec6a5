#include "cli/commands.hpp"

#include <algorithm>
#include <string_view>

namespace quillery {

namespace {

// Subcommands whose subsystems are not part of this build yet.
constexpr std::string_view kNotAvailable[] = {
    "new",  "create", "capture", "append", "prepend",   "get",         "show",         "search",
    "list", "url",    "run",     "import", "backup",    "sync",        "export-md",    "export-json",
    "register-kova"};

}  // namespace

Result<void> run_subcommand(std::string_view word, const std::vector<std::string>&) {
    if (std::ranges::find(kNotAvailable, word) != std::end(kNotAvailable)) {
        return fail("the " + std::string(word) + " command is not available yet");
    }
    return fail("unknown command \"" + std::string(word) + "\" (try quillery help)");
}

}  // namespace quillery
