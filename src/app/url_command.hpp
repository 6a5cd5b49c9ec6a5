#pragma once
// "quillery://" URL commands run inside the window: the IPC request `url`
// and the window's own links come here.

#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quillery {

struct App;

// The command's JSON result; a failure is {"ok": false, "error": text}.
nlohmann::json run_url_command(App& app, std::string_view url);

}  // namespace quillery
