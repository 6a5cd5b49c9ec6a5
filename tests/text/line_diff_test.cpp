/*
 * Checks a line-based diff through two views of its result. The rows show the marker and text of
 * each line in order, while the rebuild joins the line texts and must give back both inputs byte
 * for byte. Small tables fix the exact order of rows, and large generated texts rely on the
 * rebuild and on line counts.
 */
#include "text/line_diff.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace quillery;

namespace {

// Removed rows start with the minus sign U+2212, not the ASCII hyphen, so expected rows must use
// it too.
std::vector<std::string> rows(std::string_view old_text, std::string_view new_text) {
    std::vector<std::string> out;
    for (const DiffLine& line : line_diff(old_text, new_text)) out.push_back(diff_row_text(line));
    return out;
}

// The old text is the unchanged and removed lines in order; the new text the
// unchanged and added ones.
void expect_rebuilds(const std::vector<DiffLine>& diff, std::string_view old_text, std::string_view new_text) {
    // No separator is added when joining, so each line's text has to carry its own line feed, and
    // a last line without one must stay without.
    std::string old_back, new_back;
    for (const DiffLine& line : diff) {
        if (line.kind != DiffKind::Added) old_back += line.text;
        if (line.kind != DiffKind::Removed) new_back += line.text;
    }
    EXPECT_EQ(old_back, old_text);
    EXPECT_EQ(new_back, new_text);
}

}  // namespace

TEST(LineDiff, RowsInTheOrderOfTheGreedySearch) {
    struct Case {
        const char* name;
        std::string old_text, new_text;
        std::vector<std::string> rows;
    } cases[] = {
        // The last line "b" and "b\n" differ; the removal comes before the additions.
        {"line added at the end", "a\nb", "a\nb\nc", {"  a", "\u2212 b", "+ b", "+ c"}},
        {"lines swapped", "a\nb\n", "b\na\n", {"\u2212 a", "  b", "+ a"}},
        {"two lines replaced", "p\nq\nr\ns\n", "p\nX\nY\ns\n", {"  p", "\u2212 q", "\u2212 r", "+ X", "+ Y", "  s"}},
        {"an empty line removed", "a\n\nb\n", "a\nb\n", {"  a", "\u2212 ", "  b"}},
        {"equal texts", "x\n  y \n", "x\n  y \n", {"  x", "    y "}},
        {"from nothing", "", "one\ntwo", {"+ one", "+ two"}},
        {"to nothing", "one\n", "", {"\u2212 one"}},
        {"both empty", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows(c.old_text, c.new_text), c.rows);
        // Rows drop line feeds, so "b" and "b\n" look alike there; the rebuild catches one that
        // was lost or added.
        expect_rebuilds(line_diff(c.old_text, c.new_text), c.old_text, c.new_text);
    }
}

TEST(LineDiff, RowTextDropsEveryTrailingLineFeedOnly) {
    EXPECT_EQ(diff_row_text({DiffKind::Same, "a \t\n"}), "  a \t");
    EXPECT_EQ(diff_row_text({DiffKind::Added, "\n"}), "+ ");
    EXPECT_EQ(diff_row_text({DiffKind::Removed, "x\r\n"}), "\u2212 x\r");
}

TEST(LineDiff, LongFullyDifferentTextsFinish) {
    // 20,000 edits: the walk back works from kept rows, not from every row.
    std::string old_text, new_text;
    for (int i = 0; i < 10'000; ++i) {
        old_text += "old " + std::to_string(i) + "\n";
        new_text += "new " + std::to_string(i) + "\n";
    }
    const auto diff = line_diff(old_text, new_text);
    // No line is shared, so 10,000 removals and 10,000 additions remain. The assert ends the test
    // on a wrong size, as front and back need a non-empty diff.
    ASSERT_EQ(diff.size(), 20'000u);
    EXPECT_EQ(diff.front().kind, DiffKind::Removed);
    EXPECT_EQ(diff.back().kind, DiffKind::Added);
    expect_rebuilds(diff, old_text, new_text);
}

TEST(LineDiff, ManyScatteredEditsRebuildBothTexts) {
    // Enough edits that several kept rows and recomputed blocks are walked.
    std::string old_text, new_text;
    for (int i = 0; i < 3000; ++i) {
        // At i = 7 the old line is 217 and the new one 7; at i = 5 the old is 5 and the new 85.
        old_text += std::to_string(i % 7 == 0 ? i * 31 : i) + "\n";
        new_text += std::to_string(i % 5 == 0 ? i * 17 : i) + "\n";
    }
    expect_rebuilds(line_diff(old_text, new_text), old_text, new_text);
}

TEST(LineDiff, OneEditedLineInALongDraft) {
    std::string old_text;
    while (old_text.size() < 400'000) old_text += "Some line of the draft, number " + std::to_string(old_text.size()) + "\n";
    std::string new_text = old_text;
    // The four bytes lie inside one line, so one removal and one addition make two changed lines;
    // a span over a line feed would alter that count.
    new_text.replace(200'000, 4, "EDIT");
    const auto diff = line_diff(old_text, new_text);
    std::size_t changed = 0;
    for (const DiffLine& line : diff) changed += line.kind != DiffKind::Same;
    EXPECT_EQ(changed, 2u);
    expect_rebuilds(diff, old_text, new_text);
}
