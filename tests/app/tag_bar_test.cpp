/*
 * Covers the tag field and the row of chips: which known tags are suggested, which text a frame
 * commits, what committing or removing does to the open draft, and where the chips stand. The
 * suggestion, commit and layout tests call plain functions on tables of values. Only the tests on
 * the open draft use the app fixture, and they compare the draft in memory with its stored copy.
 */
#include "app/tag_bar.hpp"

#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "app/open_draft.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace quillery {
// Stands in the namespace of RowSpot so that GoogleTest finds it by argument-dependent lookup and
// prints positions, not raw bytes, when a layout case fails.
void PrintTo(const RowSpot& spot, std::ostream* os) { *os << "{row " << spot.row << ", x " << spot.x << "}"; }
}  // namespace quillery

namespace {

// Builds known tags in the given order. Each gets the count 1, as these tests look only at names
// and order.
std::vector<TagCount> catalogue(std::initializer_list<const char*> tags) {
    std::vector<TagCount> out;
    for (const char* t : tags) out.push_back({t, 1});
    return out;
}

using Tags = std::vector<std::string>;

TEST(TagSuggestions, SubstringsOfTheLowerCasedInputNotOnTheDraft) {
    const auto known = catalogue({"homework", "Work", "work", "world"});
    const Tags on_draft{"world"};
    // The input is trimmed and lower-cased, the known tags are not: "wo" finds "homework" in its
    // middle and "work" at its start, but the capital "Work" is not offered. "world" is left out
    // because the draft has it already.
    EXPECT_EQ(tag_suggestions(known, on_draft, "wo"), (Tags{"homework", "work"}));
    EXPECT_EQ(tag_suggestions(known, on_draft, " WO "), (Tags{"homework", "work"}));
    EXPECT_EQ(tag_suggestions(known, on_draft, "  "), Tags{});
    EXPECT_EQ(tag_suggestions(known, {}, "rld"), Tags{"world"});
}

TEST(TagSuggestions, AtMostSeven) {
    const auto known = catalogue({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"});
    // Nine tags match; the first seven are kept in catalogue order.
    EXPECT_EQ(tag_suggestions(known, {}, "a"), (Tags{"a1", "a2", "a3", "a4", "a5", "a6", "a7"}));
}

TEST(TagCommitText, WhatAFrameCommits) {
    const auto known = catalogue({"homework", "work", "world"});
    struct Case {
        const char* what;
        TagFieldEvents events;
        std::optional<std::string> expected;
    };
    // A picked suggestion goes before Enter, and on Enter an exact known tag goes before the first
    // suggestion. For "work" the suggestions are "homework" and "work", so taking the first would
    // commit the wrong tag. A comma commits only in the frame in which the text changed.
    const Case cases[] = {
        {"Enter after a part: the first suggestion", {.tag_input = "wo", .left_with_enter_or_tab = true}, "homework"},
        {"Enter after a known tag: the tag", {.tag_input = "work", .left_with_enter_or_tab = true}, "work"},
        {"Enter after an unknown text: the text", {.tag_input = "zzz", .left_with_enter_or_tab = true}, "zzz"},
        {"a comma just typed", {.tag_input = "a,", .changed = true}, "a,"},
        {"a pasted list", {.tag_input = "a, b,", .changed = true}, "a, b,"},
        {"a comma not typed this frame", {.tag_input = "a,"}, std::nullopt},
        {"typing without a comma", {.tag_input = "wo", .changed = true}, std::nullopt},
        {"a picked suggestion wins", {.tag_input = "wo", .picked = "world", .left_with_enter_or_tab = true}, "world"},
    };
    for (const Case& c : cases) {
        const auto offered = tag_suggestions(known, {}, c.events.tag_input);
        EXPECT_EQ(tag_commit_text(c.events, offered, known), c.expected) << c.what;
    }
}

class TagBarTest : public AppTest {};

TEST_F(TagBarTest, CommitAddsEachTagEmptiesTheFieldAndSaves) {
    App& a = app();
    open_draft_by_uuid(a, stored_draft("Tagged"));
    a.tag_input = "a, b,";
    a.list_dirty = false;
    // Passes a copy, because commit_tags empties a.tag_input, the very field the text comes from.
    commit_tags(a, std::string(a.tag_input));
    EXPECT_EQ(a.tag_input, "");
    EXPECT_TRUE(a.list_dirty);
    // The commit has already saved the draft, so nothing is left to write.
    EXPECT_FALSE(a.dirty);
    EXPECT_EQ(stored(a.draft.uuid)->tags, (Tags{"a", "b"}));
}

TEST_F(TagBarTest, RemovingAChipRemovesItsCaseVariants) {
    App& a = app();
    open_draft_by_uuid(a, stored_draft("Tagged"));
    // Set in memory only, so the stored tags checked below can only come from the save in
    // remove_draft_tag.
    a.draft.tags = {"Work", "other", "work"};
    remove_draft_tag(a, "work");
    EXPECT_EQ(a.draft.tags, Tags{"other"});
    EXPECT_EQ(stored(a.draft.uuid)->tags, Tags{"other"});
}

}  // namespace

TEST(TagRow, ItemsWrapToTheNextRowAndTheLastStandsRight) {
    using Spots = std::vector<RowSpot>;
    // With a gap of 4, widths 20, 50 and 110 start at 0, 24 and 78, and the next item would start
    // at 192. A last item of 100 fits there and moves to 400 - 100 = 300. One of 300 would end at
    // 492, so it goes to the next row at x 100. In the third case 208 + 192 is exactly 400 and
    // still fits.
    const struct {
        const char* what;
        std::vector<float> widths;
        float width;
        bool last_right;
        Spots expected;
    } cases[] = {
        {"all on one row, the last at the right end", {20, 50, 110, 100}, 400, true,
         {{0, 0}, {0, 24}, {0, 78}, {0, 300}}},
        {"the last does not fit: a row of its own, on the right", {20, 50, 110, 300}, 400, true,
         {{0, 0}, {0, 24}, {0, 78}, {1, 100}}},
        {"chips wrap; the gap is not counted at a row's end", {20, 180, 192, 50, 10}, 400, false,
         {{0, 0}, {0, 24}, {0, 208}, {1, 0}, {1, 54}}},
        {"an item wider than a row stands alone", {20, 500, 30}, 400, false, {{0, 0}, {1, 0}, {2, 0}}},
        {"the first item never moves down", {500}, 400, true, {{0, 0}}},
        {"nothing", {}, 400, true, {}},
    };
    // In the single-item case the width 500 exceeds the row and the item should stand right, yet x
    // stays 0 instead of becoming -100.
    for (const auto& c : cases) EXPECT_EQ(wrap_row(c.widths, 4, c.width, c.last_right), c.expected) << c.what;
}
