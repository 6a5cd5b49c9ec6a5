#include "app/url_command.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "app/report.hpp"
#include "url/scheme_url.hpp"

namespace quillery {

namespace {

nlohmann::json failure(std::string text) { return nlohmann::json{{"error", std::move(text)}, {"ok", false}}; }

}  // namespace

nlohmann::json run_url_command(App& app, std::string_view url) {
    const auto command = parse_scheme_url(url);
    if (!command) return failure("not a quillery:// URL");
    if (command->action == "getCurrentDraft") return current_draft_info(app);
    return failure("unknown action " + command->action);
}

}  // namespace quillery
