/*
 * Draws the commands for one draft or for a selection of drafts. For a single row,
 * row_menu_entries builds a plain list that draft_context_menu draws, and a click only leaves the
 * row's uuid and the command in the RowOutcome; the "Run action" submenu reports the same way. The
 * selection bar, its tag popup and the Trash line instead call the app's functions directly on a
 * click. Sizes are in points and multiplied by the zoom for the toolkit, while the painted labels
 * take their positions in points.
 */
#include "views/row_menu_view.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <map>

#include "app/app.hpp"
#include "app/draft_changes.hpp"
#include "base/text.hpp"
#include "domain/tags.hpp"
#include "ui/icons.hpp"
#include "ui/straight_colour.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace quillery {

// An entry has one of three shapes, which draft_context_menu tells apart: a command makes it a
// clickable line, neither command nor label a separator, and a label without a command the
// submenu.
std::vector<RowMenuEntry> row_menu_entries(const DraftSummary& row) {
    using namespace list_command;
    std::vector<RowMenuEntry> entries;
    entries.push_back({glyph_label("\uE0CC", "Open"), Open{}});
    // Both labels carry the same toggle command; only the wording follows the row's state.
    entries.push_back(row.flagged ? RowMenuEntry{glyph_label("\uE292", "Unflag"), ToggleFlag{}}
                                  : RowMenuEntry{glyph_label("\uE0D1", "Flag"), ToggleFlag{}});
    entries.push_back(row.pinned ? RowMenuEntry{glyph_label("\uE2B6", "Unpin"), TogglePin{}}
                                 : RowMenuEntry{glyph_label("\uE259", "Pin to top"), TogglePin{}});
    // A draft in the Inbox is offered the Archive, and one in any other folder the way back to the
    // Inbox, so Trash rows can be restored here.
    if (row.folder == Folder::Inbox) entries.push_back({glyph_label("\uE041", "Archive"), Move{Folder::Archive}});
    else entries.push_back({glyph_label("\uE0F7", "Move to Inbox"), Move{Folder::Inbox}});
    // Only a draft already in the Trash gets the permanent deletion; elsewhere the same place in
    // the menu moves it to the Trash.
    if (row.folder == Folder::Trash) entries.push_back({glyph_label("\uE18E", "Delete permanently\u2026"), DeleteForGood{}});
    else entries.push_back({glyph_label("\uE18E", "Move to Trash"), Move{Folder::Trash}});
    entries.push_back({"", std::nullopt});
    entries.push_back({glyph_label("\uE3FD", "Duplicate"), Duplicate{}});
    entries.push_back({glyph_label("\uE102", "Copy link"), CopyLink{}});
    entries.push_back({glyph_label("\uE103", "Copy [[wiki link]]"), CopyWikiLink{}});
    entries.push_back({glyph_label("\uE09E", "Copy text"), CopyText{}});
    entries.push_back({"", std::nullopt});
    entries.push_back({glyph_label("\uE1B4", "Run action"), std::nullopt});
    return entries;
}

void draft_context_menu(const App& app, const DraftSummary& row, RowOutcome& outcome) {
    const float s = points_scale();
    // A height of 0 lets the popup fit its entries. The size applies to the next window, so it
    // must be set before the popup begins.
    ImGui::SetNextWindowSize(ImVec2(ROW_MENU_WIDTH * s, 0));
    // end_menu_popup is called only when the popup did begin.
    if (!begin_menu_popup("row menu")) return;
    for (const RowMenuEntry& entry : row_menu_entries(row)) {
        if (entry.command) {
            if (ImGui::Selectable(entry.label.c_str())) {
                // Nothing is carried out here, so the list of drafts does not change while its
                // rows are still being drawn.
                outcome.row_command = std::pair{row.uuid, *entry.command};
                ImGui::CloseCurrentPopup();
            }
        } else if (entry.label.empty()) {
            ImGui::Separator();
        } else if (ImGui::BeginMenu(entry.label.c_str())) {
            run_action_submenu(app.actions, app.groups, app.palette.text_faint(), outcome, row.uuid);
            ImGui::EndMenu();
        }
    }
    end_menu_popup();
}

void run_action_submenu(const std::vector<Action>& actions, const std::vector<ActionGroup>& groups, Rgba heading,
                        RowOutcome& outcome, const std::string& clicked) {
    const float s = points_scale();
    if (groups.empty()) return;
    // The scroll area grows with its content up to 320 points.
    float height = 0;
    // One line for each group's heading and one for each of its actions: groups of 3 and 2 actions
    // count 4 + 3 = 7 lines.
    for (const ActionGroup& g : groups) height += (1 + g.actions.size()) * ImGui::GetFrameHeightWithSpacing();
    ImGui::BeginChild("##run-action", ImVec2(ROW_MENU_WIDTH * s, std::min(height, 320 * s)), false);
    for (const ActionGroup& group : groups) {
        // An action may stand in several groups, so its uuid alone would not be a unique id; the
        // group's uuid around it makes it one.
        ImGui::PushID(group.uuid.c_str());
        const auto title = one_line_label(to_upper(group.name), FontFamily::Medium, 10, heading, ROW_MENU_WIDTH);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        title->paint(ImGui::GetWindowDrawList(), at.x / s, at.y / s);
        // Painting into the draw list does not move the cursor, so this reserves the heading's
        // room; without it the first action would lie on top of it.
        ImGui::Dummy(ImVec2(title->width * s, title->height * s));
        for (const std::string& uuid : group.actions) {
            const auto action = std::ranges::find(actions, uuid, &Action::uuid);
            // A group may name an action that is not in the list; it is passed over.
            if (action == actions.end()) continue;
            ImGui::PushID(uuid.c_str());
            if (ImGui::Selectable(action->name.c_str())) {
                outcome.row_command = std::pair{clicked, ListCommand{list_command::RunAction{*action}}};
                // Inside a child window a Selectable does not close the popup by itself. This
                // closes the submenu and the row menu above it.
                ImGui::CloseCurrentPopup();
            }
            ImGui::PopID();
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
}

void selection_bar_ui(App& app, const std::vector<std::string>& uuids) {
    const Palette& palette = app.palette;
    const float s = points_scale();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2 * s, 2 * s));
    // The huge width means the count is in practice never cut short.
    const auto count = one_line_label(std::to_string(uuids.size()) + " selected", FontFamily::Medium, 12,
                                      palette.accent_text(), 1e6f);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Centres the label in the 28-point row of the buttons: a label 16 points high starts (28 -
    // 16) / 2 = 6 points down.
    count->paint(ImGui::GetWindowDrawList(), at.x / s, at.y / s + (28 - count->height) / 2);
    ImGui::Dummy(ImVec2(count->width * s, 28 * s));
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    // Each button goes on the same line while it fits, else on the next.
    auto button = [&](const char* glyph, const char* tooltip) {
        ImGui::SameLine();
        // Measured after SameLine, in screen pixels like the right edge, with 28 points for the
        // button.
        if (ImGui::GetCursorScreenPos().x + 28 * s > right) ImGui::NewLine();
        return icon_button(palette, glyph, false, tooltip).clicked;
    };
    // Moving also ends the selection, unlike the flag button, which leaves it as it is.
    auto move = [&](Folder folder) {
        move_drafts_to_folder(app, uuids, folder);
        app.selected.clear();
    };
    if (button("\uE041", "Archive")) move(Folder::Archive);
    if (button("\uE0F7", "Move to Inbox")) move(Folder::Inbox);
    if (button("\uE18E", "Trash")) move(Folder::Trash);
    if (button("\uE0D1", "Flag / unflag")) set_drafts_flagged(app, uuids);
    if (button("\uE43F", "Merge into one draft")) ask_merge(app, uuids);
    if (button("\uE17F", "Add tag")) ImGui::OpenPopup("add tag");
    // Runs every frame and not just on the click, since a popup stays open only while it is drawn.
    // It must share the id scope of the OpenPopup call above.
    if (begin_menu_popup("add tag")) {
        add_tag_popup_ui(app, uuids);
        end_menu_popup();
    }
    if (button("\uE1B2", "Clear selection")) app.selected.clear();
    ImGui::PopStyleVar();
}

void add_tag_popup_ui(App& app, const std::vector<std::string>& uuids) {
    // The text outlives the popup until it is applied: kept per id in the
    // toolkit's storage, in a buffer of our own.
    static std::map<ImGuiID, std::string> texts;
    const ImGuiID id = ImGui::GetID("##add-tag-text");
    // The first use of an id creates an empty text; map entries do not move, so the reference
    // stays good while others are added.
    std::string& text = texts[id];
    ImGui::SetNextItemWidth(180 * points_scale());
    // The field keeps the focus while the popup is open; asking again while
    // it has it would select its text anew under the typing.
    if (ImGui::GetActiveID() != ImGui::GetID("##add-tag")) ImGui::SetKeyboardFocusHere();
    ImGui::InputTextWithHint("##add-tag", "tag, another", &text);
    // Enter ends the editing, and only that applies the tags; leaving the field in another way
    // adds nothing.
    if (ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter))) {
        const auto tags = split_tags(text);
        for (const std::string& uuid : uuids) add_tags_to_draft(app, uuid, tags);
        // The buffer is static, so without this the next opening would start with the tags just
        // added.
        text.clear();
        ImGui::CloseCurrentPopup();
    }
}

void trash_retention_line_ui(App& app) {
    const Palette& palette = app.palette;
    const float s = points_scale();
    // An empty item serves as the 10-point indent.
    ImGui::Dummy(ImVec2(10 * s, 0));
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette.text_faint()));
    ImGui::TextUnformatted(("Trash empties after " + std::to_string(app.settings.trash_days) + " days").c_str());
    ImGui::PopStyleColor();
    const char* button = "Empty Trash";
    const float button_width = ImGui::CalcTextSize(button).x + ImGui::GetStyle().FramePadding.x * 2;
    // Places the button from the right: with the content edge at 300 pixels, a button 90 wide and
    // zoom 1, it starts at 300 - 90 - 10 = 200.
    ImGui::SameLine(std::max(ImGui::GetWindowContentRegionMax().x - button_width - 10 * s, ImGui::GetCursorPosX()));
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette.danger()));
    // A fully transparent fill leaves just the red label while the button is at rest. Both colours
    // are popped together below.
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
    if (ImGui::Button(button)) ask_empty_trash(app);
    ImGui::PopStyleColor(2);
}

}  // namespace quillery
