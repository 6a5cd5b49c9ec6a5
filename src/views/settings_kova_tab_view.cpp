// The Settings window's Kova tab: read afresh every frame it is drawn.

#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

#include "app/app.hpp"
#include "app/kova_tab.hpp"
#include "app/settings_tasks.hpp"
#include "kova_register/kova_register.hpp"
#include "paths/paths.hpp"
#include "views/settings_parts.hpp"
#include "views/settings_window_view.hpp"

namespace quillery {

using settings_parts::coloured_text;
using settings_parts::pt;

namespace {

// The input reports every change of the text, so the path is written to the store with each
// keystroke and there is no separate step to save it.
void kova_path_row_ui(std::string& path, App& app) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Kova path");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(pt(300));
    if (ImGui::InputTextWithHint("##kova_path", "~/.kova/bin/kova", &path)) write_kova_path(*app.store, path);
}

void kova_permissions_row_ui(const std::string& permissions, App& app) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("\"Send to Kova\" steps run with");
    for (const KovaPermissionChoice& choice : KOVA_PERMISSION_CHOICES) {
        ImGui::SameLine();
        // The toolkit needs a null-terminated label, which the string provides.
        const std::string label(choice.label);
        // A radio button reports a click even when it is already chosen; the second test spares
        // the store a write of the same value.
        if (ImGui::RadioButton(label.c_str(), permissions == choice.value) && permissions != choice.value)
            write_kova_permissions(*app.store, choice.value);
    }
}

void kova_register_row_ui(std::string& status, bool registered, Rgba good, App&, const SettingsServices& services) {
    // The decision made before the click: a first registration shows its
    // note from the next frame on.
    if (ImGui::Button(registered ? "Re-register with Kova" : "Register with Kova"))
        status = kova_register_status(register_with_kova());
    if (registered) {
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        coloured_text("\uE06C registered as \"quillery\"", good);
    }
    ImGui::SameLine();
    // Opened through the given opener, in the background, so the frame does not wait for it.
    if (ImGui::Button("Audit log")) open_in_background(services.opener, (app_data_dir() / "mcp-audit.log").native());
}

}  // namespace

// The tab keeps no copy of its settings between frames: it reads them from the store, lets the
// rows edit that fresh copy, and the rows write changes straight back. A write therefore shows
// from the next read on, and a row that failed to write would lose its edit after one frame.
void kova_tab_ui(SettingsWindowState& state, App& app, const SettingsColours& colours,
                 const SettingsServices& services) {
    KovaTab tab = read_kova_tab(*app.store);
    coloured_text(kova_found_line(tab), tab.found ? colours.good : colours.bad);
    kova_path_row_ui(tab.path, app);
    kova_permissions_row_ui(tab.permissions, app);
    // The checkbox flips this local value, which is then written to the store.
    bool allow = tab.allow_any_action;
    if (ImGui::Checkbox("Let AI agents run any action (including script, shell, HTTP and file steps)", &allow))
        write_allow_any_action(*app.store, allow);
    ImGui::Separator();
    coloured_text(KOVA_MCP_NOTE, colours.muted, true);
    kova_register_row_ui(state.status, tab.registered, colours.good, app, services);
}

}  // namespace quillery
