#pragma once
// The program's version, as the build names it (the project version in the
// top CMakeLists.txt). Everything that prints or sends a version asks here:
// the version option, the HTTP user agent, the export document, the MCP
// server's info and status, and the scripts' `version()`.

#include <string_view>

namespace quillery {

// "1.0.0" for this build.
std::string_view app_version();

}  // namespace quillery
