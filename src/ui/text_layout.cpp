#include "ui/text_layout.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/text.hpp"

namespace quillery {

namespace {

// Spaces and tabs where a row may wrap; a line feed ends the row instead.
bool is_break_space(char32_t c) { return c != '\n' && is_white_space(c); }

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

}  // namespace

std::shared_ptr<const TextLayout> layout_text(LayoutJob job, const FontMetrics& metrics) {
    auto layout = std::make_shared<TextLayout>();
    TextLayout& out = *layout;
    out.job_ = std::move(job);
    const std::string_view text = out.job_.text;
    const auto& sections = out.job_.sections;
    const float wrap = out.job_.wrap_width;
    const Faces faces(metrics);
    out.glyph_x_.reserve(text.size());

    LayoutRow row;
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
        out.rows_.push_back(row);
        last_break.reset();
    };

    std::size_t section = 0, ch = 0, pos = 0;
    const FaceMetrics* face = nullptr;
    float scale = 1;
    std::size_t face_section = static_cast<std::size_t>(-1);
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = decode_utf8(text, pos);
        if (c == '\n') {
            finish_row(ch, start, x, true);
            ++ch;
            row = LayoutRow{.char_begin = ch, .byte_begin = pos, .first_glyph = out.glyph_x_.size()};
            x = 0;
            continue;
        }
        while (section + 1 < sections.size() && sections[section].end <= start) ++section;
        if (section != face_section) {
            const TextFormat& format = sections.empty() ? out.job_.empty_format : sections[section].format;
            face = &faces.of(format.family);
            scale = format.size / face->pixel_size;
            face_section = section;
        }
        const float a = advance(*face, c) * scale;
        if (x + a > wrap && out.glyph_x_.size() > row.first_glyph && !is_break_space(c)) {
            if (last_break && last_break->glyph > row.first_glyph) {
                // The word that does not fit moves to the next row.
                const Break b = *last_break;
                finish_row(b.ch, b.byte, b.x, false);
                row = LayoutRow{.char_begin = b.ch, .byte_begin = b.byte, .first_glyph = b.glyph};
                for (std::size_t g = b.glyph; g < out.glyph_x_.size(); ++g) out.glyph_x_[g] -= b.x;
                x -= b.x;
            } else {
                // A word wider than the row breaks before this character.
                finish_row(ch, start, x, false);
                row = LayoutRow{.char_begin = ch, .byte_begin = start, .first_glyph = out.glyph_x_.size()};
                x = 0;
            }
        }
        out.glyph_x_.push_back(x);
        x += a;
        ++ch;
        if (is_break_space(c)) last_break = Break{out.glyph_x_.size(), ch, pos, x};
    }
    finish_row(ch, text.size(), x, false);
    out.char_count_ = ch;

    // Heights and baselines, one walk of rows and sections together.
    float top = 0;
    std::size_t s = 0;
    for (auto& r : out.rows_) {
        const std::size_t end = r.ends_with_newline ? r.byte_end + 1 : std::max(r.byte_end, r.byte_begin);
        measure_row(r, out.job_, faces, s, r.byte_begin, std::max(end, r.byte_begin + 1));
        r.top = top;
        top += r.height;
        out.width_ = std::max(out.width_, r.width);
    }
    out.height_ = top;
    return layout;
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
