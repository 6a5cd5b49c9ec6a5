#include "app/match_search.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "support/counting_waker.hpp"

using namespace quillery;
using namespace std::chrono_literals;

namespace {

std::vector<ByteRange> ranges(std::initializer_list<std::pair<std::size_t, std::size_t>> list) {
    std::vector<ByteRange> out;
    for (const auto& [start, end] : list) out.push_back({start, end});
    return out;
}

FindState find_of(std::string query, bool regex = false) { return {.query = std::move(query), .regex = regex}; }

}  // namespace

TEST(MoveMatches, DropsWhatTheEditTouchedAndMovesWhatFollows) {
    struct Case {
        const char* name;
        EditSpan edit;
        std::vector<ByteRange> expected;
    };
    // Matches [2, 4) and [8, 10).
    const std::vector<Case> cases = {
        {"insert before both", {0, 0, 3}, ranges({{5, 7}, {11, 13}})},
        {"insert at a match's start", {2, 2, 3}, ranges({{3, 5}, {9, 11}})},
        {"insert inside a match", {3, 3, 4}, ranges({{9, 11}})},
        {"insert at a match's end", {4, 4, 5}, ranges({{2, 4}, {9, 11}})},
        {"delete between them", {5, 7, 5}, ranges({{2, 4}, {6, 8}})},
        {"delete into a match", {3, 6, 3}, ranges({{5, 7}})},
        {"replace over both", {1, 9, 2}, ranges({})},
        {"edit after both", {12, 12, 20}, ranges({{2, 4}, {8, 10}})},
        {"no edit", {12, 12, 12}, ranges({{2, 4}, {8, 10}})},
    };
    for (const Case& c : cases) {
        std::vector<ByteRange> matches = ranges({{2, 4}, {8, 10}});
        move_matches(matches, c.edit);
        EXPECT_EQ(matches, c.expected) << c.name;
    }
}

// A short text is searched again at once on every change: the list is
// always the text's own.
TEST(MatchSearch, AShortTextIsSearchedAtOnce) {
    MatchSearch search(nullptr);
    std::string text = "zq zq";
    EXPECT_EQ(search.update(text, find_of("zq")), ranges({{0, 2}, {3, 5}}));
    text.insert(2, "zq");
    EXPECT_EQ(search.update(text, find_of("zq")), ranges({{0, 2}, {2, 4}, {5, 7}}));
    EXPECT_FALSE(search.searching());
    EXPECT_EQ(search.update(text, find_of("Z.", true)), ranges({{0, 2}, {2, 4}, {5, 7}}));
}

// A long text: the frame never searches it. Each edit moves the list at once
// (every listed match still reads "ab"), and the worker's list, when it
// comes, is the full search of the text as it is by then.
TEST(MatchSearch, ALongTextMovesItsMatchesAndTheWorkerCatchesUp) {
    auto waker = std::make_shared<quillery::testing::CountingWaker>();
    MatchSearch search(waker, 0);  // every text counts as long
    std::string text;
    // Long enough that the worker lags behind edits made back to back.
    for (int i = 0; i < 60'000; ++i) text += i % 3 == 0 ? "ab " : "x ";
    const FindState find = find_of("ab");
    EXPECT_TRUE(search.update(text, find).empty()) << "nothing until the worker's list comes";
    EXPECT_TRUE(search.searching());
    ASSERT_TRUE(search.test_wait(text, find, 5s));
    EXPECT_EQ(search.update(text, find), find_matches(text, "ab", false, false));
    EXPECT_GE(waker->count, 1);

    std::mt19937 rng(5);
    for (int step = 0; step < 200; ++step) {
        const std::size_t at = rng() % (text.size() + 1);
        const std::size_t erase = rng() % 3 == 0 ? rng() % 5 : 0;
        static const char* const INSERTS[] = {"", "a", "b", "ab", "xab", " "};
        const std::string before = text;
        text.replace(at, erase, INSERTS[rng() % 6]);
        const std::uint64_t generation = search.generation();
        const std::vector<ByteRange>& matches = search.update(text, find);
        if (text != before) {
            EXPECT_GT(search.generation(), generation) << "a changed list says so";
        }
        for (std::size_t i = 0; i < matches.size(); ++i) {
            ASSERT_LE(matches[i].end, text.size());
            ASSERT_EQ(text.substr(matches[i].start, matches[i].end - matches[i].start), "ab") << "step " << step;
            if (i > 0) {
                ASSERT_LE(matches[i - 1].end, matches[i].start);
            }
        }
        if (step % 50 == 49) {
            ASSERT_TRUE(search.test_wait(text, find, 5s));
            EXPECT_EQ(search.update(text, find), find_matches(text, "ab", false, false)) << "step " << step;
        }
    }
}

// The list found for a text, against the list that followed the text's
// edits: only a list that differs from the moved one counts as found anew
// (what the layout moved alike stays right).
TEST(MatchSearch, OnlyAListThatDiffersFromTheMovedOneIsFoundAnew) {
    for (const std::size_t at_once : {std::size_t{0}, FIND_AT_ONCE_BYTES}) {
        MatchSearch search(nullptr, at_once);
        const FindState find = find_of("ab");
        std::string text = "ab x ab y";
        ASSERT_TRUE(search.test_wait(text, find, 5s));
        ASSERT_EQ(search.update(text, find), ranges({{0, 2}, {5, 7}}));
        std::uint64_t found = search.found_generation();

        text.insert(3, "  ");  // moves the second match
        ASSERT_EQ(search.update(text, find), ranges({{0, 2}, {7, 9}}));
        EXPECT_EQ(search.text(), text);
        ASSERT_TRUE(search.test_wait(text, find, 5s));
        EXPECT_EQ(search.found_generation(), found) << "the search found what the move gave; at once " << at_once;

        text.insert(1, "x");  // breaks the first
        ASSERT_TRUE(search.test_wait(text, find, 5s));
        EXPECT_EQ(search.update(text, find), ranges({{8, 10}}));
        EXPECT_EQ(search.found_generation(), found) << "at once " << at_once;

        text.insert(text.size(), "ab");  // a match no move can give
        ASSERT_TRUE(search.test_wait(text, find, 5s));
        EXPECT_EQ(search.update(text, find), ranges({{8, 10}, {12, 14}}));
        EXPECT_GT(search.found_generation(), found) << "at once " << at_once;
        found = search.found_generation();

        (void)search.update(text, find_of("x"));
        ASSERT_TRUE(search.test_wait(text, find_of("x"), 5s));
        EXPECT_GT(search.found_generation(), found) << "another query; at once " << at_once;
    }
}

TEST(MatchSearch, AListForAnotherQueryIsNeverShown) {
    MatchSearch search(nullptr, 0);
    const std::string text = std::string(100'000, 'a') + "b";
    (void)search.update(text, find_of("a"));
    // Asked again before the first list can be taken in: only "b"'s shows.
    EXPECT_TRUE(search.update(text, find_of("b")).empty());
    ASSERT_TRUE(search.test_wait(text, find_of("b"), 5s));
    EXPECT_EQ(search.update(text, find_of("b")), ranges({{100'000, 100'001}}));
}

TEST(MatchSearch, AStoredListServesUntilTheTextChanges) {
    MatchSearch search(nullptr, 0);
    std::string text(1000, 'a');
    (void)search.update(text, find_of("b"));
    // The find panel searched the new query itself.
    const std::vector<ByteRange> mine = ranges({{0, 1}});
    search.store(text, find_of("a"), mine);
    EXPECT_FALSE(search.searching());
    std::this_thread::sleep_for(50ms);  // the worker's list for "b" is ready by now, or never will be
    EXPECT_EQ(search.update(text, find_of("a")), mine);
    text.insert(0, "b");
    EXPECT_EQ(search.update(text, find_of("a")), ranges({{1, 2}})) << "moved at once";
    ASSERT_TRUE(search.test_wait(text, find_of("a"), 5s));
    EXPECT_EQ(search.update(text, find_of("a")).size(), 1000u);
}

TEST(MatchSearch, ClearingDropsTheListAndWhatIsStillComing) {
    MatchSearch search(nullptr, 0);
    const std::string text(1000, 'a');
    (void)search.update(text, find_of("a"));
    search.clear();
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(search.searching());
    // A search opened again starts afresh.
    EXPECT_TRUE(search.update(text, find_of("aa")).empty());
    ASSERT_TRUE(search.test_wait(text, find_of("aa"), 5s));
    EXPECT_EQ(search.update(text, find_of("aa")).size(), 500u);
}
