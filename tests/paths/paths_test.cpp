/*
 * Checks how the data folder is chosen from three environment variables, and that asking for it
 * also creates it. The override comes first, then the XDG folder, then the home folder; the
 * process stops if none of them helps. The tests work on real folders under a temporary root,
 * which the fixture removes afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "paths/paths.hpp"

using namespace quillery;
namespace fs = std::filesystem;

namespace {

class DataDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the string must be writable and holds the real
        // folder name afterwards.
        std::string tmpl = (fs::temp_directory_path() / "quillery-paths-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        previous_cwd = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(previous_cwd);  // some tests work inside root
        fs::remove_all(root);
    }

    // No value unsets the variable, while an empty string sets it to empty; the cases below need
    // both.
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    fs::path root;
    fs::path previous_cwd;
};

}  // namespace

TEST_F(DataDir, Resolution) {
    struct Case {
        const char* name;
        std::optional<std::string> override_dir, xdg, home;
        std::string expected;  // relative to root
    };
    const Case cases[] = {
        {"override wins", "over/deep", "xdg", "home", "over/deep"},
        {"empty override is ignored", "", std::nullopt, "home", "home/.local/share/Quillery"},
        {"xdg data home", std::nullopt, "xdg", "home", "xdg/Quillery"},
        {"relative xdg is ignored", std::nullopt, "relative", "home", "home/.local/share/Quillery"},
        {"empty xdg is ignored", std::nullopt, "", "home", "home/.local/share/Quillery"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Names become paths under root, so "xdg" turns into root/xdg. Unset, empty and "relative"
        // values pass through unchanged, because those are the very inputs under test.
        const auto abs = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
            if (!v || v->empty() || *v == "relative") return v;
            return (root / *v).string();
        };
        set("QUILLERY_DATA_DIR", abs(c.override_dir));
        set("XDG_DATA_HOME", abs(c.xdg));
        set("HOME", abs(c.home));
        const fs::path dir = app_data_dir();
        EXPECT_EQ(dir, root / c.expected);
        EXPECT_TRUE(fs::is_directory(dir));
        EXPECT_EQ(backups_dir(), dir / "Backups");
        EXPECT_TRUE(fs::is_directory(dir / "Backups"));
    }
}

TEST_F(DataDir, OverrideIsUsedAsGiven) {
    fs::current_path(root);
    setenv("QUILLERY_DATA_DIR", "~/rel", 1);
    // The tilde is not expanded and the path stays relative, so a folder literally named ~ appears
    // in the current directory, which is root here.
    EXPECT_EQ(app_data_dir(), fs::path("~/rel"));
    EXPECT_TRUE(fs::is_directory(root / "~" / "rel"));
}

TEST_F(DataDir, UncreatableFolderIsStillReturned) {
    // A regular file stands where a parent folder is needed, so creating the folder must fail.
    const fs::path blocker = root / "file";
    std::ofstream(blocker) << "x";
    setenv("QUILLERY_DATA_DIR", (blocker / "sub").c_str(), 1);
    EXPECT_EQ(app_data_dir(), blocker / "sub");
}

TEST(DataDirDeath, MissingHomeStops) {
    unsetenv("QUILLERY_DATA_DIR");
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    // The call ends the process, so gtest runs it in a child and checks the exit code and the
    // message on standard error there.
    EXPECT_EXIT(app_data_dir(), ::testing::ExitedWithCode(1), "no home directory");
}
