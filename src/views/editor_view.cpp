/*
 * Runs the draft's text field for one frame and works out the geometry around it. editor_body
 * applies shortcuts and a pending selection, notes the text's size and the selection, and opens
 * the scroll area; editor_column places the column, and editor_text_area runs the widget and
 * copies its results into the App. The order matters: shortcuts change the text before it is laid
 * out, and the notes must predate the widget so that its changes can be told from them. The layout
 * left in the App draws the next frame's current-line band. A link to follow travels back up
 * through the return values.
 */
#include "views/editor_view.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "app/edit.hpp"
#include "app/editor_commands.hpp"
#include "app/match_search.hpp"
#include "base/edit_span.hpp"
#include "base/text.hpp"
#include "store/store.hpp"
#include "text/format.hpp"
#include "ui/input.hpp"
#include "ui/straight_colour.hpp"
#include "ui/text_layout.hpp"
#include "ui/text_paint.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

constexpr float SIDE_MARGIN = 28;      // each side of the text column
constexpr float GUTTER_EXTRA = 20;     // added to the digits' width
constexpr float GUTTER_GAP = 14;       // between a number and the text
constexpr float TOP_SPACE = 18, TOP_SPACE_FOCUS = 48;
constexpr float BAND_LEFT = 8, BAND_RADIUS = 4;
constexpr float BELOW_TEXT = 80;
constexpr const char* SCROLL_ID = "##editor-scroll";
constexpr std::string_view HINT = "Start typing\u2026";

// The order of the arguments counts, so the same values mixed in another order give another hash.
// Unsigned arithmetic wraps, so overflow here is well defined.
std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    return a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
}

TextFamily base_family(const HighlightOptions& options) {
    return options.monospace ? TextFamily::Monospace : TextFamily::Proportional;
}

// A 16-point text gets 12.48-point numbers; below about 12.8 points the floor of 10 takes over.
float gutter_font_size(const App& app) { return std::max(0.78f * app.settings.font_size, 10.0f); }

// Serves for measuring as well as painting: editor_column lays out a single 0 for the digit width,
// which holds for the other digits because the family is monospaced.
std::shared_ptr<const TextLayout> gutter_label(std::string_view digits, float size, Rgba colour) {
    LayoutJob job;
    TextFormat format;
    format.family = TextFamily::Monospace;
    format.size = size;
    format.colour = colour;
    job.append(digits, format);
    job.empty_format = format;
    return layout_text(std::move(job), toolkit_font_metrics());
}

// What the body remembers for the text area: the text and the selection as
// they were before the widget ran.
struct Before {
    std::size_t chars = 0;
    // Start and length, not start and end.
    CharRange selection;
    // The height of the view in points, measured outside the scroll area, so it does not grow with
    // the text.
    float available_height = 0;
};

// The widget's layout revision: the text's own, then everything the
// layouter reads.
std::uint64_t layout_revision(const App& app, const Palette& palette, const EditorHighlight& highlight) {
    // A revision of 0 means that none was given, so the whole match list goes into the hash.
    // Otherwise an empty list is hashed in its place and the revision is mixed in, which spares
    // reading a long list in every frame.
    if (highlight.matches_revision == 0)
        return mix(app.text_revision,
                   highlight_inputs_hash(palette, highlight.options, highlight.matches, highlight.current));
    // The list's revision stands for the list as laid over the text: a list
    // moved over an edit of the text (matches_text) keeps it.
    return mix(mix(app.text_revision, highlight_inputs_hash(palette, highlight.options, {}, highlight.current)),
               highlight.matches_revision);
}

// Paints the line numbers right-aligned 14 points left of the text.
void paint_line_numbers(const Palette& palette, const TextLayout& layout, float size, PointF origin,
                        std::size_t selection_start) {
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const float px = points_scale();
    const ImVec2 clip_min = painter->GetClipRectMin(), clip_max = painter->GetClipRectMax();
    const RectF clip{clip_min.x / px, clip_min.y / px, clip_max.x / px, clip_max.y / px};
    // The clip is in screen points and the rows are in layout heights, so the origin is
    // subtracted. With the text scrolled to an origin of -300 and a clip top of 40, rows are
    // wanted from 340 down.
    for (const GutterNumber& number :
         gutter_numbers(layout, selection_start, clip.top - origin.y, clip.bottom - origin.y)) {
        const LayoutRow& row = layout.rows()[number.row];
        const auto label =
            gutter_label(std::to_string(number.line), size, number.current ? palette[10] : palette[7]);
        // Placed by its own width, so numbers of different lengths end at the same x: with the
        // text at 100, a 16-point label starts at 70.
        const float x = origin.x - GUTTER_GAP - label->width();
        const float y = origin.y + row.top + (row.height - label->height()) / 2;
        paint_text_layout(painter, *label, {x, y}, clip);
    }
}

// A click on the text, not an edit: a link followed or a task box toggled.
std::optional<LinkSpan> after_click(App& app, const TextEditResponse& response) {
    // In link mode the field is not interactive, so the pointer is looked up in the layout.
    // Otherwise the caret, already copied to the App, tells where the click fell; a click that
    // leaves a selection counts for nothing.
    std::optional<std::size_t> position;
    if (app.link_mode) {
        if (!response.pointer) return std::nullopt;
        position = response.layout->index_at(response.pointer->x - response.origin.x,
                                             response.pointer->y - response.origin.y);
    } else if (app.sel_len == 0) {
        position = app.sel_start;
    }
    if (!position) return std::nullopt;
    const ImGuiIO& io = ImGui::GetIO();
    if (io.KeyCtrl || app.link_mode) {
        if (auto link = link_at(app.draft.content, *position)) return link;
    }
    // A Ctrl click that met no link stops here. A plain click in link mode that met none does get
    // through, so task boxes can be toggled there too.
    if (!io.KeyCtrl && !io.KeyShift && !io.KeyAlt && !io.KeySuper) {
        if (auto toggled = toggle_task_box(app.draft.content, *position, true))
            apply_edit(app, {std::move(*toggled), app.sel_start, app.sel_len});
    }
    return std::nullopt;
}

std::optional<LinkSpan> editor_text_area(App& app, FrameInput& input, const Palette& palette,
                                         const EditorHighlight& highlight, float width, bool gutter_shown,
                                         const Before& before) {
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (app.focus_mode ? TOP_SPACE_FOCUS : TOP_SPACE));
    const float px = points_scale();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImDrawList* painter = ImGui::GetWindowDrawList();

    // The band behind the current line, from last frame's layout.
    if (app.settings.highlight_line && app.text_layout) {
        // Drawn before the widget because ImGui paints in call order: a band added later would
        // cover the text. This frame's layout does not exist yet, hence the last one.
        const TextLayout& last = *app.text_layout;
        const LayoutRow& row = last.rows()[last.row_of(app.sel_start)];
        painter->AddRectFilled(ImVec2(at.x - BAND_LEFT * px, at.y + row.top * px),
                               ImVec2(at.x + width * px, at.y + (row.top + row.height) * px),
                               to_imgui(palette[13]), BAND_RADIUS * px);
    }

    const HighlightOptions& options = highlight.options;
    TextFormat hint_format;
    hint_format.family = base_family(options);
    hint_format.size = options.font_size;
    hint_format.line_height = options.font_size * options.line_height;
    hint_format.colour = palette[7];
    const float row_height = app.settings.font_size * app.settings.line_height;
    // The rows fill the view less 120 points, but are at least 8: with 24-point rows, a view of
    // 840 gives 30 rows, and one of 200 gives 8 instead of 3. The revision must change with
    // whatever the layouter reads, and the document hash differs from draft to draft.
    TextEditOptions edit{
        .width = width,
        .desired_rows = static_cast<int>(std::max((before.available_height - 120) / row_height, 8.0f)),
        .hint = TextHint{std::string(HINT), hint_format},
        .interactive = !app.link_mode,
        .lock_focus = true,
        .revision = layout_revision(app, palette, highlight),
        .document = std::hash<std::string>{}(app.draft.uuid),
        .look = text_edit_look(palette),
    };
    static Highlighter highlighter;  // the one text area's, kept from frame to frame
    const TextLayouter layouter =
        editor_layouter(highlighter, palette, options, highlight.matches, highlight.current, highlight.matches_text);
    const TextEditResponse response = text_edit_multiline(EDITOR_TEXT_ID, app.draft.content, layouter, edit, input);

    // Painted after the widget, as the numbers need this frame's layout, origin and selection.
    if (gutter_shown)
        paint_line_numbers(palette, *response.layout, gutter_font_size(app), response.origin,
                           response.selection.start());
    app.text_layout = response.layout;
    app.text_layout_origin = {response.origin.x, response.origin.y};
    // Cleared once passed on, so that one request does not take the focus again in later frames.
    if (app.focus_editor) {
        focus_text_edit(EDITOR_TEXT_ID);
        app.focus_editor = false;
    }
    // Stored before the branches below, since after_click reads the selection from the App.
    app.sel_start = response.selection.start();
    app.sel_len = response.selection.length();

    std::optional<LinkSpan> follow;
    // An edit wins over a click in the same frame. on_text_changed comes after the draft is
    // marked, and gets the count and selection from before the widget ran.
    if (response.changed) {
        ++app.text_edits;
        app.draft.modified_at = app.store->now();
        app.dirty = true;
        app.last_edit = app.clock.now();
        on_text_changed(app, before.chars, before.selection.first, before.selection.second);
    } else if (response.clicked) {
        follow = after_click(app, response);
        // Skips the scrolling and the area below the text for this frame. The callers still close
        // their group and child window, since the link passes through them as a plain return
        // value.
        if (follow) return follow;
    }

    const bool moved = CharRange{app.sel_start, app.sel_len} != before.selection;
    // Recentres just when the text or the selection changed, so the user can scroll away freely in
    // between. A pending selection counts as a move, because editor_body gives it to the widget
    // without updating the App's selection.
    if (app.settings.typewriter && (response.changed || moved) && response.has_focus) {
        const RectF caret = response.layout->caret_rect(app.sel_start + app.sel_len);
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        // The caret's middle in pixels. Less the window's position it is the local height that
        // SetScrollFromPosY expects, and 0.5 brings it to the middle of the view.
        const float caret_y = (response.origin.y + (caret.top + caret.bottom) / 2) * px;
        ImGui::SetScrollFromPosY(window, caret_y - window->Pos.y, 0.5f);
    }

    // The area below the text: a click puts the caret at the end.
    const float below = app.settings.typewriter ? before.available_height / 2 : BELOW_TEXT;
    if (ImGui::InvisibleButton("##below-text", ImVec2(width * px, std::max(below, 1.0f) * px))) {
        // Takes effect in the next frame, when editor_body hands it to the widget before the text
        // is laid out.
        app.pending_selection = CharRange{char_count(app.draft.content), 0};
        app.focus_editor = true;
    }
    return follow;
}

std::optional<LinkSpan> editor_column(App& app, FrameInput& input, const Palette& palette,
                                      const EditorHighlight& highlight, const Before& before) {
    const bool gutter_shown = app.settings.line_numbers && !app.focus_mode;
    float gutter = 0;
    if (gutter_shown)
        gutter = gutter_width(gutter_label("0", gutter_font_size(app), palette[7])->width(),
                              draft_counts(app).lines);
    const float px = points_scale();
    const float available = ImGui::GetContentRegionAvail().x / px;
    const EditorColumnGeometry geometry = editor_column_geometry(available, app.settings.max_width, gutter);
    // Rounds the offset to steps of 1/32 point: 100.333 becomes 100.34375.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::round(geometry.left * 32) / 32 * px);
    // The group makes its starting x the left edge for the lines that follow, so the area below
    // the text lines up with the column.
    ImGui::BeginGroup();
    auto follow = editor_text_area(app, input, palette, highlight, geometry.width, gutter_shown, before);
    ImGui::EndGroup();
    return follow;
}

// Ctrl exactly as given, Shift and Alt exactly as given.
bool take(FrameInput& input, Modifiers modifiers, Key key) {
    // Compares the modifiers of the press itself before consuming it, so Ctrl+Shift+B is not taken
    // for Ctrl+B and stays in the input.
    for (const KeyPress& press : input.presses())
        if (press.key == key && press.modifiers == modifiers) return input.consume_key(modifiers, key);
    return false;
}

}  // namespace

// JavaScript is set in the monospaced font whatever the setting says.
HighlightOptions editor_highlight_options(const App& app) {
    return {.syntax = app.draft.syntax,
            .font_size = app.settings.font_size,
            .line_height = app.settings.line_height,
            .monospace = app.settings.mono || app.draft.syntax == "javascript",
            .dark = app.palette.dark};
}

std::vector<MatchRange> matches_after_edit(std::span<const MatchRange> matches, std::string_view before,
                                          std::string_view after) {
    std::vector<ByteRange> moved;
    moved.reserve(matches.size());
    for (const auto& [start, end] : matches) moved.push_back({start, end});
    // Works on byte offsets in place and may shorten the list. With matches at 2-5 and 10-13,
    // three bytes inserted at 7 leave the first alone and move the second to 13-16.
    move_matches(moved, edit_span(before, after));
    std::vector<MatchRange> out;
    out.reserve(moved.size());
    for (const ByteRange& m : moved) out.emplace_back(m.start, m.end);
    return out;
}

TextLayouter editor_layouter(Highlighter& highlighter, const Palette& palette, const HighlightOptions& options,
                             std::span<const MatchRange> matches, std::optional<std::size_t> current,
                             std::optional<std::string_view> matches_text) {
    return [&highlighter, palette, options, matches, current, matches_text](std::string_view text, float wrap,
                                                                            const TextLayout* previous) {
        // The widget lays out its text again after this frame's edits: the
        // matches follow them as the search will move them next frame, and
        // none that an edit touched is tinted over other text.
        std::vector<MatchRange> moved;
        // A view of either list; `moved` is declared outside the branch so that it still exists
        // when the highlighter reads through this.
        std::span<const MatchRange> laid = matches;
        if (matches_text && !matches.empty() && *matches_text != text) {
            moved = matches_after_edit(matches, *matches_text, text);
            laid = moved;
        }
        LayoutJob job = highlighter.highlight(text, palette, options, laid, current);
        job.wrap_width = wrap;
        return layout_text(std::move(job), toolkit_font_metrics(), previous);
    };
}

float gutter_width(float digit_width, std::size_t line_count) {
    std::size_t digits = 1;
    for (std::size_t n = line_count; n >= 10; n /= 10) ++digits;
    return digit_width * static_cast<float>(std::max<std::size_t>(digits, 2)) + GUTTER_EXTRA;
}

EditorColumnGeometry editor_column_geometry(float available, float max_width, float gutter) {
    // The text is centred in what the margins and gutter leave. For 1000 points, a limit of 700
    // and a gutter of 36, the room is 908 and the text starts at 104 + 28 + 36 = 168. With no
    // finite limit it fills the room and starts at 64.
    const float room = available - 2 * SIDE_MARGIN - gutter;
    const float width = std::isfinite(max_width) ? std::min(room, max_width) : room;
    return {gutter, width, std::max((room - width) / 2, 0.0f) + SIDE_MARGIN + gutter};
}

std::vector<GutterNumber> gutter_numbers(const TextLayout& layout, std::size_t selection_start, float top,
                                         float bottom) {
    std::vector<GutterNumber> numbers;
    const auto rows = layout.rows();
    // Must come before the rows are indexed for the caret's line.
    if (rows.empty()) return numbers;
    // The caret's line, and the line of the first visible row: both known
    // to the layout's rows.
    const std::size_t current = rows[layout.row_of(selection_start)].line + 1;
    // A view scrolled past the text's end (a long draft's scroll kept for a
    // frame over a short one) shows no row.
    auto [first, last] = layout.rows_between(top, bottom);
    if (first >= last) return numbers;
    std::size_t line = rows[first].line + 1;
    for (std::size_t r = first; r < last; ++r) {
        // Testing r == 0 first keeps the row before from being read where there is none.
        const bool starts_line = r == 0 || rows[r - 1].ends_with_newline;
        if (starts_line) numbers.push_back({line, r, line == current});
        if (rows[r].ends_with_newline) ++line;
    }
    return numbers;
}

// At most one shortcut acts per call, the first that matches in the order of the chain. The edits
// are built as whole new texts and go through apply_edit.
bool editor_shortcuts(App& app, FrameInput& input) {
    if (app.link_mode || !text_edit_has_focus(EDITOR_TEXT_ID)) return false;
    constexpr Modifiers CTRL{.command = true}, CTRL_SHIFT{.command = true, .shift = true},
        CTRL_ALT{.command = true, .alt = true}, ALT_SHIFT{.shift = true, .alt = true}, SHIFT{.shift = true};
    const std::string& text = app.draft.content;
    const std::size_t start = app.sel_start, length = app.sel_len;
    std::optional<TextChange> change;
    if (take(input, CTRL_ALT, Key::ArrowUp) || take(input, ALT_SHIFT, Key::ArrowUp)) {
        change = move_lines(text, start, length, true);
        // With nothing to move the press is still used up and reported as handled, so it does not
        // go on to the widget as a caret movement.
        if (!change) return true;
    } else if (take(input, CTRL_ALT, Key::ArrowDown) || take(input, ALT_SHIFT, Key::ArrowDown)) {
        change = move_lines(text, start, length, false);
        if (!change) return true;
    } else if (take(input, CTRL, Key::B)) {
        change = wrap_selection(text, start, length, "**", "**");
    } else if (take(input, CTRL, Key::I)) {
        change = wrap_selection(text, start, length, "*", "*");
    } else if (take(input, CTRL_SHIFT, Key::X)) {
        change = wrap_selection(text, start, length, "~~", "~~");
    } else if (take(input, CTRL_SHIFT, Key::C)) {
        change = wrap_selection(text, start, length, "`", "`");
    } else if (take(input, CTRL, Key::Enter)) {
        std::string next;
        if (auto toggled = toggle_task_box(text, start, false)) next = std::move(*toggled);
        else next = toggle_tasks(text, start, length);
        // The caret shifts by the characters gained or lost. The difference is signed because the
        // text can shrink: from 10 with 6 more it goes to 16, and from 2 with 6 fewer it stops at
        // 0.
        const auto grown = static_cast<std::ptrdiff_t>(char_count(next)) - static_cast<std::ptrdiff_t>(char_count(text));
        const auto moved = std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(start) + grown);
        change = TextChange{std::move(next), static_cast<std::size_t>(moved), length};
    } else if (take(input, CTRL, Key::D)) {
        change = duplicate_line(text, start, length);
    } else if (take(input, SHIFT, Key::Tab)) {
        change = indent_lines(text, start, length, app.settings.tab, true);
    } else if (length > 0 && take(input, {}, Key::Tab)) {
        change = indent_lines(text, start, length, app.settings.tab, false);
    } else {
        return false;
    }
    apply_edit(app, std::move(*change));
    return true;
}

std::optional<LinkSpan> editor_body(App& app, FrameInput& input, std::span<const MatchRange> matches,
                                    std::uint64_t matches_revision, std::optional<std::string_view> matches_text) {
    const Palette palette = app.palette;
    editor_shortcuts(app, input);

    // Start and length become two ends, so {5, 3} selects from 5 to 8. Reset first, so that it
    // applies once and the user's next move is not undone.
    if (app.pending_selection) {
        const auto [start, length] = *app.pending_selection;
        app.pending_selection.reset();
        text_edit_state(EDITOR_TEXT_ID).selection = {start, start + length};
    }

    EditorHighlight highlight{
        .options = editor_highlight_options(app),
        .matches = matches,
        .matches_revision = matches_revision,
        .matches_text = matches_text};
    // The search's current index may lie past the end of a shorter list, so it is held to the last
    // match. The test for an empty list also keeps size() - 1 from wrapping.
    if (!matches.empty() && app.find) highlight.current = std::min(app.find->current, matches.size() - 1);

    const float px = points_scale();
    // Taken after the shortcuts, so that an edit they made is not counted as the widget's.
    const Before before{.chars = draft_counts(app).characters,
                        .selection = {app.sel_start, app.sel_len},
                        .available_height = ImGui::GetContentRegionAvail().y / px};
    // A text of more lines than the view holds scrolls for sure: its
    // scrollbar is there from its first frame. The toolkit would add it a
    // frame later, once the text was laid out at the width without it, and
    // a long text would be laid out twice. Each line is a row at least; a
    // quarter is left for rows smaller than the body's.
    const float row_height = app.settings.font_size * app.settings.line_height;
    // With 24-point rows and a view of 800, 50 lines give 900 and show the scrollbar at once; 40
    // lines give 720 and leave it to the toolkit.
    const bool scrolls = static_cast<float>(draft_counts(app).lines) * row_height * 0.75f > before.available_height;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::BeginChild(SCROLL_ID, ImVec2(0, 0), false, scrolls ? ImGuiWindowFlags_AlwaysVerticalScrollbar : 0);
    // The padding is read as the child begins, so it is popped straight away and does not reach
    // windows opened inside.
    ImGui::PopStyleVar();
    auto follow = editor_column(app, input, palette, highlight, before);
    // ImGui wants EndChild whatever BeginChild returned, so it must stay unconditional, also when
    // a link is given back.
    ImGui::EndChild();
    return follow;
}

}  // namespace quillery
