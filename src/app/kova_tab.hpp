#pragma once
// The Kova tab of the Settings window without the toolkit: what it shows,
// read afresh each frame it is drawn (nothing is kept between frames), and
// what its controls write to the settings table.
//
//     KovaTab tab = read_kova_tab(*app.store);
//     if (path_field_changed) write_kova_path(*app.store, tab.path);

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace quillery {

class Store;

// "Send to Kova" permission radios: label and stored value.
struct KovaPermissionChoice {
    std::string_view label;
    std::string_view value;
};
inline constexpr std::array<KovaPermissionChoice, 3> KOVA_PERMISSION_CHOICES{
    {{"Ask first", "ask"}, {"Default approvals", "auto"}, {"Full access", "full"}}};

inline constexpr std::string_view KOVA_MCP_NOTE =
    "Kova reaches Quillery through its MCP server (`quillery mcp`): search, read, capture, append, tag, archive and "
    "run actions. Every change is logged.";

struct KovaTab {
    std::optional<std::string> found;  // the Kova tool's path as text; none: not found
    std::string path;                  // key kova_path; absent or unreadable: empty
    std::string permissions;           // key kova_permissions; absent or unreadable: "ask"
    bool allow_any_action = false;     // key mcp_allow_any_action is exactly "true" or "1"
    bool registered = false;           // Kova's settings file lists this program
};

KovaTab read_kova_tab(Store& store);

// "{glyph}  Kova found: {path}" or "{glyph}  Kova not found".
std::string kova_found_line(const KovaTab& tab);

// The controls' writes; a write that fails is ignored (the next frame shows
// the stored value again).
void write_kova_path(Store& store, std::string_view path);
void write_kova_permissions(Store& store, std::string_view value);
void write_allow_any_action(Store& store, bool on);

// The status line after "Register with Kova": the registration's message, or
// "Couldn't register: {error with causes}".
std::string kova_register_status(const Result<std::string>& outcome);

}  // namespace quillery
