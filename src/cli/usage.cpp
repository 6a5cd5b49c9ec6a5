#include "cli/usage.hpp"

namespace quillery {

const std::string_view USAGE_TEXT =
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
    "  quillery mcp                  MCP server on stdio (for Kova / agents)";

}  // namespace quillery
