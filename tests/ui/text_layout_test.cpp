/*
 * Lays out text and checks rows, caret positions, hit testing and painting, then checks that
 * layouts built from an earlier one equal those built from nothing. A LayoutJob carries text,
 * formats and wrap width into layout_text, and the resulting TextLayout answers in character
 * indices and pixels. Most tests use made-up metrics in which a character of size 10 is 10 px
 * wide, so the expected numbers can be worked out by hand; two use the toolkit's fonts. The last
 * two feed the previous layout back in, by random edits and by repeated typing into a long text.
 */
#include "ui/text_layout.hpp"

#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "base/text.hpp"

#include "headless_ui.hpp"
#include "highlight/highlight.hpp"
#include "highlight/highlighter.hpp"
#include "ui/text_paint.hpp"

using namespace quillery;
using quillery::testing::HeadlessUi;

namespace {

// Every character as wide as the size; ascent 0.8 and descent 0.2 of it.
class FixedMetrics final : public FontMetrics {
public:
    // The figures hold for a pixel size of 10 and scale with the format's size: at size 20 a
    // character is 20 px wide, with an ascent of 16 and a descent of 4.
    FaceMetrics face(TextFamily) const override {
        return {.advances = advances_, .fallback_advance = 10, .pixel_size = 10, .ascent = 8, .descent = -2};
    }

private:
    // Covers code points below 0x3000. An emoji lies beyond the table and takes the fallback
    // advance, which is also 10, so the widths in these tests stay uniform.
    std::vector<float> advances_ = std::vector<float>(0x3000, 10.0f);
};
const FixedMetrics FIXED;

TextFormat format(float size, float line_height = 0) {
    TextFormat f;
    f.size = size;
    f.line_height = line_height;
    return f;
}

// One format throughout, 10 px characters in 20 px rows. An infinite wrap width means that only
// newlines break rows; the empty format gives a text without characters its row height.
LayoutJob plain(std::string_view text, float wrap = std::numeric_limits<float>::infinity()) {
    LayoutJob job;
    job.append(text, format(10, 20));
    job.wrap_width = wrap;
    job.empty_format = format(10, 20);
    return job;
}

// A row as a half-open range of characters. Its newline is flagged but not included, so the next
// row begins one later: "ab\ncd" gives {0, 2, true} and {3, 5, false}.
struct RowView {
    std::size_t begin, end;
    bool newline;
    friend bool operator==(const RowView&, const RowView&) = default;
};
// Lets the test framework print rows readably when a comparison fails; a row that ends in a
// newline shows a literal \n after its range.
std::ostream& operator<<(std::ostream& out, const RowView& r) {
    return out << "[" << r.begin << "," << r.end << (r.newline ? ")\\n" : ")");
}
std::vector<RowView> rows_of(const TextLayout& layout) {
    std::vector<RowView> out;
    for (const auto& r : layout.rows()) out.push_back({r.char_begin, r.char_end, r.ends_with_newline});
    return out;
}

}  // namespace

TEST(TextLayout, RowsBreakAtNewlinesAndWrapAtSpacesElseInsideWords) {
    struct Case {
        std::string text;
        float wrap;
        std::vector<RowView> rows;
    };
    const float none = std::numeric_limits<float>::infinity();
    // Even an empty text has one row, and a final newline opens one more. "aaaa " is exactly 50
    // wide and so fits a wrap of 50. At 39 only three characters fit, so the word is cut at 3, and
    // the next row holds the last "a" and its space. "a bcdefgh" at 35 breaks at the space first
    // and only then inside the long word.
    const std::vector<Case> cases = {
        {"", none, {{0, 0, false}}},
        {"ab\ncd", none, {{0, 2, true}, {3, 5, false}}},
        {"ab\n", none, {{0, 2, true}, {3, 3, false}}},
        {"\n\n", none, {{0, 0, true}, {1, 1, true}, {2, 2, false}}},
        {"aaaa bbbb", 50, {{0, 5, false}, {5, 9, false}}},
        {"aaaa bbbb", 39, {{0, 3, false}, {3, 5, false}, {5, 8, false}, {8, 9, false}}},
        // Spaces hang past the edge instead of starting a row.
        {"aa   bb", 30, {{0, 5, false}, {5, 7, false}}},
        {"abcdefgh", 35, {{0, 3, false}, {3, 6, false}, {6, 8, false}}},
        {"a bcdefgh", 35, {{0, 2, false}, {2, 5, false}, {5, 8, false}, {8, 9, false}}},
        {"ab cd\nef gh", 40, {{0, 3, false}, {3, 5, true}, {6, 9, false}, {9, 11, false}}},
        // One character beyond U+FFFF, one invalid byte: one character each.
        {"a\xF0\x9F\x98\x80\xFF" "b", none, {{0, 4, false}}},
    };
    for (const auto& c : cases) {
        const auto layout = layout_text(plain(c.text, c.wrap), FIXED);
        EXPECT_EQ(rows_of(*layout), c.rows) << c.text << " at " << c.wrap;
        // The layout must count characters as the base library does, invalid bytes included, or
        // indices passed between the two would drift apart.
        EXPECT_EQ(layout->char_count(), char_count(c.text)) << c.text;
    }
}

TEST(TextLayout, PositionsCaretsAndHitTesting) {
    // Gives three rows of 20 px: characters 0 to 5, 5 to 9 and 10 to 12, with the newline at 9.
    // The width of 50 is that of the first row, its hanging space included.
    const auto layout = layout_text(plain("aaaa bbbb\ncc", 50), FIXED);
    ASSERT_EQ(layout->rows().size(), 3u);
    EXPECT_FLOAT_EQ(layout->height(), 60);
    EXPECT_FLOAT_EQ(layout->width(), 50);
    // The caret at the wrap stands at the start of the next row; before a
    // newline at the end of its own.
    EXPECT_EQ(layout->row_of(5), 1u);
    EXPECT_EQ(layout->row_of(9), 1u);
    EXPECT_EQ(layout->row_of(10), 2u);
    // An index past the end is taken as the last row.
    EXPECT_EQ(layout->row_of(99), 2u);
    const RectF at_wrap = layout->caret_rect(5);
    EXPECT_FLOAT_EQ(at_wrap.left, 0);
    EXPECT_FLOAT_EQ(at_wrap.top, 20);
    EXPECT_FLOAT_EQ(at_wrap.bottom, 40);
    // Position 9 comes after the four characters of the second row, so its x is 40; position 12
    // comes after the two of the third, at 20.
    EXPECT_FLOAT_EQ(layout->caret_rect(9).left, 40);
    EXPECT_FLOAT_EQ(layout->caret_rect(12).left, 20);

    struct Hit {
        float x, y;
        std::size_t index;
    };
    // The second character spans 10 to 20, so its middle at 15 decides between 14 and 16. Past the
    // wrapped first row the answer is 4 and not 5, because the caret at 5 is drawn on the next row
    // and would jump away from the click.
    for (const Hit& h : std::vector<Hit>{
             {0, 25, 5},      // the start of row 2
             {14, 5, 1},      // the nearer edge of a character
             {16, 5, 2},
             {500, 5, 4},     // past a wrapped row: before the space it wrapped at
             {500, 25, 9},    // past a row that ends in a newline: before the newline
             {500, 45, 12},   // past the last row: the end
             {-5, -5, 0},     // above and left: the start
             {4, 999, 10},    // below: the last row
         })
        EXPECT_EQ(layout->index_at(h.x, h.y), h.index) << h.x << "," << h.y;
    // A half-open range of row numbers. From 25 to 45 touches the rows at 20 to 40 and 40 to 60,
    // hence {1, 3}. A range that only meets the top edge at 0 touches none, and one wholly below
    // the text gives an empty range at the end.
    EXPECT_EQ(layout->rows_between(25, 45), (std::pair<std::size_t, std::size_t>{1, 3}));
    EXPECT_EQ(layout->rows_between(-10, 0), (std::pair<std::size_t, std::size_t>{0, 0}));
    EXPECT_EQ(layout->rows_between(61, 99), (std::pair<std::size_t, std::size_t>{3, 3}));
    EXPECT_EQ(layout->rows_between(21, 22), (std::pair<std::size_t, std::size_t>{1, 2}));
}

TEST(TextLayout, RowsTakeTheTallestLineHeightAndShareTheLowestBaseline) {
    LayoutJob job;
    job.append("big ", format(20, 30));
    job.append("small\n", format(10, 20));
    job.append("next", format(10, 20));
    const auto layout = layout_text(std::move(job), FIXED);
    ASSERT_EQ(layout->rows().size(), 2u);
    const LayoutRow& first = layout->rows()[0];
    EXPECT_FLOAT_EQ(first.height, 30);
    // Big: box 0..30, font 20 high centred (5..25), baseline 5 + 16 = 21.
    // Small: box 10..30, font 10 high (15..25), baseline 15 + 8 = 23: lower.
    EXPECT_FLOAT_EQ(first.baseline, 23);
    // The next row starts where the first one ends and goes back to its own 20 px: a tall format
    // affects only the row it is in.
    EXPECT_FLOAT_EQ(layout->rows()[1].top, 30);
    EXPECT_FLOAT_EQ(layout->rows()[1].height, 20);
    EXPECT_FLOAT_EQ(layout->caret_rect(4).left, 80) << "the big section's characters are twice as wide";
}

TEST(TextLayout, EmptyRowsTakeTheFormatOfTheirPlace) {
    LayoutJob job;
    job.append("a\n", format(10, 40));
    // Deliberately different from the 40 of the text, so the check below can tell which of the two
    // formats the last row took.
    job.empty_format = format(10, 12);
    const auto layout = layout_text(std::move(job), FIXED);
    ASSERT_EQ(layout->rows().size(), 2u);
    EXPECT_FLOAT_EQ(layout->rows()[1].height, 40) << "the row after a final newline has the text's last format";

    // Nothing is appended here, so there is no last format to continue and the empty format
    // decides.
    LayoutJob empty;
    empty.empty_format = format(10, 12);
    EXPECT_FLOAT_EQ(layout_text(std::move(empty), FIXED)->rows()[0].height, 12);
}

TEST(TextLayout, WithTheWindowFontsAndNoWindow) {
    // The toolkit's fonts come with this object, so it must exist before the metrics are asked
    // for. No frame is begun: laying out needs the fonts only.
    HeadlessUi ui;
    const FontMetrics& fonts = toolkit_font_metrics();
    // Monospace: "bbbb" is as wide as "aaaa".
    auto job = [](std::string_view text, float wrap = std::numeric_limits<float>::infinity()) {
        LayoutJob j;
        TextFormat f = format(15, 22.5f);
        f.family = TextFamily::Monospace;
        j.append(text, f);
        j.wrap_width = wrap;
        return j;
    };
    EXPECT_EQ(rows_of(*layout_text(job("ab\ncd"), fonts)), (std::vector<RowView>{{0, 2, true}, {3, 5, false}}));

    // The measured width of "aaaa " serves as the wrap width, so the first word and its space fit
    // exactly and "bbbb" goes to the second row. This holds only if a row as wide as the limit
    // still fits.
    const float width = layout_text(job("aaaa "), fonts)->width();
    ASSERT_GT(width, 10);
    const auto wrapped = layout_text(job("aaaa bbbb", width), fonts);
    ASSERT_EQ(wrapped->rows().size(), 2u);
    const LayoutRow& second = wrapped->rows()[1];
    EXPECT_EQ(wrapped->index_at(0, second.top + 1), 5u);

    const auto emoji = layout_text(job("\xF0\x9F\x98\x80x"), fonts);
    EXPECT_EQ(emoji->char_count(), 2u);
    const ImFont* font = font_family(FontFamily::Monospace);
    // The font's fallback advance is given at its own size, so it is scaled to the 15 px of the
    // format.
    EXPECT_NEAR(emoji->x_of(1), font->FallbackAdvanceX * 15 / font->FontSize, 1e-3)
        << "drawn as the fallback glyph";
    EXPECT_FLOAT_EQ(wrapped->rows()[0].height, 22.5f);
}

TEST(TextLayout, PaintsOnlyTheRowsInsideTheClipRectangle) {
    HeadlessUi ui;
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "a line of text *with* words\n";
    LayoutJob job;
    TextFormat f = format(15, 22.5f);
    f.underline = {1, {255, 0, 0, 255}};
    f.background = {0, 0, 40, 255};
    job.append(text, f);
    const auto layout = layout_text(std::move(job), toolkit_font_metrics());
    // Each of the 5000 lines ends in a newline, and the last newline opens one more, empty row.
    ASSERT_EQ(layout->rows().size(), 5001u);

    // Returns how many vertices one paint call adds to the draw list; the difference leaves out
    // what the frame had drawn before.
    auto vertices = [&](RectF clip) {
        int count = 0;
        ui.frame([&] {
            ImDrawList* painter = ImGui::GetWindowDrawList();
            const int before = painter->VtxBuffer.Size;
            // The text starts 1000 px above the screen, as if scrolled, so the painter must find
            // the first visible row far into the layout.
            paint_text_layout(painter, *layout, {0, -1000}, clip);
            count = painter->VtxBuffer.Size - before;
        });
        return count;
    };
    // 225 px is ten rows of 22.5, but the clip starts partway through row 44 (1000 / 22.5 = 44.4),
    // so eleven rows are touched. A glyph takes four vertices: the lower bound allows 20 glyphs a
    // row, the upper 40, with 200 vertices to spare for lines and backgrounds.
    const int ten_rows = vertices({0, 0, 800, 225});
    EXPECT_GT(ten_rows, 10 * 20 * 4) << "ten rows of glyphs";
    EXPECT_LT(ten_rows, 11 * 40 * 4 + 200) << "and no more";
    // This clip ends at -2000, while the text begins at -1000.
    EXPECT_EQ(vertices({0, -5000, 800, -2000}), 0) << "nothing above the text";
}

TEST(TextLayout, KeepingUntouchedParagraphsGivesTheFullLayout) {
    // Random edits of highlighted Markdown, fences among them (they restyle
    // every line after them), laid out afresh and from the layout before.
    std::mt19937 rng(5);
    static const std::vector<std::string> PIECES = {"a", "word ", " ", "\n", "\n\n", "# ", "```\n", "**b**", "\xC3\xA9",
                                                    "- [ ] ", "> ", "`c`", "\xF0\x9F\x98\x80", "long-word-here "};
    Palette palette;
    // Gives each slot its own red value, so text styled from different slots also differs in
    // colour.
    for (int i = 0; i < 25; ++i) palette.slots[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), 0, 0, 255};
    const HighlightOptions options{.font_size = 10, .line_height = 1.5f};
    // The highlighting is done afresh every time; only the layout step is given the previous
    // result, so a difference found below comes from there.
    auto lay = [&](const std::string& text, float wrap, const TextLayout* previous) {
        LayoutJob job = highlight_text(text, palette, options, {}, std::nullopt);
        job.wrap_width = wrap;
        return layout_text(std::move(job), FIXED, previous);
    };
    for (int round = 0; round < 40; ++round) {
        std::string text;
        while (text.size() < 600) text += PIECES[rng() % PIECES.size()];
        // Every fourth round does not wrap; the others wrap at 60 to 259 px.
        const float wrap = round % 4 == 0 ? std::numeric_limits<float>::infinity() : 60.0f + static_cast<float>(rng() % 200);
        auto layout = lay(text, wrap, nullptr);
        for (int edit = 0; edit < 30; ++edit) {
            // Positions and cuts are in bytes and may fall inside a multi-byte character, so
            // invalid UTF-8 gets tested too. The position may be the very end, where the cut is
            // limited to nothing. One edit in three may cut up to 11 bytes, and about one in four
            // inserts nothing.
            const std::size_t at = rng() % (text.size() + 1);
            const std::size_t cut = rng() % 3 == 0 ? std::min<std::size_t>(rng() % 12, text.size() - at) : 0;
            text.replace(at, cut, rng() % 4 == 0 ? std::string() : PIECES[rng() % PIECES.size()]);
            const auto kept = lay(text, wrap, layout.get());
            const auto full = lay(text, wrap, nullptr);
            ASSERT_EQ(kept->rows().size(), full->rows().size()) << text;
            for (std::size_t r = 0; r < full->rows().size(); ++r) {
                const LayoutRow& a = kept->rows()[r];
                const LayoutRow& b = full->rows()[r];
                // Floats are compared exactly, not within a tolerance: rows taken over from the
                // previous layout must have the very values that a full layout computes.
                ASSERT_TRUE(a.char_begin == b.char_begin && a.char_end == b.char_end && a.byte_begin == b.byte_begin &&
                            a.byte_end == b.byte_end && a.first_glyph == b.first_glyph && a.top == b.top &&
                            a.height == b.height && a.baseline == b.baseline && a.width == b.width &&
                            a.ends_with_newline == b.ends_with_newline && a.line == b.line)
                    << "row " << r << " of " << text;
                // Each row's line is the newlines before it, counted afresh.
                ASSERT_EQ(a.line, static_cast<std::size_t>(std::count(text.begin(),
                                                                      text.begin() + static_cast<std::ptrdiff_t>(a.byte_begin), '\n')))
                    << "row " << r << " of " << text;
            }
            ASSERT_EQ(kept->line_count(), static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1);
            ASSERT_TRUE(std::ranges::equal(kept->glyph_x(), full->glyph_x()));
            ASSERT_EQ(kept->char_count(), full->char_count());
            ASSERT_EQ(kept->height(), full->height());
            ASSERT_EQ(kept->width(), full->width());
            // The next edit builds on the kept layout and not on the full one, so a small error
            // would be carried through the round's 30 edits and show up.
            layout = kept;
        }
    }
}

namespace {

// Does the work of the last test as a plain void function, so that it can run on another thread
// and still use ASSERT, which returns from the function it stands in.
void typing_into_a_long_text() {
    std::string text;    while (text.size() < 300'000) text += "# Heading\n\nSome **bold** words and `code` in a row that wraps.\n\n";
    Palette palette;
    const HighlightOptions options{.font_size = 10, .line_height = 1.5f};
    // One highlighter serves all the keystrokes, so it can carry what it holds from one call to
    // the next.
    Highlighter highlighter;
    auto lay = [&](const TextLayout* previous) {
        LayoutJob job = highlighter.highlight(text, palette, options, {}, std::nullopt);
        job.wrap_width = 300;
        return layout_text(std::move(job), FIXED, previous);
    };
    // Addresses of buffers that earlier layouts used. They are only compared and never read
    // through, since the layouts that owned them may be gone.
    std::set<const void*> earlier;
    auto remember = [&](const TextLayout& layout) {
        earlier.insert({layout.glyph_x().data(), layout.rows().data(), layout.job().text.data(),
                        layout.job().sections.data()});
    };
    std::shared_ptr<const TextLayout> shown = lay(nullptr);
    remember(*shown);
    for (int key = 0; key < 6; ++key) {
        // Typing in the middle leaves text on both sides, so what lies before must be kept and
        // what lies after must move along.
        text.insert(text.size() / 2, "x");
        auto next = lay(shown.get());
        ASSERT_EQ(next->job().text, text);
        // At the first keystroke the only earlier layout is still shown, so there is no released
        // memory to take. Assigning shown at the end of that pass lets the first layout go, and
        // the second keystroke can use its buffers while the shown one stays untouched.
        if (key > 0) {
            // Glyph positions, rows, text and sections are checked separately, as each has a
            // buffer of its own.
            for (const void* memory : {static_cast<const void*>(next->glyph_x().data()),
                                       static_cast<const void*>(next->rows().data()),
                                       static_cast<const void*>(next->job().text.data()),
                                       static_cast<const void*>(next->job().sections.data())})
                EXPECT_TRUE(earlier.contains(memory)) << "keystroke " << key;
        }
        remember(*next);
        shown = std::move(next);
    }
    // Built without the highlighter's stored state and without a previous layout, as the reference
    // for the result of six keystrokes.
    const auto full = layout_text([&] {
        LayoutJob job = highlight_text(text, palette, options, {}, std::nullopt);
        job.wrap_width = 300;
        return job;
    }(), FIXED);
    ASSERT_EQ(shown->rows().size(), full->rows().size());
    EXPECT_TRUE(std::ranges::equal(shown->glyph_x(), full->glyph_x()));
    EXPECT_EQ(shown->height(), full->height());
    EXPECT_EQ(shown->job().sections.size(), full->job().sections.size());
}

}  // namespace

// Typing into a long text: from the second keystroke on, each keystroke's
// highlighting and layout are made in the memory of a layout let go of
// before (the frame still holds the one before it), never in fresh pages,
// and give what a layout from scratch gives. (On a thread of its own: the
// memory kept for reuse is each thread's.)
TEST(TextLayout, TypingIntoALongTextLaysOutInTheMemoryOfAnEarlierLayout) {
    // The join comes at once, so the test ends only after the checks on the other thread are done.
    std::thread([] { typing_into_a_long_text(); }).join();
}
