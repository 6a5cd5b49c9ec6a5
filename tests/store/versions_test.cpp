/*
 * Checks how saves become history entries, how the history is cut to 200, and that a failed save
 * changes nothing. Tests move the fixture's clock by hand, save through save_draft,
 * save_version_now or snapshot_version, and then read the versions newest first. Time matters
 * because an automatic save may overwrite the latest entry instead of adding one.
 */
#include <gtest/gtest.h>

#include "store/draft_store.hpp"
#include "store/library_fixture.hpp"
#include "store/versions.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::ok;
using quillery::testing::Library;

namespace {

// One save of the draft at a time offset: an automatic save of `text`, or an
// explicit version save of whatever the draft holds (text empty).
struct Save {
    // Milliseconds after the base time of 1'000'000'000 that the test adds to the clock.
    std::int64_t at;
    std::string text;
    bool explicit_save = false;
};

// A row of versions cut down to what the cases compare, with created_at as an offset from the same
// base time. The equality and the stream operator let EXPECT_EQ compare whole lists and print them
// readably.
struct Entry {
    std::string content;
    std::int64_t created_at;
    bool sealed;
    friend bool operator==(const Entry&, const Entry&) = default;
};

std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << "{" << e.content << ", " << e.created_at << (e.sealed ? ", sealed}" : "}");
}

}  // namespace

TEST_F(Library, VersionRecording) {
    constexpr std::int64_t MIN = 60'000;
    struct Case {
        const char* name;
        std::vector<Save> saves;
        std::vector<Entry> expected;  // newest first
    };
    // An automatic save overwrites the latest entry, keeping its created_at, while that entry is
    // unsealed and under 300'000 ms old. Age counts from creation: with saves at 0, 2, 4 and 6
    // minutes, b and c overwrite a, but d starts a new entry although c was saved just 2 minutes
    // earlier. A clock set back gives a negative age, which still overwrites. Blank text and
    // unchanged content add nothing, and an explicit save only seals what is there.
    const Case cases[] = {
        {"first save with text", {{0, "a"}}, {{"a", 0, false}}},
        {"first save blank", {{0, " \n "}}, {}},
        {"one minute apart", {{0, "a"}, {MIN, "b"}}, {{"b", 0, false}}},
        {"five minutes apart", {{0, "a"}, {300'000, "b"}}, {{"b", 300'000, false}, {"a", 0, false}}},
        {"just inside the window", {{0, "a"}, {299'999, "b"}}, {{"b", 0, false}}},
        {"unchanged content", {{0, "a"}, {600'000, "a"}}, {{"a", 0, false}}},
        {"clock set back", {{1000, "a"}, {0, "b"}}, {{"b", 1000, false}}},
        {"window counts from creation",
         {{0, "a"}, {2 * MIN, "b"}, {4 * MIN, "c"}, {6 * MIN, "d"}},
         {{"d", 6 * MIN, false}, {"c", 0, false}}},
        {"explicit save seals the latest", {{0, "a"}, {1000, "", true}}, {{"a", 0, true}}},
        {"edit after explicit save starts a new entry",
         {{0, "a"}, {1000, "", true}, {2000, "b"}},
         {{"b", 2000, false}, {"a", 0, true}}},
        {"explicit save twice", {{0, "a"}, {1000, "", true}, {2000, "", true}}, {{"a", 0, true}}},
        {"explicit save of a blank draft", {{0, ""}, {1000, "", true}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new draft for each case has its own history, so nothing needs clearing between cases.
        // The same object is saved again and again to keep its uuid.
        Draft d = new_draft("");
        for (const auto& s : c.saves) {
            clock = 1'000'000'000 + s.at;
            if (s.explicit_save) {
                ASSERT_TRUE(save_version_now(*store, d.uuid));
            } else {
                d.content = s.text;
                ASSERT_TRUE(save_draft(*store, d));
            }
        }
        std::vector<Entry> got;
        // The rows are read directly to see created_at and sealed; id settles the order of entries
        // with equal times. draft_versions must then list the same contents in the same order.
        auto stmt = store->prepare(
            "SELECT content, created_at, sealed FROM versions WHERE draft_uuid = ? ORDER BY created_at DESC, id DESC");
        stmt->bind(1, d.uuid);
        ASSERT_TRUE(stmt->for_each([&](const Row& r) {
            got.push_back({r.get<std::string>(0).value(), r.get<std::int64_t>(1).value() - 1'000'000'000,
                           r.get<bool>(2).value()});
        }));
        EXPECT_EQ(got, c.expected);
        const auto listed = ok(draft_versions(*store, d.uuid));
        ASSERT_EQ(listed.size(), c.expected.size());
        for (std::size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i].content, c.expected[i].content);
    }
}

TEST_F(Library, ExplicitSaveOfAMissingDraftSucceeds) { EXPECT_TRUE(save_version_now(*store, "NO-SUCH-DRAFT")); }

TEST_F(Library, HistoryKeepsTheNewest200) {
    const Draft d = put("Draft");  // entry 1, at the start clock
    const std::int64_t first = clock;
    for (int i = 2; i <= 201; ++i) {
        clock += 1000;
        // These explicit snapshots are a second apart, well inside the overwrite window, yet each
        // adds an entry: 201 in all, of which the oldest goes.
        ASSERT_TRUE(snapshot_version(*store, d.uuid, "text " + std::to_string(i), true));
    }
    const auto versions = ok(draft_versions(*store, d.uuid));
    ASSERT_EQ(versions.size(), 200u);
    EXPECT_EQ(versions.front().content, "text 201");
    EXPECT_EQ(versions.back().content, "text 2");
    // Had "text 2" overwritten the first entry, there would also be 200 entries, but this one
    // would carry the first entry's time.
    EXPECT_GT(versions.back().created_at, first);
    EXPECT_EQ(versions.front().draft_uuid, d.uuid);
}

TEST_F(Library, TrimmingAtOneTimeKeepsTheNewestEntries) {
    // A clock that stands still (or was set back) gives entries the same time.
    const Draft d = put("Draft");
    // All 260 entries share one created_at, so time cannot tell which 60 to drop. Those kept must
    // be the last inserted, 61 to 260.
    for (int i = 2; i <= 260; ++i) ASSERT_TRUE(snapshot_version(*store, d.uuid, "text " + std::to_string(i), true));
    const auto versions = ok(draft_versions(*store, d.uuid));
    ASSERT_EQ(versions.size(), 200u);
    EXPECT_EQ(versions.front().content, "text 260");
    EXPECT_EQ(versions.back().content, "text 61");
}

TEST_F(Library, FailedSaveLeavesDraftAndHistoryAsTheyWere) {
    Draft d = put("Before", {"a"});
    ASSERT_TRUE(store->exec(
        "CREATE TEMP TRIGGER refuse AFTER INSERT ON tags WHEN new.tag = 'boom' BEGIN SELECT RAISE(ABORT, 'boom'); "
        "END"));
    d.content = "After";
    // The trigger fires on the second tag, when other parts of the save may already be written.
    d.tags = {"b", "boom"};
    auto saved = save_draft(*store, d);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message(), "boom");
    const auto loaded = ok(load_draft(*store, d.uuid));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->content, "Before");
    EXPECT_EQ(loaded->tags, std::vector<std::string>{"a"});
    const auto versions = ok(draft_versions(*store, d.uuid));
    ASSERT_EQ(versions.size(), 1u);
    // The clock has not moved, so a save that got through would overwrite this entry in place. The
    // count would stay 1; only the content tells.
    EXPECT_EQ(versions[0].content, "Before");
    EXPECT_TRUE(store->autocommit());
}
