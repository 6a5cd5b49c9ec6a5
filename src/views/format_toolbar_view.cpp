/*
 * Draws one row of format buttons, a divider, the action group's drop-down and a button for each
 * action of that group. A format click is turned into a complete new text with its selection by
 * format_change, and goes to apply_edit once the buttons are drawn. An action click is likewise
 * only remembered in the loop and run at the very end. Since the format edit comes first, the
 * action bar's key, group and label are read from the app after it.
 */
#include "views/format_toolbar_view.hpp"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/action_bar.hpp"
#include "app/action_start.hpp"
#include "app/app.hpp"
#include "app/edit.hpp"
#include "app/shortcut_label.hpp"
#include "base/text.hpp"
#include "text/format.hpp"
#include "ui/icons.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

constexpr float FORMAT_GAP = 2;
// OpenPopup and BeginPopup must both use this id at the same level of the ID stack, or the popup
// never appears.
constexpr const char* GROUP_POPUP = "##action-bar-group";

enum class Format { Heading, Bold, Italic, Strike, Code, Link, Wiki, Quote, Task, Up, Down };

struct FormatButton {
    Format format;
    const char* glyph;
    const char* tooltip;
};
// The buttons appear from left to right in this order; the tooltips pass through shortcut_label
// before they are shown.
constexpr FormatButton BUTTONS[] = {
    {Format::Heading, "\uE384", "Heading"},
    {Format::Bold, "\uE05D", "Bold  (\u2318B)"},
    {Format::Italic, "\uE0FB", "Italic  (\u2318I)"},
    {Format::Strike, "\uE177", "Strikethrough  (\u21e7\u2318X)"},
    {Format::Code, "\uE093", "Code  (\u21e7\u2318C)"},
    {Format::Link, "\uE102", "Link"},
    {Format::Wiki, "\uE103", "Wiki link to a draft"},
    {Format::Quote, "\uE239", "Quote"},
    {Format::Task, "\uE1D0", "Task  (\u2318Enter)"},
    {Format::Up, "\uE04A", "Move line up  (\u2325\u2318\u2191)"},
    {Format::Down, "\uE042", "Move line down  (\u2325\u2318\u2193)"},
};

// A line operation's change: the selection's start moved by the change in length.
TextChange shifted(std::string_view before, std::string text, std::size_t s, std::size_t l) {
    // Signed arithmetic, because the text may get shorter. Quoting "task" with the start at 2 adds
    // two characters and moves the start to 4; removing the quote with the start at 1 would give
    // -1, which is held at 0. The selection's length is passed on unchanged.
    const long long delta = static_cast<long long>(char_count(text)) - static_cast<long long>(char_count(before));
    const std::size_t start = static_cast<std::size_t>(std::max(0LL, static_cast<long long>(s) + delta));
    return {std::move(text), start, l};
}

// Positions are in characters. Heading, quote and task operations return only the new text, so
// `shifted` works out their selection; wrapping and moving lines bring their own. The two strings
// given to wrap_selection are the opening and closing marks, so a link around "site" reads
// "[site]()".
std::optional<TextChange> format_change(Format format, const std::string& text, std::size_t s, std::size_t l) {
    switch (format) {
        case Format::Heading: return shifted(text, cycle_heading(text, s, l), s, l);
        case Format::Bold: return wrap_selection(text, s, l, "**", "**");
        case Format::Italic: return wrap_selection(text, s, l, "*", "*");
        case Format::Strike: return wrap_selection(text, s, l, "~~", "~~");
        case Format::Code: return wrap_selection(text, s, l, "`", "`");
        case Format::Link: return wrap_selection(text, s, l, "[", "]()");
        case Format::Wiki: return wrap_selection(text, s, l, "[[", "]]");
        case Format::Quote: return shifted(text, toggle_line_prefix(text, s, l, "> "), s, l);
        case Format::Task: return shifted(text, toggle_tasks(text, s, l), s, l);
        case Format::Up: return move_lines(text, s, l, true);
        case Format::Down: return move_lines(text, s, l, false);
    }
    // Reached only by a value outside the enum; the caller then applies nothing.
    return std::nullopt;
}

// An action's button: its glyph and name at 12 in slot 5, a dot of its colour
// in the lower left corner.
bool action_button(const Palette& palette, const Action& action) {
    const std::string glyph(icon_glyph(action.icon).value_or("\uE1B4"));
    // The part after ## is not displayed but counts towards the widget's id, so two actions of the
    // same name stay separate buttons.
    const std::string label = glyph + " " + action.name + "##" + action.uuid;
    const float px = points_scale();
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette[5]));
    const bool clicked = ImGui::Button(label.c_str());
    ImGui::PopStyleColor();
    // These refer to the last widget, so they must directly follow the button. The dot is added
    // after it and therefore lies on top.
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(min.x + 4 * px, max.y - 3 * px), 1.8f * px,
                                                to_imgui(accent_colour(action.color)));
    // Going through "%s" prints a percent sign in the description as it is.
    if (ImGui::IsItemHovered() && !action.description.empty()) ImGui::SetTooltip("%s", action.description.c_str());
    return clicked;
}

}  // namespace

void format_toolbar(App& app) {
    const float px = points_scale();
    const Palette& palette = app.palette;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(FORMAT_GAP * px, FORMAT_GAP * px));
    const std::string& text = app.draft.content;  // changed only after the loop
    const std::size_t s = app.sel_start, l = app.sel_len;
    // `text` refers to the live draft, so the change waits here while the loop still reads it. A
    // format without a result leaves it empty.
    std::optional<TextChange> pending;
    bool first = true;
    for (const FormatButton& button : BUTTONS) {
        if (!first) ImGui::SameLine();
        first = false;
        if (icon_button(palette, button.glyph, false, shortcut_label(button.tooltip)).clicked) {
            if (auto change = format_change(button.format, text, s, l)) pending = std::move(change);
        }
    }
    if (pending) {
        apply_edit(app, std::move(*pending));
        // The click took the keyboard focus from the editor; this asks for it back so typing can
        // go on.
        app.focus_editor = true;
    }

    ImGui::SameLine(0, 6 * px);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, at.y + 6 * px), ImVec2(at.x, at.y + 22 * px),
                                        to_imgui(palette[4]));
    // The line is only painted, so the Dummy gives it a width of one pixel and the full row height
    // in the layout.
    ImGui::Dummy(ImVec2(1, 28 * px));

    const std::optional<std::string> key = action_bar_key(app);
    const ActionGroup* group = action_bar_group(app);
    const std::string label = action_bar_label(app) + " \uE06D";
    ImGui::SameLine(0, 6 * px);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette[6]));
    ImGui::PushStyleColor(ImGuiCol_Button, 0);
    ImGui::PushFont(font_family(FontFamily::Medium));
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 3 * px);
    // The popup is begun right below in the same window, outside any PushID, so both calls find
    // the same popup.
    if (ImGui::Button((label + "##group").c_str())) ImGui::OpenPopup(GROUP_POPUP);
    ImGui::PopFont();
    ImGui::PopStyleColor(2);
    if (ImGui::BeginPopup(GROUP_POPUP)) {
        action_bar_group_menu(app, key.value_or(""));
        ImGui::EndPopup();
    }

    // Stays null unless a button is clicked. The action runs only after the loop has finished with
    // the list and the spacing has been popped.
    const Action* picked = nullptr;
    if (group) {
        for (const Action* action : action_bar_actions(app, *group)) {
            ImGui::SameLine();
            if (action_button(palette, *action)) picked = action;
        }
    }
    ImGui::PopStyleVar();
    if (picked) run_action_on_current_draft(app, *picked, true);
}

void action_bar_group_menu(App& app, const std::string& key) {
    std::optional<std::string> chosen;
    for (const ActionGroup& group : app.groups) {
        // Groups may share a name, so the uuid keeps their entries' ids apart.
        ImGui::PushID(group.uuid.c_str());
        if (ImGui::Selectable(group.name.c_str(), group.uuid == key)) chosen = group.uuid;
        ImGui::PopID();
    }
    // Stored after the loop, so `app.groups` is not touched while it is being walked. Closing acts
    // on the popup being drawn, so the call belongs between BeginPopup and EndPopup.
    if (chosen) {
        choose_action_bar_group(app, *chosen);
        ImGui::CloseCurrentPopup();
    }
}

}  // namespace quillery
