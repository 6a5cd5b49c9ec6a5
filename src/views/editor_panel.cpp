#include "views/editor_panel.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <string>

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
    // While the field is being edited the toolkit keeps its own copy of the
    // text and would write it back over a change made elsewhere (a reload,
    // another draft opened): such a change restarts the edit on the new text.
    static std::string last_seen;
    const ImGuiID id = ImGui::GetID("##editor");
    if (ImGui::GetActiveID() == id && app.draft.content != last_seen) {
        ImGui::ClearActiveID();
        app.focus_editor = true;
    }
    if (app.focus_editor) {
        ImGui::SetKeyboardFocusHere();
        app.focus_editor = false;
    }
    Selection selection;
    // The field shows the editor area's own fill.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    const bool changed = ImGui::InputTextMultiline("##editor", &app.draft.content, ImGui::GetContentRegionAvail(),
                                                   ImGuiInputTextFlags_CallbackAlways, read_selection, &selection);
    ImGui::PopStyleColor();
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
    last_seen = app.draft.content;
}

}  // namespace quillery
