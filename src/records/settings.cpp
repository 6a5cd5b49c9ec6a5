#include "records/settings.hpp"

#include "records/settings_json.hpp"

namespace quillery {

Settings default_settings() { return Settings{}; }

void write_settings_json(const Settings& settings, std::string& out) { write_record(out, settings); }

Result<Settings> read_settings_json(std::string_view text) { return read_json_text<Settings>(text); }

}  // namespace quillery
