// The one rule by which text is added to a draft, with each caller's
// line-feed handling: a table of callers, contents and expected results.

#include <gtest/gtest.h>

#include <string>

#include "domain/add_text.hpp"

namespace quillery {
namespace {

TEST(AddText, EachCallersRule) {
    struct Case {
        const char* name;
        AddText how;
        std::string content;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        // The command line: trailing white space goes, one line feed joins.
        {"command line append", command_line_add_text(false), "Hello  ", "World \n", "Hello\nWorld"},
        {"command line append to empty", command_line_add_text(false), "", "x", "\nx"},
        {"command line append of nothing", command_line_add_text(false), "a\n\n", "", "a\n"},
        {"command line prepend", command_line_add_text(true), "body", "x \n", "x\nbody"},
        {"command line prepend to empty", command_line_add_text(true), "", "x", "x\n"},
        // The window's URL commands.
        {"url prepend to empty", url_add_text(true), "", "x", "x\n"},
        {"url append to empty", url_add_text(false), "", "x", "x"},
        {"url append", url_add_text(false), "a", "x", "a\nx"},
        {"url prepend", url_add_text(true), "a\nb", "x", "x\na\nb"},
        // The append_to_draft step on another draft.
        {"step prepend, no line feed", step_add_text(true, "\n"), "Title", "x", "Title\nx\n"},
        {"step prepend keeps a carriage return", step_add_text(true, " "), "T\r\nrest", "x", "T\r\nx rest"},
        {"step prepend to empty", step_add_text(true, "--"), "", "x", "\nx--"},
        {"step append", step_add_text(false, "--"), "a", "x", "a--x"},
        {"step append to empty", step_add_text(false, "--"), "", "x", "x"},
        // The step on the run's own draft: always joined.
        {"own draft prepend", step_own_draft_add_text(true, "\n"), "old", "x", "x\nold"},
        {"own draft append to empty", step_own_draft_add_text(false, "--"), "", "x", "--x"},
        // The window's quick capture into a draft.
        {"window prepend", window_add_text(true), "T\nrest", "x", "T\nx\nrest"},
        {"window prepend single line", window_add_text(true), "T", "x", "T\nx"},
        {"window append", window_add_text(false), "a \n", "x", "a\nx"},
        {"window append to empty", window_add_text(false), "", "x", "\nx"},
        // The agents' append_to_draft.
        {"agent append to empty", agent_add_text(false, "\n"), "", "X", "X"},
        {"agent prepend to empty", agent_add_text(true, "--"), "", "X", "X"},
        {"agent prepend below the title", agent_add_text(true, "\n"), "Title\nBody", "X", "Title\nX\nBody"},
        {"agent prepend to one line ignores the separator", agent_add_text(true, "--"), "Title", "X", "Title\nX"},
        {"agent append with separator", agent_add_text(false, " | "), "a", "b", "a | b"},
        {"agent append with empty separator", agent_add_text(false, ""), "a", "b", "ab"},
        {"agent text kept untrimmed", agent_add_text(false, "\n"), "a ", " b ", "a \n b "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(add_text(c.content, c.text, c.how), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace quillery
