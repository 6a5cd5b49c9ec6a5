#pragma once
// Tag and syntax helpers shared by everything that handles a draft's tags.

#include <array>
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

// The one order of a draft's tags: ascending bytes (std::string's operator<,
// which compares as unsigned char). The store reads tags back with
// "ORDER BY tag" under SQLite's BINARY collation, the same order, so a draft
// whose tags were added here compares equal to the draft loaded back.
void sort_tags(std::vector<std::string>& tags);

// Adds a normalised tag, dropping other single-choice tags with the same
// "prefix::", unless an ASCII-case-insensitive duplicate is already there;
// the list is left in tag order (sort_tags).
void add_tag_unique(Draft& draft, std::string_view tag);
// A comma-separated tag text as a clean list: normalised, non-empty, in tag order, unique.
std::vector<std::string> split_tags(std::string_view text);
// The display label of a syntax identifier; "Markdown" for unknown ones.
std::string_view syntax_label(std::string_view id);

}  // namespace quillery
