#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text/counts.hpp"
#include "text/lines.hpp"

using namespace quillery;

namespace {

// The counts taken from scratch by the functions the editor used before.
TextCounts recount(const std::string& text) {
    const WordCount words = count_words(text);
    return {words.characters, words.words, static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1};
}

}  // namespace

TEST(TextCounts, WholeText) {
    EXPECT_EQ(count_text(""), (TextCounts{0, 0, 1}));
    EXPECT_EQ(count_text("a b\n\ncaf\xC3\xA9 "), (TextCounts{10, 3, 3}));
    EXPECT_EQ(count_text("a\xC2\xA0" "b"), (TextCounts{3, 2, 1}));  // a no-break space parts words
    EXPECT_EQ(count_text("\xE2\x80"), (TextCounts{2, 1, 1}));      // invalid bytes count one each
}

TEST(TextCounts, EachEditCountsAsAFullRecount) {
    // Each step turns the text before into the one after; the counter sees
    // them in order, as the editor's frames would.
    const std::vector<std::string> steps = {
        "",
        "a",
        "ab",
        "ab cd",
        "abcd",           // a space deleted: two words join
        "ab\ncd",         // a line split inside a word
        "ab\n\ncd",
        "ab\ncd",         // a blank line removed
        "ab\ncd ef",      // a word typed at the end
        "xab\ncd ef",     // and at the start
        "x ab\ncd ef",    // a word parted from its neighbour
        "x ab\ncaf\xC3\xA9 ef",   // a two-byte character inside a word
        "x ab\ncaf\xC3\xA8 ef",   // one byte of it changed
        "x ab\ncaf\xC2\xA0 ef",   // turned into a no-break space
        "x ab\ncaf\xC3 ef",       // cut to an invalid byte
        "x ab\ncaf ef",
        "x ab\n\tcaf ef  ",
        "x ab\n\tcaf ef  \n",
        "x",              // most of it deleted
        "x\n" + std::string(300, 'w') + " v\nu",  // a long paste
        "x\n" + std::string(150, 'w') + " " + std::string(150, 'w') + " v\nu",  // a space inside the long word
        "",
    };
    TextCounter counter;
    for (const std::string& text : steps) EXPECT_EQ(counter.count(text), recount(text)) << text;
}

TEST(TextCounts, RandomEditsCountAsAFullRecount) {
    std::mt19937 rng(11);
    static const std::vector<std::string> PIECES = {"a", "bc", " ", "\n", "\t", "\xC3\xA9", "\xC2\xA0", "\xE2\x80\x83",
                                                    "\xF0\x9F\x98\x80", "\xE2", "\x80", "word ", "  \n"};
    for (int round = 0; round < 30; ++round) {
        std::string text;
        while (text.size() < 200) text += PIECES[rng() % PIECES.size()];
        TextCounter counter;
        ASSERT_EQ(counter.count(text), recount(text));
        for (int edit = 0; edit < 60; ++edit) {
            const std::size_t at = rng() % (text.size() + 1);
            const std::size_t cut = rng() % 3 == 0 ? std::min<std::size_t>(rng() % 10, text.size() - at) : 0;
            text.replace(at, cut, rng() % 4 == 0 ? std::string() : PIECES[rng() % PIECES.size()]);
            ASSERT_EQ(counter.count(text), recount(text)) << text;
        }
    }
}
