/*
 * Checks the link index against a plain search of the drafts' text. For each draft,
 * scanned_backlinks works out the expected uuids in SQL and indexed_backlinks asks the store; both
 * lists must match, order included, after saving, after changes and after a rebuild on opening.
 * TITLES and mention supply the awkward texts. Two smaller tests cover drafts written in a batch
 * and the key functions without a store.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "store/draft_store.hpp"
#include "store/library_fixture.hpp"
#include "store/links.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::Library;
using quillery::testing::ok;

namespace {

// The backlinks as the plain statement finds them, reading every draft's text:
// the reference the link index must agree with.
std::vector<std::string> scanned_backlinks(Store& store, const Draft& draft) {
    // A draft without a title gets no backlinks, even where its uuid is mentioned.
    const std::string title = derive_title(draft.content);
    if (title.empty()) return {};
    auto stmt = store.prepare(
        "SELECT d.uuid FROM drafts d WHERE d.folder != 2 AND d.uuid != ?1 AND (instr(lower(d.content), lower(?2)) > 0 "
        "OR instr(lower(d.content), lower(?3)) > 0 OR instr(d.content, ?4) > 0) ORDER BY d.modified_at DESC LIMIT 100");
    EXPECT_TRUE(stmt);
    if (!stmt) return {};
    // For the title Plan the patterns are [[Plan]] and [[d:Plan]]. The uuid is bound twice: ?1
    // leaves out the draft itself, ?4 finds mentions of it.
    stmt->bind(1, draft.uuid).bind(2, "[[" + title + "]]").bind(3, "[[d:" + title + "]]").bind(4, draft.uuid);
    return ok(read_rows(*stmt, [](const Row& r) { return r.get<std::string>(0); }));
}

std::vector<std::string> indexed_backlinks(Store& store, const Draft& draft) {
    std::vector<std::string> out;
    for (const auto& s : ok(backlinks(store, draft))) out.push_back(s.uuid);
    return out;
}

// A long title whose first LINK_KEY_MAX bytes another title shares, with a
// two-byte character across the cut.
const std::string LONG_A = std::string(LINK_KEY_MAX - 1, 'l') + "\u00e9 tail A";
// Differs from LONG_A only in its last byte, so a key cut at LINK_KEY_MAX bytes fits both and
// cannot tell them apart.
const std::string LONG_B = std::string(LINK_KEY_MAX - 1, 'l') + "\u00e9 tail B";

// Some titles collide on purpose: Plan, plan and PLAN fold together, and [[d:Plan]] is a link to
// both "Plan" and "d:Plan".
const std::vector<std::string> TITLES = {
    "Plan", "Plan 2", "plan", "PLAN", "Plan ", "C++ & co.", "a]]b", "x]", "]", "[x", "[[y]]", "Caf\u00e9",
    "CAF\u00c9", "Say \"hi\" OR NOT", "100% a_b", "d:Plan", "Inbox notes", "Inbox", LONG_A, LONG_B,
};

// Ways of mentioning a title in a text, some of them links and some not.
std::string mention(const std::string& title, int how) {
    // Flips the case of every second byte if it is an ASCII letter: "Plan" becomes "plAn". Bytes
    // of other characters stay as they are.
    std::string mangled = title;
    for (std::size_t i = 0; i < mangled.size(); i += 2) {
        char& c = mangled[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // Code blocks and backticks do not hide a link from the scan, so forms 4 and 5 count as links.
    // The default form puts an unclosed link right after a closed one.
    switch (how) {
        case 0: return "see [[" + title + "]] here";
        case 1: return "see [[" + mangled + "]]";
        case 2: return "[[d:" + mangled + "]]";
        case 3: return "[[D:" + title + "]]";
        case 4: return "```\ncode [[" + title + "]]\n```";
        case 5: return "`[[" + title + "]]`";
        case 6: return "[[[" + title + "]]]";
        case 7: return "[[" + title + "]";  // not closed
        case 8: return "[[" + title + " ]]";  // not the title
        case 9: return title;  // plain text
        default: return "[[" + title + "]]" + "[[" + title;
    }
}

}  // namespace

TEST_F(Library, LinkIndexAnswersAsTheScan) {
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 rng(27);
    std::vector<Draft> drafts;
    // Distinct modification times in an order of their own, so "the newest
    // 100" is one set whatever the plan.
    std::vector<std::int64_t> times(400);
    for (std::size_t i = 0; i < times.size(); ++i) times[i] = clock + static_cast<std::int64_t>(i) * 7;
    std::shuffle(times.begin(), times.end(), rng);
    // Gives an index from 0 to n - 1. n must not be 0, hence the check for an empty drafts below.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    for (std::size_t i = 0; i < times.size(); ++i) {
        std::string content = TITLES[i % TITLES.size()] + "\n";
        // Forms 0 to 3 are all links. About a tenth of these 150 drafts land in the trash, which
        // still leaves enough to reach the limit of 100.
        if (i < 150) content += mention("Plan", static_cast<int>(pick(4)));  // more than 100 link to "Plan"
        for (std::size_t m = pick(4); m > 0; --m) {
            const int how = static_cast<int>(pick(11));
            if (!drafts.empty() && pick(4) == 0) {
                // Half of the uuids get a 0 appended. The scan still finds the uuid inside the
                // longer run, so the index must as well.
                content += " uuid " + drafts[pick(drafts.size())].uuid + (pick(2) ? "" : "0") + "\n";
            } else {
                content += " " + mention(TITLES[pick(TITLES.size())], how) + "\n";
            }
        }
        Draft d = new_draft(content);
        if (i % 37 == 5) d.uuid = "ODD-" + std::to_string(i);  // a uuid of another shape
        d.folder = pick(10) == 0 ? Folder::Trash : pick(5) == 0 ? Folder::Archive : Folder::Inbox;
        d.created_at = d.modified_at = d.accessed_at = times[i];
        ASSERT_TRUE(save_draft(*store, d));
        drafts.push_back(std::move(d));
    }
    auto compare_all = [&](const char* when) {
        std::size_t with_links = 0, full = 0;
        for (const Draft& d : drafts) {
            const auto want = scanned_backlinks(*store, d);
            // Two empty lists would agree too, so these counts show that many drafts had links and
            // that some lists reached the limit.
            with_links += !want.empty();
            full += want.size() == 100;
            ASSERT_EQ(indexed_backlinks(*store, d), want) << when << ": " << derive_title(d.content);
        }
        EXPECT_GT(with_links, drafts.size() / 2) << when;
        EXPECT_GT(full, 0u) << when;
    };
    compare_all("saved");

    // Edits, moves to the trash and deletions keep the index in step.
    for (std::size_t i = 0; i < drafts.size(); i += 3) {
        Draft& d = drafts[i];
        if (i % 2 == 0) {
            // The edit replaces title, link and uuid mention together, so the draft's former
            // entries have to go as the new ones come.
            d.content = TITLES[pick(TITLES.size())] + "\n" + mention(TITLES[pick(TITLES.size())], 1) + " " +
                        drafts[pick(drafts.size())].uuid;
            ASSERT_TRUE(save_draft(*store, d));
        } else if (i % 9 == 1) {
            ASSERT_TRUE(delete_draft(*store, d.uuid));
        } else {
            ASSERT_TRUE(set_draft_folder(*store, d.uuid, Folder::Trash));
        }
    }
    compare_all("edited");
    ASSERT_TRUE(empty_trash(*store));
    // Looks into the table itself for entries whose draft is no longer stored.
    EXPECT_EQ(count("SELECT count(*) FROM draft_links WHERE draft_uuid NOT IN (SELECT uuid FROM drafts)"), 0);
    compare_all("trash emptied");

    // A library from before the index gets it built once, when it is opened.
    ASSERT_TRUE(store->exec("DROP TABLE draft_links"));
    store.reset();
    auto reopened = open_store();
    ASSERT_TRUE(reopened) << reopened.error().long_form();
    // The reopened store goes back into the fixture, where compare_all looks it up afresh at each
    // call.
    store.emplace(std::move(*reopened));
    compare_all("rebuilt");
}

TEST_F(Library, ImportBatchIndexesLinks) {
    const Draft target = put("Target title\nbody");
    NewDraftBatch batch(*store);
    Draft linking = new_draft("see [[TARGET TITLE]]");
    Draft mentioning = new_draft("about " + target.uuid);
    // The batch gets copies, as the uuids of both drafts are needed for the comparison below.
    ASSERT_TRUE(batch.add(Draft(linking)));
    ASSERT_TRUE(batch.add(Draft(mentioning)));
    int written = 0;
    ASSERT_TRUE(batch.flush([&](const Draft&, const Result<void>& r) { written += r.has_value(); }));
    ASSERT_EQ(written, 2);
    auto got = indexed_backlinks(*store, target);
    // The two drafts may carry the same modification time, which leaves their order open, so both
    // lists are sorted.
    std::sort(got.begin(), got.end());
    auto want = std::vector<std::string>{linking.uuid, mentioning.uuid};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

TEST(LinkTargets, KeysOfTheTextMeetTheKeysOfTheTitle) {
    struct Case {
        std::string title;
        std::string text;
    };
    // Each text links to its title; its entries must hold one of the title's keys.
    const Case cases[] = {
        {"Plan", "x [[PLAN]] y"}, {"a]]b", "[[a]]b]]"}, {"x]", "[[X]]]"}, {"]", "[[]]]"},
        {"[x", "[[[x]]"},         {"Plan", "[[d:plan]]"}, {LONG_A, "[[" + LONG_A + "]]"},
    };
    for (const auto& c : cases) {
        // In [[X]]] the first closing pair begins inside the title "x]", so text and title must
        // agree on where a key ends.
        const auto entries = link_targets(c.text);
        const auto keys = title_link_keys(c.title);
        // One shared key is enough; either side may hold others.
        EXPECT_TRUE(std::ranges::any_of(keys, [&](const std::string& k) {
            return std::ranges::find(entries, k) != entries.end();
        })) << c.text;
    }
    EXPECT_TRUE(is_indexed_uuid("0F3A1B2C-1234-4ABC-9DEF-0123456789AB"));
    EXPECT_FALSE(is_indexed_uuid("ODD-1"));
    // The uuid is followed directly by CD, which are hex digits too, so it has to be found without
    // a boundary around it, as instr finds it in the scan.
    const auto in_text = link_targets("x0F3A1B2C-1234-4ABC-9DEF-0123456789ABCD");
    EXPECT_NE(std::ranges::find(in_text, "0F3A1B2C-1234-4ABC-9DEF-0123456789AB"), in_text.end());
}
