#pragma once
// A layout job: a text and the formats of its parts, as plain data. The
// highlighter builds one; the window's text layout (ui/text_layout.hpp) lays
// it out in rows and paints it.
//
// The sections are consecutive byte ranges that together cover the text from
// its first byte to its last, each with its own format; an empty text has no
// sections. Rows break at "\n" and, when the wrap width is finite, at spaces
// (inside a word only when the word alone is too wide).
//
//   LayoutJob job;
//   job.append("# ", marker_format);
//   job.append("Title", heading_format);
//   job.wrap_width = 600;

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "theme/palette.hpp"
#include "theme/style.hpp"  // Stroke: a line drawn with the text, none while its width is 0

namespace quillery {

// The font families a section can name: the proportional and monospace
// families and the bold faces the window installs for them.
enum class TextFamily : std::uint8_t { Proportional, Monospace, Bold, MonoBold };

// How one section looks. Glyphs sit on the bottom of their row: in a row that
// holds taller text, smaller sections share the row's bottom.
struct TextFormat {
    TextFamily family = TextFamily::Proportional;
    float size = 15;         // points
    float line_height = 0;   // points; 0 stands for 1.25 × size
    Rgba colour{0, 0, 0, 255};
    Rgba background;         // transparent: none
    bool italics = false;
    Stroke underline;
    Stroke strikethrough;
    friend bool operator==(const TextFormat&, const TextFormat&) = default;

    float row_height() const { return line_height > 0 ? line_height : size * 1.25f; }
};

struct Section {
    std::size_t begin = 0, end = 0;  // bytes of the job's text
    TextFormat format;
};

struct LayoutJob {
    std::string text;
    std::vector<Section> sections;
    float wrap_width = std::numeric_limits<float>::infinity();  // points
    // The format of a row that holds no section (an empty text): its height
    // and the caret's.
    TextFormat empty_format;

    // Appends `piece` as one section; an empty piece appends nothing.
    void append(std::string_view piece, const TextFormat& format) {
        if (piece.empty()) return;
        sections.push_back({text.size(), text.size() + piece.size(), format});
        text.append(piece);
    }
};

}  // namespace quillery
