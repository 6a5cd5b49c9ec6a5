#pragma once
// Registration with the Kova app: adds this program to the MCP servers of
// Kova's settings file ("~/.kova/user-settings.json"), as a server started
// with the argument "mcp" on standard input and output, or brings an existing
// entry up to date.
//
//     auto message = register_with_kova();
//     if (!message) return fail(message.error());
//     print(*message);  // "Registered Quillery with Kova (backup: …). Restart Kova chats to pick it up."
//
// The edit changes nothing when the entry is already right. Otherwise it
// first copies the old file to "user-settings.json.bak.quillery-YYYYmmdd-HHMMSS"
// and then replaces the file through "user-settings.json.tmp" and a rename, so
// an interrupted registration leaves the old or the new file, never a part.
// Both side files get the settings file's permission bits before anything is
// written to them: the file may hold credentials.

#include <filesystem>
#include <optional>
#include <string>

#include "base/error.hpp"

namespace quillery {

// ".kova/user-settings.json" in the home folder (HOME, else USERPROFILE);
// none when there is no home folder.
std::optional<std::filesystem::path> kova_settings_path();

// The command Kova should start: the installed app's executable when it
// exists, else this running executable's path (invalid UTF-8 replaced), else
// the bare name "quillery".
std::string kova_server_command();

// Whether the settings file lists this program: its "mcp" member has a
// "servers" array holding an object whose "id" is "quillery", enabled or not.
// A missing or unreadable file, text that is not JSON or any other shape is
// not registered.
bool kova_registered_at(const std::filesystem::path& settings);
// The same for kova_settings_path(); false without a home folder.
bool kova_registered();

// Registers with the settings file at kova_settings_path() and the command
// kova_server_command(); returns the message for the user.
Result<std::string> register_with_kova();

// The same with a given settings file and command.
Result<std::string> register_with_kova_at(const std::filesystem::path& settings, const std::string& command);

}  // namespace quillery
