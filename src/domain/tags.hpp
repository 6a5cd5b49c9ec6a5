#pragma once
// Tag and syntax helpers shared by everything that handles a draft's tags.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/draft.hpp"

namespace quillery {

struct SyntaxEntry {
    std::string_view id;
    std::string_view label;
};

inline constexpr std::array<SyntaxEntry, 7> SYNTAXES{{
    {"markdown", "Markdown"},
    {"github-markdown", "GitHub Markdown"},
    {"multimarkdown", "MultiMarkdown"},
    {"taskpaper", "TaskPaper"},
    {"simple-list", "Simple List"},
    {"javascript", "JavaScript"},
    {"plain", "Plain Text"},
}};

// The order of stored tag lists: ascending bytes (std::string's operator<,
// which compares as unsigned char), as the store reads tags back with
// "ORDER BY tag" under SQLite's BINARY collation. Adding a tag to a draft in
// memory orders by lower-case form instead (add_tag_unique).
void sort_tags(std::vector<std::string>& tags);

// Adds a normalised tag, dropping other single-choice tags with the same
// "prefix::", unless an ASCII-case-insensitive duplicate is already there.
// Once a tag has been added the list is in to_lower order (ties keep their
// order); a call that adds nothing leaves the order as it was.
void add_tag_unique(Draft& draft, std::string_view tag);
// The same as add_tag_unique for each tag in turn, in n·log n time: a
// draft's tags come in lists of any length (an import, a front matter, an
// agent), and one call per tag re-sorted the whole list each time.
void add_tags_unique(Draft& draft, std::span<const std::string> tags);
// A comma-separated tag text as a clean list: normalised, non-empty, byte order, unique.
std::vector<std::string> split_tags(std::string_view text);
// The display label of a syntax identifier; "Markdown" for unknown ones.
std::string_view syntax_label(std::string_view id);

}  // namespace quillery
