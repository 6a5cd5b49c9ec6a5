#include "cli/commands.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "cli/command_table.hpp"

namespace quillery {

namespace {

// Subcommands whose subsystems are not part of this build yet.
constexpr std::string_view kNotAvailable[] = {"url", "run", "register-kova"};

}  // namespace

Result<void> run_command(std::string_view word, const std::vector<std::string>& args, Store store) {
    Store s = std::move(store);  // closed when this returns
    if (word == "new" || word == "create" || word == "capture") return cli::new_command(s, args);
    if (word == "append" || word == "prepend") return cli::append_command(s, word, args);
    if (word == "get" || word == "show") return cli::get_command(s, args);
    if (word == "search" || word == "list") return cli::list_command(s, word, args);
    if (word == "import") return cli::import_command(s, args);
    if (word == "backup") return cli::backup_command(s, args);
    if (word == "sync") return cli::sync_command(s, args);
    if (word == "export-md") return cli::export_md_command(s, args);
    if (word == "export-json") return cli::export_json_command(s, args);
    if (std::ranges::find(kNotAvailable, word) != std::end(kNotAvailable)) {
        return fail("the " + std::string(word) + " command is not available yet");
    }
    return fail("unknown command \"" + std::string(word) + "\" (try quillery help)");
}

}  // namespace quillery
