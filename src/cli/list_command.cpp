// search and list: one line per matching draft.

#include "cli/args.hpp"
#include "cli/command_table.hpp"
#include "base/list_date.hpp"
#include "cli/output.hpp"
#include "query/list.hpp"

namespace quillery::cli {

namespace {

constexpr std::uint64_t kListLimit = 200;

// "UUID  date  title  [tag, tag]"
std::string list_line(const DraftSummary& row, const ListDateFormatter& date) {
    std::string line = row.uuid;
    line += "  ";
    line += date(row.modified_at);
    line += "  ";
    line += row.title;
    if (!row.tags.empty()) {
        line += "  [";
        for (std::size_t i = 0; i < row.tags.size(); ++i) {
            if (i > 0) line += ", ";
            line += row.tags[i];
        }
        line += ']';
    }
    line += '\n';
    return line;
}

}  // namespace

Result<void> list_command(Store& store, std::string_view word, const Args& args) {
    TRY(check_words(args));
    ListRequest request;
    request.query = join_words(args);
    // list shows the inbox unless the query picks its own folder with "in:";
    // search looks everywhere but the trash.
    const bool inbox = word == "list" && request.query.find("in:") == std::string::npos;
    request.tab = inbox ? Tab::Inbox : Tab::All;
    request.limit = kListLimit;

    const auto rows = TRY(list_summaries(store, request));
    const ListDateFormatter date(now_ms());
    std::string out;
    for (const auto& row : rows) out += list_line(row, date);
    print_out(out);
    return {};
}

}  // namespace quillery::cli
