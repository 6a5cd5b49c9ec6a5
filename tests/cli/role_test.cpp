/*
 * Feeds a table of argument lists to choose_role and compares the role, the command and the
 * leftover arguments it returns. In these rows the first argument alone picks the role, and an
 * empty list means the window.
 */
#include <gtest/gtest.h>

#include "cli/role.hpp"

using namespace quillery;

TEST(Role, FirstArgumentDecides) {
    using V = std::vector<std::string>;
    struct Case {
        V args;
        Role role;
        std::string command;
        V rest;
    };
    // Letter case counts, so "HELP" is a subcommand and "-v" is not the version switch. A scheme
    // URL becomes the argument of the command "url" and what follows it is dropped.
    const Case cases[] = {
        {{}, Role::Window, "", {}},
        {{"-h"}, Role::Help, "", {}},
        {{"--help", "new", "x"}, Role::Help, "", {}},
        {{"help"}, Role::Help, "", {}},
        {{"HELP"}, Role::Subcommand, "HELP", {}},
        {{"-V"}, Role::Version, "", {}},
        {{"--version"}, Role::Version, "", {}},
        {{"-v"}, Role::Window, "", {}},
        {{"-psn_0_12345", "new"}, Role::Window, "", {}},
        {{"-"}, Role::Window, "", {}},
        {{"mcp", "extra"}, Role::Mcp, "", {}},
        {{"quillery://create?text=a", "more"}, Role::Subcommand, "url", {"quillery://create?text=a"}},
        {{"url", "quillery://get"}, Role::Subcommand, "url", {"quillery://get"}},
        {{"quillery:create"}, Role::Subcommand, "quillery:create", {}},
        {{"new", "--tag", "a", "text"}, Role::Subcommand, "new", {"--tag", "a", "text"}},
        {{"", "x"}, Role::Subcommand, "", {"x"}},
    };
    for (const auto& c : cases) {
        const auto got = choose_role(c.args);
        // front() on an empty vector is undefined, so the row without arguments needs its own
        // label.
        const std::string label = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(got.role, c.role) << label;
        EXPECT_EQ(got.command, c.command) << label;
        EXPECT_EQ(got.args, c.rest) << label;
    }
}
