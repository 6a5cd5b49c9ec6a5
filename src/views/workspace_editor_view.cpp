/*
 * Edits a workspace in place through a two-column table of fields, then counts the drafts that
 * match it and offers the buttons. The fields run before the count, so the number is taken from
 * the values as edited in the same frame. Widgets write straight into the Workspace they are
 * given, which is why the caller passes a copy it can drop. Saving and deleting are reported
 * through flags, while moving a workspace up or down acts at once. The choice menus are split from
 * their combos, and each must be called while its combo is open.
 */
#include "views/workspace_editor_view.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cmath>
#include <memory>

#include "app/app.hpp"
#include "app/workspace_editor.hpp"
#include "domain/tags.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"
#include "views/list_header_view.hpp"

namespace quillery {

namespace {

// Both the combo's preview and its menu read this table, so their labels agree, and the menu
// follows its order. SortBy::Size appears as "Length".
constexpr std::pair<const char*, SortBy> SORTS[] = {{"Modified", SortBy::Modified}, {"Created", SortBy::Created},
                                                    {"Accessed", SortBy::Accessed}, {"Title", SortBy::Title},
                                                    {"Length", SortBy::Size}};

const char* sort_label(SortBy sort) {
    for (const auto& [label, value] : SORTS)
        if (value == sort) return label;
    return "Modified";
}

std::string tab_label(Tab tab) {
    // Falls back to "Inbox" for a tab that is not in FOLDER_TABS, so the combo and the count line
    // have a name to show.
    for (const FolderTab& t : FOLDER_TABS)
        if (t.tab == tab) return std::string(t.name);
    return "Inbox";
}

// Puts the list's text back into the active field's own buffer once the
// buffer says nothing more than the list (the edit was taken): the comma
// typed after a tag, or upper case, vanishes in the next frame.
int rewrite_from_list(ImGuiInputTextCallbackData* data) {
    // UserData is the list that tag_field_ui passes in, so the two must agree on its type.
    const auto& tags = *static_cast<const std::vector<std::string>*>(data->UserData);
    const std::string_view shown(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    const std::string wanted = tag_field_text(tags);
    if (shown != wanted && split_tags(shown) == tags) {
        // An active field edits ImGui's own buffer, so the text has to be changed through the
        // callback data; these calls also keep the length and cursor in step.
        data->DeleteChars(0, data->BufTextLen);
        data->InsertChars(0, wanted.data(), wanted.data() + wanted.size());
    }
    return 0;
}

// Starts a row and leaves the cursor in its second column, so the control must be submitted right
// after this call.
void setting_label(const char* label) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(label);
    ImGui::TableNextColumn();
}

void day_slider(const char* id, std::uint32_t& days) {
    int value = static_cast<int>(days);
    const std::string format = any_time_formatter(days) + " days";
    // The value box shows our text; '%' has no place in it.
    std::string escaped;
    for (char c : format) escaped += c == '%' ? std::string("%%") : std::string(1, c);
    if (ImGui::SliderInt(id, &value, 0, 365, escaped.c_str(), ImGuiSliderFlags_AlwaysClamp))
        days = static_cast<std::uint32_t>(std::clamp(value, 0, 365));
}

}  // namespace

std::string any_time_formatter(std::uint32_t days) { return days == 0 ? "any time" : std::to_string(days); }

bool tag_field_ui(const char* id, const char* hint, std::vector<std::string>& tags) {
    // Built afresh from the list each frame; between frames the list is the only lasting copy,
    // apart from ImGui's buffer for the field being edited.
    std::string text = tag_field_text(tags);
    ImGui::SetNextItemWidth(WIDE_FIELD * points_scale());
    // The callback runs inside this call, so handing it the address of the caller's list is
    // enough.
    if (!ImGui::InputTextWithHint(id, hint, &text, ImGuiInputTextFlags_CallbackAlways, rewrite_from_list, &tags))
        return false;
    set_tags_from_field(tags, text);
    return true;
}

void workspace_editor_ui(Workspace& workspace, const Palette& palette, App& app, bool& save, bool& remove) {
    workspace_fields_ui(workspace, palette.text(), app.groups);
    // Made on first use and kept in the app, so the same counter serves the following frames.
    if (!app.workspace_counter) app.workspace_counter = std::make_shared<WorkspaceCounter>();
    const std::uint64_t count = app.workspace_counter->count(app, workspace);
    const std::string line = std::to_string(count) + " drafts in " + tab_label(workspace.tab) + " match";
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette.text_muted()));
    ImGui::TextUnformatted(line.c_str());
    ImGui::PopStyleColor();
    workspace_buttons_ui(palette, save, app, workspace, remove);
}

void workspace_fields_ui(Workspace& workspace, Rgba ring, const std::vector<ActionGroup>& groups) {
    const float s = points_scale();
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(6 * s, 4 * s));  // 12 between columns, 8 between rows
    if (!ImGui::BeginTable("ws-fields", 2)) {
        // The style variable was pushed before the table, so this early return has to pop it too.
        // EndTable belongs only to a BeginTable that returned true.
        ImGui::PopStyleVar();
        return;
    }
    // The fixed column fits itself to the labels, and the stretching one gives the controls the
    // remaining width.
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("control", ImGuiTableColumnFlags_WidthStretch);
    setting_label("Name");
    ImGui::InputText("##name", &workspace.name);
    setting_label("Colour");
    colour_swatches_ui(workspace.color, ring);
    setting_label("Search");
    ImGui::SetNextItemWidth(WIDE_FIELD * s);
    ImGui::InputTextWithHint("##query", "e.g. meeting -tag:done created:<30d", &workspace.query);
    setting_label("Tags");
    tag_field_ui("##tags", "work, clients (nested tags included)", workspace.tags);
    // The empty label puts the tag mode choice in the control column, directly beneath the tags it
    // applies to.
    setting_label("");
    tag_mode_choice_ui(workspace);
    setting_label("Exclude tags");
    tag_field_ui("##exclude", "", workspace.exclude_tags);
    setting_label("Flagged");
    flag_filter_choice_ui(workspace.flag);
    setting_label("Created within");
    day_slider("##created", workspace.created_days);
    setting_label("Modified within");
    day_slider("##modified", workspace.modified_days);
    setting_label("Sort");
    sort_choice_ui(workspace);
    setting_label("Open on");
    open_tab_menu_ui(workspace.tab);
    setting_label("Action group");
    action_group_choice_ui(workspace, groups);
    setting_label("New drafts get tags");
    tag_field_ui("##default-tags", "", workspace.default_tags);
    ImGui::EndTable();
    ImGui::PopStyleVar();
}

// `color` holds an index into ACCENT_COLOURS, not a colour value. An index beyond the palette
// simply leaves every swatch without a ring.
void colour_swatches_ui(std::uint64_t& color, Rgba ring) {
    const float s = points_scale();
    ImDrawList* painter = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < ACCENT_COLOURS.size(); ++i) {
        // All swatches use the same button name, so the index has to make their ids distinct.
        ImGui::PushID(static_cast<int>(i));
        if (i > 0) ImGui::SameLine();
        const ImVec2 at = ImGui::GetCursorScreenPos();
        if (ImGui::InvisibleButton("swatch", ImVec2(18 * s, 18 * s))) color = i;
        // Rounded to whole pixels: at x = 10.3 with a scale of 1.25 the centre is 10.3 + 11.25 =
        // 21.55, drawn at 22.
        const ImVec2 centre(std::round(at.x + 9 * s), std::round(at.y + 9 * s));
        painter->AddCircleFilled(centre, 7 * s, to_imgui(ACCENT_COLOURS[i]), 24);
        // Tested after the button, so the ring moves to a clicked swatch in the same frame.
        if (color == i) painter->AddCircle(centre, 9 * s, to_imgui(ring), 24, 1.5f * s);
        ImGui::PopID();
    }
}

void tag_mode_choice_ui(Workspace& workspace) {
    if (ImGui::RadioButton("All of them", workspace.tag_mode == TagMode::All)) workspace.tag_mode = TagMode::All;
    ImGui::SameLine();
    if (ImGui::RadioButton("Any of them", workspace.tag_mode == TagMode::Any)) workspace.tag_mode = TagMode::Any;
    ImGui::SameLine();
    // Independent of the two radio buttons: ticking it leaves the tag mode and the tags untouched.
    ImGui::Checkbox("Untagged only", &workspace.untagged_only);
}

void flag_filter_choice_ui(FlagFilter& flag) {
    constexpr std::pair<const char*, FlagFilter> CHOICES[] = {
        {"Any", FlagFilter::Any}, {"Flagged", FlagFilter::Flagged}, {"Unflagged", FlagFilter::Unflagged}};
    for (std::size_t i = 0; i < std::size(CHOICES); ++i) {
        if (i > 0) ImGui::SameLine();
        if (ImGui::RadioButton(CHOICES[i].first, flag == CHOICES[i].second)) flag = CHOICES[i].second;
    }
}

void sort_choice_ui(Workspace& workspace) {
    ImGui::SetNextItemWidth(120 * points_scale());
    // The body and EndCombo run only while the popup is open; calling EndCombo after a false
    // result breaks ImGui's window stack.
    if (ImGui::BeginCombo("##ws-sort", sort_label(workspace.sort))) {
        sort_menu_ui(workspace.sort);
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    ImGui::Checkbox("Descending", &workspace.sort_desc);
    ImGui::SameLine();
    ImGui::Checkbox("Pinned first", &workspace.pinned_first);
}

void sort_menu_ui(SortBy& sort) {
    for (const auto& [label, value] : SORTS)
        if (ImGui::Selectable(label, sort == value)) sort = value;
}

void open_tab_menu_ui(Tab& tab) {
    if (!ImGui::BeginCombo("##ws-tab", tab_label(tab).c_str())) return;
    for (const FolderTab& t : FOLDER_TABS)
        if (ImGui::Selectable(std::string(t.name).c_str(), tab == t.tab)) tab = t.tab;
    ImGui::EndCombo();
}

// Two separate choices share one menu: the first combo sets action_group, the one after "bar:"
// sets action_bar_group. Their ids differ, so opening one does not open the other.
void action_group_choice_ui(Workspace& workspace, const std::vector<ActionGroup>& groups) {
    const float width = 140 * points_scale();
    ImGui::SetNextItemWidth(width);
    if (ImGui::BeginCombo("##ws-ag", group_choice_label(groups, workspace.action_group).c_str())) {
        action_group_menu_ui(workspace.action_group, groups);
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    ImGui::TextUnformatted("bar:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(width);
    if (ImGui::BeginCombo("##ws-abg", group_choice_label(groups, workspace.action_bar_group).c_str())) {
        action_group_menu_ui(workspace.action_bar_group, groups);
        ImGui::EndCombo();
    }
}

void action_group_menu_ui(std::optional<std::string>& value, const std::vector<ActionGroup>& groups) {
    // An empty optional stands for "Keep current", and it equals no group's uuid below, so no
    // group is marked then.
    if (ImGui::Selectable("Keep current", !value)) value.reset();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        // The uuid is stored rather than the name, so renaming a group does not lose the choice,
        // and groups with equal names remain distinct.
        if (ImGui::Selectable(groups[i].name.c_str(), value == groups[i].uuid)) value = groups[i].uuid;
        ImGui::PopID();
    }
}

void workspace_buttons_ui(const Palette& palette, bool& save, App& app, const Workspace& workspace, bool& remove) {
    // The flag is only ever raised here, so the caller must clear it before the call.
    if (text_button(palette, "Save & load").clicked) save = true;
    // A workspace not yet stored has no place in the order and nothing to delete, so its row of
    // buttons ends here.
    if (!workspace_stored(app, workspace.id)) return;
    ImGui::SameLine();
    if (ImGui::Button("Move up")) move_workspace_and_reload(app, workspace.id, MoveDirection::Up);
    ImGui::SameLine();
    if (ImGui::Button("Move down")) move_workspace_and_reload(app, workspace.id, MoveDirection::Down);
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette.danger()));
    if (ImGui::Button("Delete")) remove = true;
    ImGui::PopStyleColor();
}

}  // namespace quillery
