#pragma once
// The settings table: single text values under their keys (names in
// records/settings.hpp), and the Settings record under "ui_settings".

#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "records/settings.hpp"
#include "store/store.hpp"

namespace quillery {

// The stored text; nothing when the key is absent or its value is not UTF-8
// text (another program wrote it). A database error is returned.
Result<std::optional<std::string>> get_setting(Store& store, std::string_view key);
// Inserts the key or replaces its value.
Result<void> set_setting(Store& store, std::string_view key, std::string_view value);

// Writes the whole record under "ui_settings"; a store error is dropped (the
// next save writes the record again).
void save_settings(Store& store, const Settings& settings);
// The record under "ui_settings"; the whole default record when it is absent
// or fails to read in any way (the window starts with defaults rather than
// not at all).
Settings load_settings(Store& store);

}  // namespace quillery
