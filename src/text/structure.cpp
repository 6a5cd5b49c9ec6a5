/*
 * Finds links and headings in a text and splits a text into items. The scans run over UTF-8 bytes
 * while the positions handed out are character indexes; a CharCounter turns one into the other and
 * stays cheap as long as it is asked in rising order. find_links makes one pass for "[[...]]" and
 * one for each URL scheme, then sorts, and link_at picks from that list. Headings, lines and
 * blocks are read through for_each_line.
 */
#include "text/structure.hpp"

#include <algorithm>
#include <array>

#include "base/text.hpp"

namespace quillery {

namespace {

// Character indexes of increasing byte offsets, counted on from the last one.
class CharCounter {
public:
    explicit CharCounter(std::string_view text) : text_(text) {}
    std::size_t at(std::size_t byte) {
        // A byte before the last one starts again from 0, as can happen when find_links begins the
        // next scheme; in rising order the text is counted through once.
        if (byte < byte_) byte_ = chars_ = 0;
        chars_ += byte_to_char(text_.substr(byte_), byte - byte_);
        byte_ = byte;
        return chars_;
    }

private:
    std::string_view text_;
    std::size_t byte_ = 0;
    std::size_t chars_ = 0;
};

constexpr std::array<std::string_view, 5> URL_SCHEMES{"https://", "http://", "quillery://", "mailto:", "file://"};

bool ends_url(char32_t c) {
    return c == '"' || c == '\'' || c == ')' || c == '<' || c == '>' || c == ']' || is_white_space(c);
}

// Calls visit(line, first byte) for every line.
template <typename Visit>
void for_each_line(std::string_view text, Visit&& visit) {
    // The stretch after the last "\n" is a line too: "a\n" gives "a" and "", and an empty text
    // gives one empty line.
    for (std::size_t pos = 0;;) {
        const std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) {
            visit(text.substr(pos), pos);
            return;
        }
        visit(text.substr(pos, nl - pos), pos);
        pos = nl + 1;
    }
}

}  // namespace

std::string_view arrange_mode_label(ArrangeMode mode) {
    switch (mode) {
        case ArrangeMode::Lines: return "Lines";
        case ArrangeMode::Blocks: return "Blocks";
        case ArrangeMode::Sentences: return "Sentences";
    }
    return "Lines";
}

std::string_view arrange_separator(ArrangeMode mode) {
    switch (mode) {
        case ArrangeMode::Lines: return "\n";
        case ArrangeMode::Blocks: return "\n\n";
        case ArrangeMode::Sentences: return " ";
    }
    return "\n";
}

std::vector<LinkSpan> find_links(std::string_view text) {
    std::vector<LinkSpan> links;
    CharCounter chars(text);
    // The first "]]" and the first "\n" after an opening are kept while later
    // openings still lie before them, so many openings on one long line cost
    // no more than one scan.
    std::size_t close = 0;
    std::size_t newline = 0;
    bool looked = false;
    for (std::size_t pos = 0; (pos = text.find("[[", pos)) != std::string_view::npos;) {
        // In "[[a\n[[b]]" the first opening meets the "\n" at 3 before the "]]" at 7 and is
        // skipped; the second keeps the 7 and yields the target "b".
        if (!looked || close < pos + 2) close = text.find("]]", pos + 2);
        if (!looked || newline < pos + 2) newline = text.find('\n', pos + 2);
        looked = true;
        // No later opening can have a close either.
        if (close == std::string_view::npos) break;
        if (newline < close) {
            pos += 2;
            continue;
        }
        const std::size_t start = chars.at(pos);
        const std::string_view target = text.substr(pos + 2, close - pos - 2);
        links.push_back({start, chars.at(close + 2), LinkKind::Wiki, std::string(target)});
        pos = close + 2;
    }
    for (const std::string_view scheme : URL_SCHEMES) {
        for (std::size_t pos = 0; (pos = text.find(scheme, pos)) != std::string_view::npos;) {
            std::size_t end = pos + scheme.size();
            while (end < text.size()) {
                const auto byte = static_cast<unsigned char>(text[end]);
                if (byte < 0x80) {
                    if (ends_url(byte)) break;
                    ++end;
                    continue;
                }
                std::size_t next = end;
                if (ends_url(decode_utf8(text, next))) break;
                end = next;
            }
            std::size_t kept = end;
            while (kept > pos && std::string_view(".,!:;?").find(text[kept - 1]) != std::string_view::npos) --kept;
            const std::size_t start = chars.at(pos);
            links.push_back({start, chars.at(kept), LinkKind::Url, std::string(text.substr(pos, kept - pos))});
            // Goes on behind the whole run, so the same scheme inside a URL makes no second link.
            pos = end;
        }
    }
    // The passes leave the links grouped by kind and scheme. Sorted by start, a "[[...]]" stands
    // before a URL inside it, so link_at returns the outer one.
    std::stable_sort(links.begin(), links.end(),
                     [](const LinkSpan& a, const LinkSpan& b) { return a.start < b.start; });
    return links;
}

std::optional<LinkSpan> link_at(std::string_view text, std::size_t position) {
    for (auto& link : find_links(text)) {
        // The end counts as inside, so a position right behind a link finds it; between two
        // touching links the first wins.
        if (link.start <= position && position <= link.end) return std::move(link);
    }
    return std::nullopt;
}

std::vector<Heading> find_headings(std::string_view text, std::string_view syntax) {
    std::vector<Heading> headings;
    const bool taskpaper = syntax == "taskpaper";
    // A fence that is not closed hides the rest of the text.
    bool in_fence = false;
    CharCounter chars(text);
    for_each_line(text, [&](std::string_view line, std::size_t byte) {
        const std::string_view trimmed = trim(line);
        if (trimmed.size() >= 3 && trimmed.starts_with("```")) {
            const bool opens = !in_fence;
            in_fence = !in_fence;
            if (opens) return;
        } else if (in_fence) {
            return;
        }
        if (taskpaper) {
            if (trimmed.empty() || !trimmed.ends_with(':') || trimmed.starts_with("- ")) return;
            std::string_view title = trimmed;
            while (title.ends_with(':')) title.remove_suffix(1);
            headings.push_back({chars.at(byte), 1, std::string(title)});
            return;
        }
        // "## Plan" has level 2 and a space at index 2, so the title is "Plan"; "##Plan" and a run
        // of seven "#" are refused. A line of nothing but "#" gives npos, which min cuts to the
        // line's size. The line is not trimmed here, so an indented "#" makes no heading.
        const std::size_t level = std::min(line.find_first_not_of('#'), line.size());
        if (level < 1 || level > 6 || level >= line.size() || line[level] != ' ') return;
        headings.push_back({chars.at(byte), level, std::string(trim(line.substr(level)))});
    });
    return headings;
}

std::vector<std::string> split_arrange_items(std::string_view text, ArrangeMode mode) {
    std::vector<std::string> items;
    switch (mode) {
        case ArrangeMode::Lines:
            for_each_line(text, [&](std::string_view line, std::size_t) { items.emplace_back(line); });
            break;
        case ArrangeMode::Blocks: {
            std::string block;
            bool holds_line = false;
            for_each_line(text, [&](std::string_view line, std::size_t) {
                if (is_blank(line)) {
                    if (holds_line) items.push_back(std::move(block));
                    // A moved-from string has unspecified content; clear makes it empty for the
                    // next block.
                    block.clear();
                    holds_line = false;
                    return;
                }
                if (holds_line) block += '\n';
                block.append(line);
                holds_line = true;
            });
            if (holds_line) items.push_back(std::move(block));
            break;
        }
        case ArrangeMode::Sentences: {
            std::size_t piece = 0;  // byte where the current piece starts
            const auto end_piece = [&](std::size_t end) {
                const std::string_view kept = trim(text.substr(piece, end - piece));
                if (!kept.empty()) items.emplace_back(kept);
                piece = end;
            };
            for (std::size_t pos = 0; pos < text.size();) {
                const char32_t c = decode_utf8(text, pos);
                if (c == '\n') {
                    end_piece(pos);
                } else if (c == '.' || c == '!' || c == '?') {
                    // Looks ahead on a copy, so the loop still reads that character itself. "Hi.
                    // Go!\nv1.2 ok" gives "Hi.", "Go!" and "v1.2 ok": the "." in "v1.2" has no
                    // white space behind it, and the empty piece ended by the "\n" is dropped.
                    std::size_t next = pos;
                    if (pos == text.size() || is_white_space(decode_utf8(text, next))) end_piece(pos);
                }
            }
            end_piece(text.size());
            break;
        }
    }
    return items;
}

}  // namespace quillery
