#pragma once
// The Markdown preview as data: the draft's text rewritten line by line (bare
// URLs become autolinks, "[[Title]]" a link to "wiki:Title"), parsed as
// GitHub-flavoured Markdown (tables, strikethrough, task lists, footnotes)
// and turned into the blocks the preview draws from top to bottom: rows of
// styled text with their links, task box, list marker and indentation, code
// blocks, tables, rules and vertical gaps. Colours are palette slot numbers
// and sizes multiples of the font size, so the drawing (views/preview_view)
// only maps them and lays the rows out.
//
//     PreviewModel model = build_preview(app.draft.content);
//     if (model.empty) ...                   // "Nothing to preview yet."
//
// Raw HTML stays text; nothing here fails. A text whose parse would hold
// more than MARKDOWN_MEMORY_LIMIT (text/markdown_memory.hpp) is one code
// block of the text as written.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/structure.hpp"

namespace quillery {

enum class PreviewFamily : std::uint8_t { Proportional, Bold, Mono };

// How a run of a row's text looks.
struct PreviewFormat {
    PreviewFamily family = PreviewFamily::Proportional;
    float scale = 1.0f;   // of the font size
    int colour_slot = 5;  // palette slot
    bool italic = false;
    bool underline = false;             // a link's: slot 10 at alpha 140
    std::optional<int> strike_slot;     // struck through in this slot
    bool inset_background = false;      // inline code: slot 20 behind it
    friend bool operator==(const PreviewFormat&, const PreviewFormat&) = default;
};

// A run of a row's text, in bytes of PreviewBlock::text.
struct PreviewSection {
    std::size_t start = 0, end = 0;
    PreviewFormat format;
    friend bool operator==(const PreviewSection&, const PreviewSection&) = default;
};

// A clickable range of a row's text, in characters (end exclusive).
struct PreviewLink {
    std::size_t start = 0, end = 0;
    LinkKind kind = LinkKind::Url;
    std::string target;
    friend bool operator==(const PreviewLink&, const PreviewLink&) = default;
};

struct PreviewTask {
    bool ticked = false;
    std::size_t line = 0;  // the draft line that holds the box
    bool clickable = true;  // false for a task written inside a quote
    friend bool operator==(const PreviewTask&, const PreviewTask&) = default;
};

enum class PreviewBlockKind : std::uint8_t { Row, Code, Table, Rule, Space };

struct PreviewBlock {
    PreviewBlockKind kind = PreviewBlockKind::Row;
    // Row: the text and its runs; Code: the code text.
    std::string text;
    std::vector<PreviewSection> sections;
    std::vector<PreviewLink> links;
    std::optional<PreviewTask> task;
    std::optional<std::string> marker;  // "•", "◦" or "3."
    float indent = 0;                   // points
    bool quote_bar = false;
    // Table: rows of cell texts (the first is the header) and the grid's id
    // salt, the table's byte offset in the rewritten text.
    std::vector<std::vector<std::string>> rows;
    std::size_t table_offset = 0;
    // Space: points of vertical space.
    float space = 0;
};

// How many blocks at the start (`head`) and at the end (`tail`) of a model's
// blocks look alike in the model of an edited text: an edit inside one
// paragraph leaves all but that block to both. head + tail never exceeds the
// shorter list.
struct PreviewEnds {
    std::size_t head = 0, tail = 0;
    friend bool operator==(const PreviewEnds&, const PreviewEnds&) = default;
};

struct PreviewModel {
    bool empty = false;  // only white space: "Nothing to preview yet."
    std::vector<PreviewBlock> blocks;
    // Where models are built one after another (the preview's worker): the
    // model built before this one and the blocks the two share at their ends
    // (alike_preview_ends), compared there so that the frame showing this
    // model after that one need not compare them. Empty elsewhere.
    std::weak_ptr<const PreviewModel> previous;
    PreviewEnds previous_ends;
};

// One line rewritten; `in_fence` carries the open backtick fence from line
// to line. Lines inside a fence (and its opening line) and lines starting
// with four spaces stay as they are.
std::string preprocess_preview_line(std::string_view line, bool& in_fence);
// Every "\n"-separated line through preprocess_preview_line: the same lines
// in the same order.
std::string rewrite_preview_text(std::string_view text);

PreviewModel build_preview(std::string_view text);

// The two blocks are drawn alike: everything that their layout and painting
// take from the block is equal but the task's line, the links' targets and
// the table's offset, which the drawing reads from the newer block.
bool preview_blocks_look_alike(const PreviewBlock& a, const PreviewBlock& b);

// The blocks alike at both ends of `before` and `after` (PreviewEnds).
PreviewEnds alike_preview_ends(const std::vector<PreviewBlock>& before, const std::vector<PreviewBlock>& after);

// The draft after a click on the task box of `line`: the box of that line
// flipped; nothing when the line holds no box to flip.
std::optional<std::string> toggle_preview_task(std::string_view text, std::size_t line);

}  // namespace quillery
