#include "records/settings.hpp"

#include <cmath>

#include "records/settings_json.hpp"

namespace quillery {

Settings default_settings() { return Settings{}; }

void write_settings_json(const Settings& settings, std::string& out) {
    // A value that is not finite would be written as null, and a null makes
    // the whole record unreadable: such a field is written as its default.
    Settings finite = settings;
    const Settings defaults = default_settings();
    for (auto member : {&Settings::font_size, &Settings::line_height, &Settings::max_width, &Settings::zoom,
                        &Settings::list_width, &Settings::actions_width}) {
        if (!std::isfinite(finite.*member)) finite.*member = defaults.*member;
    }
    write_record(out, finite);
}

Result<Settings> read_settings_json(std::string_view text) { return read_json_text<Settings>(text); }

}  // namespace quillery
