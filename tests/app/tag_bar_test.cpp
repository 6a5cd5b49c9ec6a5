#include "app/tag_bar.hpp"

#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "app/open_draft.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

std::vector<TagCount> catalogue(std::initializer_list<const char*> tags) {
    std::vector<TagCount> out;
    for (const char* t : tags) out.push_back({t, 1});
    return out;
}

using Tags = std::vector<std::string>;

TEST(TagSuggestions, SubstringsOfTheLowerCasedInputNotOnTheDraft) {
    const auto known = catalogue({"homework", "Work", "work", "world"});
    const Tags on_draft{"world"};
    EXPECT_EQ(tag_suggestions(known, on_draft, "wo"), (Tags{"homework", "work"}));
    EXPECT_EQ(tag_suggestions(known, on_draft, " WO "), (Tags{"homework", "work"}));
    EXPECT_EQ(tag_suggestions(known, on_draft, "  "), Tags{});
    EXPECT_EQ(tag_suggestions(known, {}, "rld"), Tags{"world"});
}

TEST(TagSuggestions, AtMostSeven) {
    const auto known = catalogue({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"});
    EXPECT_EQ(tag_suggestions(known, {}, "a"), (Tags{"a1", "a2", "a3", "a4", "a5", "a6", "a7"}));
}

TEST(TagCommitText, WhatAFrameCommits) {
    const auto known = catalogue({"homework", "work", "world"});
    struct Case {
        const char* what;
        TagFieldEvents events;
        std::optional<std::string> expected;
    };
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
    commit_tags(a, std::string(a.tag_input));
    EXPECT_EQ(a.tag_input, "");
    EXPECT_TRUE(a.list_dirty);
    EXPECT_FALSE(a.dirty);
    EXPECT_EQ(stored(a.draft.uuid)->tags, (Tags{"a", "b"}));
}

TEST_F(TagBarTest, RemovingAChipRemovesItsCaseVariants) {
    App& a = app();
    open_draft_by_uuid(a, stored_draft("Tagged"));
    a.draft.tags = {"Work", "other", "work"};
    remove_draft_tag(a, "work");
    EXPECT_EQ(a.draft.tags, Tags{"other"});
    EXPECT_EQ(stored(a.draft.uuid)->tags, Tags{"other"});
}

}  // namespace
