#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/text.hpp"
#include "domain/tags.hpp"

using namespace quillery;
using Tags = std::vector<std::string>;

TEST(Tags, AddTagUnique) {
    struct Case {
        Tags before;
        std::string add;
        Tags after;
    } cases[] = {
        {{"alpha", "Zeta"}, "#Work", {"alpha", "work", "Zeta"}},
        {{"Work", "b"}, "work", {"Work", "b"}},
        {{"status::todo", "x"}, "status::done", {"status::done", "x"}},
        {{"status::done", "status::todo"}, "status::done", {"status::done"}},
        {{"Status::Todo"}, "status::done", {"status::done", "Status::Todo"}},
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

// The rule as it was first written, one tag at a time with a full re-sort:
// the model the list version must match.
void add_tag_one_at_a_time(Tags& tags, std::string_view tag) {
    std::string t = normalize_tag(tag);
    if (const auto sep = t.find("::"); sep != std::string::npos) {
        const std::string_view prefix(t.data(), sep + 2);
        std::erase_if(tags, [&](const std::string& other) { return other.starts_with(prefix) && other != t; });
    }
    if (t.empty()) return;
    if (std::any_of(tags.begin(), tags.end(), [&](const std::string& other) { return ascii_iequals(other, t); })) {
        return;
    }
    tags.push_back(std::move(t));
    std::stable_sort(tags.begin(), tags.end(),
                     [](const std::string& a, const std::string& b) { return to_lower(a) < to_lower(b); });
}

TEST(Tags, AddingAListMatchesAddingEachTagInTurn) {
    struct Case {
        Tags before;
        Tags add;
    } cases[] = {
        {{}, {}},
        {{"z", "a"}, {}},
        {{"z", "a"}, {"a", "#", " , "}},
        {{"z", "a"}, {"m"}},
        {{"a::x", "A::x", "a::y", "b"}, {"a::X", "a::y", "a::y"}},
        {{"Work", "work", "b", "Work"}, {"WORK", "c"}},
        {{"a::b::c", "a::b"}, {"a::b::d", "a::", "a::b::c"}},
        {{"ä", "Ä", "a"}, {"Ä", "á", "A"}},
        {{"::a", "::b", "c"}, {"::x", "::a", "c::", "c"}},
        {{"s::1", "s::1", "t"}, {"s::1", "s::2", "s::1"}},
    };
    for (const auto& c : cases) {
        Tags expected = c.before;
        for (const auto& t : c.add) add_tag_one_at_a_time(expected, t);
        Draft d;
        d.tags = c.before;
        add_tags_unique(d, c.add);
        EXPECT_EQ(d.tags, expected) << ::testing::PrintToString(c.before) << " + " << ::testing::PrintToString(c.add);
    }
    // Lists drawn from a small pool, so duplicates, case twins and shared
    // prefixes meet often.
    const std::vector<std::string> pool{"a", "A", "b", "B", "a::x", "A::x", "a::y", "a::b::c", "a::b", "#a", " ",
                                        "::z", "::", "ä", "Ä", "x y", "b::1", "b::2"};
    std::mt19937 random(7);
    auto draw = [&](std::size_t n) {
        Tags out;
        for (std::size_t i = 0; i < n; ++i) out.push_back(pool[random() % pool.size()]);
        return out;
    };
    for (int round = 0; round < 2000; ++round) {
        Tags before = draw(random() % 6);
        Tags add = draw(random() % 8);
        Tags expected = before;
        for (const auto& t : add) add_tag_one_at_a_time(expected, t);
        Draft d;
        d.tags = before;
        add_tags_unique(d, add);
        ASSERT_EQ(d.tags, expected) << ::testing::PrintToString(before) << " + " << ::testing::PrintToString(add);
    }
}

TEST(Tags, SplitTags) {
    EXPECT_EQ(split_tags("b, a,,#B , a"), (Tags{"a", "b"}));
    EXPECT_EQ(split_tags(""), Tags{});
    EXPECT_EQ(split_tags(",,,"), Tags{});
    EXPECT_EQ(split_tags("to do, x"), (Tags{"to do", "x"}));
    EXPECT_EQ(split_tags("ab,a,Ä"), (Tags{"a", "ab", "ä"}));
}

TEST(Tags, SyntaxLabel) {
    EXPECT_EQ(syntax_label("taskpaper"), "TaskPaper");
    EXPECT_EQ(syntax_label("plain"), "Plain Text");
    for (const char* id : {"Markdown", "md", ""}) EXPECT_EQ(syntax_label(id), "Markdown") << id;
}
