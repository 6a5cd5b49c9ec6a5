/*
 * Exercises the two openers. RecordingOpener is asked directly for its record and its preset
 * answer. XdgOpener runs against a handler script that SetUp writes into a temporary folder and
 * names in BROWSER. The script leaves its first argument in a marker file and exits with the
 * status in EXIT, so a test sets EXIT, calls open, and then compares the answer with what reached
 * the marker.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/opener.hpp"
#include "shell/shell.hpp"
#include "support/env_scope.hpp"
#include "support/temp_dir.hpp"

using namespace quillery;
using quillery::testing::EnvScope;
using quillery::testing::TempDir;
namespace fs = std::filesystem;

namespace {

TEST(RecordingOpener, RecordsTargetsAndAnswersAsMade) {
    RecordingOpener ok;
    EXPECT_TRUE(ok.open("https://example.com/a b"));
    EXPECT_TRUE(ok.open("/tmp/folder"));
    EXPECT_EQ(ok.opened(), (std::vector<std::string>{"https://example.com/a b", "/tmp/folder"}));

    RecordingOpener failing(false);
    EXPECT_FALSE(failing.open("mailto:x@example.com"));
    EXPECT_EQ(failing.opened().size(), 1u);
}

// xdg-open without a desktop session hands the target to the handler named by
// BROWSER. The test names its own recording handler; on a machine where
// run-mailcap would claim the file first, the test is skipped.
class XdgOpenerTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp at once, and the test body then doesn't run, so no test meets
    // a half-prepared handler.
    void SetUp() override {
        if (run_shell("command -v run-mailcap", {}, std::nullopt).status == 0) {
            GTEST_SKIP() << "run-mailcap would handle the file before BROWSER";
        }
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                 "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
                                 "DBUS_SESSION_BUS_ADDRESS"}) {
            env.set(name, std::nullopt);
        }
        handler = dir.path() / "handler";
        marker = dir.path() / "opened";
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it is made executable. EXIT is expanded when the handler runs, which lets each
        // test choose the status afterwards.
        std::ofstream(handler) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << marker.string() << "'\nexit \"$EXIT\"\n";
        fs::permissions(handler, fs::perms::owner_all);
        env.set("BROWSER", handler.string());
    }

    // Gives an empty string when the marker doesn't exist, so a test that expects no launch checks
    // for the file itself.
    std::string opened() const {
        std::ifstream in(marker);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempDir dir;
    EnvScope env;
    fs::path handler, marker;
};

TEST_F(XdgOpenerTest, HandsTheTargetOverAsOneArgument) {
    // A quote, a space and a command substitution in one name: passing it through a shell unquoted
    // would split or change it.
    const fs::path file = dir.path() / "it's $(x).txt";
    std::ofstream(file) << "text";
    const std::string url = "file://" + file.string();

    env.set("EXIT", "0");
    XdgOpener opener;
    EXPECT_TRUE(opener.open(url));
    EXPECT_EQ(opened(), url);
}

TEST_F(XdgOpenerTest, AFailingHandlerIsAFailure) {
    env.set("EXIT", "1");
    XdgOpener opener;
    EXPECT_FALSE(opener.open("https://example.invalid/"));
    // The marker shows that the handler did run, so the failure comes from its exit status.
    EXPECT_EQ(opened(), "https://example.invalid/");
}

TEST_F(XdgOpenerTest, RefusesWhatXdgOpenWouldTakeForAnOption) {
    env.set("EXIT", "0");
    XdgOpener opener;
    EXPECT_FALSE(opener.open("--version"));
    EXPECT_FALSE(opener.open(""));
    // EXIT is 0 here, so a handler that had been launched would have reported success and left the
    // marker.
    EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
