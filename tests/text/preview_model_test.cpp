#include "text/preview_model.hpp"

#include <gtest/gtest.h>

#include "base/text.hpp"

#include <string>
#include <vector>

using namespace quillery;

namespace {

std::vector<const PreviewBlock*> of_kind(const PreviewModel& model, PreviewBlockKind kind) {
    std::vector<const PreviewBlock*> out;
    for (const PreviewBlock& b : model.blocks)
        if (b.kind == kind) out.push_back(&b);
    return out;
}

std::vector<const PreviewBlock*> rows(std::string_view text) {
    static PreviewModel model;  // keeps the blocks alive for the caller
    model = build_preview(text);
    return of_kind(model, PreviewBlockKind::Row);
}

// The format of the section that holds the byte `at` of the row.
PreviewFormat format_at(const PreviewBlock& row, std::size_t at) {
    for (const PreviewSection& s : row.sections)
        if (s.start <= at && at < s.end) return s.format;
    ADD_FAILURE() << "no section at " << at << " of " << row.text;
    return {};
}

}  // namespace

TEST(PreviewRewrite, Lines) {
    struct Case {
        std::string_view line, expected;
    };
    const Case cases[] = {
        {"see https://x.y/a.", "see <https://x.y/a>."},
        {"https://x.y, then", "<https://x.y>, then"},
        {"quillery://open?uuid=1!", "<quillery://open?uuid=1>!"},
        {"(https://no)", "(https://no)"},
        {"xhttps://no.pe", "xhttps://no.pe"},
        {"http://a", "http://a"},  // too short: two characters after the scheme
        {"a\u00a0https://x.y", "a\u00a0<https://x.y>"},  // Unicode white space before it
        {"[[Meeting notes]]", "[Meeting notes](<wiki:Meeting notes>)"},
        {"[[a]] and [[b]]", "[a](<wiki:a>) and [b](<wiki:b>)"},
        {"    [[a]] https://x.y", "    [[a]] https://x.y"},
    };
    for (const Case& c : cases) {
        bool fence = false;
        EXPECT_EQ(preprocess_preview_line(c.line, fence), c.expected) << c.line;
        EXPECT_FALSE(fence);
    }
}

TEST(PreviewRewrite, FencesKeepTheirLinesAndTheClosingLineIsRewritten) {
    EXPECT_EQ(rewrite_preview_text("```\n[[a]]\n```[[b]]\n[[c]]"), "```\n[[a]]\n```[b](<wiki:b>)\n[c](<wiki:c>)");
    // Tildes make no fence here; the line count stays, "\r" included.
    EXPECT_EQ(rewrite_preview_text("~~~\r\n[[a]]\r\n"), "~~~\r\n[a](<wiki:a>)\r\n");
}

TEST(Preview, BlankTextHasNothingToPreview) {
    EXPECT_TRUE(build_preview("   \n  ").empty);
    EXPECT_TRUE(build_preview("").empty);
    EXPECT_FALSE(build_preview("x").empty);
}

TEST(Preview, TaskBoxesMapToDraftLines) {
    struct Case {
        std::string_view text;
        std::size_t line;  // of the box, in "\n"-separated lines
    };
    // A lone "\r" ends a line for the parser but not for the draft.
    for (const auto& [text, line] : {Case{"a\nb\n- [ ] buy milk", 2}, Case{"a\r\nb\r\n- [ ] buy milk", 2},
                                     Case{"a\rb\n- [ ] buy milk", 1}}) {
        const auto r = rows(text);
        ASSERT_EQ(r.size(), 2u) << text;
        ASSERT_TRUE(r[1]->task);
        EXPECT_EQ(r[1]->task->line, line);
        EXPECT_FALSE(r[1]->task->ticked);
        EXPECT_FALSE(r[1]->marker);
        EXPECT_EQ(r[1]->text, "buy milk");
        std::string expected(text);
        expected.replace(expected.find("[ ]"), 3, "[x]");
        EXPECT_EQ(toggle_preview_task(text, r[1]->task->line), expected);
    }
    std::vector<std::size_t> lines;
    for (const PreviewBlock* row : rows("- [ ] a\n- [ ] b\n\nx\n\n- [ ] c\r\n> - [ ] d"))
        if (row->task) lines.push_back(row->task->line);
    EXPECT_EQ(lines, (std::vector<std::size_t>{0, 1, 5, 6}));
    EXPECT_EQ(toggle_preview_task("a\nplain", 1), std::nullopt);
    EXPECT_EQ(toggle_preview_task("a", 5), std::nullopt);
}

TEST(Preview, TickedTaskIsFaintAndStruck) {
    const auto r = rows("- [x] done");
    ASSERT_EQ(r.size(), 1u);
    ASSERT_TRUE(r[0]->task);
    EXPECT_TRUE(r[0]->task->ticked);
    const PreviewFormat f = format_at(*r[0], 0);
    EXPECT_EQ(f.colour_slot, 7);
    EXPECT_EQ(f.strike_slot, 7);
}

TEST(Preview, TaskInAQuoteShowsABoxThatChangesNothing) {
    const auto r = rows("> - [ ] q");
    ASSERT_EQ(r.size(), 1u);
    ASSERT_TRUE(r[0]->task);
    EXPECT_FALSE(r[0]->task->clickable);
    EXPECT_EQ(r[0]->text, "q");
    EXPECT_FALSE(r[0]->marker);
    EXPECT_TRUE(r[0]->quote_bar);
}

TEST(Preview, ListMarkersAndIndent) {
    auto r = rows("- a\n  - b");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]->marker, "\u2022");
    EXPECT_EQ(r[1]->marker, "\u25e6");
    EXPECT_EQ(r[1]->indent - r[0]->indent, 18);
    r = rows("3. a\n4. b");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]->marker, "3.");
    EXPECT_EQ(r[1]->marker, "4.");
    r = rows("1. a\n   - b");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1]->marker, "\u25e6");
}

TEST(Preview, InlineTexts) {
    struct Case {
        std::string_view markdown, shown;
    };
    const Case cases[] = {
        {"![cat](cat.png)", "[image: cat.png] cat"},
        {"<b>x</b>", "<b>x</b>"},
        {"~x~", "~x~"},
        {"a  \nb", "a\nb"},
        {"a\nb", "a b"},
    };
    for (const Case& c : cases) {
        const auto r = rows(c.markdown);
        ASSERT_EQ(r.size(), 1u) << c.markdown;
        EXPECT_EQ(r[0]->text, c.shown) << c.markdown;
    }
    EXPECT_FALSE(format_at(*rows("~x~")[0], 0).strike_slot);
    EXPECT_EQ(format_at(*rows("~~x~~")[0], 0).strike_slot, 6);
}

TEST(Preview, FootnoteTextStaysWhereItWasWritten) {
    const auto r = rows("Note[^1]\n\n[^1]: n\n\nLast");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0]->text, "Note[1]");
    EXPECT_EQ(r[1]->text, "n");
    EXPECT_EQ(r[2]->text, "Last");
}

TEST(Preview, LinksOfARow) {
    auto r = rows("see [[Meeting notes]] and https://x.y/a.");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->text, "see Meeting notes and https://x.y/a.");
    ASSERT_EQ(r[0]->links.size(), 2u);
    EXPECT_EQ(r[0]->links[0], (PreviewLink{4, 17, LinkKind::Wiki, "Meeting notes"}));
    EXPECT_EQ(r[0]->links[1], (PreviewLink{22, 35, LinkKind::Url, "https://x.y/a"}));
    const PreviewFormat linked = format_at(*r[0], 4);
    EXPECT_EQ(linked.colour_slot, 10);
    EXPECT_TRUE(linked.underline);
    EXPECT_EQ(format_at(*r[0], 0).colour_slot, 5);
    // A wiki link the rewrite kept (an indented list line) is still found in the text.
    r = rows("- a\n    - [[b]]");
    ASSERT_EQ(r.size(), 2u);
    ASSERT_EQ(r[1]->links.size(), 1u);
    EXPECT_EQ(r[1]->links[0], (PreviewLink{0, 1, LinkKind::Wiki, "b"}));
    // Character positions, not bytes.
    r = rows("\u00e9 [x](y)");
    ASSERT_EQ(r[0]->links.size(), 1u);
    EXPECT_EQ(r[0]->links[0].start, 2u);
}

TEST(Preview, QuotesAndHeadings) {
    auto r = rows("> q");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0]->quote_bar);
    EXPECT_EQ(r[0]->indent, 14);
    PreviewFormat f = format_at(*r[0], 0);
    EXPECT_TRUE(f.italic);
    EXPECT_EQ(f.colour_slot, 6);
    r = rows("> # H");
    ASSERT_EQ(r.size(), 1u);
    f = format_at(*r[0], 0);
    EXPECT_TRUE(f.italic);
    EXPECT_EQ(f.colour_slot, 5);
    EXPECT_EQ(f.family, PreviewFamily::Bold);
    EXPECT_FLOAT_EQ(f.scale, 1.6f);
    f = format_at(*rows("### **b** `c`")[0], 0);
    EXPECT_FLOAT_EQ(f.scale, 1.18f);
    const auto code = rows("a `c`");
    f = format_at(*code[0], 2);
    EXPECT_EQ(f.family, PreviewFamily::Mono);
    EXPECT_TRUE(f.inset_background);
}

TEST(Preview, CodeBlocks) {
    const PreviewModel model = build_preview("```\nx = 1\n```\n\n    [[a]]\n");
    const auto code = of_kind(model, PreviewBlockKind::Code);
    ASSERT_EQ(code.size(), 2u);
    EXPECT_EQ(code[0]->text, "x = 1\n");  // the drawing trims the end
    EXPECT_EQ(code[1]->text, "[[a]]\n");
    EXPECT_TRUE(of_kind(model, PreviewBlockKind::Row).empty());
}

TEST(Preview, Tables) {
    const PreviewModel model =
        build_preview("| **Name** |\n|---|\n| [x](y) `c` |\n\ntext\n\n| a | b |\n|---|---|\n| 1 |\n");
    const auto tables = of_kind(model, PreviewBlockKind::Table);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0]->rows, (std::vector<std::vector<std::string>>{{"Name"}, {"x c"}}));
    EXPECT_EQ(tables[1]->rows, (std::vector<std::vector<std::string>>{{"a", "b"}, {"1", ""}}));
    EXPECT_NE(tables[0]->table_offset, tables[1]->table_offset);
    const auto r = of_kind(model, PreviewBlockKind::Row);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->text, "text");
    EXPECT_TRUE(r[0]->links.empty());
}

// A table's short rows are filled up to its header's columns: 2,000 columns
// over 400 one-letter rows would hold about 200 MB of parse for 8 kB of text.
// Past the limit the text is shown as it is written; the same table with a
// few rows is still a table.
TEST(Preview, ATableTooCostlyToParseIsShownAsWritten) {
    std::string header = "|", rule = "|";
    for (int i = 0; i < 2000; ++i) {
        header += "a|";
        rule += "-|";
    }
    const std::string table = header + "\n" + rule + "\n";
    std::string text = table;
    for (int i = 0; i < 400; ++i) text += "b\n";
    const PreviewModel costly = build_preview(text);
    ASSERT_EQ(costly.blocks.size(), 1u);
    EXPECT_EQ(costly.blocks[0].kind, PreviewBlockKind::Code);
    EXPECT_EQ(costly.blocks[0].text, text);

    const PreviewModel small = build_preview(table + "b\nc\n");
    const auto tables = of_kind(small, PreviewBlockKind::Table);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->rows.size(), 3u);
}

TEST(Preview, RuleBetweenRows) {
    const PreviewModel model = build_preview("a\n\n---\n\nb");
    EXPECT_EQ(of_kind(model, PreviewBlockKind::Rule).size(), 1u);
    EXPECT_EQ(of_kind(model, PreviewBlockKind::Row).size(), 2u);
}

// What an edit leaves alike at both ends of the blocks: everything but the
// blocks it changed, though the lines and offsets after it moved.
TEST(Preview, AnEditLeavesTheBlocksAroundItAlike) {
    struct Case {
        std::string_view before, after;
        std::size_t head, tail;
    };
    // Blocks: a row and a space for each paragraph, a space before each heading.
    const Case cases[] = {
        {"one\n\ntwo\n\nthree", "one\n\ntwo!\n\nthree", 2, 3},
        // A new paragraph: the task and table after it moved a line down.
        {"a\n\n- [ ] t\n\n| x |\n|---|\n| y |", "a\n\nnew\n\n- [ ] t\n\n| x |\n|---|\n| y |", 2, 5},
        // Ticking a box changes its row only.
        {"a\n\n- [ ] t\n\nb", "a\n\n- [x] t\n\nb", 2, 4},
        // The same block twice: the ends never overlap.
        {"a\n\na", "a\n\na\n\na", 4, 0},
        {"same", "same", 2, 0},
    };
    for (const Case& c : cases) {
        const PreviewModel before = build_preview(c.before), after = build_preview(c.after);
        EXPECT_EQ(alike_preview_ends(before.blocks, after.blocks), (PreviewEnds{c.head, c.tail})) << c.after;
    }
    const PreviewModel a = build_preview("- [ ] t\n\n[x](y)"), b = build_preview("\n- [ ] t\n\n[x](z)");
    EXPECT_TRUE(preview_blocks_look_alike(a.blocks[0], b.blocks[0]));  // the box's line differs
    EXPECT_TRUE(preview_blocks_look_alike(a.blocks[2], b.blocks[2]));  // the link's target differs
    EXPECT_FALSE(preview_blocks_look_alike(build_preview("> q").blocks[0], build_preview("q").blocks[0]));
}

// Bytes that are not UTF-8 (never a stored draft's) are read as U+FFFD: a
// link after them lies inside its row, counted as the row's characters are.
TEST(Preview, LinksAfterBytesThatAreNotUtf8StayInsideTheirRow) {
    using namespace std::string_literals;
    const std::string text = "3\0.\xff\xff`\xb0\0\xde`\x90y/a. [[W]]\n"s;
    const PreviewModel model = build_preview(text);
    ASSERT_FALSE(model.blocks.empty());
    bool linked = false;
    for (const PreviewBlock& block : model.blocks) {
        EXPECT_TRUE(is_valid_utf8(block.text));
        for (const PreviewLink& link : block.links) {
            EXPECT_LE(link.end, char_count(block.text)) << block.text;
            linked = true;
        }
    }
    EXPECT_TRUE(linked);
}
