/*
 * Tests how workspaces, actions and action groups are stored as JSON rows, loaded, moved, deleted
 * and looked up. The fixture's helpers save default objects under a given name and read back
 * order, positions and raw JSON, so a test can compare what the functions return with what the
 * tables hold. Some tests write broken rows with plain SQL or from another process, to check that
 * one bad row doesn't hide the good ones. The last two drop the tables or refuse a write, to check
 * that errors are reported and that no half-finished change stays behind.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "library_fixture.hpp"
#include "store/catalogue.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::ok;
using quillery::testing::Library;

namespace {

// Helpers over the shared library fixture. Those that save an object return it, so a test can
// change it and save it again under the same id.
class Catalogue : public Library {
protected:
    Workspace workspace(const std::string& name) {
        Workspace w = default_workspace();
        w.name = name;
        EXPECT_TRUE(save_workspace(*store, w));
        return w;
    }
    Action action(const std::string& name, std::vector<Step> steps = {}) {
        Action a = default_action();
        a.name = name;
        a.steps = std::move(steps);
        EXPECT_TRUE(save_action(*store, a));
        return a;
    }
    ActionGroup group(const std::string& name, std::vector<std::string> actions) {
        ActionGroup g = default_action_group();
        g.name = name;
        g.actions = std::move(actions);
        EXPECT_TRUE(save_action_group(*store, g));
        return g;
    }
    // Workspace names in the order they load, joined by commas, as in "A,C,B"; an empty library
    // gives an empty string.
    std::string workspace_order() {
        std::string out;
        for (const auto& w : ok(load_workspaces(*store))) out += (out.empty() ? "" : ",") + w.name;
        return out;
    }
    // The positions in ascending order. They show which numbers are in use, not which row has
    // which number; workspace_order covers that.
    std::string positions(const std::string& table) {
        std::string out;
        auto stmt = store->prepare("SELECT pos FROM " + table + " ORDER BY pos");
        if (!stmt) {
            // ADD_FAILURE is used because the ASSERT macros return without a value, which a
            // function that returns a string can't do.
            ADD_FAILURE() << stmt.error().long_form();
            return out;
        }
        const auto stepped =
            stmt->for_each([&](const Row& r) { out += (out.empty() ? "" : ",") + std::to_string(*r.get<std::int64_t>(0)); });
        EXPECT_TRUE(stepped) << stepped.error().long_form();
        return out;
    }
    // The stored text as it stands, without parsing, for byte-by-byte comparison. A row that isn't
    // there and a read that fails both give an empty string, so callers compare with text that
    // isn't empty.
    std::string row_json(const std::string& table, const std::string& key_column, const std::string& key) {
        auto stmt = store->prepare("SELECT json FROM " + table + " WHERE " + key_column + " = ?");
        if (!stmt) {
            ADD_FAILURE() << stmt.error().long_form();
            return "";
        }
        stmt->bind(1, key);
        auto v = stmt->scalar<std::string>();
        return v && *v ? **v : "";
    }
};

}  // namespace

TEST_F(Catalogue, WorkspacesRoundTripAndKeepTheirPositions) {
    Workspace a = workspace("A");
    // The first workspace in an empty table gets position 1; numbering from 0 begins when a move
    // renumbers the rows.
    EXPECT_EQ(positions("workspaces"), "1");
    a.query = "tag:x";
    a.action_group = "G";
    workspace("B");
    // B has been added in the meantime, so a save that treated A as new would move it behind B. It
    // has to keep position 1.
    ASSERT_TRUE(save_workspace(*store, a));
    EXPECT_EQ(positions("workspaces"), "1,2");
    auto loaded = ok(load_workspaces(*store));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], a);
    std::string text;
    write_workspace_json(a, text);
    // The row holds exactly what write_workspace_json produces, with no changes of its own.
    EXPECT_EQ(row_json("workspaces", "id", a.id), text);

    ASSERT_TRUE(delete_workspace(*store, a.id));
    EXPECT_EQ(workspace_order(), "B");
    // Deleting an id that isn't there counts as success.
    EXPECT_TRUE(delete_workspace(*store, "no such id"));
}

TEST_F(Catalogue, MovingRenumbersFromZero) {
    workspace("A");
    Workspace b = workspace("B");
    Workspace c = workspace("C");
    // A, B and C start at 1, 2 and 3. Moving C up swaps it with B and writes the new order as 0, 1
    // and 2.
    ASSERT_TRUE(move_workspace(*store, c.id, MoveDirection::Up));
    EXPECT_EQ(workspace_order(), "A,C,B");
    EXPECT_EQ(positions("workspaces"), "0,1,2");
    ASSERT_TRUE(move_workspace(*store, c.id, MoveDirection::Down));
    EXPECT_EQ(workspace_order(), "A,B,C");
    // A new workspace goes one past the highest position: 2 is the highest after the moves, so D
    // gets 3.
    workspace("D");
    EXPECT_EQ(positions("workspaces"), "0,1,2,3");

    // Nothing to do: no error and no change.
    Workspace first = ok(load_workspaces(*store)).front();
    ASSERT_TRUE(move_workspace(*store, first.id, MoveDirection::Up));
    ASSERT_TRUE(move_workspace(*store, ok(load_workspaces(*store)).back().id, MoveDirection::Down));
    ASSERT_TRUE(move_workspace(*store, "missing", MoveDirection::Down));
    // An id without its first character must not match, so the lookup needs the whole id.
    ASSERT_TRUE(move_workspace(*store, b.id.substr(1), MoveDirection::Up));
    EXPECT_EQ(workspace_order(), "A,B,C,D");
    EXPECT_EQ(positions("workspaces"), "0,1,2,3");
}

// Rows written straight with SQL, one of them broken in each table: the
// others still load.
TEST_F(Catalogue, BrokenRowsAreLeftOutWhileTheOthersLoad) {
    workspace("A");
    // Three ways to be unreadable: JSON that stops early, a value that isn't an object, and an
    // object with more text behind it. Spaces around an object, as in the row ws below, do no
    // harm.
    ASSERT_TRUE(store->run("INSERT INTO workspaces(id, pos, json) VALUES ('bad', 2, '{\"name\":')"));
    ASSERT_TRUE(store->run("INSERT INTO workspaces(id, pos, json) VALUES ('num', 3, 42)"));
    ASSERT_TRUE(store->run("INSERT INTO workspaces(id, pos, json) VALUES ('tail', 4, '{\"name\":\"T\"} x')"));
    // C is saved while the broken rows hold positions 2 to 4, so it lands after them and before ws
    // at 6.
    Workspace c = workspace("C");
    ASSERT_TRUE(store->run("INSERT INTO workspaces(id, pos, json) VALUES ('ws', 6, ' {\"name\":\"W\"} ')"));
    EXPECT_EQ(workspace_order(), "A,C,W");
    // The broken rows keep their positions when the others are renumbered.
    ASSERT_TRUE(move_workspace(*store, c.id, MoveDirection::Up));
    EXPECT_EQ(workspace_order(), "C,A,W");

    Action good = action("Good", {Step::Clipboard{"x"}});
    // Each of these rows breaks one rule: step types are matched with their case, a clipboard step
    // needs its template, a name can't be null, and the JSON has to be stored as text, not as a
    // blob.
    ASSERT_TRUE(store->run(R"(INSERT INTO actions(uuid, json) VALUES ('u1', '{"name":"Bad step","steps":[{"type":"Clipboard","template":"x"}]}'))"));
    ASSERT_TRUE(store->run(R"(INSERT INTO actions(uuid, json) VALUES ('u2', '{"name":"No template","steps":[{"type":"clipboard"}]}'))"));
    ASSERT_TRUE(store->run(R"(INSERT INTO actions(uuid, json) VALUES ('u3', '{"name":null}'))"));
    ASSERT_TRUE(store->run(R"(INSERT INTO actions(uuid, json) VALUES ('u4', x'7b7d'))"));
    auto actions = ok(load_actions(*store));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0], good);

    group("G1", {});
    // One element of the wrong type in the list makes the whole group unreadable, and so does an
    // array where an object is expected.
    ASSERT_TRUE(store->run(R"(INSERT INTO action_groups(uuid, pos, json) VALUES ('g', 2, '{"actions":["a",1]}'))"));
    ASSERT_TRUE(store->run(R"(INSERT INTO action_groups(uuid, pos, json) VALUES ('h', 3, '["u","n",[],"i","x"]'))"));
    group("G2", {});
    auto groups = ok(load_action_groups(*store));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, "G1");
    EXPECT_EQ(groups[1].name, "G2");
}

// Another process (the sqlite3 tool) writes broken rows into a library that
// this connection has open: they are left out, the good rows load.
TEST_F(Catalogue, RowsBrokenByAnotherProgramAreLeftOut) {
    workspace("A");
    Action good = action("Good", {Step::Clipboard{"x"}});
    // The rows cover JSON that stops early, text made from raw bytes by a CAST that doesn't check
    // them, an unfinished array, and null, which is valid JSON but no object.
    const std::string sql =
        "INSERT INTO workspaces(id, pos, json) VALUES ('w', 9, '{\"name\":');"
        "INSERT INTO workspaces(id, pos, json) VALUES ('v', 10, CAST(x'7b226e616d65223a22ff227d' AS TEXT));"
        "INSERT INTO actions(uuid, json) VALUES ('a', '[1,2');"
        "INSERT INTO action_groups(uuid, pos, json) VALUES ('g', 1, 'null');";
    const std::string file = (dir / "drafts.sqlite").string();
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        execlp("sqlite3", "sqlite3", file.c_str(), sql.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit ends the child without flushing buffers or running
        // exit handlers copied from the test process.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A machine without the sqlite3 tool ends up here with status 127, so the test fails there
    // instead of being skipped.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "sqlite3 failed";
    // One good workspace plus two broken ones. This proves that the other process's rows arrived
    // before the loads are expected to leave them out.
    EXPECT_EQ(count("SELECT count(*) FROM workspaces"), 3);

    EXPECT_EQ(workspace_order(), "A");
    EXPECT_EQ(ok(load_actions(*store)), std::vector<Action>{good});
    EXPECT_TRUE(ok(load_action_groups(*store)).empty());
}

TEST_F(Catalogue, ActionsRoundTrip) {
    Action a = default_action();
    a.name = "Send";
    a.after_success = AfterSuccess::Archive;
    a.steps = {Step::Mail{"to", "", "", "s", "b"}, Step::SetDraft{FlagChange::Off, Folder::Archive, "", "x"}};
    ASSERT_TRUE(save_action(*store, a));
    a.notify = false;
    // The second save has the same uuid, so it replaces the row: one action is loaded, with notify
    // off.
    ASSERT_TRUE(save_action(*store, a));
    auto loaded = ok(load_actions(*store));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], a);
    std::string text;
    write_action_json(a, text);
    EXPECT_EQ(row_json("actions", "uuid", a.uuid), text);
}

TEST_F(Catalogue, GroupsKeepTheirPositions) {
    ActionGroup g1 = group("One", {});
    group("Two", {});
    // The name changes but the uuid stays, so the save updates the first group in place instead of
    // adding a third one.
    g1.name = "First";
    ASSERT_TRUE(save_action_group(*store, g1));
    EXPECT_EQ(positions("action_groups"), "1,2");
    auto groups = ok(load_action_groups(*store));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], g1);
    ASSERT_TRUE(delete_action_group(*store, g1.uuid));
    ASSERT_EQ(ok(load_action_groups(*store)).size(), 1u);
}

TEST_F(Catalogue, DeletingAnActionRewritesOnlyTheGroupsThatListIt) {
    Action gone = action("Gone");
    Action kept = action("Kept");
    // The deleted action is listed twice and both entries must go. The id "unknown" matches no
    // action but stays, because the deletion removes nothing except the uuid it was given.
    ActionGroup with = group("With", {gone.uuid, kept.uuid, gone.uuid, "unknown"});
    // A group without it, stored with spacing our writer never produces, must stay byte for byte.
    const std::string untouched = R"({ "uuid": "G2", "name": "Without", "actions": [")" + kept.uuid + R"("] })";
    ASSERT_TRUE(store->run("INSERT INTO action_groups(uuid, pos, json) VALUES ('G2', 7, ?)", untouched));

    ASSERT_TRUE(delete_action(*store, gone.uuid));
    auto actions = ok(load_actions(*store));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].uuid, kept.uuid);
    auto groups = ok(load_action_groups(*store));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].uuid, with.uuid);
    EXPECT_EQ(groups[0].actions, (std::vector<std::string>{kept.uuid, "unknown"}));
    // The rewritten group keeps position 1, and the gap up to 7 isn't closed.
    EXPECT_EQ(positions("action_groups"), "1,7");
    EXPECT_EQ(row_json("action_groups", "uuid", "G2"), untouched);
}

TEST_F(Catalogue, FindActionByName) {
    Action make = action("make list");
    Action by_uuid = action("Other");
    action("ABC");
    action("\xC3\x89t\xC3\xA9");  // "Été"
    action("");
    // Rewrite one uuid so that it equals another action's name.
    ASSERT_TRUE(delete_action(*store, by_uuid.uuid));
    // The old row was deleted first; saving under a new uuid would otherwise leave two actions
    // called "Other".
    by_uuid.uuid = "abc";
    ASSERT_TRUE(save_action(*store, by_uuid));

    // The text is trimmed, then compared with the uuids exactly and with the names regardless of
    // ASCII case. So "abc" finds the uuid, while "Abc" misses it and finds the name "ABC". Blank
    // text becomes empty and matches the action with the empty name; a mere prefix such as "make"
    // matches nothing.
    struct Case {
        std::string text;
        std::string found;  // the name, or "-" for none
    } cases[] = {
        {"  Make List  ", "make list"},
        {"MAKE LIST\n", "make list"},
        {make.uuid, "make list"},
        {"abc", "Other"},  // the uuid wins over a name
        {"Abc", "ABC"},
        {"\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9"},
        {"\xC3\xA9t\xC3\xA9", "-"},  // only ASCII letters fold
        {"   ", ""},
        {"make", "-"},
    };
    for (const auto& c : cases) {
        auto found = ok(find_action_by_name(*store, c.text));
        EXPECT_EQ(found ? found->name : "-", c.found) << c.text;
    }
}

TEST_F(Catalogue, WritesAndLoadsReportTheDatabaseError) {
    workspace("A");
    action("X");
    // With all three tables gone, each call below has to return an error and not an empty list or
    // a quiet success.
    ASSERT_TRUE(store->exec("DROP TABLE workspaces; DROP TABLE actions; DROP TABLE action_groups"));
    EXPECT_FALSE(load_workspaces(*store));
    EXPECT_FALSE(load_actions(*store));
    EXPECT_FALSE(load_action_groups(*store));
    EXPECT_FALSE(find_action_by_name(*store, "X"));
    EXPECT_FALSE(move_workspace(*store, "A", MoveDirection::Up));
    EXPECT_FALSE(save_workspace(*store, default_workspace()));
    EXPECT_FALSE(save_action(*store, default_action()));
    EXPECT_FALSE(save_action_group(*store, default_action_group()));
    EXPECT_FALSE(delete_action(*store, "x"));
    auto err = delete_workspace(*store, "x");
    ASSERT_FALSE(err);
    // The message has to carry the database's own text, which names the table.
    EXPECT_NE(err.error().message().find("workspaces"), std::string::npos) << err.error().message();
}

TEST_F(Catalogue, AWriteThatFailsPartWayLeavesNothing) {
    const Action a = action("One");
    group("G", {a.uuid});
    // Deleting the action rewrites its group; a group write that fails must
    // take the deletion back with it.
    ASSERT_TRUE(store->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON action_groups "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The refused group insert makes the whole deletion fail, so the action is still there.
    EXPECT_FALSE(delete_action(*store, a.uuid));
    EXPECT_EQ(ok(load_actions(*store)).size(), 1u);
    // Autocommit is on again, which means that the failed deletion left no transaction open.
    EXPECT_TRUE(store->autocommit());
}
