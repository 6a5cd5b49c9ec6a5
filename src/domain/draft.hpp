#pragma once
// The draft record and the small text helpers every caller shares.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

enum class Folder : std::uint8_t { Inbox = 0, Archive = 1, Trash = 2 };

// Each folder's stored number (the drafts table's `folder` column and the
// export document), its name (records, MCP results, front matter, the search
// language, scripts) and its label (what people read), in declaration order.
// SQL that spells a code in its text asserts it against folder_code().
struct FolderEntry {
    Folder folder;
    std::int64_t code;
    std::string_view name;
    std::string_view label;
};

inline constexpr std::array<FolderEntry, 3> FOLDERS{{
    {Folder::Inbox, 0, "inbox", "Inbox"},
    {Folder::Archive, 1, "archive", "Archive"},
    {Folder::Trash, 2, "trash", "Trash"},
}};

constexpr const FolderEntry& folder_entry(Folder folder) {
    for (const auto& entry : FOLDERS) {
        if (entry.folder == folder) return entry;
    }
    return FOLDERS[0];
}
constexpr std::int64_t folder_code(Folder folder) { return folder_entry(folder).code; }
constexpr std::string_view folder_name(Folder folder) { return folder_entry(folder).name; }
constexpr std::string_view folder_label(Folder folder) { return folder_entry(folder).label; }

// A folder from its stored number; a number that is none of the table's is the inbox.
constexpr Folder folder_from_code(std::int64_t code) {
    for (const auto& entry : FOLDERS) {
        if (entry.code == code) return entry.folder;
    }
    return Folder::Inbox;
}

static_assert(FOLDERS[0].folder == Folder::Inbox && FOLDERS[1].folder == Folder::Archive &&
              FOLDERS[2].folder == Folder::Trash, "FOLDERS is in declaration order");
static_assert(folder_from_code(folder_code(Folder::Trash)) == Folder::Trash);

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
// The same as remove_tag for each of `removed`, in one pass over `tags`: the
// tags that stay keep their order. A draft's tag list and an agent's list of
// tags to remove are both of any length; one pass per removed tag made their
// product the cost.
void remove_tags(std::vector<std::string>& tags, std::span<const std::string> removed);

}  // namespace quillery
