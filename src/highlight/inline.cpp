// The inline Markdown rules. Every construct looks forward from its opener for
// the first occurrence of its closer. Searching afresh from each opener costs
// time quadratic in the line's length on a line of openers without closers
// (200 KB of "[" took seconds a frame). The scan only moves forward, so each
// marker keeps the next occurrence it found last: a later search from a start
// not past that occurrence gets the same answer without looking, and every
// other search begins beyond the ground already covered. Over one line each
// marker's searches together read it once.

#include <array>

#include "base/text.hpp"
#include "highlight/highlight.hpp"

namespace quillery {

namespace {

// The numbers index job.palette directly, so each must agree with the place of its colour in
// Palette.
enum Slot { TEXT = 5, TEXT_MUTED = 6, TEXT_FAINT = 7, ACCENT_ALT = 9, ACCENT_TEXT = 10, WARNING = 17, BG_INSET = 20 };

// npos is the largest size_t, so it passes a test such as close > i + 1; callers have to test for
// NONE as well.
constexpr auto NONE = std::string_view::npos;

// Setting bit 0x20 maps 'A' (0x41) to 'a' (0x61) and leaves lower-case letters alone. The
// neighbours stay out: '@' becomes 0x60, just below 'a', and '[' becomes 0x7B, just above 'z'.
bool is_ascii_letter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_ascii_alnum(char c) { return is_ascii_letter(c) || (c >= '0' && c <= '9'); }
bool is_gap(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// The next occurrence of one marker in one piece at or after a position.
class NextOccurrence {
public:
    NextOccurrence(std::string_view piece, std::string_view marker, bool remember)
        : piece_(piece), marker_(marker), remember_(remember) {}

    std::size_t from(std::size_t start) {
        // Nothing lies between start_ and found_, so the kept answer holds for a start in that
        // stretch: found at 10 from 2, a search from 5 gives 10 at once and one from 11 looks
        // again. A kept NONE answers every later start. Before start_ there could be an earlier
        // occurrence, so such a start searches too.
        if (remember_ && searched_ && start >= start_ && (found_ == NONE || found_ >= start)) return found_;
        searched_ = true;
        start_ = start;
        found_ = start > piece_.size() ? NONE : piece_.find(marker_, start);
        return found_;
    }

private:
    std::string_view piece_, marker_;
    bool remember_;
    bool searched_ = false;
    std::size_t start_ = 0, found_ = NONE;
};

// These values index both MARKERS and the next array of inline_rules, so the three lists must keep
// one order.
enum Marker { BACKQUOTE, WIKI_CLOSE, LINK_MIDDLE, PAREN, STARS, UNDERSCORES, TILDES, EQUALS, STAR, UNDERSCORE, COUNT };
constexpr std::array<std::string_view, COUNT> MARKERS = {"`", "]]", "](", ")", "**", "__", "~~", "==", "*", "_"};

// One pass over piece with i as the cursor. At each position the rules are tried in order; the
// first that matches appends its sections and moves i past the construct, and one that fails falls
// through to the next. The order matters: "[[" has to be tried as a wiki link before "[" as a
// link.
void inline_rules(HighlightJob& job, std::string_view piece, std::size_t offset, const TextFormat& base,
                  bool remember) {
    const auto& options = job.options;
    const Palette& palette = job.palette;
    std::array<NextOccurrence, COUNT> next = {
        NextOccurrence(piece, MARKERS[0], remember), NextOccurrence(piece, MARKERS[1], remember),
        NextOccurrence(piece, MARKERS[2], remember), NextOccurrence(piece, MARKERS[3], remember),
        NextOccurrence(piece, MARKERS[4], remember), NextOccurrence(piece, MARKERS[5], remember),
        NextOccurrence(piece, MARKERS[6], remember), NextOccurrence(piece, MARKERS[7], remember),
        NextOccurrence(piece, MARKERS[8], remember), NextOccurrence(piece, MARKERS[9], remember),
    };

    // Built from defaults and the options, not from base, so an underline or background in base
    // does not reach the markers.
    TextFormat marker;
    marker.family = options.monospace ? TextFamily::Monospace : TextFamily::Proportional;
    marker.size = options.font_size;
    marker.line_height = options.font_size * options.line_height;
    marker.colour = palette[TEXT_FAINT];
    auto with = [&](auto change) {
        TextFormat format = base;
        change(format);
        return format;
    };

    const LineContext line{piece, offset, base};
    const std::size_t n = piece.size();
    // Bytes before pending already have sections; those from pending up to i are plain text still
    // waiting for one. Sections must follow each other without gaps, so each rule flushes before
    // it appends, then sets both to the end of its construct.
    std::size_t i = 0, pending = 0;
    auto flush = [&] { append_span(line, job, pending, i); };
    auto put = [&](std::size_t from, std::size_t to, const TextFormat& format) {
        append_section(job, piece.substr(from, to - from), offset + from, format);
    };
    // An opener, content and closer of `width` bytes each side.
    auto paired = [&](std::size_t open, std::size_t close, std::size_t width, const TextFormat& content) {
        flush();
        put(open, open + width, marker);
        put(open + width, close, content);
        put(close, close + width, marker);
        // The content is not scanned again, so nothing nests: "**a *b* c**" is one bold content
        // section that shows its inner stars.
        i = pending = close + width;
    };

    while (i < n) {
        const char c = piece[i];
        // 1. Code span.
        if (c == '`') {
            const std::size_t close = next[BACKQUOTE].from(i + 1);
            // An empty span is none: for "``" at 0 the closer is at 1, not past i + 1. The
            // backquotes stay inside the section and share its background.
            if (close != NONE && close > i + 1) {
                flush();
                put(i, close + 1, with([&](TextFormat& f) {
                        f.family = TextFamily::Monospace;
                        f.size = 0.92f * options.font_size;
                        f.colour = palette[TEXT];
                        f.background = palette[BG_INSET];
                    }));
                i = pending = close + 1;
                continue;
            }
        }
        // 2. Wiki link.
        if (c == '[' && i + 1 < n && piece[i + 1] == '[') {
            const std::size_t close = next[WIKI_CLOSE].from(i + 2);
            if (close != NONE && close > i + 2) {
                paired(i, close, 2, with([&](TextFormat& f) {
                           f.colour = palette[ACCENT_TEXT];
                           f.underline = {1.0f, at_alpha(palette[ACCENT_TEXT], 120)};
                       }));
                continue;
            }
        }
        // 3. Link or image.
        const bool image = c == '!' && i + 1 < n && piece[i + 1] == '[';
        // A "[[" without a usable "]]" arrives here as well: "[[a](b)" becomes a link with the
        // text "[a".
        if (image || c == '[') {
            const std::size_t text_start = i + (image ? 2 : 1);
            const std::size_t middle = next[LINK_MIDDLE].from(text_start);
            if (middle != NONE && middle > text_start) {
                // For "![alt](src)" text_start is 2, middle 5 and close 10, so the sections are 0
                // to 2, 2 to 5 and 5 to 11. An empty target, as in "[a]()", makes no link.
                const std::size_t close = next[PAREN].from(middle + 2);
                if (close != NONE && close > middle + 2) {
                    flush();
                    put(i, text_start, marker);
                    put(text_start, middle, with([&](TextFormat& f) { f.colour = palette[ACCENT_TEXT]; }));
                    TextFormat target = marker;
                    target.underline = {1.0f, at_alpha(palette[TEXT_FAINT], 120)};
                    put(middle, close + 1, target);
                    i = pending = close + 1;
                    continue;
                }
            }
        }
        // 4. Bare URL.
        const std::string_view rest = piece.substr(i);
        if ((c == 'h' || c == 'q') && (rest.starts_with("http://") || rest.starts_with("https://") || rest.starts_with("quillery://")) &&
            (i == 0 || !is_ascii_alnum(piece[i - 1]))) {
            std::size_t end = i;
            while (end < n) {
                const char e = piece[end];
                if (e == ')' || e == '<' || e == '>' || e == ']') break;
                std::size_t after = end;
                if (is_white_space(decode_utf8(piece, after))) break;
                end = after;
            }
            flush();
            put(i, end, with([&](TextFormat& f) {
                    f.colour = palette[ACCENT_TEXT];
                    f.underline = {1.0f, at_alpha(palette[ACCENT_TEXT], 110)};
                }));
            i = pending = end;
            continue;
        }
        // 5 to 7. Bold, strikethrough, mark.
        if (i + 1 < n && piece[i + 1] == c && (c == '*' || c == '_' || c == '~' || c == '=')) {
            const Marker pair = c == '*' ? STARS : c == '_' ? UNDERSCORES : c == '~' ? TILDES : EQUALS;
            // Without a closer the first byte is left to rule 9: "**a*" gives a plain "*" and then
            // an italic "a".
            const std::size_t close = next[pair].from(i + 2);
            if (close != NONE && close > i + 2) {
                paired(i, close, 2, with([&](TextFormat& f) {
                           if (pair == TILDES) {
                               f.colour = palette[TEXT_MUTED];
                               f.strikethrough = {1.0f, palette[TEXT_MUTED]};
                           } else if (pair == EQUALS) {
                               f.background = at_alpha(palette[WARNING], options.dark ? 60 : 80);
                           } else {
                               f.family = options.monospace ? TextFamily::MonoBold : TextFamily::Bold;
                           }
                       }));
                continue;
            }
        }
        // 8. Tag.
        if (c == '#' && i > 0 && is_gap(piece[i - 1]) && i + 1 < n && is_ascii_letter(piece[i + 1])) {
            std::size_t end = i + 1;
            while (end < n) {
                std::size_t after = end;
                const char32_t t = decode_utf8(piece, after);
                if (!is_alphanumeric(t) && t != '-' && t != '/' && t != '_') break;
                end = after;
            }
            flush();
            put(i, end, with([&](TextFormat& f) { f.colour = palette[ACCENT_ALT]; }));
            i = pending = end;
            continue;
        }
        // 9. Italics.
        if ((c == '*' || (c == '_' && (i == 0 || !is_ascii_alnum(piece[i - 1])))) && i + 1 < n &&
            !is_gap(piece[i + 1])) {
            const std::size_t close = next[c == '*' ? STAR : UNDERSCORE].from(i + 1);
            // Only the nearest closer is tried: in "*a * b*" it is the one at 3, with a space
            // before it, so nothing is italic although another star follows.
            if (close != NONE && close > i + 1 && piece[close - 1] != ' ') {
                paired(i, close, 1, with([&](TextFormat& f) { f.italics = true; }));
                continue;
            }
        }
        // The rules look for ASCII bytes, which never occur inside a multi-byte UTF-8 character.
        // Stepping by whole characters keeps i, and so the section ends, on character boundaries;
        // the loop relies on decode_utf8 moving after forward.
        if (static_cast<unsigned char>(c) < 0x80) {
            ++i;
        } else {
            std::size_t after = i;
            decode_utf8(piece, after);
            i = after;
        }
    }
    // Emits the plain text after the last construct, which would otherwise have no section.
    flush();
}

}  // namespace

void highlight_inline(HighlightJob& job, std::string_view piece, std::size_t offset, const TextFormat& base) {
    inline_rules(job, piece, offset, base, true);
}

// Runs the same rules with each search made afresh, so the sections must equal those of
// highlight_inline.
void test_highlight_inline_direct(HighlightJob& job, std::string_view piece, std::size_t offset,
                                  const TextFormat& base) {
    inline_rules(job, piece, offset, base, false);
}

}  // namespace quillery
