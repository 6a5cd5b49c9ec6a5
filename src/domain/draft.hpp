#pragma once
// The draft record and the small text helpers every caller shares.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

enum class Folder : std::uint8_t { Inbox = 0, Archive = 1, Trash = 2 };

// A folder from its stored number: 1 archive, 2 trash, anything else inbox.
constexpr Folder folder_from_code(std::int64_t code) {
    return code == 1 ? Folder::Archive : code == 2 ? Folder::Trash : Folder::Inbox;
}

struct Draft {
    std::string uuid;
    std::string content;
    std::vector<std::string> tags;
    Folder folder = Folder::Inbox;
    bool flagged = false;
    bool pinned = false;
    std::string syntax = "markdown";
    std::int64_t created_at = 0;
    std::int64_t modified_at = 0;
    std::int64_t accessed_at = 0;
    std::optional<double> created_lat;
    std::optional<double> created_lng;

    friend bool operator==(const Draft&, const Draft&) = default;
};

// A new inbox draft with a fresh identifier and all three times set to now.
Draft new_draft(std::string_view text);
Draft new_draft_owned(std::string&& text);

// First non-blank line without heading, list, task or quote marker, at most 200 characters.
std::string derive_title(std::string_view text);
// The text below the title line.
std::string draft_body(std::string_view text);
// The same body as a view into `text`; it reads only up to the end of the
// title line and back over trailing white space, never the whole text.
std::string_view draft_body_view(std::string_view text);
// One-line summary of the body for list rows, at most max_chars characters.
std::string body_snippet(std::string_view text, std::size_t max_chars);
// The normal form of a tag.
std::string normalize_tag(std::string_view text);
// The text made literal for LIKE ... ESCAPE '\'.
std::string escape_like(std::string_view text);
// Removes every tag equal (ASCII case-insensitively) to the trimmed `tag`.
void remove_tag(std::vector<std::string>& tags, std::string_view tag);

}  // namespace quillery
