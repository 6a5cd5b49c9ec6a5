/*
 * Draws the Themes window: cards for the app's own choices, theme pickers for the system choice, a
 * filterable list of theme cards, and a row for adding a theme by address. The drawing code takes
 * the app as const and writes what the user asked for into ThemesWindowRequests; only the filter,
 * the address and the error message change directly in the window state. theme_row draws one card
 * and reports a selection or a removal, which the card lists turn into requests. themes_window_ui
 * wraps it all in a sheet and returns the requests, with the open and Escape flags, to
 * host_themes_window.
 */
#include "views/themes_view.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>
#include <thread>

#include "app/app.hpp"
#include "base/text.hpp"
#include "shell/opener.hpp"
#include "theme/gallery.hpp"
#include "theme/theme_palette.hpp"
#include "theme/theme_url.hpp"
#include "ui/fonts.hpp"
#include "ui/icons.hpp"
#include "ui/input.hpp"
#include "ui/layers.hpp"
#include "ui/straight_colour.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

// In points. The miniature's coordinates below are written for a preview of 150 by 84, so these
// sizes and that table must change together.
constexpr float CARD_W = 150, CARD_H = 122, PREVIEW_H = 84;
constexpr std::string_view HOUSE_STYLE = "Amber accents, calm contrast";
constexpr std::string_view GLYPH_TICK = "\uE06C", GLYPH_X = "\uE1B2", GLYPH_EXTERNAL = "\uE0B9",
                           GLYPH_WARNING = "\uE193", GLYPH_SUN = "\uE178",
                           GLYPH_MOON = "\uE11E";

// Indexes into a Palette; the enum is unscoped so that its values can be used as subscripts
// directly. They must agree with the palette's own order.
enum Slot : int {
    BG_PANEL = 1, BG_EDITOR = 2, BORDER = 4, TEXT = 5, TEXT_MUTED = 6, TEXT_FAINT = 7, ACCENT = 8,
    ACCENT_TEXT = 10, ACCENT_TINT_STRONG = 12, DANGER = 14, BG_TOOLBAR = 18, TEXT_ON_ACCENT = 22,
};

// The miniature of the window: one table of shapes, painted in order in the
// previewed palette. Coordinates in points from the card's top left.
struct Shape {
    float left, top, right, bottom, radius;
    // Takes effect only when the radius is above 0.
    ImDrawFlags corners;
    int slot;  // -1: the accent gradient
};
constexpr ImDrawFlags ALL = ImDrawFlags_RoundCornersAll;
// Order matters, since later shapes cover earlier ones: the editor background fills the whole
// preview first, then the toolbar and the side panel are laid over it, and the text bars come on
// top.
constexpr std::array<Shape, 20> MINIATURE{{
    {0, 0, 150, 84, 7, ALL, BG_EDITOR},
    {0, 0, 150, 15, 7, ImDrawFlags_RoundCornersTop, BG_TOOLBAR},
    {0, 15, 38, 84, 7, ImDrawFlags_RoundCornersBottomLeft, BG_PANEL},
    {6, 4.5f, 28, 10.5f, 3, ALL, -1},
    {34, 6, 50, 9, 2, ALL, TEXT_MUTED},
    {54, 6, 70, 9, 2, ALL, TEXT_FAINT},
    {7, 23, 29, 26, 2, ALL, ACCENT_TEXT},
    {7, 32, 25, 35, 2, ALL, TEXT_MUTED},
    {7, 41, 31, 44, 2, ALL, TEXT_MUTED},
    {7, 50, 22, 53, 2, ALL, TEXT_MUTED},
    {38, 16, 150, 32, 0, ALL, ACCENT_TINT_STRONG},
    {46, 19.5f, 90, 22.5f, 2, ALL, TEXT},
    {46, 25.5f, 124, 28.5f, 2, ALL, TEXT_FAINT},
    {40, 35.5f, 42, 44.5f, 1, ALL, ACCENT},
    {46, 35.5f, 85, 38.5f, 2, ALL, TEXT},
    {46, 41.5f, 115, 44.5f, 2, ALL, ACCENT_TEXT},
    {46, 51.5f, 80, 54.5f, 2, ALL, TEXT},
    {46, 57.5f, 106, 60.5f, 2, ALL, TEXT_FAINT},
    {46, 67.5f, 75, 70.5f, 2, ALL, TEXT},
    {46, 73.5f, 97, 76.5f, 2, ALL, TEXT_FAINT},
}};

// Turns an offset in points into a screen position; the origin is already in pixels.
ImVec2 at(ImVec2 origin, float x, float y, float scale) { return ImVec2(origin.x + x * scale, origin.y + y * scale); }

void text_at(ImDrawList* painter, FontFamily family, float size, ImVec2 centre, Rgba colour, std::string_view text) {
    const float px = size * points_scale();
    // Measured without a wrap width, then half the extent is taken off so that the text sits
    // centred on the given point. The end pointer is passed because a string_view need not end in
    // a null.
    const ImVec2 extent = font_family(family)->CalcTextSizeA(px, FLT_MAX, 0, text.data(), text.data() + text.size());
    painter->AddText(font_family(family), px, ImVec2(centre.x - extent.x / 2, centre.y - extent.y / 2),
                     to_imgui(colour), text.data(), text.data() + text.size());
}

void paint_miniature(ImDrawList* painter, ImVec2 origin, const Palette& p, float scale) {
    // The shapes are small, flat and mostly overlapping: their anti-aliased
    // fringes cost the software renderer more than the shapes themselves
    // (bench/views_bench: median frame 12-15 ms with them, 5 ms without). The
    // outline and the labels keep theirs.
    const ImDrawListFlags flags = painter->Flags;
    painter->Flags &= ~ImDrawListFlags_AntiAliasedFill;
    for (const Shape& s : MINIATURE) {
        if (s.slot < 0) {
            // The accent shape has no palette slot, so it must not reach the subscript below.
            // rounded_rect_mesh takes points, hence the origin divided by the scale; the other
            // shapes are drawn in pixels.
            const auto [start, end] = blend_until_contrast(p);
            rounded_rect_mesh(painter,
                              RectF{origin.x / scale + s.left, origin.y / scale + s.top, origin.x / scale + s.right,
                                    origin.y / scale + s.bottom},
                              start, end, true, s.radius);
            continue;
        }
        painter->AddRectFilled(at(origin, s.left, s.top, scale), at(origin, s.right, s.bottom, scale),
                               to_imgui(p[s.slot]), s.radius * scale, s.radius > 0 ? s.corners : ImDrawFlags_RoundCornersNone);
    }
    // The draw list is shared with the rest of the window, so the flags must be put back before
    // anything else is painted.
    painter->Flags = flags;
    painter->AddRect(at(origin, 0, 0, scale), at(origin, 150, 84, scale), to_imgui(p[BORDER]), 7 * scale, ALL,
                     1.0f * scale);
}

// The palette of one appearance under the system choice.
Palette appearance_palette(const std::optional<VscTheme>& theme, bool dark) {
    // Without a chosen theme, the app's own light or dark palette stands in.
    if (theme) return palette_for_theme(*theme);
    return finish_palette(dark ? builtin_dark() : builtin_light());
}

bool passes(ThemeFilter filter, const VscTheme& theme) {
    if (filter == ThemeFilter::All) return true;
    // Whether a theme is dark is read from the palette worked out for it. Dark passes when the
    // flag is true, Light when it is false.
    return palette_for_theme(theme).dark == (filter == ThemeFilter::Dark);
}

void section_heading_ui(std::string_view text, Rgba colour) {
    ImGui::PushFont(font_family(FontFamily::Medium));
    ImGui::SetWindowFontScale(10.5f / BASE_TEXT_SIZE);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(colour));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
}

void muted_label(const Palette& palette, std::string_view text) {
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette[TEXT_MUTED]));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
}

// Keeps the next card on this row when it fits within `width`, else wraps.
void next_in_row(float row_left, float width, float item_width) {
    // Measures from the item drawn last, so it must be called right after a card and before the
    // next. With cards of 150, a spacing of 14 and a width of 500 at scale 1, three cards end at
    // 150, 314 and 478; a fourth would end at 642 and wraps.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float right = ImGui::GetItemRectMax().x + style.ItemSpacing.x + item_width * points_scale();
    if (right <= row_left + width * points_scale()) ImGui::SameLine();
}

void builtin_theme_cards_ui(const App& app, const Palette& palette, float width, ThemesWindowRequests& requests,
                            const PageOpener& open_page) {
    // Index 0 is the light mode and index 1 the dark one, the same order as in `mode_themes`. The
    // system card shows both, side by side.
    const std::array<Palette, 2> system{appearance_palette(app.mode_themes[0], false),
                                        appearance_palette(app.mode_themes[1], true)};
    // These palettes are locals because the cards below hold only spans onto them; they must live
    // until the loop has ended.
    const Palette light = finish_palette(builtin_light()), dark = finish_palette(builtin_dark());
    struct Card {
        std::string_view name, subtitle;
        std::span<const Palette> previews;
        ThemeChoice choice;
    };
    const Card cards[] = {
        {"Follow system", "Light or dark with the OS", system, ThemeChoice::System},
        {"Lantern Light", HOUSE_STYLE, std::span(&light, 1), ThemeChoice::Light},
        {"Lantern Dark", HOUSE_STYLE, std::span(&dark, 1), ThemeChoice::Dark},
    };
    const float row_left = ImGui::GetCursorScreenPos().x;
    for (std::size_t i = 0; i < std::size(cards); ++i) {
        const Card& c = cards[i];
        if (i > 0) next_in_row(row_left, width, CARD_W);
        // theme_row uses the same inner id for its button on every card, so the caller has to
        // supply a unique scope.
        ImGui::PushID(static_cast<int>(i));
        const ThemeRowResult r = theme_row(palette, c.previews, c.name, c.subtitle, app.theme_choice == c.choice,
                                           false, std::nullopt, open_page);
        ImGui::PopID();
        if (r == ThemeRowResult::Select) requests.builtin = c.choice;
    }
}

void mode_theme_popup_ui(const App& app, int mode, ThemesWindowRequests& requests) {
    const std::optional<VscTheme>& current = app.mode_themes[mode];
    if (ImGui::Selectable(mode == 0 ? "Light (the app's own)" : "Dark (the app's own)", !current)) {
        // The outer optional says that a choice was made; the empty inner one says that the choice
        // is the app's own palette for this mode.
        requests.mode_theme = std::pair(mode, std::optional<VscTheme>());
    }
    int index = 0;
    auto entry = [&](const VscTheme& t) {
        // Mode 1 offers only dark themes and mode 0 only light ones.
        if (palette_for_theme(t).dark != (mode == 1)) return;
        // A running number keeps two themes with the same name apart; it counts only the entries
        // that are shown.
        ImGui::PushID(index++);
        if (ImGui::Selectable(t.name.c_str(), current && current->id() == t.id())) {
            requests.mode_theme = std::pair(mode, std::optional<VscTheme>(t));
        }
        ImGui::PopID();
    };
    // Installed themes come first, from the last in the list to the first, then the built-in
    // gallery.
    for (auto it = app.installed_themes.rbegin(); it != app.installed_themes.rend(); ++it) entry(*it);
    for (const VscTheme& t : builtin_gallery()) entry(t);
}

void mode_theme_pickers_ui(const App& app, const Palette& palette, ThemesWindowRequests& requests) {
    for (int mode = 0; mode < 2; ++mode) {
        if (mode > 0) ImGui::SameLine(0, 10 * points_scale());
        ImGui::AlignTextToFramePadding();
        muted_label(palette, std::string(mode == 0 ? GLYPH_SUN : GLYPH_MOON) +
                                 (mode == 0 ? "  In light mode" : "  In dark mode"));
        ImGui::SameLine();
        const std::optional<VscTheme>& current = app.mode_themes[mode];
        // The fallback names repeat the first entry of the popup, so the closed box and the list
        // read alike.
        const std::string shown = current ? current->name : mode == 0 ? "Light (the app's own)" : "Dark (the app's own)";
        ImGui::PushID("sys-theme");
        // Both boxes carry the label "##mode", so the mode number has to tell them apart.
        ImGui::PushID(mode);
        ImGui::SetNextItemWidth(190 * points_scale());
        if (ImGui::BeginCombo("##mode", shown.c_str())) {
            mode_theme_popup_ui(app, mode, requests);
            ImGui::EndCombo();
        }
        ImGui::PopID();
        ImGui::PopID();
    }
}

void gallery_header_ui(const Palette& palette, ThemesWindowState& state, const PageOpener& open_page) {
    section_heading_ui("VS CODE THEMES", palette[TEXT_FAINT]);
    ImGui::SameLine(0, 8 * points_scale());
    const std::pair<const char*, ThemeFilter> filters[] = {
        {"All", ThemeFilter::All}, {"Dark", ThemeFilter::Dark}, {"Light", ThemeFilter::Light}};
    for (const auto& [label, filter] : filters) {
        // Sized to its text, because a selectable would otherwise fill the row and leave no room
        // for the next filter.
        const ImVec2 size = ImGui::CalcTextSize(label);
        // The header is drawn before the cards, so a new filter already applies to the cards of
        // this frame.
        if (ImGui::Selectable(label, state.filter == filter, 0, size)) state.filter = filter;
        ImGui::SameLine();
    }
    const std::string host = theme_gallery_host();
    const std::string browse = "Browse " + host + "  " + std::string(GLYPH_EXTERNAL);
    const float button_w = ImGui::CalcTextSize(browse.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
    // Pushes the button to the right edge, but no further left than the end of the filters when
    // the window is narrow.
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetContentRegionMax().x - button_w));
    // A colour of 0 is fully transparent, so the button looks like plain text until it is hovered.
    ImGui::PushStyleColor(ImGuiCol_Button, 0);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette[ACCENT_TEXT]));
    if (ImGui::Button(browse.c_str())) open_page("https://" + host + "/");
    ImGui::PopStyleColor(2);
}

void theme_cards_ui(const App& app, const Palette& palette, float width, const std::optional<std::string>& custom_id,
                    ThemesWindowState& state, ThemesWindowRequests& requests, const PageOpener& open_page) {
    const float row_left = ImGui::GetCursorScreenPos().x;
    bool first = true;
    int index = 0;
    auto card = [&](const VscTheme& t, bool removable) {
        // Leaves before `first` and `index` change, so a theme that is filtered out causes no gap
        // or line break.
        if (!passes(state.filter, t)) return;
        if (!first) next_in_row(row_left, width, CARD_W);
        first = false;
        // Must outlive the theme_row call, which gets only a span onto it.
        const Palette preview = palette_for_theme(t);
        ImGui::PushID(index++);
        // Removal is offered only for installed themes; the gallery entries pass false.
        const ThemeRowResult r = theme_row(palette, std::span(&preview, 1), t.name, theme_label(t),
                                           custom_id && *custom_id == t.id(), removable, theme_page_address(t),
                                           open_page);
        ImGui::PopID();
        if (r == ThemeRowResult::Select) requests.select = t;
        if (r == ThemeRowResult::Remove) requests.remove = t.id();
    };
    for (auto it = app.installed_themes.rbegin(); it != app.installed_themes.rend(); ++it) card(*it, true);
    for (const VscTheme& t : builtin_gallery()) card(t, false);
}

void add_theme_row_ui(const Palette& palette, ThemesWindowState& state, ThemesWindowRequests& requests) {
    const bool fetching = state.fetch.has_value();
    const std::string hint = "https://" + theme_gallery_host() + "/e/\u2026";
    // Keeps 132 points free for the button or the spinner, but stays at least 120 wide: 600
    // available points give a field of 468, and 200 give 120 instead of 68.
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - 132 * points_scale(), 120 * points_scale()));
    ImGui::BeginDisabled(fetching);
    // Enter ends the editing and adds; any edit takes the last message away.
    if (ImGui::InputTextWithHint("##address", hint.c_str(), &state.address, ImGuiInputTextFlags_EnterReturnsTrue)) {
        requests.add = true;
    }
    // The field's return value reports only Enter, so edits are asked for separately, and before
    // another item is drawn.
    if (ImGui::IsItemEdited()) state.error.reset();
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (!fetching) {
        ImGui::BeginDisabled(is_blank(state.address));
        if (ImGui::Button((std::string(GLYPH_PLUS) + "  Add theme").c_str())) requests.add = true;
        ImGui::EndDisabled();
    } else {
        // A spinner: a dot running round a 14-point circle.
        const float r = 7 * points_scale();
        // The time is multiplied by 6 and used as an angle in radians, so one turn takes 2π / 6,
        // about 1.05 seconds.
        const ImVec2 c = ImGui::GetCursorScreenPos();
        const float t = static_cast<float>(ImGui::GetTime()) * 6.0f;
        ImDrawList* painter = ImGui::GetWindowDrawList();
        painter->AddCircle(ImVec2(c.x + r, c.y + r + 4), r, to_imgui(palette[BORDER]), 16, 2.0f);
        painter->AddCircleFilled(ImVec2(c.x + r + r * std::cos(t), c.y + r + 4 + r * std::sin(t)), 2.0f * points_scale(),
                                 to_imgui(palette[ACCENT]));
        // Direct painting takes up no layout space; this reserves the circle's area so that the
        // text lands beside it.
        ImGui::Dummy(ImVec2(2 * r, 2 * r + 8));
        ImGui::SameLine();
        muted_label(palette, "Adding\u2026");
    }
}

}  // namespace

void open_page_in_background(const std::string& address) {
    try {
        // Opening may block, so it runs on a detached thread and the frame goes on. The address is
        // captured by copy because the caller's string may be gone by then. If no thread can be
        // started, the exception is swallowed and no page opens.
        std::thread([address] {
            XdgOpener opener;
            (void)opener.open(address);  // nothing to tell the user: the browser shows or it does not
        }).detach();
    } catch (const std::system_error&) {
    }
}

ThemeRowResult theme_row(const Palette& palette, std::span<const Palette> previews, std::string_view name,
                         std::string_view subtitle, bool selected, bool removable,
                         const std::optional<std::string>& page_address, const PageOpener& open_page) {
    const float scale = points_scale();
    const ImVec2 size(CARD_W * scale, CARD_H * scale);
    // A card scrolled out of view still takes its full size, so the layout and the scroll range
    // stay the same, but the cost of painting it is saved.
    if (!ImGui::IsRectVisible(size)) {
        ImGui::Dummy(size);
        return ThemeRowResult::Nothing;
    }
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // One button covers the whole card and is the item that the hover, focus and context-menu
    // tests below refer to.
    const bool clicked = ImGui::InvisibleButton("##card", size);
    const bool hovered = ImGui::IsItemHovered();
    const bool focused = ImGui::IsItemFocused();
    ThemeRowResult result = ThemeRowResult::Nothing;
    // The menu is offered only when it would have at least one entry.
    if ((removable || page_address) && ImGui::BeginPopupContextItem("##card-menu")) {
        if (page_address &&
            ImGui::Selectable((std::string(GLYPH_EXTERNAL) + "  Open on " + theme_gallery_host()).c_str())) {
            open_page(*page_address);
        }
        if (removable && ImGui::Selectable((std::string(GLYPH_TRASH) + "  Remove theme").c_str())) {
            // Kept until the end instead of returned here, so that the card is still painted in
            // this frame.
            result = ThemeRowResult::Remove;
        }
        ImGui::EndPopup();
    }

    ImDrawList* painter = ImGui::GetWindowDrawList();
    const std::size_t n = std::max<std::size_t>(previews.size(), 1);
    for (std::size_t i = 0; i < previews.size(); ++i) {
        // Clips each preview to its own vertical strip: with two, the first shows from 0 to 75 and
        // the second from 75 to 150. Both are painted from the same origin, so the halves join
        // into one window. The last argument intersects with the current clip, which keeps the
        // card inside the scrolling list.
        painter->PushClipRect(at(origin, CARD_W * i / n, 0, scale), at(origin, CARD_W * (i + 1) / n, PREVIEW_H, scale),
                              true);
        paint_miniature(painter, origin, previews[i], scale);
        painter->PopClipRect();
    }
    // The outline lies 2 points outside the preview, so it does not cover the miniature.
    const ImVec2 outline_min = at(origin, -2, -2, scale), outline_max = at(origin, CARD_W + 2, PREVIEW_H + 2, scale);
    // One outline at most: selection wins over hover, and hover over keyboard focus, which shows
    // only while keyboard navigation is visible.
    if (selected) {
        painter->AddRect(outline_min, outline_max, to_imgui(palette[ACCENT_TEXT]), 9 * scale, ALL, 2 * scale);
        painter->AddCircleFilled(at(origin, 138, 72, scale), 8 * scale, to_imgui(palette[ACCENT]), 20);
        text_at(painter, FontFamily::Icons, 10, at(origin, 138, 72, scale), palette[TEXT_ON_ACCENT], GLYPH_TICK);
    } else if (hovered) {
        painter->AddRect(outline_min, outline_max, to_imgui(palette[TEXT_MUTED]), 9 * scale, ALL, 1 * scale);
    } else if (focused && ImGui::GetIO().NavVisible) {
        painter->AddRect(outline_min, outline_max, to_imgui(palette[ACCENT_TEXT]), 9 * scale, ALL, 1.5f * scale);
    }
    // The labels are placed in points, hence the division. The offsets 90 and 106 put both lines
    // under the 84-point preview, and each is limited to the card's width.
    one_line_label(name, FontFamily::Medium, 12.5f, palette[selected ? ACCENT_TEXT : TEXT], CARD_W)
        ->paint(painter, origin.x / scale, origin.y / scale + 90);
    one_line_label(subtitle, FontFamily::Proportional, 11, palette[TEXT_MUTED], CARD_W)
        ->paint(painter, origin.x / scale, origin.y / scale + 106);

    bool over_remove = false;
    if (removable && hovered) {
        const ImVec2 centre = at(origin, 138, 12, scale);
        // The cross is painted, not a widget, so its hit area is tested by hand. The square from
        // (129, 3) to (147, 21) encloses the circle of radius 9 round (138, 12).
        over_remove = ImGui::IsMouseHoveringRect(at(origin, 129, 3, scale), at(origin, 147, 21, scale));
        painter->AddCircleFilled(centre, 9 * scale, to_imgui(over_remove ? palette[DANGER] : Rgba{0, 0, 0, 150}), 20);
        text_at(painter, FontFamily::Icons, 10, centre, over_remove ? text_colour_on(palette[DANGER]) : rgb(0xffffff),
                GLYPH_X);
    }
    if (hovered) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        if (over_remove) {
            delayed_tooltip("Remove this theme");
        } else {
            delayed_tooltip(subtitle.empty() ? std::string(name) : std::string(name) + "\n" + std::string(subtitle));
        }
    }
    // A removal chosen in the menu takes precedence over a click on the card.
    if (result == ThemeRowResult::Remove) return result;
    // The remove button lies on the card: a click released over it removes.
    if (clicked) return over_remove ? ThemeRowResult::Remove : ThemeRowResult::Select;
    return ThemeRowResult::Nothing;
}

void themes_window(float width, float content_height, const App& app, const std::optional<std::string>& custom_id,
                   ThemesWindowState& state, ThemesWindowRequests& requests, const PageOpener& open_page) {
    const Palette& palette = app.palette;
    const float scale = points_scale();
    ImGui::PushItemWidth(width * scale);
    section_heading_ui("QUILLERY \u00b7 LANTERN", palette[TEXT_FAINT]);
    // next_in_row reads this spacing, so the gap it reckons with is the gap that is drawn.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(14 * scale, 12 * scale));
    builtin_theme_cards_ui(app, palette, width, requests, open_page);
    ImGui::PopStyleVar();
    // The two pickers matter only while the system decides between light and dark.
    if (app.theme_choice == ThemeChoice::System) {
        ImGui::Dummy(ImVec2(0, 2 * scale));
        mode_theme_pickers_ui(app, palette, requests);
    }
    ImGui::Dummy(ImVec2(0, 8 * scale));
    gallery_header_ui(palette, state, open_page);
    ImGui::Dummy(ImVec2(0, 2 * scale));
    // Takes what the content height leaves after the fixed parts, within 140 to 440 points: a
    // height of 800 gives 696 - 330 = 366, 500 would give 66 and is raised to 140, and 1000 would
    // give 566 and is cut to 440.
    const float list_height = std::clamp(std::max(content_height - 104, 120.0f) - 330, 140.0f, 440.0f);
    ImGui::BeginChild("##theme-cards", ImVec2(width * scale, list_height * scale));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(14 * scale, 12 * scale));
    // The cards wrap 12 points short of the child window's full width.
    theme_cards_ui(app, palette, width - 12, custom_id, state, requests, open_page);
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::Dummy(ImVec2(0, 6 * scale));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0, 2 * scale));
    muted_label(palette, "Add another: open a theme on " + theme_gallery_host() + " and paste its page address.");
    add_theme_row_ui(palette, state, requests);
    if (state.error) {
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette[DANGER]));
        const std::string line = std::string(GLYPH_WARNING) + "  " + *state.error;
        // The message is passed as an argument, not as the format, so a percent sign in it is
        // printed as it stands.
        ImGui::TextWrapped("%s", line.c_str());
        ImGui::PopStyleColor();
    }
    ImGui::PopItemWidth();
}

void themes_window_ui(App& app, Layers& layers, FrameInput& input, RectF content, const ThemeFetchStarter& start_fetch,
                      const PageOpener& open_page) {
    host_themes_window(
        app,
        [&](App& a, ThemesWindowState& state) {
            ThemesWindowFrame frame;
            const float width = themes_window_width(content.width());
            const std::optional<std::string> custom_id = custom_theme_id(a);
            // Stays 12 points below the content height, but not under 200.
            const float height = std::max(content.height() - 12, 200.0f);
            // Its whole size is width + 32 by height: the sheet is given its inside.
            const ImGuiStyle& style = ImGui::GetStyle();
            const float s = points_scale();
            // Takes the padding on both sides off the full width: 600 + 32 with a padding of 16
            // pixels at scale 1 leaves 600. The height also loses one frame height.
            const float inner_w = width + 32 - style.WindowPadding.x * 2 / s;
            const float inner_h = height - (ImGui::GetFrameHeight() + style.WindowPadding.y * 2) / s;
            frame.open = layers.sheet("themes", "Themes", inner_w, inner_h, [&] {
                // Escape belongs to the window while it has the focus.
                frame.escape = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) &&
                               input.consume_key({}, Key::Escape);
                themes_window(width, content.height(), a, custom_id, state, frame.requests, open_page);
            });
            return frame;
        },
        start_fetch);
}

}  // namespace quillery
