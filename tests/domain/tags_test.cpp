/*
 * Checks how tags are added to a draft and split from a comma list, and which label a syntax id
 * gets. Tags are cleaned before they are compared or stored.
 */
#include <gtest/gtest.h>

#include "domain/tags.hpp"

using namespace quillery;
using Tags = std::vector<std::string>;

TEST(Tags, AddTagUnique) {
    struct Case {
        Tags before;
        std::string add;
        Tags after;
    } cases[] = {
        // Tag order is byte order, the order the store reads tags back in.
        {{"alpha", "Zeta"}, "#Work", {"Zeta", "alpha", "work"}},
        {{"Work", "b"}, "work", {"Work", "b"}},
        {{"status::todo", "x"}, "status::done", {"status::done", "x"}},
        {{"status::done", "status::todo"}, "status::done", {"status::done"}},
        {{"Status::Todo"}, "status::done", {"Status::Todo", "status::done"}},
        {{"::a", "::b", "c"}, "::x", {"::x", "c"}},
        {{"a::x", "a::b::d"}, "a::b::c", {"a::b::c"}},
        {{"z", "a"}, "#", {"z", "a"}},
        {{"z", "a"}, " , ", {"z", "a"}},
        {{"z", "a"}, "/", {"z", "a"}},
        {{}, "One", {"one"}},
    };
    for (const auto& c : cases) {
        Draft d;
        d.tags = c.before;
        add_tag_unique(d, c.add);
        EXPECT_EQ(d.tags, c.after) << c.add;
    }
}

TEST(Tags, SplitTags) {
    EXPECT_EQ(split_tags("b, a,,#B , a"), (Tags{"a", "b"}));
    EXPECT_EQ(split_tags(""), Tags{});
    EXPECT_EQ(split_tags(",,,"), Tags{});
    EXPECT_EQ(split_tags("to do, x"), (Tags{"to do", "x"}));
    // In byte order "ä" comes last, since its UTF-8 bytes lie above ASCII.
    EXPECT_EQ(split_tags("ab,a,Ä"), (Tags{"a", "ab", "ä"}));
}

TEST(Tags, SyntaxLabel) {
    EXPECT_EQ(syntax_label("taskpaper"), "TaskPaper");
    EXPECT_EQ(syntax_label("plain"), "Plain Text");
    // Ids that are not known get the Markdown label.
    for (const char* id : {"Markdown", "md", ""}) EXPECT_EQ(syntax_label(id), "Markdown") << id;
}
