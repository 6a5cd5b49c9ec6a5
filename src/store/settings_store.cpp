#include "store/settings_store.hpp"

#include "base/text.hpp"

namespace quillery {

Result<std::optional<std::string>> get_setting(Store& store, std::string_view key) {
    auto stmt = TRY(store.prepare("SELECT value FROM settings WHERE key = ?"));
    stmt.bind(1, key);
    auto more = TRY(stmt.step());
    if (!more) return std::optional<std::string>();
    // A value that is not text, or text that is not UTF-8 (another program
    // wrote it), cannot be read as text: a row that cannot be mapped.
    auto value = stmt.row().get<std::string>(0);
    if (!value || !is_valid_utf8(*value)) return std::optional<std::string>();
    return std::optional(std::move(*value));
}

Result<void> set_setting(Store& store, std::string_view key, std::string_view value) {
    TRY(store.run(
        "INSERT INTO settings(key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value", key,
        value));
    return {};
}

void save_settings(Store& store, const Settings& settings) {
    std::string json;
    write_settings_json(settings, json);
    (void)set_setting(store, SETTING_UI_SETTINGS, json);
}

Settings load_settings(Store& store) {
    auto text = get_setting(store, SETTING_UI_SETTINGS);
    if (!text || !*text) return default_settings();
    auto settings = read_settings_json(**text);
    return settings ? std::move(*settings) : default_settings();
}

}  // namespace quillery
