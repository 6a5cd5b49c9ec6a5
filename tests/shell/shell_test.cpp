/*
 * Runs real child processes through run_shell, run_child and run_shell_step and compares their
 * output, error text and exit status. Most tests unset SHELL to get /bin/sh; two point it at a
 * fake or missing shell to check the command line and the start failure. Large inputs and outputs
 * prove that pipes are served in parallel and that an unread input does no harm. The last test
 * covers expand_tilde, which depends on the environment alone.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "paths/paths.hpp"
#include "shell/child_process.hpp"
#include "shell/shell.hpp"
#include "support/env_scope.hpp"
#include "support/temp_dir.hpp"

using namespace quillery;
using quillery::testing::EnvScope;
using quillery::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Stands in for the template engine's "shell" filter, which action runs pass.
std::string quote_like_filter(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        // A single quote can't appear inside single quotes, so the string is closed, an escaped
        // quote added, and the string reopened: it's becomes 'it'\''s'.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// The stream is a temporary, so the file is written and closed before its permissions change and
// before anyone executes it.
void write_script(const fs::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

// One script with its positional arguments and the exact output, error text and status expected
// from it.
struct ShellCase {
    const char* script;
    std::vector<std::string> args;
    const char* out;
    const char* err;
    int status;
};

TEST(RunShell, OutputsAndStatusUnderBinSh) {
    EnvScope shell("SHELL", std::nullopt);
    // The script sees "quillery" as $0, and an empty argument still counts as one. A shell killed
    // by a signal gives status -1 but keeps what it had printed. The byte 0xFF (octal 377) is not
    // valid UTF-8 and comes back as U+FFFD, which is three bytes long.
    const ShellCase cases[] = {
        {"echo $0 $1", {"a"}, "quillery a\n", "", 0},
        {"printf '%s|' \"$@\"", {"two words", "it's", ""}, "two words|it's||", "", 0},
        {"echo out; echo err >&2; exit 3", {}, "out\n", "err\n", 3},
        {"echo before; kill -9 $$", {}, "before\n", "", -1},
        {"printf 'a\\377b'", {}, "a\xEF\xBF\xBD" "b", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ShellResult r = run_shell(c.script, c.args, std::nullopt);
        EXPECT_EQ(r.stdout, c.out);
        EXPECT_EQ(r.stderr, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

TEST(RunShell, StartsTheUsersShellAsALoginShellWithScriptAndArguments) {
    TempDir dir;
    const fs::path fake = dir.path() / "fake shell";
    // printf repeats its format for each argument, so the brackets show where one argument ends
    // and the next begins.
    write_script(fake, "printf '[%s]' \"$@\"\n");

    EnvScope shell("SHELL", fake.string());
    ShellResult r = run_shell("echo hi", {"a", "b c"}, std::nullopt);
    // The script follows -lc as one argument, then the name that becomes $0, then the caller's
    // arguments with their spaces intact.
    EXPECT_EQ(r.stdout, "[-lc][echo hi][quillery][a][b c]");
    EXPECT_EQ(r.status, 0);

    // Set but empty counts as unset.
    EnvScope empty("SHELL", "");
    EXPECT_EQ(run_shell("echo $0", {}, std::nullopt).stdout, "quillery\n");
}

TEST(RunShell, AShellThatCannotStartIsReportedAsSuch) {
    TempDir dir;
    EnvScope shell("SHELL", (dir.path() / "missing").string());
    // Input is supplied as well, so the start failure has to be reported even though there is text
    // waiting to be fed.
    ShellResult r = run_shell("echo hi", {}, std::string("input"));
    EXPECT_EQ(r.stdout, "");
    EXPECT_EQ(r.stderr, "couldn't start the shell");
    EXPECT_EQ(r.status, -1);
}

TEST(RunChild, AProgramThatCannotStartIsRefusedWithTheSystemsText) {
    TempDir dir;
    // run_child returns an error for a program that can't be started, whereas run_shell turns the
    // same condition into status -1 with a message.
    auto missing = run_child({(dir.path() / "missing").string()}, {});
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(ErrorKind::Refused));
    EXPECT_EQ(missing.error().long_form(), "No such file or directory");

    // A program that starts and then exits with 3 is a successful run; the status carries its own
    // verdict.
    auto ran = run_child({"/bin/sh", "-c", "exit 3"}, {});
    ASSERT_TRUE(ran) << ran.error().long_form();
    EXPECT_EQ(ran->status, 3);
}

// Standard error on the null device: nothing is read from it, and a child
// that writes far more there than a pipe holds still runs to its end.
TEST(RunChild, DiscardedStandardErrorIsNotReadAndNeverStallsTheChild) {
    auto ran = run_child({"/bin/sh", "-c", "head -c 1000000 /dev/zero >&2; [ -w /dev/stderr ] && echo out; exit 1"},
                         {.discard_err = true});
    ASSERT_TRUE(ran) << ran.error().long_form();
    EXPECT_EQ(ran->out, "out\n");
    EXPECT_EQ(ran->err, "");
    EXPECT_EQ(ran->status, 1);
}

TEST(RunShell, InputThatTheChildNeverReadsIsDroppedWithoutHarm) {
    EnvScope shell("SHELL", std::nullopt);
    // Whatever the program does with SIGPIPE, feeding a closed pipe must not
    // end this process.
    const auto previous = std::signal(SIGPIPE, SIG_DFL);
    // Twenty megabytes are far more than a pipe holds, so the writer is still busy when the child
    // exits or closes its end.
    const std::string big(20 * 1024 * 1024, 'x');
    const struct {
        const char* script;
        const char* out;
        int status;
    } cases[] = {{"true", "", 0}, {"echo ok", "ok\n", 0}, {"head -c 3; exit 4", "xxx", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ShellResult r = run_shell(c.script, {}, big);
        EXPECT_EQ(r.stdout, c.out);
        EXPECT_EQ(r.status, c.status);
    }
    // The signal disposition belongs to the whole process, so the earlier one is put back for the
    // tests that follow.
    std::signal(SIGPIPE, previous);
}

TEST(RunShell, ReadsBothStreamsTogetherSoNeitherStallsTheChild) {
    EnvScope shell("SHELL", std::nullopt);
    // Two megabytes of error output come before the first byte of standard
    // output, while the child copies a large input: a runner that read the
    // streams one after the other, or fed input on the reading thread, would
    // never return.
    const std::string input(3 * 1024 * 1024, 'i');
    // tr turns the zero bytes into the letter e on standard error, 2 * 1024 * 1024 = 2097152 of
    // them, before cat starts on the input.
    ShellResult r = run_shell("head -c 2097152 /dev/zero | tr '\\0' e >&2; cat", {}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.stderr.size(), 2097152u);
    EXPECT_EQ(r.stdout, input);
}

TEST(RunShell, TheChildInheritsOnlyItsThreeStreams) {
    EnvScope shell("SHELL", std::nullopt);
    // Opened without close-on-exec, as a library might.
    const int stray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);
    // $$ is the shell's process id. A descriptor leaked from this process would show up as a
    // further line after 0, 1 and 2.
    ShellResult r = run_shell("ls /proc/$$/fd", {}, std::string("in"));
    ::close(stray);
    EXPECT_EQ(r.stdout, "0\n1\n2\n");
}

TEST(RunShellStep, ExportsVariablesQuotedAndFeedsTheBody) {
    EnvScope shell("SHELL", std::nullopt);
    // Each value would change if it reached the shell unquoted: the quote would open a string,
    // $HOME and the backticks would be expanded, and the final backslash would swallow what
    // follows it.
    const std::vector<ShellVariable> vars = {
        {"DRAFT_UUID", "0C3F"},
        {"DRAFT_TITLE", "it's"},
        {"DRAFT_TAGS", "a,$HOME,`id`"},
        {"DRAFT_SELECTION", "line one\nline 'two'\\"},
    };
    // The script prints the four variables first and then copies standard input, so one output
    // string checks both the variables and the body.
    ShellResult r = run_shell_step(
        "printf '%s|' \"$DRAFT_UUID\" \"$DRAFT_TITLE\" \"$DRAFT_TAGS\" \"$DRAFT_SELECTION\"; cat", "the body\n", vars,
        quote_like_filter);
    EXPECT_EQ(r.stdout, "0C3F|it's|a,$HOME,`id`|line one\nline 'two'\\|the body\n");
    EXPECT_EQ(r.status, 0);
}

TEST(ExpandTilde, LeadingTildeBecomesTheHomeFolder) {
    // Only a tilde in first place is replaced, and just that character: ~bob/x becomes /home/me
    // followed by bob/x. HOME comes before USERPROFILE, but a HOME that isn't valid UTF-8 is
    // passed over. With neither set the home is empty, so ~/x becomes /x.
    const struct {
        std::optional<std::string> home, profile;
        const char* path;
        const char* expanded;
    } cases[] = {
        {"/home/me", "/profile", "~", "/home/me"},
        {"/home/me", std::nullopt, "~/Notes", "/home/me/Notes"},
        {"/home/me", std::nullopt, "~bob/x", "/home/mebob/x"},
        {"/home/me", std::nullopt, "a/~/b", "a/~/b"},
        {"/home/me", std::nullopt, "", ""},
        {std::nullopt, "/profile", "~/x", "/profile/x"},
        {"/bad\xFF", "/profile", "~/x", "/profile/x"},
        {std::nullopt, std::nullopt, "~/x", "/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A new scope for each case, with both variables set or unset explicitly, so the machine's
        // own environment doesn't decide the result.
        EnvScope env;
        env.set("HOME", c.home).set("USERPROFILE", c.profile);
        EXPECT_EQ(expand_tilde(c.path), c.expanded);
    }
}

}  // namespace
