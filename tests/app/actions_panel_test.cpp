// The actions panel's list, its shown group, a dropped row's move and the
// shortcut text of its rows.

#include <gtest/gtest.h>

#include "app/actions_panel.hpp"
#include "app/app_fixture.hpp"
#include "app/catalogue.hpp"
#include "base/text.hpp"
#include "base/uuid.hpp"
#include "store/catalogue.hpp"

namespace quillery::testing {
namespace {

// A new uuid per action lets groups refer to it even when two names are alike.
Action named(std::string name, std::string description = "") {
    Action a;
    a.uuid = new_uuid();
    a.name = std::move(name);
    a.description = std::move(description);
    return a;
}

std::vector<std::string> names(const std::vector<Action>& list) {
    std::vector<std::string> out;
    for (const Action& a : list) out.push_back(a.name);
    return out;
}

// Both cmd and ctrl show as the same sign, and spaces around a plus are ignored. Empty pieces
// vanish, as in "cmd++", and an unknown word is shown in capitals, where one letter can become
// two: "straße" gives "STRASSE".
TEST(ActionShortcutText, ShowsTheSigns) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"cmd+shift+1", "\u2318\u21E71"},   {"Ctrl + Alt + k", "\u2318\u2325K"}, {"cmd++", "\u2318"},
        {"cmd+", "\u2318"},                 {"super+1", "SUPER1"},               {"shift+opt+P", "\u21E7\u2325P"},
        {"control+option+stra\u00DFe", "\u2318\u2325STRASSE"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(format_action_shortcut(text), shown) << text;
}

TEST(ActionsPanelList, AFilterSearchesEveryActionByNameAndDescriptionSortedByName) {
    const std::vector<Action> actions{named("Tidy"), named("Mail"), named("Export", "Format as Markdown"),
                                      named("two  spaces"), named("mail merge")};
    // No groups at all: the filter still lists every match.
    EXPECT_EQ(names(actions_panel_list(actions, {}, "", "ma")),
              (std::vector<std::string>{"Export", "Mail", "mail merge"}));
    // The filter is passed in lower case; the caller does the folding.
    EXPECT_EQ(names(actions_panel_list(actions, {}, "", to_lower("MAIL"))),
              (std::vector<std::string>{"Mail", "mail merge"}));
    // Blanks count as search text and are not trimmed, so two of them match the one name with a
    // double space.
    EXPECT_EQ(names(actions_panel_list(actions, {}, "", "  ")), (std::vector<std::string>{"two  spaces"}));
    EXPECT_TRUE(actions_panel_list(actions, {}, "", "").empty());
}

TEST(ActionsPanelList, WithoutAFilterTheShownGroupInItsOrder) {
    const std::vector<Action> actions{named("A"), named("B")};
    const ActionGroup group{.uuid = "g", .name = "G", .actions = {actions[1].uuid, "deleted", actions[0].uuid,
                                                                   actions[1].uuid}};
    // The group's order wins over the list's. A uuid without an action is skipped, and one listed
    // twice gives two rows.
    EXPECT_EQ(names(actions_panel_list(actions, {group}, "g", "")), (std::vector<std::string>{"B", "A", "B"}));
}

TEST(ActionsPanelList, AStaleChoiceShowsTheFirstGroup) {
    const std::vector<ActionGroup> groups{{.uuid = "g1"}, {.uuid = "g2"}};
    EXPECT_EQ(current_group_key(groups, "g2"), "g2");
    EXPECT_EQ(current_group_key(groups, "gone"), "g1");
    // Keys are compared exactly, so a different case counts as unknown and falls back to the first
    // group.
    EXPECT_EQ(current_group_key(groups, "G2"), "g1");
    EXPECT_EQ(current_group_key({}, "g1"), "");
}

class ActionsPanelMove : public AppTest {};

// The target is the index the row has after the move. Moving A to 2 first leaves B, C, D and then
// inserts at 2, giving B, C, A, D. A target past the end, such as 9, puts the row last.
TEST_F(ActionsPanelMove, ADroppedRowLandsAtTheDisplayedIndex) {
    struct Case {
        std::string moved;
        std::size_t target;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"A", 2, {"B", "C", "A", "D"}},
        {"D", 1, {"A", "D", "B", "C"}},
        {"B", 1, {"A", "B", "C", "D"}},
        {"A", 9, {"B", "C", "D", "A"}},
    };
    for (const Case& c : cases) {
        // Saving under the same uuid replaces the group, so each case starts from A, B, C, D and
        // the store keeps one group.
        ASSERT_TRUE(save_action_group(*app().store, ActionGroup{.uuid = "g", .name = "G", .actions = {"A", "B", "C", "D"}}));
        reload_catalog(app());
        // This names no group, so current_group_key picks the first one, "g". The move works on
        // that key and must leave the stale setting as it is.
        app().settings.action_group = "stale";
        move_action_in_group(app(), current_group_key(app().groups, app().settings.action_group), c.moved, c.target);
        auto stored = ok(load_action_groups(*app().store));
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].actions, c.expected) << c.moved << " to " << c.target;
        EXPECT_EQ(app().groups.at(0).actions, c.expected);  // the catalogue reloaded
        EXPECT_EQ(app().settings.action_group, "stale");
    }
}

}  // namespace
}  // namespace quillery::testing
