/*
 * Draws the editable list of an action's steps: a heading with an add menu, one framed box per
 * step and a help text. Each box has a header that opens or closes it, and the fields of the step
 * when it is the open one; `open_step` holds at most one index, so one step is open at a time.
 * Fields edit the step in place, whereas moves and deletions are noted in a StepRequests and
 * carried out after the loop, because they would shift the indices the loop is using. Adding
 * happens before the loop, so a new step is drawn in the same frame.
 */
#include "views/step_editor_view.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <string_view>
#include <type_traits>

#include "ui/fonts.hpp"
#include "ui/icons.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

constexpr std::string_view GLYPH_ARROW_DOWN = "\uE042", GLYPH_ARROW_UP = "\uE04A";
constexpr const char* HELP =
    "Templates: [[draft]] [[title]] [[body]] [[selection]] [[line|n]] [[date|%Y-%m-%d]] [[tags]] [[clipboard]] "
    "[[uuid]] \u00B7 {{url-encode}} \u00B7 %%markdown%% \u00B7 |upper |json |url filters";

void help_text(const char* text) {
    // The scale belongs to the window and is set, not multiplied, so this goes back to 1 whatever
    // it was before; call it where the scale is 1.
    ImGui::SetWindowFontScale(12 / BASE_TEXT_SIZE);
    // The text goes through "%s" because the help contains percent signs, such as %Y-%m-%d, which
    // would otherwise be read as format codes.
    ImGui::TextWrapped("%s", text);
    ImGui::SetWindowFontScale(1.0f);
}

void code_editor(const char* id, std::string& text, int rows) {
    // Pushed before the height is worked out, so that the rows are counted in lines of this font.
    // The width of -FLT_MIN means up to the right edge, and the 8 points leave room for the
    // padding above and below the text. The flag makes the Tab key type a tab instead of moving to
    // the next field.
    ImGui::PushFont(font_family(FontFamily::Monospace));
    ImGui::InputTextMultiline(id, &text, ImVec2(-FLT_MIN, ImGui::GetTextLineHeight() * rows + 8 * points_scale()),
                              ImGuiInputTextFlags_AllowTabInput);
    ImGui::PopFont();
}

template <class E>
void radio_row(std::initializer_list<std::pair<const char*, E>> choices, E& value) {
    // Each button after the first is put on the same line. A value that equals none of the options
    // lights no button and stays until one is clicked.
    bool first = true;
    for (const auto& [label, option] : choices) {
        if (!first) ImGui::SameLine();
        first = false;
        if (ImGui::RadioButton(label, value == option)) value = option;
    }
}

void position_choice_ui(InsertPosition& position, std::size_t index) {
    // A salt and the step's index together form the ID, so the same control in another step is a
    // different widget even for a caller that pushes no ID of its own.
    ImGui::PushID("pos");
    ImGui::PushID(static_cast<int>(index));
    if (ImGui::BeginCombo("##pos", std::string(insert_position_label(position)).c_str())) {
        for (const auto& [label, value] : INSERT_POSITIONS)
            if (ImGui::Selectable(std::string(label).c_str(), value == position)) position = value;
        ImGui::EndCombo();
    }
    ImGui::PopID();
    ImGui::PopID();
}

// `salt` names the kind of step and the index its place, so a shell step and a request step that
// take the same place in turn do not share widget state. The button edits `output` directly, so
// its result is not needed.
void output_choice_ui(const char* salt, std::size_t index, StepOutput& output) {
    ImGui::PushID(salt);
    ImGui::PushID(static_cast<int>(index));
    (void)enum_choice_button("##output", output);
    ImGui::PopID();
    ImGui::PopID();
}

void http_method_url_row_ui(Step::Http& http, std::size_t index) {
    ImGui::PushID("m");
    ImGui::PushID(static_cast<int>(index));
    // The method list gets a fixed 80 points, and the address field on the same line takes what is
    // left up to the right edge.
    ImGui::SetNextItemWidth(80 * points_scale());
    if (ImGui::BeginCombo("##method", http.method.c_str())) {
        for (std::string_view method : HTTP_METHODS) {
            const std::string label(method);
            // A method outside the list still shows in the closed box, with no row marked, and is
            // kept until another is picked.
            if (ImGui::Selectable(label.c_str(), http.method == method)) http.method = label;
        }
        ImGui::EndCombo();
    }
    ImGui::PopID();
    ImGui::PopID();
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputText("##url", &http.url);
}

void buttons_field_ui(std::vector<std::string>& buttons) {
    ImGui::TextUnformatted("Buttons (comma separated)");
    // Made afresh every frame; while the field is active the toolkit keeps
    // its own text, so the list shows tidied once the field loses focus.
    std::string text = buttons_field_text(buttons);
    ImGui::SetNextItemWidth(-FLT_MIN);
    // The list is replaced only when the field reports an edit, so drawing it does not rewrite
    // what is stored.
    if (ImGui::InputText("##buttons", &text)) buttons = buttons_from_field(text);
}

// A frame around the body as tall as what it holds: fill bg_editor, a
// 1-point border in `border`, radius 8 and a margin of 8 inside. The fill
// goes on a channel below the body, painted once its size is known.
template <class Body>
void step_frame(const Palette& palette, Body body) {
    const float s = points_scale(), margin = 8 * s;
    // The internal window is needed because ImGui's public calls offer no way to narrow the
    // content area for a while.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* painter = window->DrawList;
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    // Read before the area is narrowed, so the frame spans the full width and only its contents
    // are inset.
    const float right = window->ContentRegionRect.Max.x;
    // The body draws on channel 1 and the frame later on channel 0; merging puts channel 0
    // underneath. ImGui does not support nested splits of one draw list, so the body must not
    // split this one itself.
    painter->ChannelsSplit(2);
    painter->ChannelsSetCurrent(1);
    // Fields as wide as the frame, less its margin on the right.
    const float saved_content = window->ContentRegionRect.Max.x, saved_work = window->WorkRect.Max.x;
    // Both rectangles are narrowed because some layout calls read one and some the other. The
    // header's buttons use the content region as well, so they stop at the inner margin.
    window->ContentRegionRect.Max.x -= margin;
    window->WorkRect.Max.x -= margin;
    ImGui::SetCursorScreenPos(ImVec2(top_left.x + margin, top_left.y + margin));
    // Setting the cursor places just the first line; the indent makes the following lines start at
    // the margin too.
    ImGui::Indent(margin);
    ImGui::BeginGroup();
    body();
    ImGui::EndGroup();
    ImGui::Unindent(margin);
    // Put back before the next frame is drawn, otherwise every step would come out 8 points
    // narrower than the one above it.
    window->ContentRegionRect.Max.x = saved_content;
    window->WorkRect.Max.x = saved_work;
    // The group is still the last item here, so this is the bottom of all that the body drew. At a
    // scale of 1, a frame starting at y = 100 puts its body at 108; a body 40 high ends at 148,
    // and the frame ends at 156. No other item may come between the group and this line.
    const float bottom = ImGui::GetItemRectMax().y + margin;
    painter->ChannelsSetCurrent(0);
    painter->AddRectFilled(top_left, ImVec2(right, bottom), to_imgui(palette.bg_editor()), 8 * s);
    painter->AddRect(top_left, ImVec2(right, bottom), to_imgui(palette.border()), 8 * s, 0, 1.0f);
    painter->ChannelsMerge();
    // The cursor goes to the frame's lower edge, past the inner margin, and the empty item there
    // makes the window count the frame's full size when it works out its extent.
    ImGui::SetCursorScreenPos(ImVec2(top_left.x, bottom));
    ImGui::Dummy(ImVec2(right - top_left.x, 0));
}

}  // namespace

void labelled_text_field(const char* label, std::string& text, bool multi_line) {
    ImGui::TextUnformatted(label);
    // The visible label also serves as the ID, since both kinds of field are called "##field". Two
    // fields with the same label in one ID scope would clash, so labels within a step must differ.
    ImGui::PushID(label);
    if (multi_line) {
        // Three lines of text plus 8 points for the padding above and below.
        ImGui::InputTextMultiline("##field", &text, ImVec2(-FLT_MIN, ImGui::GetTextLineHeight() * 3 + 8 * points_scale()));
    } else {
        ImGui::SetNextItemWidth(-FLT_MIN);
        ImGui::InputText("##field", &text);
    }
    ImGui::PopID();
}

void step_fields_ui(Step& step, std::size_t index) {
    // The visitor gets a reference to the alternative the step holds, so the controls edit the
    // step itself. The branch is chosen at compile time, since each alternative has its own
    // fields. The chain has no final else: a new kind of step without a branch here still compiles
    // and shows a header with no fields.
    std::visit(
        [index](auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, Step::Clipboard>) {
                labelled_text_field("Text", s.template_text, true);
            } else if constexpr (std::is_same_v<S, Step::InsertText>) {
                labelled_text_field("Text", s.template_text, true);
                position_choice_ui(s.position, index);
            } else if constexpr (std::is_same_v<S, Step::CreateDraft>) {
                labelled_text_field("Text", s.template_text, true);
                labelled_text_field("Tags (comma separated)", s.tags, false);
                ImGui::Checkbox("Flagged", &s.flagged);
                ImGui::SameLine();
                ImGui::Checkbox("Archive", &s.archive);
                ImGui::SameLine();
                ImGui::Checkbox("Open it", &s.open);
            } else if constexpr (std::is_same_v<S, Step::AppendToDraft>) {
                labelled_text_field("Draft (title or UUID)", s.target, false);
                labelled_text_field("Text", s.template_text, true);
                labelled_text_field("Separator", s.separator, false);
                ImGui::Checkbox("Prepend (below the title)", &s.prepend);
                ImGui::SameLine();
                ImGui::Checkbox("Create if missing", &s.create_if_missing);
            } else if constexpr (std::is_same_v<S, Step::File>) {
                labelled_text_field("Folder (~/\u2026 or absolute)", s.folder, false);
                labelled_text_field("File name", s.name, false);
                labelled_text_field("Content", s.template_text, true);
                radio_row<FileMode>({{"Create", FileMode::Create},
                                     {"Replace", FileMode::Replace},
                                     {"Append", FileMode::Append},
                                     {"Prepend", FileMode::Prepend}},
                                    s.mode);
                ImGui::SameLine();
                ImGui::Checkbox("Reveal", &s.reveal);
            } else if constexpr (std::is_same_v<S, Step::OpenUrl>) {
                labelled_text_field("URL", s.template_text, false);
                ImGui::Checkbox("URL-encode tag values", &s.encode);
            } else if constexpr (std::is_same_v<S, Step::Mail>) {
                labelled_text_field("To", s.to, false);
                labelled_text_field("Cc", s.cc, false);
                labelled_text_field("Bcc", s.bcc, false);
                labelled_text_field("Subject", s.subject, false);
                labelled_text_field("Body", s.body, true);
            } else if constexpr (std::is_same_v<S, Step::Message>) {
                labelled_text_field("Message", s.template_text, false);
            } else if constexpr (std::is_same_v<S, Step::Prompt>) {
                labelled_text_field("Title (its slug names [[title_button]] / [[title_text]])", s.title, false);
                labelled_text_field("Message", s.message, false);
                buttons_field_ui(s.buttons);
                ImGui::Checkbox("Text field", &s.text_field);
                // The default text is hidden, not cleared, when the box is unticked, so ticking it
                // again brings the text back.
                if (s.text_field) labelled_text_field("Default text", s.default_text, false);
            } else if constexpr (std::is_same_v<S, Step::DefineTag>) {
                labelled_text_field("Tag name", s.name, false);
                labelled_text_field("Value", s.template_text, true);
            } else if constexpr (std::is_same_v<S, Step::SetDraft>) {
                ImGui::TextUnformatted("Flag");
                ImGui::SameLine();
                radio_row<FlagChange>({{"Keep", FlagChange::Keep},
                                       {"On", FlagChange::On},
                                       {"Off", FlagChange::Off},
                                       {"Toggle", FlagChange::Toggle}},
                                      s.flag);
                ImGui::TextUnformatted("Move to");
                ImGui::SameLine();
                // The flag choices above already have a "Keep" in the same ID scope; the part
                // after ## gives this one an ID of its own without showing. Here it stands for an
                // empty optional, meaning no folder is chosen.
                radio_row<std::optional<Folder>>({{"Keep##folder", std::nullopt},
                                                  {"Inbox", Folder::Inbox},
                                                  {"Archive", Folder::Archive},
                                                  {"Trash", Folder::Trash}},
                                                 s.folder);
                labelled_text_field("Add tags", s.add_tags, false);
                labelled_text_field("Remove tags", s.remove_tags, false);
            } else if constexpr (std::is_same_v<S, Step::Script>) {
                help_text("JavaScript: draft, editor, app, context, Draft, Prompt, HTTP, FileManager, ShellScript, "
                           "Kova, console");
                code_editor("##code", s.code, 10);
            } else if constexpr (std::is_same_v<S, Step::Shell>) {
                help_text("Runs in your login shell. The draft is on stdin; $DRAFT_UUID, $DRAFT_TITLE, $DRAFT_TAGS, "
                           "$DRAFT_SELECTION are set. Output \u2192 [[shell_output]].");
                // Four lines for a command, against ten for a script; both take the Tab key as
                // text.
                code_editor("##command", s.command, 4);
                output_choice_ui("sh", index, s.output);
            } else if constexpr (std::is_same_v<S, Step::Http>) {
                http_method_url_row_ui(s, index);
                labelled_text_field("Headers (Name: value per line)", s.headers, true);
                labelled_text_field("Body ([[draft|json]] inside JSON)", s.body, true);
                help_text("Response \u2192 [[http_response]], status \u2192 [[http_status]]");
                output_choice_ui("http", index, s.output);
            } else if constexpr (std::is_same_v<S, Step::Kova>) {
                help_text("Sends the prompt to Kova (headless). Answer \u2192 [[kova_response]].");
                labelled_text_field("Prompt", s.prompt, true);
                output_choice_ui("kova", index, s.output);
            } else if constexpr (std::is_same_v<S, Step::IncludeAction>) {
                labelled_text_field("Action name", s.name, false);
            } else if constexpr (std::is_same_v<S, Step::LoadWorkspace>) {
                labelled_text_field("Workspace name", s.name, false);
            } else if constexpr (std::is_same_v<S, Step::OpenDraft>) {
                labelled_text_field("Draft (title or UUID)", s.target, false);
            }
        },
        static_cast<StepVariant&>(step));
}

void steps_header_row_ui(const Palette& palette, std::vector<Step>& steps, std::optional<std::size_t>& open_step) {
    ImGui::PushFont(font_family(FontFamily::Medium));
    // Font, scale and colour apply to the heading alone and are undone before the button is drawn
    // on the same line.
    ImGui::SetWindowFontScale(10.5f / BASE_TEXT_SIZE);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette.text_faint()));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("STEPS");
    ImGui::PopStyleColor();
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
    ImGui::SameLine();
    const std::string label = std::string(GLYPH_PLUS) + " Add step";
    // The click only marks the popup as open; the block below draws it in this and later frames
    // until it closes. Both calls must see the same ID stack, because the popup's ID is made from
    // it.
    if (ImGui::Button(label.c_str())) ImGui::OpenPopup("add-step");
    if (ImGui::BeginPopup("add-step")) {
        add_step_menu(steps, open_step);
        ImGui::EndPopup();
    }
}

void add_step_menu(std::vector<Step>& steps, std::optional<std::size_t>& open_step) {
    // ADD_STEP_ORDER sets the order of the menu, and its entries are kind numbers used both to
    // find the label and to make the step. The menu can thus be rearranged without renumbering the
    // kinds.
    for (std::size_t kind : ADD_STEP_ORDER) {
        if (ImGui::Selectable(std::string(STEP_LABELS[kind]).c_str())) {
            add_step(steps, open_step, kind);
            ImGui::CloseCurrentPopup();
        }
    }
}

// Only records what was clicked. `requests` is shared by all the headers of a frame, and the steps
// themselves are not touched here.
void step_header_buttons_ui(StepRequests& requests, std::size_t index, std::size_t count) {
    const float s = points_scale();
    const StepMoves moves = step_moves(index, count);
    const float button = ImGui::GetFrameHeight();
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // The delete button is always there, and an arrow only when the step can move that way, so the
    // row's width depends on the place in the list.
    const int shown = 1 + (moves.down ? 1 : 0) + (moves.up ? 1 : 0);
    const float right = ImGui::GetWindowContentRegionMax().x;
    // Works back from the right edge. With all three buttons, a button size of 20, a spacing of 8,
    // a scale of 1 and the edge at 400, the row starts at 400 - 60 - 16 - 2 = 322. In a very
    // narrow window the result is held at 0, which ImGui reads as directly after the previous
    // item.
    ImGui::SameLine(std::max(0.0f, right - shown * button - (shown - 1) * spacing - 2 * s));
    const std::string up(GLYPH_ARROW_UP), down(GLYPH_ARROW_DOWN), trash(GLYPH_TRASH);
    ImGui::PushFont(font_family(FontFamily::Icons));
    // Left to right: up, down, delete, so delete sits at the right edge.
    if (moves.up) {
        if (ImGui::Button((up + "##up").c_str(), ImVec2(button, button)))
            requests.move = std::pair<std::size_t, std::size_t>{index, index - 1};
        ImGui::SameLine();
    }
    if (moves.down) {
        if (ImGui::Button((down + "##down").c_str(), ImVec2(button, button)))
            requests.move = std::pair<std::size_t, std::size_t>{index, index + 1};
        ImGui::SameLine();
    }
    if (ImGui::Button((trash + "##delete").c_str(), ImVec2(button, button))) requests.remove = index;
    ImGui::PopFont();
}

void step_header_ui(std::vector<Step>& steps, std::optional<std::size_t>& open_step, std::size_t index,
                    StepRequests& requests) {
    // Taken before the click is handled, so the chevron drawn in this frame still shows the old
    // state and turns in the next one.
    const bool open = open_step == index;
    const std::string text = step_header_text(steps[index], index, open);
    // The chevron is an icon glyph, the rest text in "medium" 13.
    const std::size_t split = text.find("  ");
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    // Kept because the button moves the cursor on, and the texts are painted over the button
    // afterwards.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float height = ImGui::GetFrameHeight();
    ImGui::PushFont(font_family(FontFamily::Medium));
    // Set before measuring, so that the clickable width matches the text as it is painted.
    ImGui::SetWindowFontScale(13 / BASE_TEXT_SIZE);
    const std::string rest = text.substr(split);
    const float icon_width = 14 * points_scale();
    const ImVec2 rest_size = ImGui::CalcTextSize(rest.c_str());
    // One invisible button covers chevron and text, as a normal button cannot mix two fonts in its
    // label. The chevron has a column of 14 points, and 8 more points follow the text.
    if (ImGui::InvisibleButton("##header", ImVec2(icon_width + rest_size.x + 8 * points_scale(), height)))
        toggle_step(open_step, index);
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
    // Centres the text in the row: a height of 24 and a text of 14 leave 5 above it.
    const float y = at.y + (height - rest_size.y) / 2;
    // This form of AddText uses the current font and size, so it has to come before the font is
    // popped. The chevron's call below names its own font and size and can come after.
    painter->AddText(ImVec2(at.x + icon_width, y), colour, rest.c_str());
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
    ImFont* icons = font_family(FontFamily::Icons);
    const std::string chevron = text.substr(0, split);
    painter->AddText(icons, 13 * points_scale(), ImVec2(at.x, at.y + (height - 13 * points_scale()) / 2), colour,
                     chevron.c_str());
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    step_header_buttons_ui(requests, index, steps.size());
}

void step_editor_ui(std::vector<Step>& steps, std::optional<std::size_t>& open_step, std::size_t index,
                    StepRequests& requests) {
    step_header_ui(steps, open_step, index, requests);
    // `open_step` is read again after the header, so a click that opens the step shows its fields
    // in the same frame. The bounds check covers an index past the end of the list.
    if (open_step == index && index < steps.size()) step_fields_ui(steps[index], index);
}

void steps_area_ui(std::vector<Step>& steps, std::optional<std::size_t>& open_step, const Palette& palette) {
    const float s = points_scale();
    steps_header_row_ui(palette, steps, open_step);
    // One set of requests serves the whole loop.
    StepRequests requests;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // The header and its buttons have the same labels in every step, and the index tells them
        // apart. As IDs follow the place and not the step, a moved step takes over the widget
        // state of its new place.
        ImGui::PushID(static_cast<int>(i));
        step_frame(palette, [&] { step_editor_ui(steps, open_step, i, requests); });
        ImGui::PopID();
        ImGui::Dummy(ImVec2(0, 4 * s));
    }
    // Run once the loop is done, when no reference to a step is in use any more. It gets
    // `open_step` too, because a move or a deletion can change which index the open step has.
    apply_step_requests(steps, open_step, requests);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette.text_faint()));
    help_text(HELP);
    ImGui::PopStyleColor();
}

}  // namespace quillery
