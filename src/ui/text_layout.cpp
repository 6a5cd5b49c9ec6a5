#include "ui/text_layout.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "base/edit_span.hpp"
#include "base/recycled.hpp"
#include "base/text.hpp"

namespace quillery {

namespace {

// Spaces and tabs where a row may wrap; a line feed ends the row instead.
bool is_break_space(char32_t c) {
    if (c < 0x80) return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
    return is_white_space(c);
}

// The faces of the four families, looked up once per layout.
struct Faces {
    explicit Faces(const FontMetrics& metrics) {
        for (int i = 0; i < 4; ++i) faces[i] = metrics.face(static_cast<TextFamily>(i));
    }
    const FaceMetrics& of(TextFamily family) const { return faces[static_cast<int>(family)]; }
    FaceMetrics faces[4];
};

float advance(const FaceMetrics& face, char32_t c) {
    return c < face.advances.size() ? face.advances[c] : face.fallback_advance;
}

// Height, in points, of the row and where its baseline lies, from the sections
// that overlap the bytes [begin, end) of its text.
void measure_row(LayoutRow& row, const LayoutJob& job, const Faces& faces, std::size_t& section, std::size_t begin,
                 std::size_t end) {
    const auto& sections = job.sections;
    auto take = [&](const TextFormat& format, float& height, float& baseline, bool tallest_pass) {
        const float lh = format.row_height();
        if (!tallest_pass) {
            height = std::max(height, lh);
            return;
        }
        const FaceMetrics& face = faces.of(format.family);
        const float scale = format.size / face.pixel_size;
        const float ascent = face.ascent * scale, font_height = (face.ascent - face.descent) * scale;
        baseline = std::max(baseline, (height - lh) + (lh - font_height) / 2 + ascent);
    };
    while (section < sections.size() && sections[section].end <= begin) ++section;
    for (int pass = 0; pass < 2; ++pass) {
        float& height = row.height;
        if (sections.empty() || section >= sections.size()) {
            // An empty text, or the empty row after a final "\n": the format
            // of the text's end.
            take(sections.empty() ? job.empty_format : sections.back().format, height, row.baseline, pass == 1);
            continue;
        }
        for (std::size_t s = section; s < sections.size() && (s == section || sections[s].begin < end); ++s)
            take(sections[s].format, height, row.baseline, pass == 1);
    }
}


// Lays out the bytes [from, to) of the job's text, which start a paragraph at
// character `ch` on line `line` (from 0), appending rows and glyph positions.
// With `more`, `to` is just after a "\n" and rows kept from an earlier layout
// follow: no row is started after it.
void lay_out_bytes(TextLayout& out, std::vector<LayoutRow>& rows, std::vector<float>& glyph_x, const Faces& faces,
                   std::size_t from, std::size_t to, std::size_t ch, std::size_t line, bool more) {
    const LayoutJob& job = out.job();
    const std::string_view text = job.text;
    const auto& sections = job.sections;
    const float wrap = job.wrap_width;

    LayoutRow row{.char_begin = ch, .byte_begin = from, .first_glyph = glyph_x.size(), .line = line};
    float x = 0;
    // The last place in the row after a space: glyph, character, byte, x.
    struct Break {
        std::size_t glyph = 0, ch = 0, byte = 0;
        float x = 0;
    };
    std::optional<Break> last_break;
    auto finish_row = [&](std::size_t char_end, std::size_t byte_end, float width, bool newline) {
        row.char_end = char_end;
        row.byte_end = byte_end;
        row.width = width;
        row.ends_with_newline = newline;
        rows.push_back(row);
        last_break.reset();
    };

    std::size_t section = static_cast<std::size_t>(
        std::partition_point(sections.begin(), sections.end(), [&](const Section& s) { return s.end <= from; }) -
        sections.begin());
    const FaceMetrics* face = nullptr;
    float scale = 1;
    std::size_t face_section = static_cast<std::size_t>(-1);
    std::size_t pos = from;
    while (pos < to) {
        const std::size_t start = pos;
        // Most text is ASCII: decoded here without the call.
        const auto byte = static_cast<unsigned char>(text[pos]);
        const char32_t c = byte < 0x80 ? (++pos, byte) : decode_utf8(text, pos);
        if (c == '\n') {
            finish_row(ch, start, x, true);
            ++ch;
            ++line;
            if (pos == to && more) return;
            row = LayoutRow{.char_begin = ch, .byte_begin = pos, .first_glyph = glyph_x.size(), .line = line};
            x = 0;
            continue;
        }
        while (section + 1 < sections.size() && sections[section].end <= start) ++section;
        if (section != face_section) {
            const TextFormat& format = sections.empty() ? job.empty_format : sections[section].format;
            face = &faces.of(format.family);
            scale = format.size / face->pixel_size;
            face_section = section;
        }
        const float a = advance(*face, c) * scale;
        if (x + a > wrap && glyph_x.size() > row.first_glyph && !is_break_space(c)) {
            if (last_break && last_break->glyph > row.first_glyph) {
                // The word that does not fit moves to the next row.
                const Break b = *last_break;
                finish_row(b.ch, b.byte, b.x, false);
                row = LayoutRow{.char_begin = b.ch, .byte_begin = b.byte, .first_glyph = b.glyph, .line = line};
                for (std::size_t g = b.glyph; g < glyph_x.size(); ++g) glyph_x[g] -= b.x;
                x -= b.x;
            } else {
                // A word wider than the row breaks before this character.
                finish_row(ch, start, x, false);
                row = LayoutRow{.char_begin = ch, .byte_begin = start, .first_glyph = glyph_x.size(), .line = line};
                x = 0;
            }
        }
        glyph_x.push_back(x);
        x += a;
        ++ch;
        if (is_break_space(c)) last_break = Break{glyph_x.size(), ch, pos, x};
    }
    finish_row(ch, text.size(), x, false);
}

// Heights and baselines of rows [first, rows.size()), the first at `top`.
float measure_rows(TextLayout& out, std::vector<LayoutRow>& rows, const Faces& faces, std::size_t first, float top) {
    const auto& sections = out.job().sections;
    std::size_t s = first < rows.size()
                        ? static_cast<std::size_t>(std::partition_point(sections.begin(), sections.end(),
                                                                        [&](const Section& sec) {
                                                                            return sec.end <= rows[first].byte_begin;
                                                                        }) -
                                                   sections.begin())
                        : 0;
    for (std::size_t i = first; i < rows.size(); ++i) {
        LayoutRow& r = rows[i];
        const std::size_t end = r.ends_with_newline ? r.byte_end + 1 : std::max(r.byte_end, r.byte_begin);
        measure_row(r, out.job(), faces, s, r.byte_begin, std::max(end, r.byte_begin + 1));
        r.top = top;
        top += r.height;
    }
    return top;
}

bool same_section(const Section& a, const Section& b, std::ptrdiff_t shift) {
    return a.begin + static_cast<std::size_t>(shift) == b.begin && a.end + static_cast<std::size_t>(shift) == b.end &&
           a.format == b.format;
}

// What an earlier layout still holds for a new job: the rows of its first
// `prefix_rows` paragraphs as they are, and those from old row `suffix_row`
// on, moved; the paragraphs between are laid out afresh.
struct Reuse {
    std::size_t prefix_rows = 0;
    std::optional<std::size_t> suffix_row;
};

Reuse reusable(const TextLayout& old, const LayoutJob& job) {
    const std::string_view a = old.job().text, b = job.text;
    const auto& sa = old.job().sections;
    const auto& sb = job.sections;
    if (sa.empty() || sb.empty()) return {};
    // The first byte where text or formats differ …
    const EditSpan edit = edit_span(a, b);
    std::size_t d = edit.start;
    for (std::size_t i = 0; i < std::min(sa.size(), sb.size()); ++i)
        if (!same_section(sa[i], sb[i], 0)) {
            d = std::min(d, sb[i].begin);
            break;
        }
    // … and, in the new text, the end of the last difference. Where formats
    // differ before the text does, the shared end may reach further back.
    std::size_t q = a.size() - edit.old_end;
    if (d < edit.start) {
        const std::size_t limit = std::min(a.size(), b.size()) - d;
        while (q < limit && a[a.size() - 1 - q] == b[b.size() - 1 - q]) ++q;
    }
    const auto shift = static_cast<std::ptrdiff_t>(b.size()) - static_cast<std::ptrdiff_t>(a.size());
    std::size_t e = b.size() - q;
    for (std::size_t j = 0; j < std::min(sa.size(), sb.size()); ++j) {
        const Section& x = sa[sa.size() - 1 - j];
        const Section& y = sb[sb.size() - 1 - j];
        if (!same_section(x, y, shift)) {
            e = std::max(e, y.end);
            break;
        }
        if (j + 1 == std::min(sa.size(), sb.size())) e = std::max(e, std::min(x.begin, y.begin));
    }

    Reuse reuse;
    const auto rows = old.rows();
    // Whole paragraphs that end, newline included, before d.
    for (std::size_t r = 0; r < rows.size() && rows[r].byte_begin < d; ++r)
        if (rows[r].ends_with_newline && rows[r].byte_end < d) reuse.prefix_rows = r + 1;
    // Whole paragraphs that start, after a newline, beyond e.
    for (std::size_t r = rows.size(); r-- > reuse.prefix_rows + 0;) {
        if (r == 0 || !rows[r - 1].ends_with_newline) continue;
        const auto begin = static_cast<std::ptrdiff_t>(rows[r].byte_begin) + shift;
        if (begin < static_cast<std::ptrdiff_t>(e) + 1) break;
        const std::size_t prefix_end = reuse.prefix_rows > 0 ? rows[reuse.prefix_rows - 1].byte_end + 1 : 0;
        if (static_cast<std::size_t>(begin) <= prefix_end) break;
        reuse.suffix_row = r;
    }
    return reuse;
}

}  // namespace

std::shared_ptr<const TextLayout> layout_text(LayoutJob job, const FontMetrics& metrics,
                                              const TextLayout* previous) {
    auto layout = std::make_shared<TextLayout>();
    TextLayout& out = *layout;
    out.job_ = std::move(job);
    const Faces faces(metrics);
    for (int i = 0; i < 4; ++i) out.faces_[i] = {faces.faces[i].advances.data(), faces.faces[i].pixel_size};
    // A long text's buffers are those of a layout let go of before (a
    // keystroke's layout takes the one of the keystroke before last), not
    // fresh pages.
    out.glyph_x_ = Recycled<std::vector<float>>::take(out.job_.text.size());

    Reuse reuse;
    if (previous != nullptr && previous->job_.wrap_width == out.job_.wrap_width && previous->faces_ == out.faces_)
        reuse = reusable(*previous, out.job_);

    std::size_t from = 0, ch = 0, line = 0;
    float top = 0;
    if (previous != nullptr) out.rows_ = Recycled<std::vector<LayoutRow>>::take(previous->rows_.size() + 16);
    if (reuse.prefix_rows > 0) {
        const auto& old = previous->rows_;
        const LayoutRow& last = old[reuse.prefix_rows - 1];
        out.rows_.assign(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(reuse.prefix_rows));
        out.glyph_x_.assign(previous->glyph_x_.begin(),
                            previous->glyph_x_.begin() +
                                static_cast<std::ptrdiff_t>(last.first_glyph + (last.char_end - last.char_begin)));
        from = last.byte_end + 1;
        ch = last.char_end + 1;
        line = last.line + 1;
        top = last.top + last.height;
    }
    const std::size_t first_new = out.rows_.size();
    std::size_t to = out.job_.text.size();
    std::ptrdiff_t shift = 0;
    if (reuse.suffix_row) {
        shift = static_cast<std::ptrdiff_t>(out.job_.text.size()) - static_cast<std::ptrdiff_t>(previous->job_.text.size());
        to = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(previous->rows_[*reuse.suffix_row].byte_begin) + shift);
    }
    lay_out_bytes(out, out.rows_, out.glyph_x_, faces, from, to, ch, line, reuse.suffix_row.has_value());
    top = measure_rows(out, out.rows_, faces, first_new, top);

    if (reuse.suffix_row) {
        const auto& old = previous->rows_;
        const LayoutRow& first = old[*reuse.suffix_row];
        const LayoutRow& before = out.rows_.back();
        const std::size_t new_char = before.char_end + 1;
        const std::size_t new_line = before.line + 1;
        const std::size_t new_glyph = out.glyph_x_.size();
        for (std::size_t r = *reuse.suffix_row; r < old.size(); ++r) {
            LayoutRow row = old[r];
            row.byte_begin = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(row.byte_begin) + shift);
            row.byte_end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(row.byte_end) + shift);
            row.char_begin = row.char_begin - first.char_begin + new_char;
            row.char_end = row.char_end - first.char_begin + new_char;
            row.first_glyph = row.first_glyph - first.first_glyph + new_glyph;
            row.line = row.line - first.line + new_line;
            row.top = row.top - first.top + top;
            out.rows_.push_back(row);
        }
        out.glyph_x_.insert(out.glyph_x_.end(),
                            previous->glyph_x_.begin() + static_cast<std::ptrdiff_t>(first.first_glyph),
                            previous->glyph_x_.end());
        const LayoutRow& last = out.rows_.back();
        top = last.top + last.height;
    }
    out.height_ = top;
    for (const auto& r : out.rows_) out.width_ = std::max(out.width_, r.width);
    out.char_count_ = out.rows_.back().char_end;
    return layout;
}

TextLayout::~TextLayout() {
    Recycled<std::string>::give(std::move(job_.text));
    Recycled<std::vector<Section>>::give(std::move(job_.sections));
    Recycled<std::vector<LayoutRow>>::give(std::move(rows_));
    Recycled<std::vector<float>>::give(std::move(glyph_x_));
}

std::size_t TextLayout::row_of(std::size_t index) const {
    const auto it = std::upper_bound(rows_.begin(), rows_.end(), index,
                                     [](std::size_t i, const LayoutRow& r) { return i < r.char_begin; });
    return it == rows_.begin() ? 0 : static_cast<std::size_t>(it - rows_.begin()) - 1;
}

std::size_t TextLayout::row_at(float y) const {
    const auto it =
        std::upper_bound(rows_.begin(), rows_.end(), y, [](float v, const LayoutRow& r) { return v < r.top; });
    return it == rows_.begin() ? 0 : static_cast<std::size_t>(it - rows_.begin()) - 1;
}

std::pair<std::size_t, std::size_t> TextLayout::rows_between(float top, float bottom) const {
    const auto first = std::partition_point(rows_.begin(), rows_.end(),
                                            [&](const LayoutRow& r) { return r.top + r.height <= top; });
    const auto last = std::partition_point(first, rows_.end(), [&](const LayoutRow& r) { return r.top < bottom; });
    return {static_cast<std::size_t>(first - rows_.begin()), static_cast<std::size_t>(last - rows_.begin())};
}

float TextLayout::x_of(std::size_t index) const {
    const LayoutRow& r = rows_[row_of(index)];
    if (index >= r.char_end) return r.width;
    return glyph_x_[r.first_glyph + (index - r.char_begin)];
}

RectF TextLayout::caret_rect(std::size_t index) const {
    const LayoutRow& r = rows_[row_of(index)];
    const float x = x_of(index);
    return {x, r.top, x, r.top + r.height};
}

std::size_t TextLayout::index_at(float x, float y) const {
    const LayoutRow& r = rows_[row_at(y)];
    const std::size_t count = r.char_end - r.char_begin;
    // The first character whose middle lies right of x.
    std::size_t lo = 0, hi = count;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const float left = glyph_x_[r.first_glyph + mid];
        const float right = mid + 1 < count ? glyph_x_[r.first_glyph + mid + 1] : r.width;
        if (x < (left + right) / 2) hi = mid;
        else lo = mid + 1;
    }
    // Past the end of a wrapped row the caret stays on it, before the space
    // the row wrapped at.
    const bool wrapped = !r.ends_with_newline && &r != &rows_.back();
    if (lo == count && wrapped && count > 0) return r.char_end - 1;
    return r.char_begin + lo;
}

}  // namespace quillery
