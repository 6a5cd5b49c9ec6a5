#pragma once
// What the Navigate window lists, as plain rows: the headings indented by
// level, the links, the drafts linking here and the recently opened ones,
// each section under its header, in the order they are drawn.
//
//     auto rows = outline_rows(find_headings(text, syntax), find_links(text), backlinks, recent);
//     for (const OutlineRow& row : rows) ...   // a header, a label or a clickable row
//
// Pure: the caller loads the drafts (titles) beforehand.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text/structure.hpp"

namespace quillery {

// How many of the back history's newest entries RECENT lists.
inline constexpr std::size_t RECENT_SHOWN = 8;

// Points each heading level is indented by, past the first.
inline constexpr float HEADING_INDENT_STEP = 14;

// (level − 1) × 14 points, rounded to 1/32 point; level 0 counts as 1.
float heading_indent(std::size_t level);

// The Navigate window's scroll area limit for a content area `content_height`
// points tall: max(H − 104, 120) − 40, at least 64.
float navigate_scroll_limit(float content_height);

// The last RECENT_SHOWN entries of the back history (oldest first), newest first.
std::vector<std::string> recent_uuids(const std::vector<std::string>& back);

// A draft the outline lists: its uuid and the title shown.
struct OutlineDraft {
    std::string uuid;
    std::string title;
};

enum class OutlineRowKind : std::uint8_t {
    Header = 0,      // "HEADINGS", "LINKS", "LINKED FROM", "RECENT"
    NoHeadings = 1,  // the label "No headings"
    Heading = 2,     // jumps to `position`
    Link = 3,        // follows (`link_kind`, `target`)
    Draft = 4,       // opens the draft `target` (a backlink or a recent one)
};

struct OutlineRow {
    OutlineRowKind kind = OutlineRowKind::Header;
    std::string label;
    float indent = 0;           // points, headings only
    std::size_t position = 0;   // headings: the heading line's first character
    LinkKind link_kind = LinkKind::Url;
    std::string target;         // links: the URL or wiki title; drafts: the uuid

    friend bool operator==(const OutlineRow&, const OutlineRow&) = default;
};

// "HEADINGS" always, then the headings or "No headings"; "LINKS",
// "LINKED FROM" and "RECENT" only when their lists are not empty. Link rows
// read "{glyph}  {target}", draft rows "{glyph}  {title}".
std::vector<OutlineRow> outline_rows(const std::vector<Heading>& headings, const std::vector<LinkSpan>& links,
                                     const std::vector<OutlineDraft>& backlinks,
                                     const std::vector<OutlineDraft>& recent);

}  // namespace quillery
