#include "store/settings_store.hpp"

#include "base/text.hpp"

namespace quillery {

std::optional<std::string> get_setting(Store& store, std::string_view key) {
    auto stmt = store.prepare("SELECT value FROM settings WHERE key = ?");
    if (!stmt) return std::nullopt;
    stmt->bind(1, key);
    auto value = stmt->scalar<std::string>();
    // Text that is not UTF-8 cannot be read as text.
    if (!value || !*value || !is_valid_utf8(**value)) return std::nullopt;
    return std::move(*value);
}

Result<void> set_setting(Store& store, std::string_view key, std::string_view value) {
    auto r = store.run(
        "INSERT INTO settings(key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value", key,
        value);
    if (!r) return fail(r.error());
    return {};
}

void save_settings(Store& store, const Settings& settings) {
    std::string json;
    write_settings_json(settings, json);
    (void)set_setting(store, SETTING_UI_SETTINGS, json);
}

Settings load_settings(Store& store) {
    auto text = get_setting(store, SETTING_UI_SETTINGS);
    if (!text) return default_settings();
    auto settings = read_settings_json(*text);
    return settings ? std::move(*settings) : default_settings();
}

}  // namespace quillery
