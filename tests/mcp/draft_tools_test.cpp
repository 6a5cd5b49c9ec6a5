// The draft tools called in process: the lookup every tool shares, the
// argument conventions, and what each tool reads, writes and audits.

#include <algorithm>

#include "mcp/draft_json.hpp"
#include "mcp/tool_table.hpp"
#include "mcp/tools.hpp"
#include "store/action_log.hpp"
#include "store/settings_store.hpp"
#include "mcp/tool_fixture.hpp"

namespace quillery::testing {
namespace {

using DraftTools = ToolTest;

// The published list and the dispatch table are compared index by index, so their order has to
// agree as well as their names. The size check is an ASSERT because the loop indexes both by the
// same counter.
TEST_F(DraftTools, DispatchCoversTheCatalogueByExactName) {
    const json catalogue = mcp_tool_list();
    const auto entries = tool_entries();
    ASSERT_EQ(catalogue.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(catalogue[i]["name"], entries[i].name);

    // Only the case differs from a real name, and that is enough to miss. An empty name takes the
    // same path, which is why its message ends in a space.
    EXPECT_EQ(error("Get_Draft", json{{"title", "x"}}), "unknown tool Get_Draft");
    EXPECT_EQ(error("", json::object()), "unknown tool ");
}

TEST_F(DraftTools, DraftLookup) {
    // The uuid is replaced with a fixed upper-case one before saving, so the first case can ask
    // for it in lower case and check that the stored spelling comes back.
    Draft upper = new_draft("Upper case id");
    upper.uuid = "ABCDEF12-0000-4000-8000-000000000001";
    ASSERT_TRUE(save_draft(*store, upper));
    const Draft titled = put("Shopping list\nmilk");
    const Draft trashed = put("Old notes", {}, Folder::Trash);

    struct Case {
        json args;
        std::string found_uuid;  // empty: the error below
        std::string error;
    };
    // A uuid or title is trimmed before use, and the error quotes the trimmed title. A uuid that
    // isn't a string counts as not given, so 12 falls through to the title. A title lookup ignores
    // case and passes over the trash, so "Old notes" is not found. Arguments that aren't an object
    // hold neither key.
    const Case cases[] = {
        {{{"uuid", "abcdef12-0000-4000-8000-000000000001"}}, upper.uuid, ""},
        {{{"uuid", "  " + titled.uuid + " "}}, titled.uuid, ""},
        // A given uuid is final, even when the title would match.
        {{{"uuid", "NOPE"}, {"title", "Shopping list"}}, "", "no draft with uuid NOPE"},
        // A blank uuid is not given; the title decides.
        {{{"uuid", "   "}, {"title", "shopping LIST"}}, titled.uuid, ""},
        {{{"uuid", 12}, {"title", "Shopping list"}}, titled.uuid, ""},
        {{{"title", " Nothing here "}}, "", "no draft titled \"Nothing here\""},
        {{{"title", "Old notes"}}, "", "no draft titled \"Old notes\""},
        {{{"title", ""}}, "", "give uuid or title"},
        {json::array({"uuid"}), "", "give uuid or title"},
    };
    for (const auto& c : cases) {
        auto draft = resolve_draft_arg(*store, c.args);
        // The branch picks which side of the result may be read: the error exists only after a
        // failed lookup, the draft only after a successful one, so each ASSERT comes before the
        // access.
        if (c.found_uuid.empty()) {
            ASSERT_FALSE(draft) << c.args.dump();
            EXPECT_EQ(draft.error().long_form(), c.error) << c.args.dump();
        } else {
            ASSERT_TRUE(draft) << c.args.dump() << ": " << draft.error().long_form();
            EXPECT_EQ(draft->uuid, c.found_uuid) << c.args.dump();
        }
    }
    (void)trashed;
}

TEST_F(DraftTools, GetDraftWithBacklinksAndLastAction) {
    const Draft target = put("Project X\nplans");
    const Draft linking = put("Notes\nsee [[Project X]]");
    log_action(*store, "Archive it", target.uuid, true, "");
    // The failed run is logged last, yet the expected last action stays "Archive it": failures are
    // passed over when the latest action is chosen.
    log_action(*store, "Broken", target.uuid, false, "failed");

    // The string "false" is not a boolean, so it is ignored and the backlinks are still included.
    // Only the real false further down leaves them out.
    json value = ok("get_draft", {{"uuid", target.uuid}, {"include_backlinks", "false"}});
    EXPECT_EQ(value["backlinks"], json::array({{{"title", "Notes"}, {"uuid", linking.uuid}}}));
    EXPECT_EQ(value["last_action"], "Archive it");
    EXPECT_EQ(value["link"], "quillery://open?uuid=" + target.uuid);
    EXPECT_EQ(value["created"], "2023-11-14T22:13:20+00:00");
    EXPECT_EQ(value["title"], "Project X");

    value = ok("get_draft", {{"uuid", target.uuid}, {"include_backlinks", false}});
    EXPECT_FALSE(value.contains("backlinks"));
    // With no action logged for this draft, the key is absent, not null.
    EXPECT_FALSE(ok("get_draft", {{"uuid", linking.uuid}}).contains("last_action"));
}

TEST_F(DraftTools, CreateDraftReadsItsArgumentsLeniently) {
    // Blank text and text of the wrong type get different messages: three spaces are a string that
    // is empty once trimmed, while 5 counts as no content at all.
    EXPECT_EQ(error("create_draft", {{"content", "   "}}), "content is empty");
    EXPECT_EQ(error("create_draft", {{"content", 5}}), "content is required");
    EXPECT_EQ(error("create_draft", json::array()), "content is required");

    struct Case {
        json extra;
        Folder folder;
        std::string syntax;
    };
    // A folder that can't be used falls back to the inbox without an error; for creating, that
    // includes the trash. Names are trimmed and matched without regard to case, so " Archived "
    // reaches the archive. A folder given as a number is ignored, and the syntax beside it still
    // applies.
    const Case cases[] = {
        {{{"folder", "trash"}}, Folder::Inbox, "markdown"},
        {{{"folder", "deleted"}}, Folder::Inbox, "markdown"},
        {{{"folder", " Archived "}}, Folder::Archive, "markdown"},
        {{{"syntax", "Markdown"}}, Folder::Inbox, "markdown"},
        {{{"syntax", " taskpaper "}}, Folder::Inbox, "taskpaper"},
        {{{"syntax", "github-markdown"}, {"folder", 1}}, Folder::Inbox, "github-markdown"},
    };
    for (const auto& c : cases) {
        json args = c.extra;
        args["content"] = "  Idea\nbody  ";
        const json value = ok("create_draft", args);
        const Draft d = stored(value["uuid"]);
        EXPECT_EQ(d.content, "  Idea\nbody  ") << "content is kept untrimmed";
        EXPECT_EQ(d.folder, c.folder) << c.extra.dump();
        EXPECT_EQ(d.syntax, c.syntax) << c.extra.dump();
        EXPECT_EQ(value, (json{{"created", true}, {"uuid", d.uuid}, {"title", "Idea"}, {"link", draft_link(d.uuid)}}));
    }
    // One line per successful create: the three refused calls at the top left nothing in the
    // audit.
    const auto lines = audit();
    ASSERT_EQ(lines.size(), std::size(cases));
    EXPECT_EQ(lines[0].first, "create_draft");
    EXPECT_EQ(lines[0].second.size(), 2u);
    EXPECT_EQ(lines[0].second["title"], "Idea");
}

TEST_F(DraftTools, CreateDraftTagsFlagAndOpenWithoutAnApp) {
    // Five entries become two tags: "Work" and "work" fold into one, "#home" loses its hash, and
    // the empty string and the number are dropped. The stored list is sorted.
    const json value = ok("create_draft", {{"content", "Tagged"},
                                           {"tags", json::array({"Work", "", 7, "#home", "work"})},
                                           {"flagged", true},
                                           {"open", true}});
    const Draft d = stored(value["uuid"]);
    EXPECT_EQ(d.tags, (std::vector<std::string>{"home", "work"}));
    EXPECT_TRUE(d.flagged);
    // The app could not be reached, so it was started (here: a launcher that fails).
    EXPECT_EQ(launches, 1);
}

TEST_F(DraftTools, AppendAndPrependPlaceTheText) {
    struct Case {
        std::string old;
        json args;
        std::string expected;
    };
    // The separator goes only between two non-empty parts: an empty draft becomes "X", and
    // prepending to a lone title gives "Title\nX" without "--". Prepended text goes under the
    // title line, never above it. A missing or non-string separator means a line feed, but an
    // empty one is honoured. The text keeps its spaces, and "yes" is no boolean, so that case
    // appends.
    const Case cases[] = {
        {"", {{"text", "X"}, {"separator", "--"}}, "X"},
        {"Title", {{"text", "X"}, {"prepend", true}, {"separator", "--"}}, "Title\nX"},
        {"Title\nBody", {{"text", "X"}, {"prepend", true}, {"separator", "--"}}, "Title\nX--Body"},
        {"Title\nBody", {{"text", "X"}, {"prepend", true}}, "Title\nX\nBody"},
        {"Title\nBody", {{"text", "X"}}, "Title\nBody\nX"},
        {"Title", {{"text", "  X "}, {"separator", ""}}, "Title  X "},
        {"Title", {{"text", "X"}, {"prepend", "yes"}, {"separator", 3}}, "Title\nX"},
    };
    for (const auto& c : cases) {
        // The empty case starts from a placeholder draft that is then saved again with its content
        // cleared, under the same uuid.
        const Draft d = put(c.old.empty() ? "placeholder" : c.old);
        if (c.old.empty()) {
            Draft blank = d;
            blank.content.clear();
            ASSERT_TRUE(save_draft(*store, blank));
        }
        json args = c.args;
        // Drafts from earlier cases stay in the store and several are titled "Title", so only the
        // uuid picks out the right one.
        args["uuid"] = d.uuid;
        const json value = ok("append_to_draft", args);
        EXPECT_EQ(stored(d.uuid).content, c.expected) << c.args.dump();
        EXPECT_EQ(value["updated"], true);
    }
    EXPECT_EQ(error("append_to_draft", {{"title", "Title"}}), "text is required");
}

TEST_F(DraftTools, AppendCountsBytesInTheAuditAndCharactersInTheResult) {
    const Draft d = put("Café", {"old"});
    // Moves the clock past the creation time; otherwise the check on modified_at would pass even
    // if the append left it alone.
    clock += 1000;
    const json value = ok("append_to_draft", {{"title", "café"}, {"text", "é!"}, {"tags", "New, old"}});
    // "Café\né!" is 4 + 1 + 2 = 7 characters for the whole draft. The audit below counts just the
    // added text, in bytes: é takes two in UTF-8 and ! one, so 3.
    EXPECT_EQ(value, (json{{"updated", true}, {"uuid", d.uuid}, {"title", "Café"}, {"chars", 7}}));
    const Draft after = stored(d.uuid);
    EXPECT_EQ(after.content, "Café\né!");
    EXPECT_EQ(after.tags, (std::vector<std::string>{"new", "old"}));
    EXPECT_EQ(after.modified_at, clock);
    const auto lines = audit();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, "append_to_draft");
    EXPECT_EQ(lines[0].second, (json{{"uuid", d.uuid}, {"prepend", false}, {"chars", 3}}));
}

TEST_F(DraftTools, AppendCreatesAMissingDraftOnlyWhenAskedWithATitle) {
    const json value =
        ok("append_to_draft", {{"title", " Log "}, {"text", "first"}, {"create_if_missing", true}, {"tags", "x"}});
    const Draft d = stored(value["uuid"]);
    // A new draft is the trimmed title, a blank line, then the text. The tags argument has no
    // effect on this path, as the next check shows.
    EXPECT_EQ(d.content, "Log\n\nfirst");
    EXPECT_TRUE(d.tags.empty());
    EXPECT_EQ(value, (json{{"created", true}, {"uuid", d.uuid}, {"title", "Log"}}));
    const auto lines = audit();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, "append_to_draft(create)");
    EXPECT_EQ(lines[0].second, (json{{"uuid", d.uuid}, {"title", "Log"}}));

    EXPECT_EQ(error("append_to_draft", {{"text", "x"}, {"create_if_missing", true}}), "give uuid or title");
    // Creation needs a real boolean: the string "true" leaves the ordinary lookup error in place.
    EXPECT_EQ(error("append_to_draft", {{"title", "Journal"}, {"text", "x"}, {"create_if_missing", "true"}}),
              "no draft titled \"Journal\"");
}

TEST_F(DraftTools, UpdateAppliesEachChangeAndMovesTheTimeOnlyForContent) {
    const Draft d = put("Plan\nold", {"a", "b"});
    clock += 5000;
    // A null for tags clears them, unlike leaving the key out. None of these changes touches the
    // content, so modified_at must stay put although the clock has moved on.
    json value = ok("update_draft", {{"uuid", d.uuid}, {"tags", nullptr}, {"flagged", true}, {"folder", "Archived"}});
    EXPECT_EQ(value["tags"], json::array());
    EXPECT_EQ(value["folder"], "archive");
    EXPECT_EQ(value["flagged"], true);
    EXPECT_FALSE(value.contains("backlinks"));
    EXPECT_EQ(stored(d.uuid).modified_at, d.modified_at);

    // The draft is in the archive by now and is still found by title. Tags are added before others
    // are removed: "drop" is in both lists and ends up gone. "Plain" and the string "true" are not
    // accepted values, so syntax and pinned keep what they had, without an error.
    value = ok("update_draft", {{"title", "plan"},
                                {"content", "Plan\nnew"},
                                {"add_tags", json::array({"Keep", "drop"})},
                                {"remove_tags", "DROP"},
                                {"syntax", "Plain"},
                                {"pinned", "true"}});
    const Draft after = stored(d.uuid);
    EXPECT_EQ(after.content, "Plan\nnew");
    EXPECT_EQ(after.tags, (std::vector<std::string>{"keep"}));
    EXPECT_EQ(after.syntax, "markdown");
    EXPECT_FALSE(after.pinned);
    EXPECT_EQ(after.modified_at, clock);

    // An update may do what a create may not: empty the content and move the draft to the trash.
    // Here tags replaces the whole list.
    value = ok("update_draft", {{"uuid", d.uuid}, {"tags", "z,y"}, {"content", ""}, {"folder", "trash"}});
    EXPECT_EQ(value["tags"], json::array({"y", "z"}));
    EXPECT_EQ(value["content"], "");
    EXPECT_EQ(value["folder"], "trash");

    const auto lines = audit();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].first, "update_draft");
    // The audit holds the arguments as the caller sent them, "Archived" and the null included, not
    // the values they were turned into.
    EXPECT_EQ(lines[0].second["changes"],
              (json{{"uuid", d.uuid}, {"tags", nullptr}, {"flagged", true}, {"folder", "Archived"}}));
    EXPECT_EQ(error("update_draft", {{"uuid", "missing"}}), "no draft with uuid missing");
}

TEST_F(DraftTools, ListLimitsAndTotals) {
    for (int i = 0; i < 55; ++i) put("Note " + std::to_string(i));
    put("Archived", {}, Folder::Archive);
    struct Case {
        json limit;
        std::size_t returned;
    };
    // Zero is raised to 1. Fractions, negatives, strings and a missing limit all give the default
    // of 50. At 1000 the 55 inbox notes all come back. The total stays 55 throughout: it ignores
    // the limit and leaves out the archived draft.
    const Case cases[] = {{0, 1}, {3, 3}, {2.5, 50}, {-3, 50}, {"3", 50}, {nullptr, 50}, {1000, 55}};
    for (const auto& c : cases) {
        json args = json::object();
        // A null in the table stands for a call with no limit key at all.
        if (!c.limit.is_null()) args["limit"] = c.limit;
        const json value = ok("list_drafts", args);
        EXPECT_EQ(value["total"], 55) << c.limit.dump();
        EXPECT_EQ(value["returned"], c.returned) << c.limit.dump();
        EXPECT_EQ(value["drafts"].size(), c.returned) << c.limit.dump();
    }
}

TEST_F(DraftTools, SearchViewsTagsAndRows) {
    const std::string long_body(700, 'b');
    const Draft work = put("Work item\n" + long_body, {"home", "work"});
    put("Only work", {"work"});
    const Draft trashed = put("Trashed work", {"home", "work"}, Folder::Trash);
    put("Archived", {}, Folder::Archive, true);

    // Sorted so that the comparisons don't depend on the order of the search results.
    auto uuids = [&](const json& args) {
        std::vector<std::string> out;
        const json value = ok("search_drafts", args);
        for (const auto& row : value["drafts"]) out.push_back(row["uuid"]);
        std::sort(out.begin(), out.end());
        return out;
    };
    // A draft must carry every tag asked for, so "Only work" is left out. Tags are cleaned as on
    // creation, and the trashed draft with both tags shows that the default view skips the trash.
    EXPECT_EQ(uuids({{"tags", "Work, #home ,work"}}), std::vector<std::string>{work.uuid});
    EXPECT_EQ(uuids({{"tags", json::array({"Work", "", "#home"})}}), std::vector<std::string>{work.uuid});
    EXPECT_EQ(uuids({{"folder", "TRASH"}}), std::vector<std::string>{trashed.uuid});
    EXPECT_EQ(uuids({{"folder", "deleted"}}).size(), 3u) << "an unknown view falls back to every folder but the trash";
    // An unknown workspace is ignored; it doesn't empty the result.
    EXPECT_EQ(uuids({{"query", "item"}, {"workspace", "No such workspace"}}), std::vector<std::string>{work.uuid});
    EXPECT_EQ(ok("list_drafts", {{"folder", "flagged"}})["total"], 1);
    // Listing without a folder shows the inbox alone, so the archived draft is not counted,
    // whereas a search without one covers the archive too.
    EXPECT_EQ(ok("list_drafts", json::object())["total"], 2);

    const json row = ok("search_drafts", {{"query", "item"}})["drafts"][0];
    const std::string content = "Work item\n" + long_body;
    // The content is 10 + 700 = 710 characters: the preview is cut at 600, while chars reports the
    // full length.
    EXPECT_EQ(row["preview"], content.substr(0, 600));
    EXPECT_EQ(row["chars"], content.size());
    EXPECT_EQ(row["tags"], json::array({"home", "work"}));
    EXPECT_EQ(row["folder"], "inbox");
    EXPECT_EQ(row["modified"], "2023-11-14T22:13:20+00:00");
}

TEST_F(DraftTools, SortKeysAreExact) {
    put("apple");
    // Gives the two drafts different times, and makes the alphabetical first and the newest
    // different drafts, so the first row tells which order was used.
    clock += 1000;
    put("zebra");  // the newest: first in the default order
    auto first_title = [&](const json& args) { return ok("list_drafts", args)["drafts"][0]["title"]; };
    EXPECT_EQ(first_title({{"sort", "title"}}), "apple");
    EXPECT_EQ(first_title({{"sort", " title "}}), "apple");
    // The key is trimmed but its case matters: "Title" is unknown and falls back to the default
    // order.
    EXPECT_EQ(first_title({{"sort", "Title"}}), "zebra");
    EXPECT_EQ(first_title({{"sort", "created"}}), "zebra");
    EXPECT_EQ(first_title(json::object()), "zebra");
}

}  // namespace
}  // namespace quillery::testing
