/*
 * Checks what the program does between its start and a command's own work: which words lead to
 * help, version, a subcommand or the window, and what each prints and returns. Most tests run the
 * program as a process on the fixture's data folder; the usage text and the command table are
 * checked by direct calls. The folder starts without a library, so the presence of drafts.sqlite
 * afterwards shows whether a start opened it. Later tests open that file themselves to see what
 * the start installed, or to make the installation fail beforehand.
 */
#include <gtest/gtest.h>

#include "cli/cli_fixture.hpp"
#include <set>

#include "cli/command_table.hpp"
#include "cli/usage.hpp"
#include "records/settings.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "store/settings_store.hpp"
#include "store/store.hpp"

using namespace quillery;
using quillery::testing::CliTest;

using EntryTest = CliTest;

// The words after the help word are ignored, even when one of them is a command.
TEST_F(EntryTest, HelpPrintsTheUsageTextWithOneFinalLineFeed) {
    for (const char* word : {"-h", "--help", "help"}) {
        const auto r = run({word, "new", "ignored"});
        EXPECT_EQ(r.status, 0) << word;
        EXPECT_EQ(r.out, usage_text() + "\n") << word;
        EXPECT_EQ(r.err, "") << word;
    }
}

TEST(UsageText, IsExactlyTheDocumentedText) {
    // Spelled out in full, since the help test compares the output with usage_text() itself and
    // would accept any change to it.
    EXPECT_EQ(usage_text(),
              "Quillery \u2014 quick capture and actions for text\n"
              "\n"
              "USAGE\n"
              "  quillery                      open the app\n"
              "  quillery new [text\u2026]          new draft (reads stdin when no text); --tag t --flag\n"
              "  quillery append <title|uuid> [text\u2026]   append (stdin when no text)\n"
              "  quillery search <query>       list matching drafts (search syntax as in the app)\n"
              "  quillery get <title|uuid>     print a draft\n"
              "  quillery url <quillery://\u2026>   run a URL-scheme command\n"
              "  quillery run <action> [title|uuid]     run an action\n"
              "  quillery import <file|folder> drafting-app JSON export, backups, .md/.txt files\n"
              "  quillery export-json <file>   everything as JSON\n"
              "  quillery export-md <folder>   one Markdown file per draft\n"
              "  quillery sync <folder>        two-way sync with a folder of Markdown files\n"
              "  quillery register-kova        add Quillery to Kova's MCP servers\n"
              "  quillery mcp                  MCP server on stdio (for Kova / agents)");
}

TEST(CommandTable, EveryWordFindsItsRowOnce) {
    // Collects the words of all rows, so a word listed twice is caught even when the two rows
    // differ.
    std::set<std::string_view> seen;
    for (const auto& command : cli::subcommands()) {
        ASSERT_FALSE(command.words.empty());
        for (const auto word : command.words) {
            EXPECT_TRUE(seen.insert(word).second) << word;
            // Compares addresses, not contents: the lookup must return the very row of the table,
            // which therefore has to stay in one place between calls.
            EXPECT_EQ(cli::find_subcommand(word), &command) << word;
        }
    }
    // The loop above cannot notice a word that was removed; this list can.
    for (const char* word : {"new", "create", "capture", "append", "prepend", "get", "show", "search", "list", "url",
                             "run", "import", "backup", "sync", "export-md", "export-json", "register-kova"}) {
        EXPECT_NE(cli::find_subcommand(word), nullptr) << word;
    }
    // Lookup is exact in case and takes no prefixes. "help" is answered without the table, so it
    // must not have a row.
    for (const char* word : {"", "New", "mcp", "help", "export"}) EXPECT_EQ(cli::find_subcommand(word), nullptr) << word;
}

// (The MCP server opens the library itself, as its first step.)
TEST_F(EntryTest, OnlySubcommandsOpenTheLibrary) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"help"}, {"--version"}, {"-x"}, {}}) {
        // The result is not looked at, because the empty list and "-x" try to open the window and
        // may fail; what counts is that no library file appears.
        run(args);
        EXPECT_FALSE(std::filesystem::exists(data_dir() / "drafts.sqlite")) << (args.empty() ? "" : args[0]);
    }
    // Even an unknown word opens the library before it is refused.
    EXPECT_EQ(run({"frobnicate"}).status, 1);
    EXPECT_TRUE(std::filesystem::exists(data_dir() / "drafts.sqlite"));
}

TEST_F(EntryTest, EverySubcommandStartInstallsTheBuiltinsOnce) {
    EXPECT_EQ(run({"frobnicate"}).status, 1);  // installed before the word is looked up
    // The second start finds the builtins present; installing them again would raise the counts
    // below.
    EXPECT_EQ(run({"search", "x"}).status, 0);
    auto store = open_store_at(data_dir() / "drafts.sqlite");
    ASSERT_TRUE(store) << store.error().long_form();
    EXPECT_EQ(load_actions(*store).value().size(), 32u);
    EXPECT_EQ(load_action_groups(*store).value().size(), 4u);
}

TEST_F(EntryTest, ASubcommandRunsEvenWhenTheBuiltinsCannotBeInstalled) {
    {
        // Opening the library here creates its tables, which the trigger needs before it can be
        // attached.
        auto store = open_store_at(data_dir() / "drafts.sqlite");
        ASSERT_TRUE(store) << store.error().long_form();
        // From now on each insert into action_groups aborts, so the program's installation fails
        // while drafts can still be written.
        ASSERT_TRUE(store->exec("CREATE TRIGGER refuse BEFORE INSERT ON action_groups "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    const auto r = run({"new", "hello"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The failed installation is not reported to the user either.
    EXPECT_EQ(r.err, "");
    auto store = open_store_at(data_dir() / "drafts.sqlite");
    ASSERT_TRUE(store);
    EXPECT_EQ(find_by_title(*store, "hello").value().size(), 1u);
    // The setting must stay absent after a failure, or the library would count as installed
    // without its builtins.
    EXPECT_FALSE(get_setting(*store, SETTING_DEFAULTS_INSTALLED).value());
}

TEST_F(EntryTest, VersionLine) {
    for (const char* word : {"-V", "--version"}) {
        const auto r = run({word});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "quillery 1.0.0\n");
    }
}

TEST_F(EntryTest, UnknownWordsFailWithTheHint) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Words are matched in their exact case, and an empty argument counts as an unknown command,
    // unlike no argument at all, which opens the window.
    const Case cases[] = {
        {{"frobnicate", "x"}, "quillery: unknown command \"frobnicate\" (try quillery help)\n"},
        {{"NEW"}, "quillery: unknown command \"NEW\" (try quillery help)\n"},
        {{""}, "quillery: unknown command \"\" (try quillery help)\n"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// The window itself is tested under a private X server (tests/window).
TEST_F(EntryTest, TheWindowRoleWithoutADisplayFailsWithOneClearLine) {
    // A first word with a leading dash that is not a known option leads to the window, and then a
    // command word after it, as in "-x new", is not run.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-psn_0_1"}, {"-x", "new"}}) {
        quillery::testing::RunOptions options;
        // Both variables are emptied so that a desktop on the test machine cannot be used by
        // accident.
        options.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
        const auto r = run_with(args, options);
        const std::string label = args.empty() ? "(none)" : args.front();
        EXPECT_EQ(r.status, 1) << label;
        EXPECT_EQ(r.out, "") << label;
        EXPECT_TRUE(r.err.starts_with("quillery: cannot open the window: ")) << label << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << label;
    }
}

// A reader that has gone ends the program quietly; output that cannot be
// written for any other reason is reported.
TEST_F(EntryTest, StandardOutputThatCannotBeWritten) {
    // An empty stdout_file leaves standard output where the fixture puts it.
    struct Case {
        bool close_stdout;
        std::string stdout_file;
        int status;
        std::string err;
    };
    // On Linux, each write to /dev/full fails with "No space left on device", which gives a write
    // error that is not a departed reader.
    const Case cases[] = {
        {true, "", 0, ""},
        {false, "/dev/full", 1, "quillery: writing to standard output: No space left on device\n"},
    };
    for (const auto& c : cases) {
        quillery::testing::RunOptions options;
        options.close_stdout = c.close_stdout;
        options.stdout_file = c.stdout_file;
        for (const char* word : {"--help", "--version"}) {
            const auto r = run_with({word}, options);
            EXPECT_EQ(r.signal, 0) << word;
            EXPECT_EQ(r.status, c.status) << word;
            EXPECT_EQ(r.err, c.err) << word;
        }
    }
}
