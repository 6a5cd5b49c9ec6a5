/*
 * Runs the settings window's jobs from the dialog's answer to the status line. start_settings_task
 * puts the job in state.task and returns while the dialog is still open;
 * take_settings_task_updates, called as a frame would call it, brings the results into the app and
 * clears the task once it has ended. FakeDialogs replaces the file picker and can hold its answer
 * back, which makes the order of events certain. One test runs ZenityDialogs itself against a
 * script found first on PATH.
 */
#include "app/settings_tasks.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/app_fixture.hpp"
#include "store/catalogue.hpp"
#include "support/env_scope.hpp"
#include "support/temp_dir.hpp"

using namespace quillery;
using namespace quillery::testing;
using namespace std::chrono_literals;

namespace {

// Answers every dialog with the path it was given (none: cancelled), after
// `release()` when made held.
class FakeDialogs final : public DialogRunner {
public:
    explicit FakeDialogs(std::optional<std::string> answer, bool held = false) : answer_(std::move(answer)), held_(held) {}
    DialogAnswer run(DialogKind kind) override {
        std::unique_lock lock(mutex_);
        // The kind is recorded before the wait, so kinds() also lists a dialog that is still open.
        kinds_.push_back(kind);
        // Waiting gives up the mutex, which lets release() and kinds() run meanwhile. The
        // condition covers a release that came before the wait as well as a wakeup without cause.
        released_.wait(lock, [&] { return !held_; });
        return answer_;
    }
    void release() {
        {
            // The flag changes under the mutex: otherwise the change and its notification could
            // fall between the waiter's check and its sleep, and run() would never return. It
            // stays false afterwards, so later dialogs answer at once.
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }
    std::vector<DialogKind> kinds() {
        std::lock_guard lock(mutex_);
        return kinds_;
    }

private:
    std::optional<std::string> answer_;
    bool held_;
    std::mutex mutex_;
    std::condition_variable released_;
    std::vector<DialogKind> kinds_;
};

class SettingsTasks : public AppTest {
protected:
    // Starts `job` with a dialog answering `answer` and takes reports until
    // the task ends.
    void run(SettingsJob job, std::optional<std::string> answer) {
        auto dialogs = std::make_shared<FakeDialogs>(std::move(answer));
        ASSERT_TRUE(start_settings_task(app(), state, job, {dialogs, nullptr}));
        finish();
    }
    void finish() {
        // The limit turns a task that never ends into a failed test instead of a hang, and the
        // steady clock keeps it independent of changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (state.task && std::chrono::steady_clock::now() < deadline) {
            take_settings_task_updates(app(), state);
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_FALSE(state.task) << "the task never ended";
    }

    SettingsWindowState state;
    TempDir files;
};

TEST_F(SettingsTasks, TheDialogsAskZenityWithSeparateArguments) {
    EXPECT_EQ(zenity_arguments(DialogKind::Folder), (std::vector<std::string>{"zenity", "--file-selection", "--directory"}));
    EXPECT_EQ(zenity_arguments(DialogKind::ImportFile),
              (std::vector<std::string>{"zenity", "--file-selection",
                                        "--file-filter=Drafting app export, JSON and Markdown | *.json *.exportbundle "
                                        "*.md *.txt *.markdown *.taskpaper"}));
    EXPECT_EQ(zenity_arguments(DialogKind::SaveJson),
              (std::vector<std::string>{"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                        "--filename=Quillery.json"}));
}

// A zenity first on PATH that logs each argument on a line of its own and
// answers as told by the environment.
TEST_F(SettingsTasks, ZenityRunsAsAChildAndItsExitStatusDecides) {
    const auto bin = files.path() / "bin";
    std::filesystem::create_directories(bin);
    const auto log = files.path() / "args.log";
    {
        std::ofstream script(bin / "zenity");
        // "$@" in quotes keeps an argument with spaces on one line of the log. The line on stderr
        // must not end up in the answer, and printf adds no line break, so the one in the "picked"
        // case comes from FAKE_OUT alone.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log.native() << "'; done\n"
               << "echo 'chatter' >&2\nprintf '%s' \"$FAKE_OUT\"\nexit \"$FAKE_STATUS\"\n";
    }
    ::chmod((bin / "zenity").c_str(), 0755);
    EnvScope env("PATH", bin.native() + ":" + std::getenv("PATH"));

    // The answer has two layers: `ok` says whether the dialog worked at all, `path` whether
    // something was picked. Status 0 gives the path without its final line break, 1 is a cancel
    // with an empty path, and 5 is a failure with no answer.
    struct Case {
        const char* name;
        const char* out;
        const char* status;
        bool ok;
        std::optional<std::string> path;
    } cases[] = {
        {"picked", "/home/me/My Notes; rm -rf x\n", "0", true, "/home/me/My Notes; rm -rf x"},
        {"cancelled", "", "1", true, std::nullopt},
        {"failed", "", "5", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvScope answer("FAKE_OUT", c.out);
        answer.set("FAKE_STATUS", c.status);
        // The script appends to the log, so the arguments of the case before would otherwise still
        // be in it.
        std::filesystem::remove(log);
        const DialogAnswer got = ZenityDialogs().run(DialogKind::Folder);
        ASSERT_EQ(got.has_value(), c.ok);
        if (c.ok) { EXPECT_EQ(*got, c.path); }
        std::ifstream in(log);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(all, "--file-selection\n--directory\n") << "one argument each, no shell between";
    }
}

TEST_F(SettingsTasks, ChooseSetsTheSyncFolderAndACancelChangesNothing) {
    app().settings.sync_folder = "/before";
    run(SettingsJob::ChooseSyncFolder, std::nullopt);
    EXPECT_EQ(app().settings.sync_folder, "/before");
    EXPECT_EQ(state.status, "");

    // The byte 0xff is never valid in UTF-8, so the setting holds the replacement character U+FFFD
    // in its place.
    run(SettingsJob::ChooseSyncFolder, std::string("/picked/f\xff"));
    EXPECT_EQ(app().settings.sync_folder, "/picked/f\uFFFD");
    EXPECT_EQ(state.status, "") << "a picked folder reports nothing in the status line";
}

TEST_F(SettingsTasks, AnImportReportsItsSummaryAndReloadsTheCatalogue) {
    const auto empty = files.path() / "empty";
    std::filesystem::create_directories(empty);
    Workspace added;
    added.id = "W1";
    added.name = "Elsewhere";
    // Written through other(), the workspace is in the library but not yet in the app's own list.
    // The folder imported below is empty, so the workspace can only get into that list by the
    // reload.
    ASSERT_TRUE(save_workspace(other(), added));
    ASSERT_TRUE(app().workspaces.empty());

    run(SettingsJob::ImportFolder, empty.native());
    EXPECT_EQ(state.status, "Import: Nothing to do");
    ASSERT_EQ(app().workspaces.size(), 1u) << "the catalogue is reloaded after an import";
}

TEST_F(SettingsTasks, ExportsReportTheirCountOrTheirError) {
    stored_draft("one");
    stored_draft("two");
    const auto blocker = files.path() / "a file";
    // A plain file in the place of a folder makes the export below it fail for every user, the
    // superuser included.
    std::ofstream(blocker) << "x";

    run(SettingsJob::ExportJson, (files.path() / "out.json").native());
    EXPECT_EQ(state.status, "Exported 2 drafts");
    run(SettingsJob::ExportMarkdown, (files.path() / "md").native());
    EXPECT_EQ(state.status, "Exported 2 files");

    // A folder that cannot hold the file: the error with its causes.
    run(SettingsJob::ExportJson, (blocker / "Quillery.json").native());
    EXPECT_TRUE(state.status.starts_with("Export failed: ")) << state.status;
    // The text after the prefix depends on the system's error, so only its presence is checked.
    EXPECT_GT(state.status.size(), std::string("Export failed: ").size());
    if (::geteuid() != 0) {  // the superuser writes into read-only folders
        const auto locked = files.path() / "locked";
        // The folder loses its write permission for the export and gets it back afterwards, so
        // that it can be cleaned up like the others.
        std::filesystem::create_directories(locked);
        ::chmod(locked.c_str(), 0500);
        run(SettingsJob::ExportJson, (locked / "Quillery.json").native());
        EXPECT_TRUE(state.status.starts_with("Export failed: ")) << state.status;
        ::chmod(locked.c_str(), 0700);
    }
}

TEST_F(SettingsTasks, OneTaskAtATimeAndClosingTheWindowDropsItsReports) {
    auto dialogs = std::make_shared<FakeDialogs>(std::string("/picked"), true);
    // The held dialog keeps the first job running, so the second start is sure to meet a task in
    // progress. It is refused before opening a dialog of its own, which the single recorded kind
    // confirms at the end.
    ASSERT_TRUE(start_settings_task(app(), state, SettingsJob::ChooseSyncFolder, {dialogs, nullptr}));
    EXPECT_FALSE(start_settings_task(app(), state, SettingsJob::ExportJson, {dialogs, nullptr}));
    take_settings_task_updates(app(), state);
    EXPECT_TRUE(state.task) << "still waiting on the dialog";

    // Dropping the task must not wait for its dialog: release() comes only on the next line, so a
    // wait here would never end.
    state.task.reset();  // the window closed
    dialogs->release();
    // Gives the late answer time to arrive; "/picked" must not reach the settings.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(app().settings.sync_folder, "");
    const auto kinds = dialogs->kinds();
    ASSERT_EQ(kinds.size(), 1u);
    EXPECT_EQ(kinds[0], DialogKind::Folder);
}

}  // namespace
