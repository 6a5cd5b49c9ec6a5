/*
 * Checks the outline's arithmetic and the flat row list that outline_rows builds from headings,
 * links, backlinks and recent drafts. The labels helper reduces rows to their text, so one
 * comparison covers section order and icons. Indexed checks on the same rows then cover the data
 * behind a label.
 */
#include "text/outline.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillery;

namespace {

std::vector<std::string> labels(const std::vector<OutlineRow>& rows) {
    std::vector<std::string> out;
    for (const OutlineRow& r : rows) out.push_back(r.label);
    return out;
}

}  // namespace

// Each level below the first adds 14, so level 3 gives 2 * 14 = 28. Level 0 is held at 0 instead
// of going negative.
TEST(Outline, HeadingIndentByLevel) {
    EXPECT_EQ(heading_indent(1), 0);
    EXPECT_EQ(heading_indent(3), 28);
    EXPECT_EQ(heading_indent(0), 0);
}

// The limit is the height less 144, but at least 80: 820 gives 676, 224 lands exactly on 80, and
// 100 is raised to it.
TEST(Outline, ScrollLimitFollowsTheContentHeight) {
    EXPECT_EQ(navigate_scroll_limit(224), 80);
    EXPECT_EQ(navigate_scroll_limit(100), 80);
    EXPECT_EQ(navigate_scroll_limit(820), 676);
}

TEST(Outline, RecentIsTheLastEightNewestFirst) {
    std::vector<std::string> back;
    for (int i = 1; i <= 12; ++i) back.push_back("d" + std::to_string(i));
    EXPECT_EQ(recent_uuids(back), (std::vector<std::string>{"d12", "d11", "d10", "d9", "d8", "d7", "d6", "d5"}));
    EXPECT_EQ(recent_uuids({"a", "b"}), (std::vector<std::string>{"b", "a"}));
}

TEST(Outline, SectionsShowOnlyWhenTheyHaveRows) {
    // HEADINGS is the exception: with no input it stays and gets a placeholder row.
    EXPECT_EQ(labels(outline_rows({}, {}, {}, {})), (std::vector<std::string>{"HEADINGS", "No headings"}));

    const auto rows = outline_rows({{0, 1, "Top"}, {10, 3, "Deep"}}, find_links("see [[Plan]] and https://x.org"),
                                   {{"u1", "Linker"}}, {{"u2", "Earlier"}});
    EXPECT_EQ(labels(rows), (std::vector<std::string>{"HEADINGS", "Top", "Deep", "LINKS", "\uE103  Plan",
                                                      "\uE0E8  https://x.org", "LINKED FROM", "\uE0CC  Linker",
                                                      "RECENT", "\uE1F5  Earlier"}));
    // Section titles take up indexes too: row 0 is HEADINGS, 3 is LINKS and 6 is LINKED FROM, so 2
    // is "Deep", 4 the wiki link and 7 the linking draft.
    EXPECT_EQ(rows[2].indent, 28);
    EXPECT_EQ(rows[2].position, 10u);
    EXPECT_EQ(rows[4].link_kind, LinkKind::Wiki);
    EXPECT_EQ(rows[4].target, "Plan");
    EXPECT_EQ(rows[7].target, "u1");
    EXPECT_EQ(rows[7].kind, OutlineRowKind::Draft);
}
