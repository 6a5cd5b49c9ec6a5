/*
 * Runs ask_kova against small shell scripts that play the tool, so arguments, output and exit
 * status are observed from a real process. The settings come from the store of the library
 * fixture, and HOME points into its temporary folder, which keeps an installed tool out of the
 * tests. The cases of a table share one store, so a setting made by one case stays for the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kova/kova.hpp"
#include "store/library_fixture.hpp"
#include "store/settings_store.hpp"
#include "support/env_scope.hpp"

using namespace quillery;
using quillery::testing::EnvScope;
namespace fs = std::filesystem;

namespace {

constexpr const char* NOT_INSTALLED = "Kova isn't installed (set its path in Settings ▸ Kova)";

class Kova : public quillery::testing::Library {
protected:
    void SetUp() override {
        Library::SetUp();
        home = dir / "home";
        fs::create_directories(home);
        env.set("HOME", home.string());
    }

    // An executable shell script at `path` with `body`.
    static fs::path tool(const fs::path& path, const std::string& body) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n" << body;
        // The owner's execute bit is what lets the script be started as a program.
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    void setting(std::string_view key, std::string_view value) { ASSERT_TRUE(set_setting(*store, key, value)); }

    EnvScope env;
    fs::path home;
};

TEST_F(Kova, RunsTheToolWithTheExactArguments) {
    // Prints every argument in brackets, then what its standard input is.
    const fs::path fake = tool(dir / "bin" / "kova", "printf '[%s]' \"$@\"; readlink /proc/$$/fd/0\n");
    setting(SETTING_KOVA_PATH, fake.string());
    const std::string work = (dir / "kova-work").string();
    // Quotes, a variable and a line feed come back unchanged only if no shell reads the prompt on
    // its way to the tool.
    const std::string prompt = "say \"it's\" $HOME\nand more";
    const std::string head = "[-p][" + prompt + "][--format][text][--permissions]";

    // An empty optional leaves the setting as it was, so the first case runs with both unset. The
    // model is trimmed and left out when blank, as " \t " shows. An unknown permission such as
    // "Full" falls back to ask.
    const struct {
        std::optional<const char*> permissions, model;
        std::string expected;
    } cases[] = {
        {std::nullopt, std::nullopt, head + "[ask][-d][" + work + "]/dev/null"},
        {"full", "  large  ", head + "[full][-d][" + work + "][-m][large]/dev/null"},
        {"auto", " \t ", head + "[auto][-d][" + work + "]/dev/null"},
        {"Full", "", head + "[ask][-d][" + work + "]/dev/null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.permissions) setting(SETTING_KOVA_PERMISSIONS, *c.permissions);
        if (c.model) setting(SETTING_KOVA_MODEL, *c.model);
        auto answer = ask_kova(*store, prompt);
        ASSERT_TRUE(answer) << answer.error().long_form();
        EXPECT_EQ(*answer, c.expected);
    }
    // This test never creates the folder passed with -d, so the call has to do it.
    EXPECT_TRUE(fs::is_directory(work));
}

TEST_F(Kova, FindsTheConfiguredToolOrTheOneInTheHomeFolder) {
    const fs::path in_home = tool(home / ".kova" / "bin" / "kova", "echo home\n");
    const fs::path configured = tool(home / "tools" / "kova", "echo configured\n");
    // A blank path counts as unset, and ~ stands for the home folder after trimming. A path that
    // leads nowhere yields nothing.
    const struct {
        std::optional<std::string> kova_path;
        std::optional<fs::path> found;
    } cases[] = {
        {std::nullopt, in_home},
        {"   ", in_home},
        {" ~/tools/kova ", configured},
        {configured.string(), configured},
        {(dir / "nothing-here").string(), std::nullopt},  // the home folder's tool is not tried
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kova_path.value_or("(unset)"));
        if (c.kova_path) setting(SETTING_KOVA_PATH, *c.kova_path);
        EXPECT_EQ(find_kova_executable(*store), c.found);
    }
    // The last case left the path pointing at a missing file, so asking has to fail here.
    auto answer = ask_kova(*store, "hi");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().long_form(), NOT_INSTALLED);
}

TEST_F(Kova, OutputIsTheAnswerAndErrorTextOnlyWhenThereIsNone) {
    const fs::path fake = dir / "kova";
    setting(SETTING_KOVA_PATH, fake.string());
    // Any output makes an answer, even with exit status 1. Without output the status decides: 0
    // gives an empty answer, while a failure or a signal gives the trimmed error text, which may
    // be empty. The octal byte 351 is not UTF-8 by itself and becomes U+FFFD, the bytes EF BF BD.
    const struct {
        const char* body;
        bool ok;
        const char* text;
    } cases[] = {
        {"printf '\\n\\nanswer\\n\\n'; exit 1\n", true, "answer"},
        {"echo ' oops ' >&2; exit 1\n", false, "oops"},
        {"echo ignored >&2; exit 0\n", true, ""},
        {"exit 2\n", false, ""},
        {"echo dying >&2; kill -9 $$\n", false, "dying"},
        {"printf 'caf\\351'\n", true, "caf\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Rewrites the script at the same path, so the setting made above stays valid.
        tool(fake, c.body);
        auto answer = ask_kova(*store, "question");
        ASSERT_EQ(answer.has_value(), c.ok);
        EXPECT_EQ(c.ok ? *answer : answer.error().long_form(), c.text);
    }
}

TEST_F(Kova, AToolThatCannotStartIsReportedWithTheSystemsReason) {
    const fs::path fake = dir / "kova";
    std::ofstream(fake) << "not a program";
    // Without an execute bit the system refuses to run the file.
    fs::permissions(fake, fs::perms::owner_read | fs::perms::owner_write);
    setting(SETTING_KOVA_PATH, fake.string());

    auto answer = ask_kova(*store, "question");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message(), "couldn't start Kova");
    ASSERT_EQ(answer.error().chain().size(), 2u);
    EXPECT_EQ(answer.error().chain()[1], "Permission denied");
}

}  // namespace
