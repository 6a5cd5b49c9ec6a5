#pragma once
// The layout of a styled text (a LayoutJob, highlight/layout_job.hpp) in rows,
// as data: which characters each row holds, where each character stands, the
// character under a point and the caret rectangle of a character index.
// Painting is a separate call (text_paint.hpp). Everything here is in points,
// relative to the layout's top left corner, and positions are character
// indexes as base/text.hpp counts them (an invalid byte is one character; a
// character beyond U+FFFF is one character and has the fallback glyph's width,
// the toolkit's glyphs being 16-bit).
//
// Widths come through a small metrics interface, so the layout can be checked
// without fonts; the window's own fonts give `toolkit_font_metrics()`.
//
//   auto layout = layout_text(std::move(job), toolkit_font_metrics());
//   std::size_t index = layout->index_at(x, y);
//   RectF caret = layout->caret_rect(index);

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "highlight/layout_job.hpp"
#include "ui/mesh.hpp"

namespace quillery {

// The widths of one face's characters, measured at `pixel_size`.
struct FaceMetrics {
    std::span<const float> advances;  // by code point, for code points below its size
    float fallback_advance = 0;       // every other character
    float pixel_size = 1;
    float ascent = 0, descent = 0;  // at pixel_size; descent ≤ 0
};

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual FaceMetrics face(TextFamily family) const = 0;
};

// The fonts of the window (load_fonts, fonts.hpp); valid while they stay loaded.
const FontMetrics& toolkit_font_metrics();

// One row of a layout.
struct LayoutRow {
    std::size_t char_begin = 0, char_end = 0;  // its characters, the ending "\n" excluded
    std::size_t byte_begin = 0, byte_end = 0;
    std::size_t first_glyph = 0;  // the x of char_begin in the layout's glyph positions
    std::size_t line = 0;         // the "\n" before byte_begin: the row's line, from 0
    float top = 0, height = 0;    // the largest line height of its sections
    float baseline = 0;           // from the row's top
    float width = 0;              // up to the end of its last character
    bool ends_with_newline = false;
};

class TextLayout {
public:
    TextLayout() = default;
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;
    // Hands a long text's buffers on to the next layout (base/recycled.hpp).
    ~TextLayout();

    const LayoutJob& job() const { return job_; }
    // Never empty: an empty text has one empty row.
    std::span<const LayoutRow> rows() const { return rows_; }
    float width() const { return width_; }
    float height() const { return height_; }
    std::size_t char_count() const { return char_count_; }
    // The text's lines: its "\n" plus one.
    std::size_t line_count() const { return rows_.back().line + 1; }

    // The row showing the caret at `index`: at a wrap the caret stands at the
    // start of the next row, before a "\n" at the end of its own. Clamped.
    std::size_t row_of(std::size_t index) const;
    // The row at height y (the first above, the last below).
    std::size_t row_at(float y) const;
    // The caret position nearest to (x, y).
    std::size_t index_at(float x, float y) const;
    // The left edge of the character `index` on its row (row_of).
    float x_of(std::size_t index) const;
    // The caret before character `index`: zero wide, the row's height.
    RectF caret_rect(std::size_t index) const;
    // The rows that overlap the band of heights [top, bottom): [first, last).
    std::pair<std::size_t, std::size_t> rows_between(float top, float bottom) const;
    // Each character's left edge on its row, "\n" excluded: the row's
    // characters from its first_glyph on.
    std::span<const float> glyph_x() const { return glyph_x_; }

private:
    friend std::shared_ptr<const TextLayout> layout_text(LayoutJob job, const FontMetrics& metrics,
                                                         const TextLayout* previous);
    LayoutJob job_;
    std::vector<LayoutRow> rows_;
    std::vector<float> glyph_x_;  // each character's left edge on its row, "\n" excluded
    float width_ = 0, height_ = 0;
    std::size_t char_count_ = 0;
    std::array<std::pair<const float*, float>, 4> faces_{};  // the metrics it was made with
};

// Lays `job` out at its wrap width. With `previous`, a layout of an earlier
// job at the same width and with the same fonts, the paragraphs that neither
// the text nor the formats changed are taken from it instead of laid out
// again: typing into a long text lays out the paragraph typed in. The result
// is the same as without it.
std::shared_ptr<const TextLayout> layout_text(LayoutJob job, const FontMetrics& metrics,
                                              const TextLayout* previous = nullptr);

}  // namespace quillery
