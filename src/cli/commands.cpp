/*
 * Maps a subcommand word to its handler through one static table and runs it. Lookup compares the
 * word with each row's names and aliases, then run_command strips option words unless the row asks
 * for them, and calls the handler with the opened store. The word itself is passed along, because
 * aliases share a handler that may behave differently for each.
 */
#include "cli/commands.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "cli/args.hpp"
#include "cli/command_table.hpp"

namespace quillery {

namespace cli {

namespace {

constexpr std::string_view NEW[] = {"new", "create", "capture"};
constexpr std::string_view APPEND[] = {"append", "prepend"};
constexpr std::string_view SEARCH[] = {"search", "list"};
constexpr std::string_view GET[] = {"get", "show"};
constexpr std::string_view URL[] = {"url"};
constexpr std::string_view RUN[] = {"run"};
constexpr std::string_view IMPORT[] = {"import"};
constexpr std::string_view BACKUP[] = {"backup"};
constexpr std::string_view EXPORT_JSON[] = {"export-json"};
constexpr std::string_view EXPORT_MD[] = {"export-md"};
constexpr std::string_view SYNC[] = {"sync"};
constexpr std::string_view REGISTER_KOVA[] = {"register-kova"};

// The rows refer to the word arrays above, which live as long as the program, so spans and row
// pointers handed out stay valid. The array size must match the number of rows: a spare element
// would be a row with no words and a null handler. Only the first row sets takes_options; the
// others leave it false.
const std::array<Subcommand, 12> TABLE{{
    {NEW, "quillery new [text\u2026]          new draft (reads stdin when no text); --tag t --flag", new_command, true},
    {APPEND, "quillery append <title|uuid> [text\u2026]   append (stdin when no text)", append_command},
    {SEARCH, "quillery search <query>       list matching drafts (search syntax as in the app)", list_command},
    {GET, "quillery get <title|uuid>     print a draft", get_command},
    {URL, "quillery url <quillery://\u2026>   run a URL-scheme command", url_command},
    {RUN, "quillery run <action> [title|uuid]     run an action", run_action_command},
    {IMPORT, "quillery import <file|folder> drafting-app JSON export, backups, .md/.txt files", import_command},
    {BACKUP, "", backup_command},
    {EXPORT_JSON, "quillery export-json <file>   everything as JSON", export_json_command},
    {EXPORT_MD, "quillery export-md <folder>   one Markdown file per draft", export_md_command},
    {SYNC, "quillery sync <folder>        two-way sync with a folder of Markdown files", sync_command},
    {REGISTER_KOVA, "quillery register-kova        add Quillery to Kova's MCP servers", register_kova_command},
}};

}  // namespace

std::span<const Subcommand> subcommands() { return TABLE; }

// Returns the first row that holds the word, so a word repeated in a later row would never reach
// that row.
const Subcommand* find_subcommand(std::string_view word) {
    for (const auto& command : TABLE) {
        for (const auto w : command.words) {
            if (w == word) return &command;
        }
    }
    return nullptr;
}

}  // namespace cli

Result<void> run_command(std::string_view word, const std::vector<std::string>& args, Store store) {
    Store s = std::move(store);  // closed when this returns
    const auto* command = cli::find_subcommand(word);
    if (command == nullptr) return fail("unknown command \"" + std::string(word) + "\" (try quillery help)");
    // With "append Title --flag text" the handler gets only "Title" and "text", while "new" gets
    // its words untouched. The vector built here lives until the handler returns, so handlers may
    // refer to it during the call but must not keep references.
    return command->run(s, word, command->takes_options ? args : non_option_words(args));
}

}  // namespace quillery
