// The actions panel's menus: duplicate, add to group, the delete questions,
// the action bar's group, the group editor's Save, and the group export
// (its document, its file and a failed write) brought back by the import.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/action_menus.hpp"
#include "app/app_fixture.hpp"
#include "app/catalogue.hpp"
#include "app/catalogue_files.hpp"
#include "app/toast.hpp"
#include "base/atomic_file.hpp"
#include "base/uuid.hpp"
#include "store/catalogue.hpp"
#include "store/settings_store.hpp"
#include "support/temp_dir.hpp"

namespace quillery::testing {
namespace {

// Binary mode keeps the bytes as they are on disk, so the result can be compared exactly with a
// document held in memory. A file that can't be opened gives an empty string.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Directory iteration has no fixed order, so the names are sorted to compare with a literal list.
// A leftover temporary file would show up here as an extra name.
std::vector<std::string> folder_names(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) out.push_back(entry.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

class ActionMenus : public AppTest {
protected:
    // Saves through other(), not through the window's own store, so the tests call reload_catalog
    // before they expect the action in app().actions. The two steps give copies something to be
    // compared by.
    Action stored_action(std::string name, std::string shortcut = "") {
        Action a = default_action();
        a.name = std::move(name);
        a.shortcut = std::move(shortcut);
        a.steps = {Step::Message{"hi"}, Step::Shell{"wc -w", StepOutput::Message}};
        EXPECT_TRUE(save_action(other(), a));
        return a;
    }
    // Groups come back from the store in the order they were saved here, which is why the tests
    // can address them as groups[0] and groups[1].
    ActionGroup stored_group(std::string name, std::vector<std::string> members = {}) {
        ActionGroup g{.uuid = new_uuid(), .name = std::move(name), .actions = std::move(members), .icon = "star"};
        EXPECT_TRUE(save_action_group(other(), g));
        return g;
    }
    // The pointer leads into app().actions, so it is good until that list is next reloaded or
    // changed. Look the name up again after any call that reloads the catalogue.
    const Action* action_named(const std::string& name) {
        for (const Action& a : app().actions)
            if (a.name == name) return &a;
        return nullptr;
    }
    const Toast& last_toast() {
        EXPECT_FALSE(app().toasts.empty());
        return app().toasts.back();
    }
};

// The copied action lives in "Home" while "Shown" is on display. The copy must go to the end of
// "Shown", giving Other and then the copy, and must not follow its original into "Home".
TEST_F(ActionMenus, DuplicateAppendsACopyToTheShownGroup) {
    const Action mail = stored_action("Mail copy", "cmd+shift+m");
    const Action other_member = stored_action("Other");
    const ActionGroup shown = stored_group("Shown", {other_member.uuid});
    const ActionGroup home = stored_group("Home", {mail.uuid});
    reload_catalog(app());

    duplicate_action(app(), mail, shown.uuid);  // found through the filter: it lives in another group
    // The suffix is added to the whole name even when it already ends in "copy": "Mail copy"
    // becomes "Mail copy copy".
    const Action* copy = action_named("Mail copy copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->uuid, mail.uuid);
    EXPECT_EQ(copy->shortcut, mail.shortcut);
    EXPECT_EQ(copy->steps, mail.steps);
    // Read back through other(), so this checks what was stored and not just the lists in the
    // window.
    const auto groups = ok(load_action_groups(other()));
    EXPECT_EQ(groups[0].actions, (std::vector<std::string>{other_member.uuid, copy->uuid}));
    EXPECT_EQ(groups[1].actions, std::vector<std::string>{mail.uuid}) << "the original's group is untouched";
}

TEST_F(ActionMenus, DuplicateWithoutGroupsStoresACopyInNoGroup) {
    const Action mail = stored_action("Mail");
    reload_catalog(app());
    // With no groups at all the shown group's key is the empty string; the copy is still stored
    // and no group is made to hold it.
    duplicate_action(app(), mail, "");
    EXPECT_NE(action_named("Mail copy"), nullptr);
    EXPECT_EQ(ok(load_actions(other())).size(), 2u);
    EXPECT_TRUE(ok(load_action_groups(other())).empty());
}

TEST_F(ActionMenus, AddToGroupAddsOnce) {
    const Action a = stored_action("A");
    const ActionGroup g = stored_group("G");
    reload_catalog(app());
    add_action_to_group(app(), a.uuid, g.uuid);
    // The repeated call must leave a single entry, both in the stored group and in the window's
    // list.
    add_action_to_group(app(), a.uuid, g.uuid);
    EXPECT_EQ(ok(load_action_groups(other()))[0].actions, std::vector<std::string>{a.uuid});
    EXPECT_EQ(app().groups[0].actions, std::vector<std::string>{a.uuid});
}

// Asking just parks a question in pending_confirm. Nothing is stored in this test, so the
// questions depend on the passed name and uuid alone.
TEST_F(ActionMenus, TheDeleteQuestions) {
    Action mail;
    mail.uuid = "a1";
    mail.name = "Mail";
    ask_delete_action(app(), mail);
    ASSERT_TRUE(app().windows.pending_confirm);
    EXPECT_EQ(app().windows.pending_confirm->title, "Delete action");
    EXPECT_EQ(app().windows.pending_confirm->message, "Delete \"Mail\"?");
    EXPECT_EQ(std::get<confirm::DeleteAction>(app().windows.pending_confirm->action).uuid, "a1");

    // The first question is still unanswered here. The new one takes its place, so there is at
    // most one pending question.
    ask_delete_group(app(), ActionGroup{.uuid = "g1", .name = "G"});
    EXPECT_EQ(app().windows.pending_confirm->title, "Delete group");
    EXPECT_EQ(app().windows.pending_confirm->message, "Delete the group \"G\"? Its actions are kept.");
    EXPECT_EQ(std::get<confirm::DeleteActionGroup>(app().windows.pending_confirm->action).uuid, "g1");
}

TEST_F(ActionMenus, UseInActionBarSavesTheSetting) {
    const ActionGroup g = stored_group("G");
    // The setting has to change in memory and in the store, since the next two checks read one
    // each.
    use_group_in_action_bar(app(), g);
    EXPECT_EQ(app().settings.action_bar_group, g.uuid);
    EXPECT_EQ(load_settings(other()).action_bar_group, g.uuid);
}

TEST_F(ActionMenus, GroupEditorSaveKeepsIdentityAndShowsTheGroup) {
    const ActionGroup first = stored_group("First");
    // The edited group sits between two others, so a save that removed it and appended it again
    // would show as a changed position. Its members "x" and "y" match no stored action and must
    // survive too.
    ActionGroup renamed = stored_group("Old", {"x", "y"});
    const ActionGroup last = stored_group("Last");
    reload_catalog(app());
    // Two groups are now called "First". A save that looked its group up by name could overwrite
    // groups[0], so the uuid has to decide.
    renamed.name = "First";  // now shares a name with another group
    EXPECT_TRUE(save_group_editor(app(), renamed));
    const auto groups = ok(load_action_groups(other()));
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[1], renamed) << "uuid, members, icon and position kept";
    EXPECT_EQ(groups[2].uuid, last.uuid);
    // Saving also makes the edited group the shown one, in memory and in the stored settings.
    EXPECT_EQ(app().settings.action_group, renamed.uuid);
    EXPECT_EQ(load_settings(other()).action_group, renamed.uuid);
    // The label counts the listed uuids, whether or not such actions exist, and has no singular
    // form.
    EXPECT_EQ(group_actions_label(renamed), "2 actions");
    EXPECT_EQ(group_actions_label(ActionGroup{.actions = {"x"}}), "1 actions");
}

TEST_F(ActionMenus, AFailedGroupSaveKeepsTheWindowAndTheSetting) {
    const ActionGroup shown = stored_group("Shown");
    app().settings.action_group = shown.uuid;
    ActionGroup fresh = default_action_group();
    // The save below waits for a lock held by this same thread, so it can't succeed by waiting.
    // The short timeout makes it fail after about 50 ms.
    ASSERT_TRUE(app().store->set_busy_timeout(std::chrono::milliseconds(50)));
    // BEGIN IMMEDIATE takes the write lock at once, without needing a write first. Until the
    // ROLLBACK the window's store can't save.
    ASSERT_TRUE(other().exec("BEGIN IMMEDIATE"));
    EXPECT_FALSE(save_group_editor(app(), fresh));
    ASSERT_TRUE(other().exec("ROLLBACK"));
    ASSERT_EQ(app().toasts.size(), 1u);
    EXPECT_EQ(app().toasts[0].kind, ToastKind::Error);
    // The shown group must not switch to one that was not stored, or the setting would name a
    // group that doesn't exist.
    EXPECT_EQ(app().settings.action_group, shown.uuid);
    EXPECT_EQ(ok(load_action_groups(other())).size(), 1u);
    // The same object is saved again, as when the user presses Save a second time in a window that
    // stayed open. The stored count goes from one to two.
    EXPECT_TRUE(save_group_editor(app(), fresh)) << "Save works once the lock is gone";
    EXPECT_EQ(ok(load_action_groups(other())).size(), 2u);
}

TEST(GroupExport, ProposedNames) {
    // The slash can't be part of a file name and is dropped, while the spaces on both sides stay,
    // which leaves two in a row.
    EXPECT_EQ(group_export_name(ActionGroup{.name = "Share / Export"}), "Share  Export.json");
    EXPECT_EQ(group_export_name(ActionGroup{.name = ""}), "Untitled.json");
}

TEST(GroupExport, TheDocument) {
    Action a = default_action();
    a.name = "A";
    const ActionGroup g{.uuid = "g", .name = "G", .actions = {a.uuid, "missing"}};
    const std::string text = group_export_document(g, {a});
    const auto doc = nlohmann::json::parse(text);
    std::vector<std::string> keys;
    // The parsed object keeps its keys sorted whatever their order in the text, so this list
    // proves which keys exist but not how they were written. The searches in the raw text further
    // down check the order.
    for (const auto& [key, value] : doc.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"action_groups", "actions", "app", "drafts"}));
    EXPECT_EQ(doc["app"], "Quillery");
    EXPECT_EQ(doc["drafts"], nlohmann::json::array());
    ASSERT_EQ(doc["actions"].size(), 1u) << "a member without an action is left out";
    EXPECT_EQ(doc["actions"][0]["name"], "A");
    // The group keeps both uuids, including "missing", although the actions array holds one
    // record.
    EXPECT_EQ(doc["action_groups"][0]["actions"].size(), 2u);
    // Keys in byte order inside the records too, two-space indents.
    EXPECT_LT(text.find("\"actions\": ["), text.find("\"app\""));
    EXPECT_LT(text.find("\"after_success\""), text.find("\"color\""));
    // A line break and exactly two spaces before the key match it at the top level; the same key
    // inside a group is indented further.
    EXPECT_NE(text.find("\n  \"actions\""), std::string::npos);
}

// Adds a folder of its own to the fixture, so a listing of it shows just what the export under
// test left behind.
class GroupExportFile : public ActionMenus {
protected:
    std::filesystem::path folder() const { return files_.path(); }
    TempDir files_;
};

TEST_F(GroupExportFile, WritesTheDocumentAndTheImportReadsItBack) {
    const Action a = stored_action("A");
    const ActionGroup g = stored_group("Share / Export", {a.uuid});
    reload_catalog(app());
    const auto path = folder() / "out.json";
    export_group_to(app(), g, path);
    EXPECT_EQ(last_toast().kind, ToastKind::Success);
    EXPECT_EQ(last_toast().text, "Exported Share / Export");
    // The expected text is built from app().actions, the same list the export reads, so both
    // depend on the reload above.
    EXPECT_EQ(read_file(path), group_export_document(g, app().actions));
    // The single name also shows that no temporary file stayed next to the finished one.
    EXPECT_EQ(folder_names(folder()), std::vector<std::string>{"out.json"});
}

TEST_F(GroupExportFile, AMissingFolderGivesAnErrorAndNoFile) {
    const ActionGroup g = stored_group("G");
    // The parent folder doesn't exist. The export must report that and not create it, which the
    // empty listing confirms.
    export_group_to(app(), g, folder() / "missing" / "out.json");
    EXPECT_EQ(last_toast().kind, ToastKind::Error);
    EXPECT_FALSE(last_toast().text.empty());
    EXPECT_TRUE(folder_names(folder()).empty());
}

TEST_F(GroupExportFile, AFailingWriteLeavesTheOldFileAndNoTemporary) {
    const ActionGroup g = stored_group("G");
    const auto path = folder() / "out.json";
    { std::ofstream(path) << "the good file"; }
    // Half the document written, then the disk fills up.
    auto failing = [](const std::filesystem::path& target, std::string_view bytes) -> Result<void> {
        // Opens the temporary for the target as a real write would. No commit follows, so when the
        // lambda returns and this object is destroyed, the target must still hold its old bytes.
        auto file = AtomicFile::create(target);
        if (!file) return fail(file.error());
        if (auto w = file->write(bytes.substr(0, bytes.size() / 2)); !w) return w;
        // This text must reach the toast unchanged, without a prefix.
        return fail("No space left on device");
    };
    // The last argument replaces the writer, which lets the test fail halfway through without a
    // full disk.
    export_group_to(app(), g, path, failing);
    EXPECT_EQ(last_toast().kind, ToastKind::Error);
    EXPECT_EQ(last_toast().text, "No space left on device");
    EXPECT_EQ(read_file(path), "the good file");
    EXPECT_EQ(folder_names(folder()), std::vector<std::string>{"out.json"});
}

// Dialogs that answer at once with a fixed path.
class FixedDialogs final : public FileDialogs {
public:
    // A path stands for a chosen file, and nullopt for a dialog the user cancelled.
    explicit FixedDialogs(std::optional<std::string> path) : path_(std::move(path)) {}
    FileDialogAnswer show(const FileDialogRequest& request) override {
        requests.push_back(request);
        return path_;
    }
    // Kept in call order, so a test can tell how many dialogs were opened and whether each was for
    // saving or opening.
    std::vector<FileDialogRequest> requests;

private:
    std::optional<std::string> path_;
};

// Exports and imports started through a dialog report back later, and the window has to collect
// that report itself. Tests therefore call finish() before they look at toasts, files or lists.
class CatalogueFiles : public GroupExportFile {
protected:
    // Takes the worker's report, waiting up to a few seconds for it.
    void finish() {
        // At most 500 rounds of 10 ms, so about five seconds. The second check inside skips the
        // sleep once the report has been taken.
        for (int i = 0; i < 500 && catalogue_file_task_running(app()); ++i) {
            take_catalogue_file_task(app());
            if (catalogue_file_task_running(app())) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A fatal assertion in a helper leaves the helper, not the test that called it, so the
        // test's later checks still run after a timeout.
        ASSERT_FALSE(catalogue_file_task_running(app()));
    }
};

TEST_F(CatalogueFiles, ExportThroughTheDialogThenImportIt) {
    const Action a = stored_action("A");
    const ActionGroup g = stored_group("Share / Export", {a.uuid});
    reload_catalog(app());
    const auto path = folder() / "group.json";
    // The test keeps its own pointer to the dialogs so that it can read the recorded requests
    // later. The same fixed path answers the export and both imports.
    auto dialogs = std::make_shared<FixedDialogs>(path.string());
    app().file_dialogs = dialogs;
    start_group_export(app(), g);
    start_group_export(app(), g);  // a second click while the dialog is up starts nothing
    finish();
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_TRUE(dialogs->requests[0].save);
    EXPECT_EQ(dialogs->requests[0].proposed_name, "Share  Export.json");
    EXPECT_EQ(last_toast().text, "Exported Share / Export");

    // Everything already there.
    start_actions_import(app());
    finish();
    EXPECT_EQ(last_toast().kind, ToastKind::Success);
    // An import that finds everything already present counts as a success and still tells the user
    // so.
    EXPECT_EQ(last_toast().text, "Nothing to do");
    EXPECT_FALSE(dialogs->requests[1].save);

    // Into an empty library: the action and group come back.
    ASSERT_TRUE(delete_action(other(), a.uuid));
    ASSERT_TRUE(delete_action_group(other(), g.uuid));
    // Without this the window would still list the deleted action and group, and the counts below
    // could pass without the import having done anything.
    reload_catalog(app());
    start_actions_import(app());
    finish();
    EXPECT_EQ(last_toast().kind, ToastKind::Success);
    EXPECT_EQ(app().actions.size(), 1u) << "the catalogue was reloaded";
    EXPECT_EQ(app().groups.size(), 1u);
}

TEST_F(CatalogueFiles, ANonJsonImportGivesOneErrorAndNoChange) {
    const auto path = folder() / "bad.json";
    { std::ofstream(path) << "{ not json"; }
    app().file_dialogs = std::make_shared<FixedDialogs>(path.string());
    start_actions_import(app());
    finish();
    // One toast in all: a file that can't be parsed must not add a second message, such as a
    // summary of what was imported.
    ASSERT_EQ(app().toasts.size(), 1u);
    EXPECT_EQ(app().toasts[0].kind, ToastKind::Error);
    EXPECT_TRUE(ok(load_actions(other())).empty());
}

TEST_F(CatalogueFiles, ACancelledDialogDoesNothing) {
    app().file_dialogs = std::make_shared<FixedDialogs>(std::nullopt);
    start_group_export(app(), stored_group("G"));
    finish();
    // A cancel is no error, so it leaves neither a message nor a file.
    EXPECT_TRUE(app().toasts.empty());
    EXPECT_TRUE(folder_names(folder()).empty());
}

TEST(FileDialogArguments, OneArgumentPerPiece) {
    // The name holds spaces and a semicolon and must stay inside one list element, where they are
    // plain characters of the file name.
    EXPECT_EQ(file_dialog_arguments({.save = true, .proposed_name = "a b; rm -rf.json"}),
              (std::vector<std::string>{"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                        "--filename=a b; rm -rf.json"}));
    // A default request opens a file: it has the JSON filter and lacks the save and overwrite
    // options.
    EXPECT_EQ(file_dialog_arguments({}),
              (std::vector<std::string>{"zenity", "--file-selection", "--file-filter=JSON | *.json"}));
}

}  // namespace
}  // namespace quillery::testing
