#pragma once
// Which role the process plays, decided by its first argument alone.

#include <string>
#include <vector>

namespace quillery {

enum class Role { Window, Help, Version, Mcp, Subcommand };

struct RoleChoice {
    Role role = Role::Window;
    // For Role::Subcommand: the command word and its arguments. A scheme URL
    // becomes the word "url" with the URL as its only argument.
    std::string command;
    std::vector<std::string> args;
};

// `args` are the process arguments after the program's own path.
RoleChoice choose_role(const std::vector<std::string>& args);

}  // namespace quillery
