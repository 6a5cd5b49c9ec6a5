#include "cli/entry.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "builtins/builtins.hpp"
#include "cli/commands.hpp"
#include "cli/output.hpp"
#include "cli/role.hpp"
#include "cli/usage.hpp"
#include "mcp/server.hpp"

namespace quillery {

namespace {

int report(const Error& error) {
    std::fflush(stdout);
    const std::string line = "quillery: " + error.long_form() + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 1;
}

// Standard output that could not be written (a full disk, a failing device)
// turns a success into a failure; whatever the command changed in the library
// is already committed by then. A reader that has gone (`quillery list | head
// -1`) has taken what it wanted: that ends the command quietly, as it would
// end any other tool in a pipeline.
int finish_output() {
    if (std::fflush(stdout) != 0) note_stdout_failure();
    if (stdout_write_error() == 0 && std::ferror(stdout)) stdout_write_error() = EIO;
    if (stdout_write_error() == EPIPE) return 0;
    if (stdout_write_error() != 0) {
        return report(Error(std::string("writing to standard output: ") + std::strerror(stdout_write_error())));
    }
    return 0;
}

}  // namespace

int dispatch_args(int argc, char** argv, const WindowStarter& start_window) {
    // A reader that goes away must not kill the process halfway through its work.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const RoleChoice choice = choose_role(args);

    switch (choice.role) {
        case Role::Help:
            print_out(usage_text());
            print_out("\n");
            return finish_output();
        case Role::Version:
            print_out(version_line());
            print_out("\n");
            return finish_output();
        case Role::Mcp:
            return serve_mcp_stdio();
        case Role::Window:
            if (!start_window) return report(Error("the window is not available in this build"));
            if (auto done = start_window(); !done) return report(done.error());
            return 0;
        case Role::Subcommand:
            break;
    }
    auto store = open_store();
    if (!store) return report(store.error());
    // A library that cannot take the built-in actions is still usable: the
    // subcommand runs without them, and the next start tries again.
    ignore_result(install_default_actions(*store));
    if (auto done = run_command(choice.command, choice.args, std::move(*store)); !done) {
        return report(done.error());
    }
    return finish_output();
}

}  // namespace quillery
