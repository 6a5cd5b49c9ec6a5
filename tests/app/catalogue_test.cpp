/*
 * Checks how the App loads, applies and refreshes workspaces, and how the filter reaches the list
 * request of a tab. Workspaces are written through the second connection, and the App learns of
 * them through reload_catalog, so that call has to come between a change and its check.
 */
#include "app/catalogue.hpp"

#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "store/catalogue.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

class Catalogue : public AppTest {
protected:
    Workspace add_workspace(std::string name, Tab tab = Tab::Inbox) {
        Workspace w = default_workspace();
        w.name = std::move(name);
        w.tab = tab;
        EXPECT_TRUE(save_workspace(other(), w));
        return w;
    }
};

TEST_F(Catalogue, WorkspacesByName) {
    add_workspace("Home");
    // Two names that differ in case alone, so that the lookup below finds both and has to choose.
    const auto work = add_workspace("WORK");
    add_workspace("work");
    App& a = app();
    reload_catalog(a);
    ASSERT_EQ(a.workspaces.size(), 3u);

    for (const char* name : {"Default", "  default ", ""}) {
        // A workspace is loaded again on each pass, since each of these names has to unload it by
        // itself.
        a.workspace = a.workspaces[0];
        load_workspace_by_name(a, name);
        EXPECT_FALSE(a.workspace) << '"' << name << '"';
    }
    load_workspace_by_name(a, " Work ");
    ASSERT_TRUE(a.workspace);
    EXPECT_EQ(a.workspace->id, work.id);  // the first in position order

    a.rows = {DraftSummary{.uuid = "row"}};
    // An unknown name must leave the list as it is, so the flag is cleared to catch a needless
    // reload.
    a.list_dirty = false;
    load_workspace_by_name(a, "Nope");
    EXPECT_EQ(a.workspace->id, work.id);
    EXPECT_FALSE(a.list_dirty);
    ASSERT_EQ(a.toasts.size(), 1u);
    EXPECT_EQ(a.toasts[0].text, "No workspace \"Nope\"");
}

TEST_F(Catalogue, TheLoadedWorkspaceFollowsTheStore) {
    auto w = add_workspace("Work");
    const auto gone = add_workspace("Gone");
    App& a = app();
    reload_catalog(a);
    apply_workspace(a, a.workspaces[0]);
    w.name = "Renamed";
    ASSERT_TRUE(save_workspace(other(), w));
    // The App holds a copy of the loaded workspace, and reloading replaces it with the stored one
    // of the same id, or drops it if that is gone.
    reload_catalog(a);
    EXPECT_EQ(a.workspace->name, "Renamed");

    apply_workspace(a, a.workspaces[1]);
    ASSERT_TRUE(delete_workspace(other(), gone.id));
    reload_catalog(a);
    EXPECT_FALSE(a.workspace);
}

TEST_F(Catalogue, ApplyingAWorkspaceSetsTabAndGroupsAndClearsTheFilter) {
    auto w = add_workspace("Old things", Tab::Archive);
    App& a = app();
    a.settings.action_group = "kept";
    a.settings.action_bar_group = "kept too";
    // Only the bar's group is set on this workspace; the action group in the settings therefore
    // stays as it was.
    w.action_bar_group = "bar";
    a.search = "typed";
    a.picked_tags = {"t"};
    a.sort_override = std::pair{SortBy::Title, false};
    a.list_dirty = false;
    apply_workspace(a, w);
    EXPECT_EQ(a.tab, Tab::Archive);
    EXPECT_EQ(a.settings.action_group, "kept");
    EXPECT_EQ(a.settings.action_bar_group, "bar");
    EXPECT_EQ(a.search, "");
    EXPECT_TRUE(a.picked_tags.empty());
    EXPECT_FALSE(a.sort_override);
    EXPECT_TRUE(a.list_dirty);
}

TEST_F(Catalogue, TheRequestOfEveryTabCarriesTheFilter) {
    App& a = app();
    a.search = "milk";
    a.picked_tags = {"shop"};
    a.tag_mode = TagMode::Any;
    const auto open = list_request_for_tab(a, Tab::Inbox);
    // Built for a tab that is not the current one, and it still carries the search and the tags.
    const auto trash = list_request_for_tab(a, Tab::Trash);
    EXPECT_EQ(trash.query, "milk");
    EXPECT_EQ(trash.tags, open.tags);
    EXPECT_EQ(trash.tag_mode, TagMode::Any);
    EXPECT_EQ(trash.tab, Tab::Trash);
    EXPECT_FALSE(trash.sort);  // the workspace's sort, else modified, newest first
    EXPECT_FALSE(trash.limit);
}

}  // namespace
