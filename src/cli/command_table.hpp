#pragma once
// The subcommands as one table: the dispatch in run_command, the usage text
// and the tests all walk it. A subcommand is a row: its words (the name first,
// then its aliases), its line in the usage text, and its handler.
//
// Every handler gets the library already opened by the entry, the word it was
// called by and the arguments after that word; it prints its result to
// standard output and returns an error for the entry to report.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "store/store.hpp"

namespace quillery::cli {

using Args = std::vector<std::string>;
using Handler = Result<void> (*)(Store& store, std::string_view word, const Args& args);

struct Subcommand {
    std::span<const std::string_view> words;
    // Its line in the usage text, without the indent; empty for a subcommand the
    // usage text does not list (aliases are never listed).
    std::string_view usage;
    Handler run;
    // Whether the handler sees option words ("--tag", "--flag"); every other
    // handler gets the arguments without them, so an option word never
    // becomes part of a title, query, path or text.
    bool takes_options = false;
};

// Every subcommand, in the order of the usage text.
std::span<const Subcommand> subcommands();
// The row answering to `word` (exact, case-sensitive), or nullptr.
const Subcommand* find_subcommand(std::string_view word);

Result<void> new_command(Store& store, std::string_view word, const Args& args);
Result<void> append_command(Store& store, std::string_view word, const Args& args);
Result<void> get_command(Store& store, std::string_view word, const Args& args);
Result<void> list_command(Store& store, std::string_view word, const Args& args);
Result<void> import_command(Store& store, std::string_view word, const Args& args);
Result<void> backup_command(Store& store, std::string_view word, const Args& args);
Result<void> sync_command(Store& store, std::string_view word, const Args& args);
Result<void> export_md_command(Store& store, std::string_view word, const Args& args);
Result<void> export_json_command(Store& store, std::string_view word, const Args& args);
Result<void> url_command(Store& store, std::string_view word, const Args& args);
Result<void> run_action_command(Store& store, std::string_view word, const Args& args);
Result<void> register_kova_command(Store& store, std::string_view word, const Args& args);

}  // namespace quillery::cli
