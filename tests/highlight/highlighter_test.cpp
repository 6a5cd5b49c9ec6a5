/*
 * Checks that a Highlighter, which carries state from one call to the next, yields the same job as
 * highlight_text, which is handed nothing but the current text. A test first shows the highlighter
 * one text and then an edited one, so the second call has earlier work to build on;
 * expect_same_as_full makes both jobs and compares them section by section. Hand-picked edits come
 * first, then seeded random ones, and last a check on how much of a long text was highlighted
 * again. Offsets are byte offsets, so an edit may fall inside a multi-byte character.
 */
#include "highlight/highlighter.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace quillery;

namespace {

// Gives each of the 25 slots its own colour, so a section that took the wrong slot shows up in the
// comparison. Slot 3, for example, is red 30, green 220, blue 3. Red runs from 0 to 240 and green
// from 250 down to 10, so the casts to eight bits lose nothing.
Palette test_palette() {
    Palette p;
    for (int i = 0; i < 25; ++i)
        p.slots[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i * 10), static_cast<std::uint8_t>(250 - i * 10),
                                                static_cast<std::uint8_t>(i), 255};
    return p;
}

HighlightOptions options_for(std::string syntax) {
    return {.syntax = std::move(syntax), .font_size = 16, .line_height = 1.5f, .monospace = false, .dark = true};
}

// The job as one comparable text: every section's bytes and format.
std::string dump(const LayoutJob& job) {
    // This feeds failure messages and does not decide equality. It leaves out parts of the format,
    // such as blue and the background's colour, so two dumps can look alike although the formats
    // compare unequal.
    std::string out;
    for (const Section& s : job.sections) {
        const TextFormat& f = s.format;
        out += std::to_string(s.begin) + "-" + std::to_string(s.end) + " " +
               std::to_string(static_cast<int>(f.family)) + " " + std::to_string(f.size) + " " +
               std::to_string(f.colour.r) + "," + std::to_string(f.colour.g) + " bg" +
               std::to_string(f.background.a) + (f.italics ? " i" : "") + (f.underline.width > 0 ? " u" : "") +
               (f.strikethrough.width > 0 ? " s" : "") + (f.line_height > 0 ? "" : " lh0") + " [" +
               job.text.substr(s.begin, s.end - s.begin) + "]\n";
    }
    return out;
}

// The highlighter comes in by reference because its state must survive into the next call. A
// failed ASSERT returns from this helper but not from the test that called it, so a caller that
// loops has to look at HasFatalFailure itself.
void expect_same_as_full(Highlighter& highlighter, std::string_view text, const HighlightOptions& options,
                         std::span<const MatchRange> matches = {}, std::optional<std::size_t> current = {}) {
    static const Palette palette = test_palette();
    const LayoutJob incremental = highlighter.highlight(text, palette, options, matches, current);
    const LayoutJob full = highlight_text(text, palette, options, matches, current);
    ASSERT_EQ(incremental.text, full.text);
    // Must come before the loop, which indexes both section lists by the length of the full one.
    ASSERT_EQ(incremental.sections.size(), full.sections.size()) << dump(incremental) << "---\n" << dump(full);
    for (std::size_t i = 0; i < full.sections.size(); ++i) {
        const Section& a = incremental.sections[i];
        const Section& b = full.sections[i];
        ASSERT_TRUE(a.begin == b.begin && a.end == b.end && a.format == b.format)
            << "section " << i << "\n" << dump(incremental) << "---\n" << dump(full);
    }
    EXPECT_EQ(incremental.empty_format, full.empty_format);
}

struct Edit {
    std::size_t at = 0, erase = 0;
    std::string insert;
};

// Clamps the start because std::string::replace throws when the position is past the end. The
// erase count needs no clamp, since replace stops at the end of the text by itself.
std::string edited(std::string text, const Edit& edit) {
    return text.replace(std::min(edit.at, text.size()), edit.erase, edit.insert);
}

struct EditCase {
    std::string name, syntax, before;
    Edit edit;
};

// The fence holds a line that looks like a heading, so whether the fence is open changes how that
// line reads. The cases count on these offsets: 7 is the first newline, 9 the start of "Some", 28
// the start of the opening fence.
const std::string MD = "# Notes\n\nSome *text* here.\n\n```js\nlet a = 1;\n# not a heading\n```\n\n- [ ] task\n> quote\n";
// Holds an escaped quote, plus a block comment and a template string that both run over a line
// end, so an edit on one line can change how later lines read.
const std::string JS =
    "const a = 1; // one\nlet s = 'it\\'s';\n/* block\n comment */ f(2);\nlet t = `multi\nline ${x}`;\nreturn a;\n";
const std::string TP = "Project:\n\t- task @due(today)\n\t- done @done(2024-01-02)\nOther:\n";

}  // namespace

// Each edit against a highlighter that saw the text before it: the result is
// the full highlighting of the text after it, with and without matches.
TEST(Highlighter, AnEditGivesTheFullHighlightingOfTheNewText) {
    // Each row gives a name, a syntax, the text before, and the edit as offset, bytes erased and
    // text inserted. In TP, {7, 1, ""} drops the colon of "Project:"; in "x 12 y", {1, 1, ""}
    // gives "x12 y", where the digits join the word. Counted offsets depend on the exact sample
    // text, so changing a sample means counting them again.
    const std::vector<EditCase> cases = {
        {"type in a paragraph", "markdown", MD, {12, 0, "x"}},
        {"type at the very start", "markdown", MD, {0, 0, "#"}},
        {"append at the end", "markdown", MD, {MD.size(), 0, "```"}},
        {"open a fence before a closed one", "markdown", MD, {9, 0, "```\n"}},
        {"close the fence early", "markdown", MD, {42, 0, "~~~\n"}},
        {"break the opening fence", "markdown", MD, {29, 1, ""}},
        {"break the closing fence", "markdown", MD, {MD.find("```\n\n-"), 1, "x"}},
        {"delete the whole fenced block", "markdown", MD, {29, MD.find("\n\n-") + 1 - 29, ""}},
        {"type inside the fence", "markdown", MD, {36, 0, "# "}},
        {"join two lines", "markdown", MD, {7, 1, ""}},
        {"split a line", "markdown", MD, {14, 0, "\n"}},
        {"replace everything", "markdown", MD, {0, MD.size(), "```\nx\n"}},
        {"empty to text", "markdown", "", {0, 0, "```\na\n"}},
        {"text to empty", "markdown", MD, {0, MD.size(), ""}},
        {"a fence at the end without a newline", "markdown", "a\n```", {5, 0, "\nb"}},
        {"type in a line comment", "javascript", JS, {16, 0, "x"}},
        {"open a block comment", "javascript", JS, {0, 0, "/*"}},
        {"close the block comment early", "javascript", JS, {JS.find("block") + 2, 0, "*/"}},
        {"break the comment's close", "javascript", JS, {JS.find("*/"), 1, ""}},
        {"type inside the block comment", "javascript", JS, {JS.find("block") + 3, 0, "if (x)"}},
        {"open a template string", "javascript", JS, {4, 0, "`"}},
        {"close the template string early", "javascript", JS, {JS.find("multi") + 2, 0, "`"}},
        {"type inside the template string", "javascript", JS, {JS.find("line ${"), 0, "return "}},
        {"end a string with a quote", "javascript", JS, {JS.find("it") + 1, 0, "'"}},
        {"escape a string's newline", "javascript", "let s = 'ab\ncd';\nf(1);\n", {11, 0, "\\"}},
        {"a digit after a letter", "javascript", "x 12 y", {1, 1, ""}},
        {"a letter before a number", "javascript", "f(1);\nx 12;", {7, 0, "a"}},
        {"a call becomes a word", "javascript", "foo(1) bar(2)", {3, 1, " "}},
        {"type a keyword", "javascript", JS, {JS.find("return"), 0, "con"}},
        {"an unterminated string to the end", "javascript", JS, {JS.find("return"), 0, "\""}},
        {"text to empty", "javascript", JS, {0, JS.size(), ""}},
        {"make a project", "taskpaper", TP, {TP.find("@done") - 1, 0, ":\n"}},
        {"unmake a project", "taskpaper", TP, {7, 1, ""}},
        {"finish a task", "taskpaper", TP, {TP.find("today)") + 6, 0, " @done"}},
        {"type in plain text", "plain", "one\ntwo", {3, 0, "x"}},
        {"a syntax of another name", "Markdown", MD, {9, 0, "```\n"}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name + " (" + c.syntax + ")");
        const std::string after = edited(c.before, c.edit);
        const HighlightOptions options = options_for(c.syntax);
        {
            // A new highlighter for each block, so the first call starts without earlier text and
            // the second has exactly one text to build on.
            Highlighter highlighter;
            expect_same_as_full(highlighter, c.before, options);
            expect_same_as_full(highlighter, after, options);
            // And back again.
            expect_same_as_full(highlighter, c.before, options);
        }
        {
            // Matches and the current one move with the text; the tints are
            // laid over the kept sections afresh.
            Highlighter highlighter;
            // The ranges are the same for every case, so in short texts such as "" or "x 12 y"
            // some lie past the end, and both ways of highlighting must treat them alike. The
            // current value 1 is within the indices of a three-entry list, while 7 is beyond them.
            const std::vector<MatchRange> before_matches = {{1, 3}, {10, 20}, {25, 26}};
            const std::vector<MatchRange> after_matches = {{0, 2}, {11, 21}, {30, 45}};
            expect_same_as_full(highlighter, c.before, options, before_matches, 1);
            expect_same_as_full(highlighter, after, options, after_matches, 7);
        }
    }
}

// Random texts dense in the characters that change state, edited at random
// by one highlighter: every step equals the full highlighting.
TEST(Highlighter, RandomEditSequencesMatchFullHighlighting) {
    // The last three pieces are a two-byte character, a four-byte character and a byte that is
    // never valid in UTF-8.
    static const std::vector<std::string> PIECES = {
        "```", "~~~", "```\n", "/*", "*/", "`", "'", "\"", "\\", "\n", "\n\n", "# ", "- ", "- [x] ", "> ", "//",
        "${", "}", "1", "2.5e3", "x", "ab", "if", "return", "f(", ")", ":", ":\n", "@done", "@tag", " ", "\t",
        "**", "*", "_", "[[", "]]", "](", "http://a.b", "#tag", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xFF"};
    // The fixed seed makes a failure repeatable, as the standard fixes the numbers mt19937 yields.
    // Adding, removing or reordering a draw changes all the texts and edits that follow it.
    std::mt19937 rng(20261216);
    auto piece_text = [&](std::size_t pieces) {
        std::string out;
        for (std::size_t i = 0; i < pieces; ++i) out += PIECES[rng() % PIECES.size()];
        return out;
    };
    for (const std::string syntax : {"markdown", "javascript", "taskpaper", "plain"}) {
        const HighlightOptions options = options_for(syntax);
        for (int round = 0; round < 150; ++round) {
            // The highlighter lives for one round, so its state builds up over 40 edits and an
            // error left by an early step can still surface in a later one. Four syntaxes of 150
            // rounds make 24,000 edits.
            Highlighter highlighter;
            std::string text = piece_text(rng() % 120);
            expect_same_as_full(highlighter, text, options);
            for (int step = 0; step < 40; ++step) {
                Edit edit;
                // The extra one lets an edit land at the very end of the text.
                edit.at = text.empty() ? 0 : rng() % (text.size() + 1);
                // Two draws in three erase nothing, the others 0 to 11 bytes, which may reach past
                // the end. Together with an empty insert this sometimes leaves the text as it was,
                // so a repeated text with new matches is covered too.
                edit.erase = rng() % 3 == 0 ? rng() % 12 : 0;
                edit.insert = rng() % 4 == 0 ? "" : piece_text(1 + rng() % 3);
                text = edited(text, edit);
                std::vector<MatchRange> matches;
                // Builds sorted, disjoint ranges inside the text: a match is one or two bytes long
                // and the next starts at least three bytes on. From 4, the match ends at 5 or 6
                // and the next start is 7 to 15.
                for (std::size_t at = rng() % 9; at + 2 < text.size() && rng() % 3 != 0; at += 3 + rng() % 9)
                    matches.emplace_back(at, at + 1 + rng() % 2);
                SCOPED_TRACE(syntax + " step " + std::to_string(step) + ": " + text);
                expect_same_as_full(highlighter, text, options, matches, rng() % 4);
                // Stops at the first failing step, because later steps would go on from the same
                // state and bury the useful message.
                if (HasFatalFailure()) return;
            }
        }
    }
}

// The point of it: an edit in the middle of a long text highlights a line,
// not the text; one that opens a fence highlights as far as it reaches.
TEST(Highlighter, TypingInALongTextHighlightsOnlyTheTouchedLines) {
    std::string md;
    for (int i = 0; md.size() < 200'000; ++i)
        md += "Paragraph " + std::to_string(i) + " with *words*.\n\n```\ncode " + std::to_string(i) + "\n```\n";
    // Has the same values as the palette inside expect_same_as_full, so between the priming call
    // and the next one only the text differs.
    const Palette palette = test_palette();
    {
        Highlighter highlighter;
        (void)highlighter.highlight(md, palette, options_for("markdown"), {}, {});
        // Lands three letters into a "Paragraph", outside any fence, because each repeated unit
        // closes the fence it opens.
        const std::size_t middle = md.find("Paragraph", md.size() / 2) + 3;
        md.insert(middle, "x");
        expect_same_as_full(highlighter, md, options_for("markdown"));
        // Reads the range of the incremental call made just before; highlight_text is not given
        // this highlighter. The touched line is about 30 bytes long, well under the limit of 100.
        const auto [from, to] = highlighter.test_last_highlighted();
        EXPECT_LE(from, middle);
        EXPECT_LT(to - from, 100u) << "one line";
        // A typed fence turns the rest inside out: highlighted to the end.
        md.insert(middle, "\n```\n");
        expect_same_as_full(highlighter, md, options_for("markdown"));
        EXPECT_EQ(highlighter.test_last_highlighted().second, md.size());
    }
    std::string js;
    for (int i = 0; js.size() < 200'000; ++i)
        js += "function f" + std::to_string(i) + "(a) { /* twice */ return a * 2; }\n";
    {
        Highlighter highlighter;
        (void)highlighter.highlight(js, palette, options_for("javascript"), {}, {});
        // Two letters into a comment that opens and closes on its own line, so the edit cannot
        // change the lines after it. Such a line is about 48 bytes long.
        const std::size_t inside = js.find("twice", js.size() / 2) + 2;
        js.insert(inside, "x");
        expect_same_as_full(highlighter, js, options_for("javascript"));
        const auto [from, to] = highlighter.test_last_highlighted();
        EXPECT_LT(to - from, 100u) << "the comment typed in";
    }
}
