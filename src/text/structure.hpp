#pragma once
// Structure read out of a draft's text without changing it: wiki links
// ("[[Title]]") and bare URLs, headings (Markdown "#" lines, TaskPaper
// projects), and the items the Arrange window reorders. Positions are
// characters (text/lines.hpp).
//
//     find_links("see [[Plan]] and https://site/a.")  // Wiki "Plan" at 4..12, Url "https://site/a" at 17..31
//     find_headings("Inbox:\n- task", "taskpaper")    // {0, 1, "Inbox"}
//     split_arrange_items("e.g. this", ArrangeMode::Sentences)  // "e.g.", "this"
//
// Pure functions of the text; none fails, and each is a few linear passes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

enum class LinkKind : std::uint8_t { Url = 0, Wiki = 1 };

struct LinkSpan {
    std::size_t start = 0;  // the "[" of "[[", or the scheme's first letter
    std::size_t end = 0;    // just after "]]", or after the URL
    LinkKind kind = LinkKind::Url;
    std::string target;     // the text between the brackets as written, or the URL

    friend bool operator==(const LinkSpan&, const LinkSpan&) = default;
};

struct Heading {
    std::size_t line_start = 0;  // the first character of the heading's line
    std::size_t level = 1;       // 1 to 6; TaskPaper projects are 1
    std::string title;

    friend bool operator==(const Heading&, const Heading&) = default;
};

// How the Arrange window cuts a text, and joins the pieces again.
enum class ArrangeMode : std::uint8_t { Lines = 0, Blocks = 1, Sentences = 2 };

// "Lines", "Blocks" or "Sentences".
std::string_view arrange_mode_label(ArrangeMode mode);
// "\n", "\n\n" or " ".
std::string_view arrange_separator(ArrangeMode mode);

// Wiki links and URLs (schemes https://, http://, quillery://, mailto:,
// file://, found also inside a word), sorted by start; at equal starts wiki
// links first, then URLs in that scheme order. Overlapping links are all kept.
// A wiki link ends at the first "]]" after its "[[" on the same line; a URL
// runs to white space or one of " ' ) < > ] and loses trailing . , ! : ; ?
std::vector<LinkSpan> find_links(std::string_view text);

// The first link of find_links whose range holds the position, its end
// included (the position just after a link still hits it).
std::optional<LinkSpan> link_at(std::string_view text, std::size_t position);

// Headings in text order. For "taskpaper" a project line (trimmed, ends with
// ":", not a "- " task) at level 1; for any other syntax a line beginning with
// 1 to 6 "#" and a space. Lines inside ``` fences are skipped.
std::vector<Heading> find_headings(std::string_view text, std::string_view syntax);

// Lines: every line as it is. Blocks: runs of non-blank lines. Sentences:
// pieces ending after . ! or ? before white space or the end, and at every
// line end, trimmed, empty ones dropped.
std::vector<std::string> split_arrange_items(std::string_view text, ArrangeMode mode);

}  // namespace quillery
