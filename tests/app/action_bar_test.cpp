/*
 * Checks which action group the app's action bar shows, under which label, and with which actions.
 * The fixture fills the app's lists in memory; each bar test then changes the group setting or the
 * lists and asks for group, actions and label again. A picked group is also read back through
 * other(), to show that it was stored.
 */
#include "app/action_bar.hpp"

#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "store/settings_store.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

class ActionBar : public AppTest {
protected:
    ActionBar() {
        App& a = app();
        a.actions = {action("a1", "Copy"), action("a2", "Mail"), action("a3", "Upper")};
        // The uuid "gone" belongs to no action and stands for one deleted while its group still
        // lists it.
        a.groups = {ActionGroup{.uuid = "g1", .name = "Basics", .actions = {"a1", "gone", "a2"}},
                    ActionGroup{.uuid = "g2", .name = "Text", .actions = {"a3"}}};
    }
    static Action action(std::string uuid, std::string name) {
        Action a;
        a.uuid = std::move(uuid);
        a.name = std::move(name);
        return a;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        // A null group means that there is nothing to show, and gives an empty list.
        if (const ActionGroup* g = action_bar_group(app()))
            for (const Action* a : action_bar_actions(app(), *g)) out.push_back(a->name);
        return out;
    }
};

TEST_F(ActionBar, AnEmptySettingShowsTheFirstGroupAndAPickIsStored) {
    EXPECT_EQ(action_bar_label(app()), "Basics");
    EXPECT_EQ(names(), (std::vector<std::string>{"Copy", "Mail"}));  // a deleted action is skipped
    choose_action_bar_group(app(), "g2");
    EXPECT_EQ(load_settings(other()).action_bar_group, "g2");
    EXPECT_EQ(action_bar_label(app()), "Text");
    EXPECT_EQ(names(), std::vector<std::string>{"Upper"});
}

TEST_F(ActionBar, NoGroupsOrAStaleUuidShowActionsAndNoButtons) {
    // Only an empty setting falls back to the first group. A uuid that matches no group stays the
    // key, and the bar then has the plain label and no buttons.
    app().settings.action_bar_group = "deleted";
    EXPECT_EQ(action_bar_key(app()), "deleted");
    EXPECT_EQ(action_bar_label(app()), "Actions");
    EXPECT_TRUE(names().empty());
    app().settings.action_bar_group.clear();
    app().groups.clear();
    EXPECT_EQ(action_bar_key(app()), std::nullopt);
    EXPECT_EQ(action_bar_label(app()), "Actions");
    EXPECT_TRUE(names().empty());
}

// The number wraps around: 8 % 6 = 2, so it gives the same colour as 2.
TEST(ActionColour, TakenModuloSix) { EXPECT_EQ(accent_colour(8), rgb(0x34d399)); }

}  // namespace
