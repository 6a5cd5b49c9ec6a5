/*
 * Checks the summary rows that map_summary_row makes from a SELECT of SUMMARY_COLUMNS, and the
 * splitting of joined tag lists. The Library tests store drafts with put(), in two cases alter one
 * with a raw UPDATE, and read the table back through summaries(). Rows come in rowid order, so the
 * tests index them by the order of their put() calls.
 */
#include <gtest/gtest.h>

#include "base/text.hpp"
#include "store/draft_store.hpp"
#include "store/library_fixture.hpp"
#include "store/summary.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::ok;
using quillery::testing::Library;

namespace {

std::vector<DraftSummary> summaries(Store& store) {
    auto stmt = store.prepare("SELECT " + std::string(SUMMARY_COLUMNS) + " FROM drafts d ORDER BY d.rowid");
    if (!stmt) {
        ADD_FAILURE() << stmt.error().long_form();
        return {};
    }
    return ok(read_rows(*stmt, map_summary_row));
}

}  // namespace

TEST_F(Library, SummaryRows) {
    std::string long_body = "Long\n";
    for (int i = 0; i < 300; ++i) long_body += "\xc3\xa9 ";  // 600 characters, 900 bytes
    long_body += "TAILMARK";

    const Draft plain = put("Title only");
    const Draft tagged = put("Tagged\n# Heading\n\nbody", {"b", "a"});
    const Draft folder7 = put("Odd folder");
    const Draft long_one = put(long_body);
    // Blank lines are dropped from the preview, so only the 600-character
    // window keeps the tail out.
    const Draft far_tail = put("Title\n" + std::string(650, '\n') + "TAILMARK");
    // Folder 7 goes in by raw SQL; the row must still be listed, with Inbox as its folder.
    ASSERT_TRUE(store->run("UPDATE drafts SET folder = 7 WHERE uuid = ?", folder7.uuid));

    const auto rows = summaries(*store);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].uuid, plain.uuid);
    EXPECT_EQ(rows[0].title, "Title only");
    EXPECT_EQ(rows[0].preview, "");
    EXPECT_TRUE(rows[0].tags.empty());
    EXPECT_EQ(rows[0].created_at, clock);
    EXPECT_EQ(rows[1].tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(rows[1].preview, "Heading  body");
    EXPECT_EQ(rows[2].folder, Folder::Inbox);
    // len counts the characters of the whole text, not its bytes or the preview window: 5 + 600 +
    // 8 = 613 here, in 913 bytes.
    EXPECT_EQ(rows[3].len, static_cast<std::int64_t>(char_count(long_body)));
    EXPECT_EQ(rows[3].preview.find("TAILMARK"), std::string::npos);
    EXPECT_LE(char_count(rows[3].preview), 160u);
    EXPECT_EQ(rows[4].uuid, far_tail.uuid);
    EXPECT_EQ(rows[4].preview.find("TAILMARK"), std::string::npos);
    EXPECT_EQ(rows[4].len, 664);
}

TEST_F(Library, SummaryRowsCountAndCutPastANul) {
    // The explicit length keeps what follows the NUL: 16 bytes, but 15 characters because \xc3\xa9
    // is one.
    const std::string content("Title\nab\0cd \xc3\xa9nd", 16);
    std::string long_content("T\n", 2);
    for (int i = 0; i < 700; ++i) long_content += std::string("\0", 1);
    put(content);
    put(long_content + "TAILMARK");
    const auto rows = summaries(*store);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].len, 15);
    EXPECT_EQ(rows[0].preview, std::string("ab\0cd \xc3\xa9nd", 10));
    // The 600-character window holds NULs as characters too.
    EXPECT_EQ(rows[1].len, 710);
    EXPECT_EQ(rows[1].preview.find("TAILMARK"), std::string::npos);
    EXPECT_EQ(rows[1].preview, std::string(160, '\0'));
}

TEST_F(Library, SummaryRowWithWrongTypesIsSkipped) {
    put("a");
    const Draft bad = put("b");
    put("c");
    ASSERT_TRUE(store->run("UPDATE drafts SET modified_at = 'later' WHERE uuid = ?", bad.uuid));
    // ok() would report a failed read, so the row with text in modified_at is left out without an
    // error.
    EXPECT_EQ(summaries(*store).size(), 2u);
}

TEST(SplitTagList, KeepsEveryPiece) {
    struct Case {
        std::string in;
        std::vector<std::string> out;
    };
    // n separators give n + 1 pieces, so an empty list is one empty piece. Some literals are
    // broken after \x1f because a following b or c would be read as another hexadecimal digit.
    const Case cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\x1f" "b", {"a", "b"}},
        {"a\x1f", {"a", ""}},
        {"\x1f\x1f", {"", "", ""}},
        {"a,b\x1f" "c d", {"a,b", "c d"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_tag_list(c.in), c.out);
}
