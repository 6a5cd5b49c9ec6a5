/*
 * Turns text into a layout: the same bytes plus sections, each a byte range with its format. The
 * scanner for the chosen syntax walks the text in order and hands its pieces to append_section,
 * which cuts them where search matches begin and end and tints the covered parts. Pieces have to
 * come in text order without gaps, because a section's place in the layout is the length of the
 * layout text so far. The scanners can start at a later offset and stop early, so work can be
 * taken up again, and append_tinted adds matches to a layout made before.
 */
#include "highlight/highlight.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <vector>

#include "base/text.hpp"
#include "highlight/scan.hpp"

namespace quillery {

namespace {

// The palette's slots by role.
enum Slot {
    // The values are used directly as palette indexes, so they have to change together with the
    // palette's order.
    TEXT = 5,
    TEXT_MUTED = 6,
    TEXT_FAINT = 7,
    ACCENT = 8,
    ACCENT_ALT = 9,
    ACCENT_TEXT = 10,
    SUCCESS = 16,
    WARNING = 17,
    BG_INSET = 20,
};

// Setting bit 0x20 maps upper case onto lower case ('A' 0x41 becomes 0x61), so one range test
// serves both. Bytes of multi-byte characters fail it.
bool is_ascii_letter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_alnum(char c) { return is_ascii_letter(c) || is_ascii_digit(c); }

// Bytes of the character that starts at `pos` (one for an invalid byte).
std::size_t char_length(std::string_view text, std::size_t pos) {
    // decode_utf8 moves its position past the character, and the distance moved is the length.
    std::size_t next = pos;
    decode_utf8(text, next);
    return next - pos;
}

struct Formats {
    TextFormat base;  // the base format
    TextFormat code;  // the code format
};

Formats formats_of(const HighlightJob& job) {
    const auto& o = job.options;
    Formats f;
    f.base.family = o.monospace ? TextFamily::Monospace : TextFamily::Proportional;
    f.base.size = o.font_size;
    f.base.line_height = o.font_size * o.line_height;
    f.base.colour = job.palette[TEXT];
    // Copied once the base is complete, so code keeps the base's line height while its glyphs are
    // smaller: 13.8 for a font size of 15.
    f.code = f.base;
    f.code.family = TextFamily::Monospace;
    f.code.size = 0.92f * o.font_size;
    f.code.background = job.palette[BG_INSET];
    return f;
}

TextFormat with_colour(TextFormat format, Rgba colour) {
    format.colour = colour;
    return format;
}

std::string_view body_of(std::string_view line) {
    // Only the line feed is cut off; a carriage return stays in the body. Callers append the rest
    // of the line themselves, so that the layout keeps every byte.
    return line.ends_with('\n') ? line.substr(0, line.size() - 1) : line;
}

// ---- JavaScript ----

constexpr std::array<std::string_view, 42> JS_KEYWORDS = {
    "const",  "let",     "var",     "function", "return", "if",         "else",   "for",    "while",
    "do",     "break",   "continue", "switch",  "case",   "default",    "new",    "class",  "extends",
    "this",   "true",    "false",   "null",     "undefined", "typeof",  "instanceof", "in", "of",
    "try",    "catch",   "finally", "throw",    "async",  "await",      "yield",  "import", "export",
    "from",   "delete",  "void",    "static",   "get",    "set",
};

bool is_js_keyword(std::string_view word) {
    return std::find(JS_KEYWORDS.begin(), JS_KEYWORDS.end(), word) != JS_KEYWORDS.end();
}

// Slot 16 moved 15 % toward slot 5, channel by channel, opaque.
Rgba js_string_colour(const Palette& palette) {
    const Rgba s = palette[SUCCESS], t = palette[TEXT];
    auto mix = [](std::uint8_t from, std::uint8_t to) {
        // Computed in float because the difference can be negative. From 100 toward 200 gives 100
        // + 100 * 0.15 = 115.
        const float c = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * 0.15f;
        return static_cast<std::uint8_t>(std::clamp(std::lround(c), 0L, 255L));
    };
    return {mix(s.r, t.r), mix(s.g, t.g), mix(s.b, t.b), 255};
}

}  // namespace

// Scans with two positions: `p` is the next byte to look at, and `last` is the start of plain text
// not yet appended. Plain bytes pile up between them until a coloured token or the end of the text
// flushes them. `from` has to be a section's start, since a start inside a comment or string would
// be read as code. Returns the offset reached, which is the text's size unless `stop` ended the
// scan.
std::size_t highlight_javascript_from(HighlightJob& job, std::string_view text, std::size_t from,
                                      const std::function<bool(std::size_t)>& stop) {
    TextFormat plain = formats_of(job).base;
    plain.family = TextFamily::Monospace;
    plain.size = 0.95f * job.options.font_size;
    const TextFormat comment = with_colour(plain, job.palette[TEXT_FAINT]);
    const TextFormat string = with_colour(plain, js_string_colour(job.palette));
    const TextFormat number = with_colour(plain, job.palette[WARNING]);
    const TextFormat keyword = with_colour(plain, job.palette[ACCENT_TEXT]);
    const TextFormat call = with_colour(plain, job.palette[ACCENT_ALT]);

    const std::size_t n = text.size();
    std::size_t p = from, last = from;
    auto emit = [&](std::size_t length, const TextFormat& format) {
        // Pending plain text goes out first, to keep the sections in text order.
        if (p > last) append_section(job, text.substr(last, p - last), last, plain);
        // A section takes at least one byte, so the scan moves on, and it is stretched over UTF-8
        // continuation bytes (10xxxxxx) so that it does not end inside a character.
        std::size_t end = std::min(p + std::max<std::size_t>(length, 1), n);
        while (end < n && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        append_section(job, text.substr(p, end - p), p, format);
        last = p = end;
    };
    // Every section starts where this loop starts a turn with nothing
    // pending: the scan can be taken up again at any section's start.
    while (p < n) {
        // With `p == last` everything before `p` is in the layout, so the returned offset can
        // serve as the next `from`. `p > from` makes each call get past at least one section
        // before it may stop.
        if (p == last && p > from && stop && stop(p)) return p;
        const char c = text[p];
        if (c == '/' && p + 1 < n && text[p + 1] == '/') {
            // The line feed is left out of the comment and joins the plain text after it.
            const std::size_t nl = text.find('\n', p);
            emit((nl == std::string_view::npos ? n : nl) - p, comment);
        } else if (c == '/' && p + 1 < n && text[p + 1] == '*') {
            const std::size_t close = text.find("*/", p + 2);
            emit((close == std::string_view::npos ? n : close + 2) - p, comment);
        } else if (c == '"' || c == '\'' || c == '`') {
            std::size_t q = p + 1;
            while (q < n) {
                if (text[q] == '\\') {
                    // Skips the escaped byte, so \" does not end the string. After a backslash at
                    // the very end `q` is past the text, hence the std::min below.
                    q += 2;
                    continue;
                }
                // A line feed ends a string in single or double quotes, so a missing quote colours
                // one line at most; a string in backticks goes on over line feeds.
                if (text[q] == c || (c != '`' && text[q] == '\n')) {
                    ++q;
                    break;
                }
                ++q;
            }
            emit(std::min(q, n) - p, string);
        } else if (is_ascii_digit(c) && (p == 0 || !is_ascii_alnum(text[p - 1]))) {
            // Letters are taken along, so 0xFF and 10n are one section each.
            std::size_t q = p;
            while (q < n && (text[q] == '.' || is_ascii_alnum(text[q]))) ++q;
            emit(q - p, number);
        } else if (is_ascii_letter(c) || c == '_' || c == '$') {
            std::size_t q = p;
            while (q < n && (is_ascii_alnum(text[q]) || text[q] == '_' || text[q] == '$')) ++q;
            // Keywords are tested first, so the "if" of "if(" is not coloured as a call. A call
            // needs the parenthesis right after the name; any other word stays pending as plain
            // text.
            if (is_js_keyword(text.substr(p, q - p))) emit(q - p, keyword);
            else if (q < n && text[q] == '(') emit(q - p, call);
            else p = q;
        } else {
            // Steps over the whole character, so that the next turn starts at a character's first
            // byte.
            p += char_length(text, p);
        }
    }
    if (last < n) append_section(job, text.substr(last), last, plain);
    return n;
}

namespace {

// ---- TaskPaper ----

bool is_tag_separator(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

void taskpaper_line(HighlightJob& job, std::string_view line, std::size_t offset) {
    const TextFormat base = formats_of(job).base;
    {
        const std::string_view body = body_of(line);
        const std::string_view t = trim_start(body);
        const std::size_t indent = body.size() - t.size();
        // A plain search of the whole body, so "@done(today)" counts as well.
        const bool done = body.find("@done") != std::string_view::npos;

        // "Home:" is a project, but "- buy:" is a task. The colon has to be the last byte before
        // the line feed, so "Home: " with a trailing space is an ordinary line.
        if (!t.empty() && t.back() == ':' && (t == ":" || !t.starts_with("- "))) {
            TextFormat project = with_colour(base, job.palette[ACCENT_TEXT]);
            project.family = TextFamily::Bold;
            append_section(job, line, offset, project);
            return;
        }
        TextFormat line_base = base;
        if (done) {
            line_base.colour = job.palette[TEXT_FAINT];
            line_base.strikethrough = {1.0f, job.palette[TEXT_FAINT]};
        }
        TextFormat unstruck = line_base;
        unstruck.strikethrough = {};

        append_section(job, body.substr(0, indent), offset, line_base);
        std::size_t i = indent;
        if (t.starts_with("- ")) {
            // Built from `base` and not `line_base`, so the dash of a done task is not struck
            // through.
            append_section(job, body.substr(i, 2), offset + i,
                           with_colour(base, job.palette[done ? SUCCESS : ACCENT_TEXT]));
            i += 2;
        }
        const std::size_t rest = i;
        const TextFormat tag = with_colour(unstruck, job.palette[done ? SUCCESS : ACCENT_ALT]);
        // Start of the text not yet appended; it goes out in front of the next tag or after the
        // loop.
        std::size_t pending = i;
        while (i < body.size()) {
            // A tag starts at the beginning of the line's text or after a separator, so the "@" in
            // "a@b" stays ordinary text.
            if (body[i] == '@' && (i == rest || is_tag_separator(body[i - 1]))) {
                std::size_t end = i + 1;
                while (end < body.size()) {
                    // `next` looks one character ahead, so `end` stops in front of the white space
                    // that ends the tag.
                    std::size_t next = end;
                    if (is_white_space(decode_utf8(body, next))) break;
                    end = next;
                }
                append_section(job, body.substr(pending, i - pending), offset + pending, line_base);
                append_section(job, body.substr(i, end - i), offset + i, tag);
                i = pending = end;
            } else {
                ++i;
            }
        }
        append_section(job, body.substr(pending), offset + pending, line_base);
        // The line feed gets the base format, so a strike does not run on over it.
        append_section(job, line.substr(body.size()), offset + body.size(), base);
    }
}

// ---- Markdown lines ----

constexpr std::array<float, 6> HEADING_SCALES = {1.45f, 1.3f, 1.18f, 1.08f, 1.0f, 1.0f};

bool is_rule(std::string_view t) {
    std::size_t count = 0;
    char mark = 0;
    std::size_t pos = 0;
    while (pos < t.size()) {
        // Kept because decoding moves `pos` on, while the mark is compared by its own byte.
        const std::size_t start = pos;
        const char32_t c = decode_utf8(t, pos);
        if (is_white_space(c)) continue;
        if (c != '-' && c != '*' && c != '_') return false;
        if (mark == 0) mark = t[start];
        else if (t[start] != mark) return false;
        ++count;
    }
    // "- - -" is a rule; "--" has too few marks, and "*-*" was refused above for mixing them. A
    // blank line counts zero.
    return count >= 3;
}

// Bytes of a list marker at the start of `rest`: "- ", "* ", "+ ", or 1 to 9
// digits, "." or ")" and a space; 0 when there is none.
std::size_t list_marker(std::string_view rest) {
    if (rest.size() < 2) return 0;
    if ((rest[0] == '-' || rest[0] == '*' || rest[0] == '+') && rest[1] == ' ') return 2;
    // Counts up to ten digits, so that a run that is too long is seen and refused, not cut to
    // nine.
    std::size_t digits = 0;
    while (digits < rest.size() && digits < 10 && is_ascii_digit(rest[digits])) ++digits;
    if (digits < 1 || digits > 9) return 0;
    // "12. x" has two digits, a dot and a space, which gives 4.
    if (digits + 1 < rest.size() && (rest[digits] == '.' || rest[digits] == ')') && rest[digits + 1] == ' ')
        return digits + 2;
    return 0;
}

// One line of Markdown; `in_fence` tells whether it starts inside a fenced
// code block and becomes whether the next one does.
void markdown_line(HighlightJob& job, const Formats& f, std::string_view line, std::size_t offset,
                   bool& in_fence) {
    const Palette& palette = job.palette;
    {
        const std::string_view body = body_of(line);
        const std::string_view t = trim_start(body);
        const std::size_t indent = body.size() - t.size();
        const std::string_view newline = line.substr(body.size());

        // Tested before the fence state, since the line that closes a block would otherwise be
        // taken for code. Either kind of fence flips the state.
        if (is_fence_line(line)) {
            append_section(job, line, offset, with_colour(f.code, palette[TEXT_MUTED]));
            in_fence = !in_fence;
            return;
        }
        if (in_fence) {
            append_section(job, line, offset, with_colour(f.code, palette[TEXT]));
            return;
        }
        if (indent == 0) {
            std::size_t hashes = 0;
            while (hashes < t.size() && t[hashes] == '#') ++hashes;
            // "## Title" at font size 15 has two hashes and the scale 1.3, so 19.5. "#tag" and a
            // run of seven hashes fall through to the ordinary line below.
            if (hashes >= 1 && hashes <= 6 && hashes < t.size() && t[hashes] == ' ') {
                const float size = HEADING_SCALES[hashes - 1] * job.options.font_size;
                TextFormat marker = with_colour(f.base, palette[TEXT_FAINT]);
                marker.family = TextFamily::Bold;
                marker.size = size;
                append_section(job, body.substr(0, hashes + 1), offset, marker);
                TextFormat heading = with_colour(f.base, palette[ACCENT_TEXT]);
                heading.family = job.options.monospace ? TextFamily::MonoBold : TextFamily::Bold;
                heading.size = size;
                // The hashes and their space are already out, so the piece and its offset move on
                // by the same hashes + 1 bytes.
                highlight_inline(job, body.substr(hashes + 1), offset + hashes + 1, heading);
                append_section(job, newline, offset + body.size(), f.base);
                return;
            }
        }
        // Comes before the list markers, or "* * *" would be coloured as a list item.
        if (is_rule(t)) {
            append_section(job, line, offset, with_colour(f.base, palette[TEXT_FAINT]));
            return;
        }

        // From here `i` moves over the optional markers in a fixed order: quote, list, box. In ">
        // - [x] ok" it goes 0, 2, 4, 7, and what is left is inline text in `context.base`, which
        // the markers change on the way.
        LineContext context{line, offset, f.base};
        append_span(context, job, 0, indent);
        std::size_t i = indent;
        if (i < body.size() && body[i] == '>') {
            const std::size_t marker = i + 1 < body.size() && body[i + 1] == ' ' ? 2 : 1;
            append_section(job, body.substr(i, marker), offset + i, with_colour(f.base, palette[ACCENT]));
            i += marker;
            context.base = with_colour(f.base, palette[TEXT_MUTED]);
            context.base.italics = true;
        }
        if (const std::size_t marker = list_marker(body.substr(i)); marker > 0) {
            append_section(job, body.substr(i, marker), offset + i, with_colour(f.base, palette[ACCENT_TEXT]));
            i += marker;
        }
        // `i` does not pass the body's end, so the subtraction cannot wrap. The box needs no list
        // marker before it.
        if (body.size() - i >= 3) {
            const std::string_view box = body.substr(i, 3);
            if (box == "[ ]" || box == "[x]" || box == "[X]") {
                const bool ticked = box != "[ ]";
                TextFormat box_format = with_colour(f.base, palette[ticked ? SUCCESS : ACCENT_TEXT]);
                box_format.family = TextFamily::Monospace;
                append_section(job, box, offset + i, box_format);
                i += 3;
                if (ticked) {
                    // Starts again from `f.base`, so a ticked box inside a quote also drops the
                    // quote's italics.
                    context.base = with_colour(f.base, palette[TEXT_FAINT]);
                    context.base.strikethrough = {1.0f, palette[TEXT_FAINT]};
                }
            }
        }
        highlight_inline(job, body.substr(i), offset + i, context.base);
        append_section(job, newline, offset + body.size(), f.base);
    }
}

}  // namespace

bool is_fence_line(std::string_view line) {
    // Any indentation is allowed, and text after the marks, such as a language name, does not
    // matter.
    const std::string_view t = trim_start(body_of(line));
    return t.starts_with("```") || t.starts_with("~~~");
}

// `from` has to be a line's start and `in_fence` the state at that line. Returns the start of the
// first line not done, or the text's size.
std::size_t highlight_markdown_from(HighlightJob& job, std::string_view text, std::size_t from, bool in_fence,
                                    const std::function<bool(std::size_t, bool)>& stop,
                                    std::vector<std::size_t>* fences) {
    const Formats f = formats_of(job);
    std::size_t start = from;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        const bool was_in_fence = in_fence;
        markdown_line(job, f, text.substr(start, end - start), start, in_fence);
        // Records the start of each line that opens or closes a block.
        if (fences != nullptr && in_fence != was_in_fence) fences->push_back(start);
        start = end;
        // Asked only between lines, with the next line's start and its fence state, which is all
        // that is needed to go on from there.
        if (start < text.size() && stop && stop(start, in_fence)) break;
    }
    return start;
}

// Works like the Markdown scan but carries no state, since the format of a TaskPaper line depends
// on that line alone.
std::size_t highlight_taskpaper_from(HighlightJob& job, std::string_view text, std::size_t from,
                                     const std::function<bool(std::size_t)>& stop) {
    std::size_t start = from;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        taskpaper_line(job, text.substr(start, end - start), start);
        start = end;
        if (start < text.size() && stop && stop(start)) break;
    }
    return start;
}

void highlight_plain(HighlightJob& job, std::string_view text) {
    // The whole text is one piece; only matches cut it.
    append_section(job, text, 0, formats_of(job).base);
}

TextFormat empty_format(const HighlightJob& job) {
    TextFormat format = formats_of(job).base;
    // Has to keep the same family and size as the plain format in highlight_javascript_from. An
    // empty text gives no sections, so this is the only format its layout has.
    if (job.options.syntax == "javascript") {
        format.family = TextFamily::Monospace;
        format.size = 0.95f * job.options.font_size;
    }
    return format;
}

// Covers what decides the formats besides the text: a change of the text alone leaves the result
// as it was.
std::uint64_t highlight_inputs_hash(const Palette& palette, const HighlightOptions& options,
                                    std::span<const MatchRange> matches, std::optional<std::size_t> current) {
    // FNV-1a over the values, field by field.
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](std::uint64_t v) {
        // Takes the eight bytes of the value, lowest first, so each field adds the same number of
        // steps.
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 0x100000001b3ull;
        }
    };
    for (const Rgba& c : palette.slots)
        mix((std::uint64_t{c.r} << 24) | (std::uint64_t{c.g} << 16) | (std::uint64_t{c.b} << 8) | c.a);
    mix(palette.dark);
    // The length goes in before the characters, so the end of the name cannot be confused with the
    // field after it. The matches below get their count first for the same reason.
    mix(options.syntax.size());
    for (const char c : options.syntax) mix(static_cast<unsigned char>(c));
    // The exact bits are hashed, so the smallest change of a size counts.
    mix(std::bit_cast<std::uint32_t>(options.font_size));
    mix(std::bit_cast<std::uint32_t>(options.line_height));
    mix((options.monospace ? 1 : 0) | (options.dark ? 2 : 0));
    mix(matches.size());
    for (const auto& [start, end] : matches) {
        mix(start);
        mix(end);
    }
    // Moved up by one, so that no current match (0) differs from the first one (1).
    mix(current ? *current + 1 : 0);
    return h;
}

LayoutJob highlight_text(std::string_view text, const Palette& palette, const HighlightOptions& options,
                         std::span<const MatchRange> matches, std::optional<std::size_t> current) {
    // An index past the end falls back to the last match: 9 with five matches becomes 4.
    if (current && !matches.empty()) current = std::min(*current, matches.size() - 1);
    HighlightJob job{.current = current, .layout = {}, .palette = palette, .options = options, .matches = matches};
    job.layout.text.reserve(text.size());
    job.layout.empty_format = empty_format(job);
    if (options.syntax == "javascript") highlight_javascript_from(job, text, 0, {});
    else if (options.syntax == "taskpaper") highlight_taskpaper_from(job, text, 0, {});
    else if (options.syntax == "plain") highlight_plain(job, text);
    else highlight_markdown_from(job, text, 0, false, {}, nullptr);
    return std::move(job.layout);
}

namespace {

// The sections of the text's bytes [start, end) with `format`, cut where
// matches begin and end and tinted where they cover, pushed to `out` with
// their begins moved by `at - start` (where the bytes stand in the layout).
// `first` is the first match that ends after `start` (or the matches' end).
void push_cut(const HighlightJob& job, std::size_t start, std::size_t end, std::size_t at, const TextFormat& format,
              std::span<const MatchRange>::iterator first, std::vector<Section>& out) {
    const auto matches = job.matches;
    auto last = first;
    while (last != matches.end() && last->first < end) ++last;
    // No match reaches the piece, so it stays one section.
    if (first == last) {
        out.push_back({at, at + (end - start), format});
        return;
    }
    // Matches are in order without overlaps: the piece is cut at each
    // match's start and end inside it, the parts a match covers tinted.
    const Rgba current_tint = at_alpha(job.palette[ACCENT], 170);
    const Rgba other_tint = at_alpha(job.palette[WARNING], job.options.dark ? 70 : 90);
    // The first byte not yet pushed. For the bytes [10, 20) and a match [12, 15) the sections are
    // 2 plain, 3 tinted and 5 plain bytes long.
    std::size_t pos = start;
    for (auto m = first; m != last; ++m) {
        // An empty match that sits exactly at `start` can arrive here from append_tinted; it
        // covers nothing and is passed over.
        if (m->second <= start || m->first >= end) continue;
        const std::size_t a = std::max(m->first, start), b = std::min(m->second, end);
        if (a > pos) out.push_back({at + (pos - start), at + (a - start), format});
        if (b > a) {
            TextFormat tinted = format;
            // The index is counted from the start of the whole match list, as `current` is. The
            // tint replaces a background the format already had, such as that of code.
            tinted.background = job.current == static_cast<std::size_t>(m - matches.begin()) ? current_tint : other_tint;
            out.push_back({at + (a - start), at + (b - start), tinted});
        }
        pos = std::max(pos, b);
    }
    if (end > pos) out.push_back({at + (pos - start), at + (end - start), format});
}

}  // namespace

void append_section(HighlightJob& job, std::string_view piece, std::size_t start, const TextFormat& format) {
    if (piece.empty()) return;
    // Matches are in text order without overlaps: those that reach into the
    // piece start at the first one ending after its start.
    const auto first = std::partition_point(job.matches.begin(), job.matches.end(),
                                            [&](const MatchRange& m) { return m.second <= start; });
    // The layout's size is read as the section's place, so this has to come before the text is
    // appended.
    push_cut(job, start, start + piece.size(), job.layout.text.size(), format, first, job.layout.sections);
    job.layout.text.append(piece);
}

// The match ranges have to count bytes from the start of `plain`'s text, since they are compared
// with its sections before these are moved by `at`.
void append_tinted(HighlightJob& job, const LayoutJob& plain) {
    LayoutJob& out = job.layout;
    const std::size_t at = out.text.size();
    out.text.append(plain.text);
    // A match makes at most two cuts, one at each end, and so adds at most two sections.
    out.sections.reserve(out.sections.size() + plain.sections.size() + 2 * job.matches.size());
    // Runs of sections that no match reaches are copied whole; a section a
    // match reaches is cut as append_section cuts it.
    const auto& sections = plain.sections;
    auto copy = [&](std::size_t from, std::size_t to) {
        const auto begin = sections.begin() + static_cast<std::ptrdiff_t>(from);
        const auto end = sections.begin() + static_cast<std::ptrdiff_t>(to);
        if (at == 0) {
            out.sections.insert(out.sections.end(), begin, end);
            return;
        }
        for (auto s = begin; s != end; ++s) out.sections.push_back({s->begin + at, s->end + at, s->format});
    };
    // `match` and `i` only move forward, so the work grows with the sections and matches added
    // together, not with their product.
    auto match = job.matches.begin();
    std::size_t i = 0;
    while (i < sections.size()) {
        while (match != job.matches.end() && match->second <= sections[i].begin) ++match;
        // No match is left, so the remaining sections go over in one copy.
        if (match == job.matches.end()) {
            copy(i, sections.size());
            break;
        }
        // The first section from i that the match reaches.
        std::size_t j = i;
        while (j < sections.size() && sections[j].end <= match->first) ++j;
        copy(i, j);
        if (j == sections.size()) break;
        const Section& s = sections[j];
        push_cut(job, s.begin, s.end, at + s.begin, s.format, match, out.sections);
        // `match` is not moved on here, because it can reach into the next section as well: [8,
        // 12) cuts both [0, 10) and [10, 20).
        i = j + 1;
    }
}

void append_span(const LineContext& line, HighlightJob& job, std::size_t from, std::size_t to) {
    if (from >= to) return;
    // `from` and `to` count from the line's start; adding the line's offset gives the position in
    // the whole text, which the matches are measured in.
    append_section(job, line.line.substr(from, to - from), line.offset + from, line.base);
}

}  // namespace quillery
