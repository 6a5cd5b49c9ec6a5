/*
 * Runs the highlighter on small texts and checks the layout job it returns, which is the text plus
 * consecutive sections with a colour, font and decoration. The test palette gives each slot its
 * own colour, so a section can be written as a short code such as "T|10B" and a table can state
 * whole results. Random texts check wider rules: the sections cover all bytes, and the inline pass
 * agrees with a direct scan. Sizes, match tints, running time and the hash of the inputs have
 * their own tests.
 */
#include "highlight/highlight.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

using namespace quillery;

namespace {

// A palette whose slots all differ, so a section's colour names its slot.
Palette test_palette(bool dark) {
    Palette p;
    // Slot i is red 10i, green 250 − 10i and blue i, so slot 3 is {30, 220, 3}. At i = 24 red is
    // 240 and green 10, so no value leaves the range of a byte.
    for (int i = 0; i < 25; ++i)
        p.slots[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i * 10), static_cast<std::uint8_t>(250 - i * 10),
                                                static_cast<std::uint8_t>(i), 255};
    p.dark = dark;
    return p;
}

// Gives −1 for a colour that belongs to no slot, which describe shows as "?". JavaScript strings
// are such a case, as their colour is mixed from two slots.
int slot_of(const Palette& palette, Rgba colour) {
    for (int i = 0; i < 25; ++i)
        if (palette[i] == colour) return i;
    return -1;
}

LayoutJob run(std::string_view text, std::string syntax = "markdown", std::vector<MatchRange> matches = {},
              std::optional<std::size_t> current = std::nullopt, bool dark = true) {
    // Static, so the palette outlives the call, but each call overwrites it.
    static Palette palette;
    palette = test_palette(dark);
    // Size 20 and line height 1.5 make the expected sizes easy to work out by hand.
    const HighlightOptions options{.syntax = std::move(syntax), .font_size = 20, .line_height = 1.5f, .dark = dark};
    return highlight_text(text, palette, options, matches, current);
}

// One section as "text|<slot><family>[i][u][s][g]": family P, M, B or O
// (mono-bold); italics, underline, strikethrough, background.
std::string describe(const LayoutJob& job, const Section& s, const Palette& palette) {
    // Indexed by the value of TextFamily, so the letters must stand in the order of its members.
    static constexpr char FAMILIES[] = {'P', 'M', 'B', 'O'};
    std::string out = job.text.substr(s.begin, s.end - s.begin) + "|";
    const int slot = slot_of(palette, s.format.colour);
    out += slot < 0 ? std::string("?") : std::to_string(slot);
    out += FAMILIES[static_cast<int>(s.format.family)];
    if (s.format.italics) out += 'i';
    if (s.format.underline.width > 0) out += 'u';
    if (s.format.strikethrough.width > 0) out += 's';
    if (s.format.background.a > 0) out += 'g';
    return out;
}

std::vector<std::string> sections(std::string_view text, std::string syntax = "markdown") {
    const LayoutJob job = run(text, std::move(syntax));
    // Has the same slots as the palette run used; with others the colours could not be traced back
    // to slot numbers.
    const Palette palette = test_palette(true);
    std::vector<std::string> out;
    for (const auto& s : job.sections) out.push_back(describe(job, s, palette));
    return out;
}

// The job holds the text byte for byte in consecutive non-empty sections.
void expect_covers(const LayoutJob& job, std::string_view text) {
    ASSERT_EQ(job.text, text);
    // Holds the offset where the next section must begin, so a gap or an overlap fails at once.
    // The check after the loop catches an uncovered tail, and an empty text passes without
    // sections.
    std::size_t at = 0;
    for (const auto& s : job.sections) {
        ASSERT_EQ(s.begin, at);
        ASSERT_LT(s.begin, s.end);
        at = s.end;
    }
    ASSERT_EQ(at, text.size());
}

std::string random_text(std::mt19937& rng, std::string_view alphabet, std::size_t length) {
    // Multi-byte characters, an invalid byte and marks that single draws would seldom form. About
    // one draw in eight takes a whole piece, so the result can run past the wanted length by up to
    // six bytes.
    static const std::vector<std::string> PIECES = {"\xC3\xA9", "\xF0\x9F\x98\x80", "\xFF", "http://", "[[", "](", "@done"};
    std::string out;
    while (out.size() < length) {
        if (rng() % 8 == 0) out += PIECES[rng() % PIECES.size()];
        else out += alphabet[rng() % alphabet.size()];
    }
    return out;
}

// Includes line feeds, tabs and digits besides the marks, so random texts also reach the rules for
// headings, lists, quotes and fences. The blank is listed twice and so drawn twice as often.
constexpr std::string_view MARK_ALPHABET = "ab #*_~=`[]()!:>-+1.x \n\t/\\'\"$@{}";

}  // namespace

TEST(Highlight, EverySyntaxCoversTheTextInConsecutiveSections) {
    const std::vector<std::string> corpus = {
        "# Title\n\nSome *text* with **bold**, `code`, [link](x.md), [[wiki]] and #tag.\n",
        "- [ ] open\n- [x] done\n> quote *it*\n```js\nlet x = 1;\n```\n~~~\n---\n",
        "Project:\n\t- task @due(today)\n\t- done @done(2024-01-02)\n",
        "const f = (a) => a * 2; // twice\n/* block */ let s = 'it\\'s' + `multi\nline`;\n",
        "no final newline", "\n\n\n", "\xFF\xFE broken \xC3", "emoji \xF0\x9F\x98\x80 end",
    };
    // The standard fixes the sequence of mt19937 for a given seed, so a failing text comes up
    // again on the next run.
    std::mt19937 rng(7);
    std::vector<std::string> texts = corpus;
    for (int i = 0; i < 200; ++i) texts.push_back(random_text(rng, MARK_ALPHABET, rng() % 200));
    for (const std::string syntax : {"markdown", "javascript", "taskpaper", "plain", "other"})
        for (const auto& text : texts) {
            SCOPED_TRACE(syntax + ": " + text);
            // The match ranges stay the same for all texts, so they also run past the end of short
            // ones and may cut through a multi-byte character.
            expect_covers(run(text, syntax, {{1, 5}, {7, 30}}, 1), text);
        }
}

TEST(Highlight, EmptyTextGivesAnEmptyJobInEverySyntax) {
    for (const std::string syntax : {"markdown", "javascript", "taskpaper", "plain", "Markdown", ""}) {
        const LayoutJob job = run("", syntax);
        EXPECT_TRUE(job.text.empty()) << syntax;
        // An empty text must not yield an empty section, which would break the rule that
        // expect_covers checks.
        EXPECT_TRUE(job.sections.empty()) << syntax;
    }
}

struct Case {
    std::string syntax;
    std::string text;
    std::vector<std::string> expected;
};

// Each row states the complete list of sections, so a changed split fails just like a changed
// style. Equal styles side by side are not always joined: "  # x" gives two sections, both 5P.
TEST(Highlight, LineAndInlineRules) {
    // Some rows show a rule by its limits. In "**x*" the double star finds no closer, so its first
    // star stays plain and the second opens italics. A line of tildes closes a fence opened with
    // backticks, and "# x" inside the fence is code, not a heading. A checked box strikes out the
    // rest of its line. A quoted JavaScript string without an end stops after the line feed, while
    // a template string or block comment runs on over lines.
    const std::vector<Case> cases = {
        // Dispatch: any value besides the three gets the Markdown rules.
        {"Markdown", "# T", {"# |7B", "T|10B"}},
        {"JavaScript", "# T", {"# |7B", "T|10B"}},
        {"plain", "# T *x*", {"# T *x*|5P"}},
        // Headings.
        {"markdown", "#Title", {"#Title|5P"}},
        {"markdown", "####### x", {"####### x|5P"}},
        {"markdown", "  # x", {"  |5P", "# x|5P"}},
        {"markdown", "# ", {"# |7B"}},
        {"markdown", "## a\nb", {"## |7B", "a|10B", "\n|5P", "b|5P"}},
        {"markdown", "# **B**", {"# |7B", "**|7P", "B|10B", "**|7P"}},
        // Rules.
        {"markdown", "--", {"--|5P"}},
        {"markdown", "- - -", {"- - -|7P"}},
        {"markdown", "***", {"***|7P"}},
        // Fences.
        {"markdown", "```js\n# x\n~~~\n# y",
         {"```js\n|6Mg", "# x\n|5Mg", "~~~\n|6Mg", "# |7B", "y|10B"}},
        // Quotes, lists, boxes.
        {"markdown", "> > x", {"> |8P", "> x|6Pi"}},
        {"markdown", ">x", {">|8P", "x|6Pi"}},
        {"markdown", "> - [ ] item", {"> |8P", "- |10P", "[ ]|10M", " item|6Pi"}},
        {"markdown", "[x] done", {"[x]|16M", " done|7Ps"}},
        {"markdown", "> - [X] a", {"> |8P", "- |10P", "[X]|16M", " a|7Ps"}},
        {"markdown", "12) a\n1234567890. b", {"12) |10P", "a|5P", "\n|5P", "1234567890. b|5P"}},
        // Code spans, links, URLs.
        {"markdown", "`a` ``", {"`a`|5Mg", " ``|5P"}},
        {"markdown", "[[Some note]] [[]] [[a", {"[[|7P", "Some note|10Pu", "]]|7P", " [[]] [[a|5P"}},
        {"markdown", "[text](note.md)", {"[|7P", "text|10P", "](note.md)|7Pu"}},
        {"markdown", "[a]() [](x)", {"[a]() [](x)|5P"}},
        {"markdown", "![alt](p.png)", {"![|7P", "alt|10P", "](p.png)|7Pu"}},
        {"markdown", "see http://a/b.", {"see |5P", "http://a/b.|10Pu"}},
        {"markdown", "(https://a)", {"(|5P", "https://a|10Pu", ")|5P"}},
        {"markdown", "xhttp://a", {"xhttp://a|5P"}},
        // Emphasis.
        {"markdown", "**x*", {"*|5P", "*|7P", "x|5Pi", "*|7P"}},
        {"markdown", "snake_case_name", {"snake_case_name|5P"}},
        {"markdown", "__init__", {"__|7P", "init|5B", "__|7P"}},
        {"markdown", "a*b*c", {"a|5P", "*|7P", "b|5Pi", "*|7P", "c|5P"}},
        {"markdown", "*a *b*", {"*a |5P", "*|7P", "b|5Pi", "*|7P"}},
        {"markdown", "2 * 3 * 4", {"2 * 3 * 4|5P"}},
        {"markdown", "**a *b* c**", {"**|7P", "a *b* c|5B", "**|7P"}},
        {"markdown", "~~gone~~", {"~~|7P", "gone|6Ps", "~~|7P"}},
        {"markdown", "==note==", {"==|7P", "note|5Pg", "==|7P"}},
        // Tags.
        {"markdown", "go #home", {"go |5P", "#home|9P"}},
        {"markdown", "#home x#home #1", {"#home x#home #1|5P"}},
        {"markdown", "- #home", {"- |10P", "#home|5P"}},
        {"markdown", "a #caf\xC3\xA9/b-c_d!", {"a |5P", "#caf\xC3\xA9/b-c_d|9P", "!|5P"}},
        // TaskPaper.
        {"taskpaper", "Inbox:", {"Inbox:|10B"}},
        {"taskpaper", "Inbox: ", {"Inbox: |5P"}},
        {"taskpaper", "- call Bob:", {"- |10P", "call Bob:|5P"}},
        {"taskpaper", "Old @done:\n", {"Old @done:\n|10B"}},
        {"taskpaper", "\t- x @done(2024-01-02)\n",
         {"\t|7Ps", "- |16P", "x |7Ps", "@done(2024-01-02)|16P", "\n|5P"}},
        {"taskpaper", "a@b", {"a@b|5P"}},
        {"taskpaper", "@due(today) x", {"@due(today)|9P", " x|5P"}},
        // JavaScript.
        {"javascript", "1.5e3", {"1.5e3|17M"}},
        {"javascript", "x1", {"x1|5M"}},
        {"javascript", "'it\\'s'", {"'it\\'s'|?M"}},
        {"javascript", "'a\nb", {"'a\n|?M", "b|5M"}},
        {"javascript", "`a\nb` c", {"`a\nb`|?M", " c|5M"}},
        {"javascript", "x /* a\nb", {"x |5M", "/* a\nb|7M"}},
        {"javascript", "if (f(x)) return; // done\ny",
         {"if|10M", " (|5M", "f|9M", "(x)) |5M", "return|10M", "; |5M", "// done|7M", "\ny|5M"}},
        {"javascript", "typeofx instanceof", {"typeofx |5M", "instanceof|10M"}},
    };
    for (const auto& c : cases) EXPECT_EQ(sections(c.text, c.syntax), c.expected) << c.syntax << ": " << c.text;
}

TEST(Highlight, SizesAndLineHeights) {
    const LayoutJob job = run("# a `b`\n- c");
    // The marker and the heading at 1.45 × 20; the code span at 0.92 × 20
    // whatever the line; every line height 20 × 1.5.
    ASSERT_GE(job.sections.size(), 4u);
    // Sections 0 to 2 are "# ", "a " and "`b`".
    EXPECT_FLOAT_EQ(job.sections[0].format.size, 29.0f);
    EXPECT_FLOAT_EQ(job.sections[1].format.size, 29.0f);
    EXPECT_FLOAT_EQ(job.sections[2].format.size, 0.92f * 20);
    for (const auto& s : job.sections) EXPECT_FLOAT_EQ(s.format.line_height, 30.0f);
    // JavaScript text is set at 0.95 of the font size: 0.95 × 20 = 19.
    EXPECT_FLOAT_EQ(run("x", "javascript").sections[0].format.size, 19.0f);
}

TEST(Highlight, JavaScriptStringsMoveSuccessTowardText) {
    Palette palette = test_palette(true);
    // String colour is slot 16 moved 15% of the way to slot 5. The chosen values make one channel
    // rise, one fall and one start at zero, so a step in the wrong direction shows.
    palette.slots[16] = {100, 200, 0, 255};
    palette.slots[5] = {200, 0, 255, 255};
    const HighlightOptions options{.syntax = "javascript"};
    const LayoutJob job = highlight_text("'s'", palette, options, {}, std::nullopt);
    // The quotes belong to the string, so there is one section and no separate marks.
    ASSERT_EQ(job.sections.size(), 1u);
    // 100 + 100 × 0.15 = 115; 200 − 200 × 0.15 = 170; 255 × 0.15 = 38.25.
    EXPECT_EQ(job.sections[0].format.colour, (Rgba{115, 170, 38, 255}));
}

// The tints: (c·a + 128 + ((c·a + 128) >> 8)) >> 8, which is c·a/255 rounded.
TEST(Highlight, AtAlphaPremultipliesWithTheExactFormula) {
    // For the 100: 100 × 70 + 128 = 7128, and 7128 >> 8 = 27; then (7128 + 27) >> 8 = 27.
    EXPECT_EQ(at_alpha({255, 100, 0, 255}, 70), (Rgba{70, 27, 0, 70}));
    EXPECT_EQ(at_alpha({255, 255, 255, 255}, 255), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(at_alpha({255, 255, 255, 255}, 0), (Rgba{0, 0, 0, 0}));
    // Small values show the rounding: 1 × 128 / 255 is about 0.50 and 2 × 128 / 255 about 1.00,
    // and both come out as 1. Plain truncation would turn the first into 0.
    EXPECT_EQ(at_alpha({128, 1, 2, 255}, 128), (Rgba{64, 1, 1, 128}));
}

TEST(Highlight, MatchesTintEverySectionTheyCover) {
    const Palette dark = test_palette(true);
    // The current match takes slot 8 at alpha 170 in both modes. The other matches take slot 17,
    // at alpha 70 in dark mode and 90 in light mode.
    const Rgba current = at_alpha(dark[8], 170);
    const Rgba other_dark = at_alpha(dark[17], 70);
    const Rgba other_light = at_alpha(test_palette(false)[17], 90);

    // The match from 1 to 4 cuts through two styled sections: "# " at 0 to 2 and "Title" at 2 to 7
    // become 0–1, 1–2, 2–4 and 4–7, with the middle two tinted.
    const LayoutJob one = run("# Title", "markdown", {{1, 4}}, std::nullopt);
    ASSERT_EQ(one.sections.size(), 4u);
    const std::vector<std::pair<std::size_t, std::size_t>> ranges = {{0, 1}, {1, 2}, {2, 4}, {4, 7}};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ((std::pair{one.sections[i].begin, one.sections[i].end}), ranges[i]) << i;
    EXPECT_EQ(one.sections[0].format.background.a, 0);
    EXPECT_EQ(one.sections[1].format.background, other_dark);
    EXPECT_EQ(one.sections[2].format.background, other_dark);
    EXPECT_EQ(one.sections[3].format.background.a, 0);
    // The styles survive under the tint.
    EXPECT_EQ(one.sections[1].format.family, TextFamily::Bold);
    EXPECT_EQ(one.sections[2].format.colour, dark[10]);

    // The sections are "ab", " ", "ab" and " ab", so the two matches are sections 0 and 2, and the
    // text after the last match stays in one piece.
    const LayoutJob two = run("ab ab ab", "plain", {{0, 2}, {3, 5}}, 0);
    ASSERT_EQ(two.sections.size(), 4u);
    EXPECT_EQ(two.sections[0].format.background, current);
    EXPECT_EQ(two.sections[2].format.background, other_dark);
    EXPECT_EQ(two.sections[3].format.background.a, 0);

    const LayoutJob past = run("ab ab", "plain", {{0, 2}, {3, 5}}, 9, false);
    EXPECT_EQ(past.sections[0].format.background, other_light);
    EXPECT_EQ(past.sections[2].format.background, at_alpha(test_palette(false)[8], 170))
        << "a current index past the end tints the last match as current";
}

// The direct scan serves as the reference: whatever highlight_inline does to find closers quickly,
// it must produce the same sections with the same formats.
TEST(Highlight, InlineClosersAgreeWithTheDirectScan) {
    std::mt19937 rng(11);
    const Palette palette = test_palette(false);
    for (const bool monospace : {false, true}) {
        const HighlightOptions options{.font_size = 14, .monospace = monospace};
        for (int i = 0; i < 3000; ++i) {
            // Brackets and emphasis marks fill much of the alphabet, so lines are full of nested,
            // crossed and unclosed pairs. Lengths run from 0 to about 120, so empty lines and
            // lines shorter than the match ranges occur too.
            std::string line = random_text(rng, "[]()!*_~=`# ahx:/.", rng() % 120);
            std::erase(line, '\n');
            const std::vector<MatchRange> matches = {{2, 3}, {10, 40}};
            // Both jobs get equal inputs but separate layouts, because each pass writes its
            // sections into the job it is given.
            HighlightJob fast{.current = 1, .layout = {}, .palette = palette, .options = options, .matches = matches};
            HighlightJob direct{.current = 1, .layout = {}, .palette = palette, .options = options, .matches = matches};
            TextFormat base;
            // One line in three starts from an italic base, which checks that the style handed in
            // by the caller is carried through alike.
            base.italics = (i % 3) == 0;
            highlight_inline(fast, line, 0, base);
            test_highlight_inline_direct(direct, line, 0, base);
            ASSERT_EQ(fast.layout.text, direct.layout.text);
            // Must hold before the loop, which uses one index for both lists.
            ASSERT_EQ(fast.layout.sections.size(), direct.layout.sections.size()) << line;
            for (std::size_t k = 0; k < fast.layout.sections.size(); ++k) {
                const auto& a = fast.layout.sections[k];
                const auto& b = direct.layout.sections[k];
                ASSERT_TRUE(a.begin == b.begin && a.end == b.end && a.format == b.format) << line << " at " << k;
            }
        }
    }
}

TEST(Highlight, ALongLineOfOpenersWithoutClosersTakesLinearTime) {
    // Searching afresh from every opener reads such a line some 10^10 times.
    std::string line;
    // Each repeat is 11 bytes with four openers, "[[", "![", "[" and "*", which makes 275,000
    // bytes and 100,000 openers. None of them finds its closer.
    for (int i = 0; i < 25'000; ++i) line += "[[x ![y [ *";
    const auto start = std::chrono::steady_clock::now();
    const LayoutJob job = run(line);
    const auto took = std::chrono::steady_clock::now() - start;
    // Checked after the clock has been read, so the time of the check itself does not count toward
    // the limit.
    expect_covers(job, line);
    EXPECT_LT(took, std::chrono::seconds(1));
}

TEST(Highlight, TheInputsHashChangesWithEveryInput) {
    const Palette palette = test_palette(true);
    const HighlightOptions options;
    const std::vector<MatchRange> matches = {{1, 3}, {5, 9}};
    const auto base = highlight_inputs_hash(palette, options, matches, 0);
    // Equal inputs must give equal hashes; without this, a value that changed on each call would
    // pass all the checks below.
    EXPECT_EQ(highlight_inputs_hash(palette, options, matches, 0), base);

    Palette other_slot = palette;
    // Flips the lowest bit of one channel in one slot, the smallest change a palette can have.
    other_slot.slots[20].b ^= 1;
    // Each copy differs from the base in a single field, so a field left out of the hash makes its
    // own comparison fail.
    HighlightOptions other_syntax = options, other_size = options, other_mono = options;
    other_syntax.syntax = "plain";
    other_size.font_size = 16;
    other_mono.monospace = true;
    // Just the end of the second range moves, so hashing the starts or the number of matches would
    // not be enough.
    const std::vector<MatchRange> moved = {{1, 3}, {5, 10}};
    // The last rows keep the matches and vary the current index: 0, 1 and none must all give
    // different hashes, so "none" cannot be hashed as if it were index 0.
    for (const auto value : {highlight_inputs_hash(other_slot, options, matches, 0),
                             highlight_inputs_hash(palette, other_syntax, matches, 0),
                             highlight_inputs_hash(palette, other_size, matches, 0),
                             highlight_inputs_hash(palette, other_mono, matches, 0),
                             highlight_inputs_hash(palette, options, moved, 0),
                             highlight_inputs_hash(palette, options, {}, 0),
                             highlight_inputs_hash(palette, options, matches, 1),
                             highlight_inputs_hash(palette, options, matches, std::nullopt)})
        EXPECT_NE(value, base);
}
