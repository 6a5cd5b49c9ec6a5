/*
 * Picks the process role from the first argument, falling back to the window when there is none.
 * Exact words and the URL prefix are tested first, then a leading dash, and whatever remains is
 * taken as a subcommand word without checking that it exists; run_command rejects unknown ones.
 */
#include "cli/role.hpp"

namespace quillery {

RoleChoice choose_role(const std::vector<std::string>& args) {
    RoleChoice choice;
    if (args.empty()) return choice;  // window
    const std::string& first = args.front();
    if (first == "-h" || first == "--help" || first == "help") {
        choice.role = Role::Help;
    } else if (first == "-V" || first == "--version") {
        choice.role = Role::Version;
    } else if (first == "mcp") {
        choice.role = Role::Mcp;
    } else if (first.starts_with("quillery://")) {
        choice.role = Role::Subcommand;
        choice.command = "url";
        choice.args = {first};
    } else if (first.starts_with("-")) {
        choice.role = Role::Window;  // e.g. the process-serial argument a launcher may pass
    } else {
        choice.role = Role::Subcommand;
        choice.command = first;
        choice.args.assign(args.begin() + 1, args.end());
    }
    return choice;
}

}  // namespace quillery
