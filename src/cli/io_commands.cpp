// import, backup, sync, export-md and export-json.

#include <string>

#include "cli/args.hpp"
#include "cli/command_table.hpp"
#include "cli/output.hpp"
#include "io/backup.hpp"
#include "io/export.hpp"
#include "io/folder_sync.hpp"
#include "io/import.hpp"
#include "io/markdown_export.hpp"
#include "paths/paths.hpp"

namespace quillery::cli {

namespace {

// Paths may hold spaces: every argument, joined.
std::string joined_path(const Args& args) { return join_words(args); }

// A failed write does not stop the command: print_out records it, and the entry reports it once
// the handler has returned.
void print_line(const std::string& text) {
    print_out(text);
    print_out("\n");
}

}  // namespace

// Errors listed in the report are printed to standard output after the summary and the command
// still succeeds; only a failure of import_path itself is returned as an error.
Result<void> import_command(Store& store, std::string_view, const Args& args) {
    const auto report = TRY(import_path(store, joined_path(args)));
    print_line(report_summary(report));
    // The count alone leaves the user guessing which file or draft failed.
    for (const auto& error : report.errors) print_line(error);
    return {};
}

Result<void> backup_command(Store& store, std::string_view, const Args&) {
    // An empty result is not a failure: it means nothing was written this time, and the message
    // says so in place of the path.
    const auto written = TRY(write_daily_backup(store, 30));
    print_line(written ? written->string() : "today's backup already exists");
    return {};
}

Result<void> sync_command(Store& store, std::string_view, const Args& args) {
    // The words are joined before the tilde is expanded, so the expansion sees the whole path,
    // spaces included.
    const auto report = TRY(run_folder_sync(store, expand_tilde(joined_path(args))));
    print_line(report_summary(report));
    return {};
}

Result<void> export_md_command(Store& store, std::string_view, const Args& args) {
    // The count is of files written, whereas export_json_command reports drafts.
    const auto count = TRY(export_markdown(store, joined_path(args), Tab::All));
    print_line("exported " + std::to_string(count) + " files");
    return {};
}

Result<void> export_json_command(Store& store, std::string_view, const Args& args) {
    const auto count = TRY(export_json(store, joined_path(args), false));
    print_line("exported " + std::to_string(count) + " drafts");
    return {};
}

}  // namespace quillery::cli
