/*
 * Builds the flat list of rows for an outline, with the indentation and height limit that go with
 * it. outline_rows appends its sections in a fixed order: headings, links, backlinks, recent
 * drafts. The headings section is there even when empty, with a placeholder row, while the others
 * drop their header too when they have no entries.
 */
#include "text/outline.hpp"

#include <algorithm>
#include <cmath>

namespace quillery {

namespace {

constexpr const char* URL_GLYPH = "\uE0E8";
constexpr const char* WIKI_GLYPH = "\uE103";
constexpr const char* BACKLINK_GLYPH = "\uE0CC";
constexpr const char* RECENT_GLYPH = "\uE1F5";

OutlineRow header(const char* text) { return {OutlineRowKind::Header, text}; }

std::string glyph_row(const char* glyph, const std::string& text) { return std::string(glyph) + "  " + text; }

}  // namespace

float heading_indent(std::size_t level) {
    // Raising the level to at least 1 keeps the unsigned subtraction from wrapping at 0: levels 0
    // and 1 get no indentation, level 3 gets two steps.
    const float raw = static_cast<float>(std::max<std::size_t>(level, 1) - 1) * HEADING_INDENT_STEP;
    return std::round(raw * 32) / 32;
}

float navigate_scroll_limit(float content_height) {
    // A height of 500 gives 500 - 104 - 40 = 356; at 224 or less the floor of 120 applies and the
    // result is 80.
    return std::max(std::max(content_height - 104, 120.0f) - 40, 64.0f);
}

std::vector<std::string> recent_uuids(const std::vector<std::string>& back) {
    const std::size_t n = std::min(back.size(), RECENT_SHOWN);
    // Read from the back, so the last entry comes first: with n = 2, {a, b, c} gives {c, b}.
    return {back.rbegin(), back.rbegin() + static_cast<std::ptrdiff_t>(n)};
}

std::vector<OutlineRow> outline_rows(const std::vector<Heading>& headings, const std::vector<LinkSpan>& links,
                                     const std::vector<OutlineDraft>& backlinks,
                                     const std::vector<OutlineDraft>& recent) {
    std::vector<OutlineRow> rows{header("HEADINGS")};
    for (const Heading& h : headings)
        rows.push_back({OutlineRowKind::Heading, h.title, heading_indent(h.level), h.line_start});
    if (headings.empty()) rows.push_back({OutlineRowKind::NoHeadings, "No headings"});
    if (!links.empty()) {
        rows.push_back(header("LINKS"));
        for (const LinkSpan& link : links) {
            OutlineRow row{OutlineRowKind::Link, glyph_row(link.kind == LinkKind::Wiki ? WIKI_GLYPH : URL_GLYPH, link.target)};
            row.link_kind = link.kind;
            // The row's text has the glyph joined to it, so the bare target is kept apart.
            row.target = link.target;
            rows.push_back(std::move(row));
        }
    }
    const auto drafts = [&](const char* title, const char* glyph, const std::vector<OutlineDraft>& list) {
        if (list.empty()) return;
        rows.push_back(header(title));
        for (const OutlineDraft& d : list) {
            OutlineRow row{OutlineRowKind::Draft, glyph_row(glyph, d.title)};
            row.target = d.uuid;
            rows.push_back(std::move(row));
        }
    };
    drafts("LINKED FROM", BACKLINK_GLYPH, backlinks);
    drafts("RECENT", RECENT_GLYPH, recent);
    return rows;
}

}  // namespace quillery
