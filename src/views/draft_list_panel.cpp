#include "views/draft_list_panel.hpp"

#include <imgui.h>

#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/open_draft.hpp"

namespace quillery {

void draft_list_panel_ui(App& app) {
    std::optional<std::string> clicked;
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(app.rows.size()));
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const DraftSummary& row = app.rows[static_cast<std::size_t>(i)];
            ImGui::PushID(row.uuid.c_str());
            const std::string& title = row.title.empty() ? row.uuid : row.title;
            if (ImGui::Selectable(title.c_str(), row.uuid == app.draft.uuid)) clicked = row.uuid;
            ImGui::PopID();
        }
    }
    if (clicked && *clicked != app.draft.uuid) open_draft_by_uuid(app, *clicked);
}

}  // namespace quillery
