/*
 * Builds the usage text from the subcommand table on the first call and keeps it for the rest of
 * the process, so the returned reference stays valid; the version line is made anew on each call.
 */
#include "cli/usage.hpp"

#include <string>

#include "cli/command_table.hpp"
#include "base/version.hpp"

namespace quillery {

const std::string& usage_text() {
    static const std::string text = [] {
        std::string out =
            "Quillery \u2014 quick capture and actions for text\n"
            "\n"
            "USAGE\n"
            "  quillery                      open the app\n";
        for (const auto& command : cli::subcommands()) {
            // A command with an empty usage gets no line.
            if (command.usage.empty()) continue;
            out += "  ";
            out += command.usage;
            out += '\n';
        }
        out += "  quillery mcp                  MCP server on stdio (for Kova / agents)";
        return out;
    }();
    return text;
}

std::string version_line() { return "quillery " + std::string(app_version()); }

}  // namespace quillery
