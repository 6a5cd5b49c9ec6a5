/*
 * Draws the quick-capture form in its own OS window and turns keys and clicks into CaptureFlags.
 * The host takes a finished write, gathers a CaptureView from App, draws the body and only then
 * applies the flags, so the capture stays in place while it is drawn. The fields edit CaptureState
 * directly. Its `focused` flag serves both the window's and the text field's focus: the window
 * asks for focus first, then the text area sets the flag.
 */
#include "views/capture_window.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "app/app.hpp"
#include "app/shortcut_label.hpp"
#include "ui/fonts.hpp"
#include "ui/host.hpp"
#include "ui/input.hpp"
#include "ui/layers.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

// Sizes here are in points. ImGui calls need them multiplied by points_scale(), while the painted
// labels take points as they are.
constexpr float MARGIN = 12;
constexpr float OPTIONS_GAP = 8;          // between the options row's items
constexpr float BELOW_CAPTURE_TEXT = 70;  // kept under the text area for the rows below it
constexpr float MIN_TEXT_HEIGHT = 60;
constexpr float OPTIONS_ROW_HEIGHT = 28;  // the options row: the Save button's height

// At a scale of 1.5, (10, 20) in points becomes (15, 30) in pixels.
ImVec2 pixels(float x, float y) {
    const float scale = points_scale();
    return ImVec2(x * scale, y * scale);
}

// A selectable row showing `text` as it is: a title may hold "##", which the
// toolkit would read as the start of an id.
bool selectable_line(int id, const std::string& text, bool selected) {
    // Each row below has the same "##row" label, so the pushed number is what tells rows apart,
    // even when two drafts share a title.
    ImGui::PushID(id);
    // Read before the selectable, which moves the cursor on to the next line.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::Selectable("##row", selected);
    ImGui::GetWindowDrawList()->AddText(ImVec2(at.x, at.y), ImGui::GetColorU32(ImGuiCol_Text), text.data(),
                                        text.data() + text.size());
    ImGui::PopID();
    return clicked;
}

// Starts the hint inside the frame padding, where the first typed character would stand, and turns
// that pixel position back into points for the label.
void paint_hint(const CaptureView& view, ImVec2 field_min) {
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    const float scale = points_scale();
    const auto hint = one_line_label("Type anything\u2026", FontFamily::Proportional, view.font_size,
                                     view.palette.text_faint(), 1000);
    hint->paint(ImGui::GetWindowDrawList(), (field_min.x + padding.x) / scale, (field_min.y + padding.y) / scale);
}

// The text area: the proportional face at the `font_size` setting, the full
// width, the height left but BELOW_CAPTURE_TEXT (at least MIN_TEXT_HEIGHT). The
// toolkit's multi-line field has no hint: an empty one gets ours.
void capture_text_area_ui(CaptureState& state, const CaptureView& view) {
    const float scale = points_scale();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // With 300 points left the area gets 230; with 100 left the difference is 30, so it gets the
    // minimum of 60.
    const float height = std::max(avail.y / scale - BELOW_CAPTURE_TEXT, MIN_TEXT_HEIGHT) * scale;
    // While the field is being edited the toolkit keeps its own copy of the
    // text and would write it back over one put in from elsewhere (a URL
    // command's capture): such a change restarts the edit on the new text.
    const ImGuiID id = ImGui::GetID("##capture-text");
    ImGuiStorage* memory = ImGui::GetStateStorage();
    const ImGuiID seen_key = ImGui::GetID("##capture-text-seen");
    const auto seen = static_cast<ImGuiID>(ImHashStr(state.text.c_str(), state.text.size()));
    // The stored hash is the text as it was after the field ran in the last frame, so a difference
    // means the text was changed from outside since then.
    if (ImGui::GetActiveID() == id && static_cast<ImGuiID>(memory->GetInt(seen_key)) != seen) ImGui::ClearActiveID();

    const bool focus = !state.focused;
    // Focus goes to the next item submitted, so this has to come before the field.
    if (focus) ImGui::SetKeyboardFocusHere();
    ImFont* font = font_family(FontFamily::Proportional);
    ImGui::PushFont(font);
    // The window scale turns the font's own size into the wanted one: for a 30-pixel font at a
    // scale of 2, a setting of 15 gives 1.0 and 20 gives about 1.33. It is set back to 1 below, so
    // the rows after it keep their size.
    ImGui::SetWindowFontScale(view.font_size * scale / font->FontSize);
    const ImVec2 field_min = ImGui::GetCursorScreenPos();
    ImGui::InputTextMultiline("##capture-text", &state.text, ImVec2(avail.x, height),
                              view.saving ? ImGuiInputTextFlags_ReadOnly : ImGuiInputTextFlags_None);
    if (state.text.empty()) paint_hint(view, field_min);
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
    if (focus) state.focused = true;
    // Stored after the field has run, so the user's own typing counts as seen; stored earlier,
    // each keystroke would end the edit on the next frame.
    memory->SetInt(seen_key, static_cast<int>(ImHashStr(state.text.c_str(), state.text.size())));
}

}  // namespace

// Without a target `prepend` has no effect on the text. With a target titled "Notes" it chooses
// between "Prepend to Notes" and "Append to Notes".
std::string capture_target_label(const CaptureState& state) {
    if (!state.target) return "New draft";
    return (state.prepend ? "Prepend to " : "Append to ") + state.target->second;
}

std::string capture_hint_text() { return shortcut_label("\u2318Enter to save \u00B7 Esc to close"); }

void capture_header_ui(Rgba text_faint, Rgba accent_text) {
    const float scale = points_scale();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float left = at.x / scale, top = at.y / scale;
    const float width = ImGui::GetContentRegionAvail().x / scale;
    const auto title = one_line_label("\uE0BE  Quick capture", FontFamily::Bold, 14, accent_text, width);
    // The hint gets what the title leaves: of 496 points, a title of 120 and the gap of 8 leave
    // 368. In a narrow window the room stops at zero.
    const auto hint = one_line_label(capture_hint_text(), FontFamily::Proportional, 12, text_faint,
                                     std::max(width - title->width - OPTIONS_GAP, 0.0f));
    ImDrawList* painter = ImGui::GetWindowDrawList();
    title->paint(painter, left, top);
    // Right to left: the hint ends at the row's right edge.
    hint->paint(painter, left + width - hint->width, top + (title->height - hint->height) / 2);
    // Painting leaves the cursor where it was; this claims the row so the text area starts below
    // it.
    ImGui::Dummy(pixels(width, std::max(title->height, hint->height)));
}

void capture_target_menu_ui(CaptureState& state, const std::vector<CaptureTarget>& recent) {
    // Clears the target but leaves the prepend choice as it is for the next target.
    if (ImGui::Selectable("New draft", !state.target)) state.target.reset();
    // A checkbox does not close the drop-down as a selectable does, so a draft can be picked after
    // it is ticked.
    ImGui::Checkbox("Prepend instead of append", &state.prepend);
    ImGui::Separator();
    for (std::size_t i = 0; i < recent.size(); ++i) {
        // Compared by the first part, not by the shown title, so drafts with equal titles are not
        // both marked.
        const bool selected = state.target && state.target->first == recent[i].first;
        if (selectable_line(static_cast<int>(i), recent[i].second, selected)) state.target = recent[i];
    }
}

// Places the row by hand in points: `x` moves right past each item and its gap, while Save is
// placed from the right edge. Fields are centred on the row's height.
void capture_options_ui(CaptureState& state, const CaptureView& view, CaptureFlags& flags) {
    const float scale = points_scale();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float left = at.x / scale, top = at.y / scale;
    const float right = left + ImGui::GetContentRegionAvail().x / scale;
    const float frame_height = ImGui::GetFrameHeight() / scale;
    const float row_height = std::max(OPTIONS_ROW_HEIGHT, frame_height);
    // A frame 22 points high in a row of 28 starts 3 points down.
    const float field_top = top + (row_height - frame_height) / 2;
    float x = left;

    const auto glyph = one_line_label("\uE17F", FontFamily::Icons, 13, view.palette.text_faint(), 40);
    glyph->paint(ImGui::GetWindowDrawList(), x, top + (row_height - glyph->height) / 2);
    x += glyph->width + OPTIONS_GAP;

    ImGui::SetCursorScreenPos(pixels(x, field_top));
    ImGui::SetNextItemWidth(150 * scale);
    ImGui::InputTextWithHint("##tags", "tags", &state.tags,
                             view.saving ? ImGuiInputTextFlags_ReadOnly : ImGuiInputTextFlags_None);
    x += 150 + OPTIONS_GAP;

    // During a write the checkbox, the drop-down and Save are disabled as a group; the tags field
    // before them is read-only instead.
    ImGui::BeginDisabled(view.saving);
    ImGui::SetCursorScreenPos(pixels(x, field_top));
    ImGui::Checkbox("Flag", &state.flagged);
    x += ImGui::GetItemRectSize().x / scale + OPTIONS_GAP;

    ImGui::SetCursorScreenPos(pixels(x, field_top));
    ImGui::SetNextItemWidth(170 * scale);
    if (ImGui::BeginCombo("##cap-target", capture_target_label(state).c_str())) {
        capture_target_menu_ui(state, view.recent);
        ImGui::EndCombo();
    }

    // Right to left: Save at the row's right edge.
    const std::string label = view.saving ? "Saving\u2026" : "Save";
    // The button ends at the right edge, so its width is needed before it is drawn: a label 30
    // points wide makes a button of 54. "Saving…" has its own width and moves the left edge.
    const float button_width = one_line_label(label, FontFamily::Medium, 13, view.palette.text_on_accent(), 1000)->width + 24;
    ImGui::SetCursorScreenPos(pixels(right - button_width, top + (row_height - OPTIONS_ROW_HEIGHT) / 2));
    if (text_button(view.palette, label).clicked) flags.save = true;
    ImGui::EndDisabled();

    ImGui::SetCursorScreenPos(pixels(left, top + row_height));
    // ImGui counts a moved cursor towards the content only once an item follows, so an empty one
    // marks the row's end. The status line starts after it.
    ImGui::Dummy(ImVec2(0, 0));
    if (view.status) {
        const auto line = one_line_label(*view.status, FontFamily::Proportional, 12, view.palette.danger(), right - left);
        const ImVec2 line_at = ImGui::GetCursorScreenPos();
        line->paint(ImGui::GetWindowDrawList(), line_at.x / scale, line_at.y / scale);
        ImGui::Dummy(pixels(line->width, line->height));
    }
}

// The text area takes the remaining height less a fixed part, so it must come after the header and
// before the options row.
void capture_content_ui(CaptureState& state, const CaptureView& view, CaptureFlags& flags) {
    capture_header_ui(view.palette.text_faint(), view.palette.accent_text());
    capture_text_area_ui(state, view);
    capture_options_ui(state, view, flags);
}

void capture_window_ui(Frame& window, CaptureState& state, const CaptureView& view, CaptureFlags& flags) {
    // Must run before the content, which sets `focused` to true when the text field has taken the
    // keyboard.
    if (!state.focused) window.request_focus();
    // While a write is in flight the capture cannot be dropped: what it stores
    // is what the window shows, and the window shows how it ended.
    if (!view.saving && (window.close_requested() || window.input().key_pressed(Key::Escape))) flags.close = true;
    // Taken ahead of the panel, whose text field handles Enter too.
    if (window.input().consume_key({.command = true}, Key::Enter)) flags.save = true;
    window.layers().central_panel(
        [&] {
            ImGuiWindow* panel = ImGui::GetCurrentWindow();
            // Filled before any content so that it lies underneath, and over the panel's full
            // rectangle, so the margins have the same colour.
            panel->DrawList->AddRectFilled(panel->Pos, ImVec2(panel->Pos.x + panel->Size.x, panel->Pos.y + panel->Size.y),
                                           to_imgui(view.palette.bg_raised()));
            capture_content_ui(state, view, flags);
        },
        MARGIN);
}

void capture_window_host_ui(App& app, Frame& frame) {
    // Comes before the test below, as taking the result may change whether a capture is still
    // open.
    take_capture_result(app);
    if (!app.capture) return;
    frame.os_window("capture", {.title = "Quick Capture", .width = 520, .height = 320, .always_on_top = true},
                    [&app](Frame& window) {
                        // Tested again inside the callback, because the capture is dereferenced
                        // here.
                        if (!app.capture) return;
                        window.layers().set_palette(app.palette);
                        const CaptureView view{
                            .palette = app.palette,
                            .font_size = app.settings.font_size,
                            .recent = capture_recent(app),
                            .saving = capture_saving(app),
                            .status = capture_status_line(app),
                        };
                        CaptureFlags flags;
                        capture_window_ui(window, *app.capture, view, flags);
                        // Runs last, when the body no longer uses its reference to the capture.
                        finish_capture_frame(app, flags);
                    });
}

}  // namespace quillery
