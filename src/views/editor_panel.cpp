#include "views/editor_panel.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include "app/app.hpp"
#include "base/text.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

struct Selection {
    int start = 0, end = 0;  // bytes
};

int read_selection(ImGuiInputTextCallbackData* data) {
    auto* selection = static_cast<Selection*>(data->UserData);
    selection->start = data->SelectionStart;
    selection->end = data->SelectionEnd;
    if (data->SelectionStart == data->SelectionEnd) selection->start = selection->end = data->CursorPos;
    return 0;
}

}  // namespace

void editor_panel_ui(App& app) {
    if (app.focus_editor) {
        ImGui::SetKeyboardFocusHere();
        app.focus_editor = false;
    }
    Selection selection;
    const bool changed = ImGui::InputTextMultiline("##editor", &app.draft.content, ImGui::GetContentRegionAvail(),
                                                   ImGuiInputTextFlags_CallbackAlways, read_selection, &selection);
    if (ImGui::IsItemActive()) {
        const std::string& text = app.draft.content;
        const auto [from, to] = std::minmax(selection.start, selection.end);
        app.sel_start = char_count(std::string_view(text).substr(0, static_cast<std::size_t>(from)));
        app.sel_len = char_count(std::string_view(text).substr(static_cast<std::size_t>(from),
                                                               static_cast<std::size_t>(to - from)));
    }
    if (changed) {
        app.draft.modified_at = app.store->now();
        app.dirty = true;
        app.last_edit = app.clock.now();
    }
}

}  // namespace quillery
