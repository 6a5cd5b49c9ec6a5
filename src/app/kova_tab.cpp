/*
 * Gathers what the Kova tab shows from the settings table, the executable lookup and the
 * registration check, and writes single settings back. Nothing is cached here: each
 * read_kova_tab() call asks the store again, so a write shows up only through the next read.
 */
#include "app/kova_tab.hpp"

#include "base/text.hpp"
#include "kova/kova.hpp"
#include "kova_register/kova_register.hpp"
#include "records/settings.hpp"
#include "store/settings_store.hpp"

namespace quillery {

namespace {

std::optional<std::string> read_key(Store& store, std::string_view key) {
    // Two layers can be empty: a failed read ends here, while an absent key comes out as the inner
    // empty optional. Callers see no difference and use their defaults.
    auto value = get_setting(store, key);
    if (!value) return std::nullopt;
    return std::move(*value);
}

}  // namespace

KovaTab read_kova_tab(Store& store) {
    KovaTab tab;
    if (auto found = find_kova_executable(store)) tab.found = to_valid_utf8(found->native());
    tab.path = read_key(store, SETTING_KOVA_PATH).value_or("");
    tab.permissions = read_key(store, SETTING_KOVA_PERMISSIONS).value_or("ask");
    const auto allow = read_key(store, SETTING_MCP_ALLOW_ANY_ACTION);
    // Other text, such as "yes" or "TRUE", counts as off.
    tab.allow_any_action = allow && (*allow == "true" || *allow == "1");
    tab.registered = kova_registered();
    return tab;
}

std::string kova_found_line(const KovaTab& tab) {
    if (tab.found) return "\uE226  Kova found: " + *tab.found;
    return "\uE193  Kova not found";
}

void write_kova_path(Store& store, std::string_view path) { ignore_result(set_setting(store, SETTING_KOVA_PATH, path)); }

void write_kova_permissions(Store& store, std::string_view value) {
    ignore_result(set_setting(store, SETTING_KOVA_PERMISSIONS, value));
}

void write_allow_any_action(Store& store, bool on) {
    ignore_result(set_setting(store, SETTING_MCP_ALLOW_ANY_ACTION, on ? "1" : "0"));
}

std::string kova_register_status(const Result<std::string>& outcome) {
    if (outcome) return to_valid_utf8(*outcome);
    return to_valid_utf8("Couldn't register: " + outcome.error().long_form());
}

}  // namespace quillery
