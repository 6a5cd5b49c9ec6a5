// The search language end to end: search text is parsed, built into the list
// statement and run on a small real library. The input is the search text,
// then optional tag filters, each after a 0x1E byte; the first byte picks the
// tab, the tag mode, the sort and a limit.
//
// Whatever the text, the statement must run (user text only ever travels as
// parameters, so no text can break it), and the count of a request must match
// the rows its list returns.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "base/uuid.hpp"
#include "domain/draft.hpp"
#include "fuzz_check.hpp"
#include "query/list.hpp"
#include "query/search.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"

using namespace quillery;
using quillery::fuzz::check;
namespace fs = std::filesystem;

namespace {

// The store sits in an optional so that it can be destroyed on its own, before the folder that
// holds its database file is deleted.
struct Library {
    fs::path dir;
    std::optional<Store> store;
};

// One instance serves the whole process, built on the first call. That happens in make_library,
// before the exit handler is registered, so the static is destroyed only after remove_library has
// run.
Library& library() {
    static Library lib;
    return lib;
}

// Runs at normal exit only: std::abort skips exit handlers, so a failed check leaves the folder on
// disk. The store goes first, then its files; the error_code overload reports a failed removal
// without throwing.
void remove_library() {
    library().store.reset();
    std::error_code ignored;
    fs::remove_all(library().dir, ignored);
}

struct Sample {
    std::string_view text;
    Folder folder;
    bool flagged;
    bool pinned;
    std::vector<std::string> tags;
};

void make_library() {
    Library& lib = library();
    lib.dir = fs::temp_directory_path() / ("quillery-fuzz-" + new_uuid());
    auto opened = open_store_at(lib.dir / "drafts.sqlite");
    check(opened.has_value(), "the library opens", opened ? "" : opened.error().long_form());
    lib.store.emplace(std::move(*opened));
    std::atexit(remove_library);

    // The samples span three folders, flagged and unflagged, nested tags, accented, Greek and
    // Japanese text, and one empty draft, so searches have varied rows to match.
    const Sample samples[] = {
        {"# Apple pie\nflour, butter and apples", Folder::Inbox, false, false, {"recipes"}},
        {"Meeting notes\n- [ ] call Zoë about the project", Folder::Inbox, true, true, {"work", "work/projects"}},
        {"Straße und Grüße\nÜbung macht den Meister", Folder::Archive, false, false, {"de", "lang::german"}},
        {"worker 42 report: error (code 7) at 10:30", Folder::Inbox, true, false, {"work"}},
        {"trashed apple draft", Folder::Trash, false, false, {}},
        {"σίσυφος ΣΊΣΥΦΟΣ naïve café 日本語のテキスト", Folder::Archive, true, false, {"lang::greek", "misc"}},
        {"", Folder::Inbox, false, false, {}},
    };
    std::int64_t minute = 0;
    for (const auto& s : samples) {
        Draft d = new_draft(s.text);
        d.folder = s.folder;
        d.flagged = s.flagged;
        d.pinned = s.pinned;
        d.tags = s.tags;
        // Each sample is created 86,400,000 ms, one day, after the one before: the third gets
        // 1,700,172,800,000. Distinct times give sorting by date a definite order.
        d.created_at = 1'700'000'000'000 + minute * 86'400'000;
        d.modified_at = d.created_at + 60'000;
        d.accessed_at = d.created_at + 120'000;
        ++minute;
        auto saved = save_draft(*lib.store, d);
        check(saved.has_value(), "a sample draft saves", saved ? "" : saved.error().long_form());
    }
}

}  // namespace

// libFuzzer calls this once before the first input, so all inputs query the same seven drafts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_library();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t options = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<std::string> parts;
    // Even empty text yields one part, so parts[0] exists. Empty pieces are kept: "a", 0x1E, 0x1E,
    // "b" gives "a", "" and "b". After five parts the remaining text is dropped, which leaves at
    // most four tag filters.
    for (std::size_t start = 0;;) {
        const auto end = rest.find('\x1e', start);
        parts.emplace_back(rest.substr(start, end - start));
        if (end == std::string_view::npos || parts.size() == 5) break;
        start = end + 1;
    }
    ListRequest request;
    request.query = std::move(parts[0]);
    request.tags.assign(std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
    // The choices share bits of one byte. For example, 0xF8 (248) gives tab 3, TagMode::Any, sort
    // 2 with true, and limit 2.
    request.tab = static_cast<Tab>(options % 5);
    request.tag_mode = (options & 0x08) ? TagMode::Any : TagMode::All;
    if (options & 0x10) request.sort = std::pair{static_cast<SortBy>((options >> 5) % 5), (options & 0x80) != 0};
    if ((options & 0x60) == 0x60) request.limit = options % 3;

    // Text that is not UTF-8 still runs through the parser and the list, but its outcome is not
    // checked.
    bool valid = is_valid_utf8(request.query);
    for (const auto& tag : request.tags) valid = valid && is_valid_utf8(tag);

    (void)parse_query(request.query);
    Store& store = *library().store;
    auto rows = list_summaries(store, request);
    if (valid) {
        check(rows.has_value(), "the list statement runs for any search text",
              rows ? "" : rows.error().long_form());
        const auto counted = count_list(store, request);
        check(counted.has_value(), "the count statement runs for any search text",
              counted ? "" : counted.error().long_form());
        const std::uint64_t count = *counted;
        // A limit of 0 is still a set limit and expects no rows. With 7 counted and a limit of 2,
        // the list must hold 2.
        const std::uint64_t expected = request.limit ? std::min<std::uint64_t>(count, *request.limit) : count;
        check(rows->size() == expected, "the count of a request matches its list",
              std::to_string(count) + " counted, " + std::to_string(rows->size()) + " listed");
    }
    return 0;
}
