/*
 * Checks how the built-in actions get into a library and what their table holds. The InstallTest
 * cases install into a fresh database and read actions, groups and the SETTING_DEFAULTS_INSTALLED
 * key back through the store. That key links one install to the next: once it is present, later
 * installs do nothing, and a failed install leaves it unset. The remaining tests need no store and
 * look straight at the records that default_action_groups() and the build functions return.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "builtins/builtins.hpp"
#include "records/settings.hpp"
#include "store/catalogue.hpp"
#include "store/settings_store.hpp"
#include "store/store.hpp"
#include "support/temp_dir.hpp"

using namespace quillery;
using quillery::testing::TempDir;

namespace {

// Opens an empty library for each test and installs nothing, so a test can set the key or add a
// trigger before its first install.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = open_store_at(dir.path() / "drafts.sqlite");
        ASSERT_TRUE(opened) << opened.error().long_form();
        store.emplace(std::move(*opened));
    }

    std::vector<std::string> action_names() {
        std::vector<std::string> names;
        for (const auto& a : load_actions(*store).value()) names.push_back(a.name);
        return names;
    }

    TempDir dir;
    // Optional because the store can only be opened in SetUp. Declared after dir, so it is
    // destroyed before the folder that holds its database.
    std::optional<Store> store;
};

// The expected names by group and in order: 10, 11, 6 and 5, together 32. The outer index is the
// position of the group.
const std::vector<std::vector<std::string>> TABLE_NAMES = {
    {"Copy", "Copy as HTML", "Copy link to draft", "Copy wiki link", "Duplicate", "Insert date", "Insert timestamp",
     "Append to Journal", "Split at cursor", "New draft from selection"},
    {"Sort lines", "Remove duplicate lines", "Remove blank lines", "Make task list", "Complete all tasks",
     "Reset all tasks", "UPPERCASE", "lowercase", "Title Case", "Word count", "Link from clipboard"},
    {"Email", "Save to Documents", "Export as HTML", "Search web", "Open links", "Reveal in Finder"},
    {"Ask Kova", "Summarize with Kova", "Proofread with Kova", "Extract tasks with Kova",
     "Continue writing with Kova"},
};

TEST_F(InstallTest, AFreshLibraryGetsFourGroupsListingTheirActionsInTableOrder) {
    ASSERT_TRUE(install_default_actions(*store));

    const auto actions = load_actions(*store).value();
    const auto groups = load_action_groups(*store).value();
    ASSERT_EQ(actions.size(), 32u);
    // Has to stop the test on a mismatch, as the loop below indexes heads and TABLE_NAMES by group
    // position.
    ASSERT_EQ(groups.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> heads = {
        {"Basics", "zap"}, {"Text", "type"}, {"Share & Export", "share_2"}, {"Kova", "bot"}};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        EXPECT_EQ(groups[g].name, heads[g].first);
        EXPECT_EQ(groups[g].icon, heads[g].second);
        std::vector<std::string> listed;
        // A group stores only uuids, so each is resolved to its action's name. This proves both
        // that the links hold and that their order is that of the table.
        for (const auto& uuid : groups[g].actions) {
            auto it = std::find_if(actions.begin(), actions.end(), [&](const Action& a) { return a.uuid == uuid; });
            ASSERT_NE(it, actions.end()) << "group " << g << " lists a uuid that no action has";
            listed.push_back(it->name);
        }
        EXPECT_EQ(listed, TABLE_NAMES[g]);
    }
    EXPECT_EQ(get_setting(*store, SETTING_DEFAULTS_INSTALLED).value(), "1");
}

// "0" would read as not installed if the value were looked at; nothing is added and the value is
// not overwritten, so only the key's presence counts.
TEST_F(InstallTest, TheKeyStopsEveryLaterInstallWhateverItsValue) {
    ASSERT_TRUE(set_setting(*store, SETTING_DEFAULTS_INSTALLED, "0"));
    ASSERT_TRUE(install_default_actions(*store));
    EXPECT_TRUE(load_actions(*store).value().empty());
    EXPECT_TRUE(load_action_groups(*store).value().empty());
    EXPECT_EQ(get_setting(*store, SETTING_DEFAULTS_INSTALLED).value(), "0");
}

TEST_F(InstallTest, ASecondStartAddsNothingAndDeletedBuiltinsStayDeleted) {
    ASSERT_TRUE(install_default_actions(*store));
    const auto copy = find_action_by_name(*store, "Copy").value();
    ASSERT_TRUE(copy);
    ASSERT_TRUE(delete_action(*store, copy->uuid));
    ASSERT_TRUE(install_default_actions(*store));
    // 32 less the deleted one: the second install neither restores Copy nor adds the others again.
    EXPECT_EQ(load_actions(*store).value().size(), 31u);
    EXPECT_EQ(load_action_groups(*store).value().size(), 4u);
}

TEST_F(InstallTest, AFailedInstallKeepsWhatItStoredAndLeavesTheKeyUnset) {
    // The third group's row is refused: the first two groups and the actions
    // of three groups are stored by then.
    ASSERT_TRUE(store->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON action_groups "
                            "WHEN json_extract(new.json, '$.name') = 'Share & Export' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    auto first = install_default_actions(*store);
    ASSERT_FALSE(first);
    EXPECT_NE(first.error().long_form().find("refused"), std::string::npos) << first.error().long_form();
    // 10 + 11 + 6: a group's actions are stored before its own row, so those of the third group
    // are there while the group is not.
    EXPECT_EQ(load_actions(*store).value().size(), 27u);
    EXPECT_EQ(load_action_groups(*store).value().size(), 2u);
    // With the key unset the next install runs again; were it set here, the library would stay
    // without its last two groups.
    EXPECT_FALSE(get_setting(*store, SETTING_DEFAULTS_INSTALLED).value());

    // The next start installs the whole table again, with new uuids.
    ASSERT_TRUE(store->exec("DROP TRIGGER refuse"));
    ASSERT_TRUE(install_default_actions(*store));
    // The rows of the failed attempt stay next to the new ones, 59 actions and 6 groups in all.
    // New uuids keep the two sets from replacing each other.
    EXPECT_EQ(load_actions(*store).value().size(), 27u + 32u);
    EXPECT_EQ(load_action_groups(*store).value().size(), 2u + 4u);
    EXPECT_EQ(get_setting(*store, SETTING_DEFAULTS_INSTALLED).value(), "1");
}

TEST(DefaultActionGroups, EveryTableHasItsOwnUuids) {
    std::set<std::string> seen;
    // Two rounds in one set show that uuids are made anew on each call: a repeated one makes
    // insert() return false. The total is 2 × 36 = 72.
    for (int round = 0; round < 2; ++round) {
        for (const auto& entry : default_action_groups()) {
            EXPECT_TRUE(seen.insert(entry.group.uuid).second);
            for (const auto& action : entry.actions) EXPECT_TRUE(seen.insert(action.uuid).second) << action.name;
        }
    }
    EXPECT_EQ(seen.size(), 2u * (32u + 4u));
}

TEST(DefaultActionGroups, OnlyTheJournalTrashesAndEveryActionHasTheBuiltinDefaults) {
    int empty_descriptions = 0;
    for (const auto& entry : default_action_groups()) {
        for (const auto& action : entry.actions) {
            EXPECT_EQ(action.after_success,
                      action.name == "Append to Journal" ? AfterSuccess::Trash : AfterSuccess::Nothing)
                << action.name;
            EXPECT_TRUE(action.shortcut.empty());
            EXPECT_FALSE(action.confirm);
            EXPECT_TRUE(action.notify);
            EXPECT_FALSE(action.steps.empty()) << action.name;
            if (action.description.empty()) ++empty_descriptions;
        }
    }
    EXPECT_EQ(empty_descriptions, 6);
}

TEST(DefaultActionGroups, TheHtmlDocumentTemplateIsWhole) {
    // Kept in a local because the references and pointers below point into it.
    const auto table = default_action_groups();
    const Action& html = table[2].actions[2];
    // Guards the fixed indexes above: if the table is reordered, this stops the test before
    // another action's steps are examined.
    ASSERT_EQ(html.name, "Export as HTML");
    const auto* file = std::get_if<Step::File>(&html.steps.at(0));
    ASSERT_NE(file, nullptr);
    // The length in bytes catches a character lost or added anywhere in the template, and the
    // ending shows that the draft's text comes right after the styles.
    EXPECT_EQ(file->template_text.size(), 267u);
    EXPECT_TRUE(file->template_text.ends_with("</style>\n%%[[draft]]%%"));
}

TEST(BuildDefaultAction, FillsTheBuiltinDefaultsAndAGroupListsItsActions) {
    Action a = build_default_action("A", "zap", 7, "d", {Step::Clipboard{.template_text = "x"}});
    Action b = build_default_action("B", "zap", 0, "", {});
    // The usual text form of a uuid: 32 hex digits and 4 hyphens.
    EXPECT_EQ(a.uuid.size(), 36u);
    EXPECT_NE(a.uuid, b.uuid);
    EXPECT_EQ(a.color, 7u);
    EXPECT_TRUE(a.notify);
    EXPECT_EQ(a.after_success, AfterSuccess::Nothing);
    // Passed in the reverse of the order they were built, so the next check shows that the group
    // keeps the order it is given.
    ActionGroup group = make_action_group("G", "bot", {b, a});
    EXPECT_EQ(group.actions, (std::vector<std::string>{b.uuid, a.uuid}));
    EXPECT_EQ(group.icon, "bot");
    EXPECT_NE(group.uuid, a.uuid);
}

}  // namespace
