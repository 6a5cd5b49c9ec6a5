#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/library_fixture.hpp"
#include "store/match_set.hpp"
#include "store/store.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::Library;
using quillery::testing::ok;

namespace {

std::vector<std::int64_t> found(Store& store) {
    auto stmt = store.prepare(
        "WITH RECURSIVE n(x) AS (SELECT -2 UNION ALL SELECT x + 1 FROM n WHERE x < 12) "
        "SELECT x FROM n WHERE in_match_set(x) UNION ALL SELECT 100 WHERE in_match_set('3') OR in_match_set(NULL)");
    EXPECT_TRUE(stmt) << stmt.error().long_form();
    if (!stmt) return {};
    return ok(read_rows(*stmt, [](const Row& row) { return row.get<std::int64_t>(0); }));
}

}  // namespace

// The function finds exactly the set's rows (an integer's, not a text's or
// NULL's), and nothing outside the set's life.
TEST_F(Library, InMatchSetFindsTheSetsRowsWhileItLives) {
    EXPECT_TRUE(found(*store).empty());
    const std::vector<std::int64_t> rows = {-1, 0, 3, 4, 11};
    {
        MatchSet set(*store, rows);
        EXPECT_EQ(found(*store), rows);
    }
    EXPECT_TRUE(found(*store).empty());
}

// A library file cannot call it from its own schema (a view or a trigger).
TEST_F(Library, InMatchSetIsNotCalledFromTheLibrarysSchema) {
    ASSERT_TRUE(store->exec("CREATE VIEW v AS SELECT in_match_set(1) AS m"));
    const std::vector<std::int64_t> rows = {1};
    MatchSet set(*store, rows);
    auto stmt = store->prepare("SELECT m FROM v");
    EXPECT_FALSE(stmt && stmt->step());
}
