#pragma once
// One list row: a draft without its whole text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/draft.hpp"

namespace quillery {

struct DraftSummary {
    std::string uuid;
    std::string title;
    std::string preview;  // at most 160 characters, from the first 600 of the content
    Folder folder = Folder::Inbox;
    bool flagged = false;
    bool pinned = false;
    std::int64_t created_at = 0;
    std::int64_t modified_at = 0;
    std::int64_t accessed_at = 0;
    std::int64_t len = 0;           // characters in the content
    std::vector<std::string> tags;  // ascending byte order

    friend bool operator==(const DraftSummary&, const DraftSummary&) = default;
};

// The pieces between U+001F characters, every piece kept, in order.
std::vector<std::string> split_tag_list(std::string_view text);

// The first row, in list order, whose title equals `title` with ASCII letters
// compared without regard to case (same byte length, other bytes exact).
std::optional<DraftSummary> find_summary_by_title(std::vector<DraftSummary> rows, std::string_view title);

}  // namespace quillery
