/*
 * Drives the interface's widgets without a visible window and checks what comes back: Response
 * values, window positions, the current ImGui context and the triangles in its draw data. A test
 * makes a HeadlessUi, passes a draw callback to ui.frame, changes the mouse or a window between
 * frames, and reads what the callback stored in captured variables. ImGui settles layout and input
 * over several frames, so the number and order of ui.frame calls is part of what is tested. The
 * symbol font candidates are set outside any HeadlessUi and outlast it.
 */
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "base/text.hpp"
#include "composite.hpp"
#include "headless_ui.hpp"
#include "ui/icons.hpp"
#include "ui/test_hooks.hpp"

using namespace quillery;
using quillery::testing::HeadlessUi;

namespace {

// Asks for the glyph without fallback, because ImGui's plain lookup returns a substitute for a
// missing character and the check could then not fail.
bool has_glyph(FontFamily family, char32_t c) {
    return font_family(family)->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr;
}

// Icons is left out: it has no letters or signs, and the font test checks it separately.
constexpr FontFamily TEXT_FAMILIES[] = {FontFamily::Proportional, FontFamily::Medium, FontFamily::Bold,
                                        FontFamily::Monospace, FontFamily::MonoBold};

}  // namespace

TEST(Fonts, EveryTextFamilyDrawsLatinIconsAndSymbolsWithoutMissingGlyphs) {
    HeadlessUi ui;
    // Stops the test here when the symbol font is missing, instead of failing once per sign and
    // family in the loops below.
    ASSERT_TRUE(have_symbol_font()) << "fonts-dejavu-core supplies the symbols";
    for (auto family : TEXT_FAMILIES) {
        for (char32_t c : {U'A', U'z', U'é', U'—', U'…', U'⌘', U'⇧', U'⌥', U'⌫', U'▸', U'◦'})
            EXPECT_TRUE(has_glyph(family, c)) << static_cast<int>(family) << " U+" << std::hex << static_cast<std::uint32_t>(c);
        for (const auto& icon : icon_table()) EXPECT_TRUE(has_glyph(family, icon.code_point)) << icon.name;
    }
    for (const auto& icon : icon_table()) EXPECT_TRUE(has_glyph(FontFamily::Icons, icon.code_point)) << icon.name;
    EXPECT_FALSE(has_glyph(FontFamily::Icons, U'A')) << "the icons family is the icon font alone";
    EXPECT_FALSE(has_glyph(FontFamily::Icons, U'⌘'));
    // The proportional family is the toolkit's default font.
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[0], font_family(FontFamily::Proportional));
}

TEST(Fonts, WithoutASystemSymbolFileTheFamiliesStayButLackTheSigns) {
    const std::filesystem::path nowhere[] = {"/nonexistent/symbols.ttf"};
    // Set before the HeadlessUi is made, so that its fonts are built with a candidate that does
    // not exist.
    test_set_symbol_font_candidates(nowhere);
    {
        HeadlessUi ui;
        EXPECT_FALSE(have_symbol_font());
        for (auto family : TEXT_FAMILIES) {
            EXPECT_TRUE(has_glyph(family, U'A'));
            EXPECT_TRUE(has_glyph(family, 0xE1B4));
            EXPECT_FALSE(has_glyph(family, U'⌘'));
        }
    }
    // The setting outlasts the test, so a DejaVu path is left behind for the tests that follow.
    // The array is static so that it stays alive after the test returns, even if the hook keeps
    // only a view of it.
    static const std::filesystem::path dejavu[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    test_set_symbol_font_candidates(dejavu);
}

TEST(OneLineLabel, OneRowWithAnEllipsisWhenTooWide) {
    HeadlessUi ui;
    const Rgba white{255, 255, 255, 255};
    // 200 is wide enough for three characters, so only the line feed's replacement shows and
    // nothing is cut.
    const auto joined = one_line_label("a\nb", FontFamily::Proportional, 13, white, 200);
    EXPECT_EQ(joined->text, "a b");
    const auto kept = one_line_label("a\rb", FontFamily::Proportional, 13, white, 200);
    EXPECT_EQ(kept->text, "a\rb") << "only line feeds become spaces";

    // 200 wide letters cannot fit in 80 points at size 13, which forces a cut. The lower bound of
    // 60 below catches a cut made much too early.
    const std::string longer(200, 'w');
    const auto cut = one_line_label(longer, FontFamily::Proportional, 13, white, 80);
    EXPECT_TRUE(cut->text.ends_with("\xE2\x80\xA6"));
    EXPECT_LT(cut->text.size(), longer.size());
    EXPECT_LE(cut->width, 80.0f);
    EXPECT_GT(cut->width, 60.0f) << "as many characters as fit";

    std::string accents;
    // Two bytes per character, 200 in all: a cut that counted bytes could leave half a character
    // and invalid UTF-8.
    for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";  // é
    const auto cut_accents = one_line_label(accents, FontFamily::Proportional, 13, white, 50);
    EXPECT_TRUE(is_valid_utf8(cut_accents->text)) << "cut between characters, never inside one";
    EXPECT_LE(cut_accents->width, 50.0f);

    const auto tiny = one_line_label(longer, FontFamily::Proportional, 13, white, 0);
    EXPECT_EQ(tiny->text, "\xE2\x80\xA6") << "a width of 0 counts as 4: only the ellipsis";
}

TEST(TextButton, EmptyTextIsABarePill) {
    HeadlessUi ui;
    Response response;
    ui.frame([&] { response = text_button(builtin_dark(), ""); });
    // With no text only the button's own padding is left: 24 wide, at the full height of 28.
    EXPECT_FLOAT_EQ(response.rect.right - response.rect.left, 24);
    EXPECT_FLOAT_EQ(response.rect.bottom - response.rect.top, 28);
    // The result of icon_glyph is dereferenced directly, so the name has to be one it knows.
    ui.frame([&] { response = icon_button(builtin_dark(), *icon_glyph("zap"), true, "Run"); });
    EXPECT_FLOAT_EQ(response.rect.right - response.rect.left, 28);
}

TEST(ModalLayer, EscapeClosesOnlyTheTopmostAndIsTakenByIt) {
    HeadlessUi ui;
    bool lower = true, upper = true;
    // modal returns whether the modal stays open. Storing that in the flag means a closed modal is
    // not submitted again in the next frame.
    auto draw = [&](FrameInput&, Layers& layers) {
        if (lower) lower = layers.modal("lower", [] { ImGui::TextUnformatted("lower"); });
        if (upper) upper = layers.modal("upper", [] { ImGui::TextUnformatted("upper"); });
    };
    ui.frame({}, draw);
    // Listed from the bottom up, in the order they were submitted.
    EXPECT_EQ(ui.layers().open_modals(), (std::vector<std::string>{"lower", "upper"}));

    std::optional<Modifiers> escape_after;
    // The lower modal is submitted first and still has to leave the Escape to the upper one, so
    // the first to ask must not win. Asking for the key after both have run shows whether it was
    // used up.
    ui.frame({{.kind = RawInput::Kind::Press, .code = 256, .key = Key::Escape}}, [&](FrameInput& input, Layers& layers) {
        draw(input, layers);
        escape_after = input.key_pressed(Key::Escape);
    });
    EXPECT_TRUE(lower);
    EXPECT_FALSE(upper);
    EXPECT_FALSE(escape_after) << "the modal took the Escape";
    EXPECT_EQ(ui.layers().open_modals(), std::vector<std::string>{"lower"});

    // With the upper modal gone, the same key press now reaches the lower one.
    ui.frame({{.kind = RawInput::Kind::Press, .code = 256, .key = Key::Escape}}, draw);
    EXPECT_FALSE(lower);
}

TEST(ModalLayer, ABackdropClickClosesOnlyTheTopmostAndToastsStayAboveModals) {
    HeadlessUi ui;
    bool lower = true, upper = true;
    auto draw = [&](FrameInput&, Layers& layers) {
        if (lower) lower = layers.modal("lower", [] { ImGui::TextUnformatted("lower"); });
        if (upper) upper = layers.modal("upper", [] { ImGui::TextUnformatted("upper"); });
        layers.topmost("toast", 640, 800, 0.5f, 1.0f, [] { ImGui::TextUnformatted("Saved"); });
    };
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(5, 5);  // on the backdrop, far from the centred modals
    // Two frames without a button let the modals open and settle before the press, so that the
    // press counts as a new click on the backdrop.
    ui.frame({}, draw);
    ui.frame({}, draw);
    io.MouseDown[0] = true;
    ui.frame({}, draw);
    // The upper modal has to be closed already in the frame of the press. The release is only seen
    // by the next frame, which must not close the lower modal as well.
    io.MouseDown[0] = false;
    EXPECT_TRUE(lower);
    EXPECT_FALSE(upper);
    ui.frame({}, draw);
    EXPECT_TRUE(lower) << "one click closes one modal";
    // ImGui keeps its windows in display order from back to front, so the last one is drawn on
    // top.
    const auto& windows = ImGui::GetCurrentContext()->Windows;
    EXPECT_STREQ(windows.back()->Name, "##top:toast") << "the topmost layer is drawn above the modals";
}

// The title bar and padding the toolkit adds around a sheet's inside.
ImVec2 sheet_frame() {
    // ImGui's title bar is as high as a framed widget: the font size plus twice the vertical frame
    // padding. The style and font come from the current context, so a HeadlessUi has to be alive.
    const ImGuiStyle& style = ImGui::GetStyle();
    return ImVec2(style.WindowPadding.x * 2, ImGui::GetFrameHeight() + style.WindowPadding.y * 2);
}

TEST(Sheets, ASheetDraggedOutOfTheContentAreaComesBackInsideTheInset) {
    HeadlessUi ui;
    ImVec2 pos{}, size{};
    auto draw = [&] {
        EXPECT_TRUE(ui.layers().sheet("settings", "Settings", 400, 300, [&] {
            // Read inside the callback, where the sheet is ImGui's current window.
            pos = ImGui::GetWindowPos();
            size = ImGui::GetWindowSize();
        }));
    };
    ui.frame(draw);
    EXPECT_FLOAT_EQ(size.x - sheet_frame().x, 400) << "the size given is the inside's";
    EXPECT_FLOAT_EQ(size.y - sheet_frame().y, 300);
    EXPECT_NEAR(pos.x, (1280 - size.x) / 2, 1) << "opens centred (on whole pixels)";
    EXPECT_NEAR(pos.y, (820 - size.y) / 2, 1);
    // ImGui identifies a window by the part from ### on, so the visible title may change without
    // losing the window. The position is past both the left and the bottom edge of the 1280 x 820
    // area.
    ImGui::SetWindowPos("Settings###sheet:settings", ImVec2(-300, 900));
    ui.frame(draw);
    ui.frame(draw);
    EXPECT_FLOAT_EQ(pos.x, 6);
    // The bottom edge ends 6 above the area's: with the sheet's height h, the top is at 814 - h.
    EXPECT_FLOAT_EQ(pos.y, 820 - 6 - size.y);
}

TEST(Sheets, SizeLimitsFollowTheContentArea) {
    struct Case {
        const char* what;
        float area_w, area_h;
        ImVec2 set_size;  // the whole window's size a drag would give; (0, 0): none
        ImVec2 want_size;  // the whole window's; negative: the inside's minimum
        ImVec2 want_pos;   // (-1, -1): not checked
    };
    // The frame's size depends on the style and font of a live context, so a short-lived
    // HeadlessUi measures it. It is destroyed before the cases make their own.
    const ImVec2 frame = [] {
        HeadlessUi probe;
        ImVec2 f;
        probe.frame([&] { f = sheet_frame(); });
        return f;
    }();
    // The room is the area less an inset of 6 on both sides: 300 x 250 leaves 288 x 238, and 1280
    // x 820 leaves 1268 x 808. 150 x 100 would leave 138 x 88, below the minimum of 200 x 160, so
    // there the minimum wins and the sheet runs past the area.
    const Case cases[] = {
        {"a room smaller than the default size limits it", 300, 250, {0, 0}, {288, 238}, {6, 6}},
        {"a tiny room still allows 200 x 160", 150, 100, {0, 0}, {200, 160}, {6, 6}},
        {"a drag to a larger size stops at the room", 1280, 820, {2000, 2000}, {1268, 808}, {6, 6}},
        {"a drag to a smaller size stops at 96 x 32 inside", 1280, 820, {10, 10}, {96 + frame.x, 32 + frame.y}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessUi ui;
        ui.content_width = c.area_w;
        ui.content_height = c.area_h;
        ImVec2 pos{}, size{};
        auto draw = [&] {
            ui.layers().sheet("s", "Sheet", 340, 420, [&] {
                pos = ImGui::GetWindowPos();
                size = ImGui::GetWindowSize();
            });
        };
        // The sheet has to exist before it can be resized: ImGui ignores a SetWindowSize for a
        // name it has not seen.
        ui.frame(draw);
        if (c.set_size.x > 0) ImGui::SetWindowSize("Sheet###sheet:s", c.set_size);
        // The first frame after the resize applies the limits and the second lets the callback
        // read the settled values.
        ui.frame(draw);
        ui.frame(draw);
        EXPECT_FLOAT_EQ(size.x, c.want_size.x);
        EXPECT_FLOAT_EQ(size.y, c.want_size.y);
        if (c.want_pos.x >= 0) {
            EXPECT_FLOAT_EQ(pos.x, c.want_pos.x);
            EXPECT_FLOAT_EQ(pos.y, c.want_pos.y);
        }
    }
}

TEST(Panels, SidePanelsKeepTheirLimitsAndTheCentreGetsTheRest) {
    HeadlessUi ui;
    RectF centre;
    ui.frame({}, [&](FrameInput&, Layers& layers) {
        layers.top_panel("bar", 46, [] {});
        // An initial width outside the limits is brought to the nearest one: 900 becomes the
        // maximum of 560, and 100 for the right panel becomes the minimum of 180.
        layers.side_panel("list", Side::Left, {.initial = 900, .min = 220, .max = 560}, [] {});
        layers.side_panel("actions", Side::Right, {.initial = 100, .min = 180, .max = 420}, [] {});
        // Has to be read after the bar and side panels have taken their share and before the
        // central panel. What is left is 1280 - 560 - 180 = 540 wide and 820 - 46 = 774 high.
        centre = layers.free_rect();
        layers.central_panel([] {});
    });
    EXPECT_FLOAT_EQ(ui.layers().side_panel_width("list"), 560);
    EXPECT_FLOAT_EQ(ui.layers().side_panel_width("actions"), 180);
    EXPECT_FLOAT_EQ(centre.left, 560);
    EXPECT_FLOAT_EQ(centre.right, 1280 - 180);
    EXPECT_FLOAT_EQ(centre.top, 46);
    EXPECT_FLOAT_EQ(centre.bottom, 820);
}

// The central panel paints no fill: the frame is cleared with it, and every
// panel's area shows its own fill as before.
TEST(Panels, AFrameClearedWithTheCentralFillShowsEachPanelsFill) {
    HeadlessUi ui;
    const auto panels = [&](bool central) {
        ui.frame({}, [&](FrameInput&, Layers& layers) {
            layers.top_panel("bar", 46, [] {});
            layers.side_panel("list", Side::Left, {.initial = 300, .fill_slot = 1}, [] {});
            layers.side_panel("actions", Side::Right, {.initial = 200}, [] {});
            if (central) layers.central_panel([] {});
        });
    };
    // Repeated so that the panels have settled before their draw data is examined.
    for (int i = 0; i < 3; ++i) panels(true);
    const Palette& palette = ui.layers().palette();
    // An assertion rather than an expectation, because the next line dereferences the optional.
    ASSERT_EQ(ui.layers().ground(), palette[2]);
    const Rgba ground = *ui.layers().ground();
    const std::array<float, 4> clear{ground.r / 255.0f, ground.g / 255.0f, ground.b / 255.0f, 1.0f};
    // Points and the palette slot expected there. The bar covers y below 46, the left panel x
    // below 300 and the right one x from 1080; the last two points lie between the panels, where
    // the clear colour itself must show.
    const struct {
        ImVec2 at;
        int slot;
    } cases[] = {{{640, 20}, 0}, {{200, 500}, 1}, {{1200, 500}, 3}, {{700, 500}, 2}, {{1000, 800}, 2}};
    for (const auto& c : cases) {
        const quillery::testing::Pixel pixel = quillery::testing::composite(*ImGui::GetDrawData(), c.at, clear);
        const Rgba want = palette[c.slot];
        // Half a step of an 8-bit channel, so the nearest colour value has to match exactly.
        EXPECT_NEAR(pixel[0], want.r / 255.0f, 0.5 / 255) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(pixel[1], want.g / 255.0f, 0.5 / 255) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(pixel[2], want.b / 255.0f, 0.5 / 255) << c.at.x << "," << c.at.y;
    }
    // Cleared with red instead, so that a fill painted in the central area would show even if it
    // had the ground's own colour.
    const quillery::testing::Pixel bare = quillery::testing::composite(*ImGui::GetDrawData(), {700, 500}, {1, 0, 0, 1});
    EXPECT_EQ(bare, (quillery::testing::Pixel{1, 0, 0, 1})) << "nothing painted where the clear colour shows";
    panels(false);
    EXPECT_FALSE(ui.layers().ground().has_value()) << "no central panel: the host's own clear colour";
}

TEST(IconPicker, AClickOnAnIconChoosesItAndClosesThePopup) {
    HeadlessUi ui;
    std::string icon = "zap", filter = "mail_op";  // one match: mail_open
    ImVec2 grid{};
    bool open = false;
    bool ask_open = true;
    auto draw = [&] {
        // Asked for once only: opening the popup in every frame would bring it back after the
        // choice, and the last check could not hold.
        if (ask_open) ImGui::OpenPopup("picker");
        ask_open = false;
        open = ImGui::BeginPopup("picker");
        if (open) {
            icon_picker_ui(icon, filter);
            grid = ImGui::GetItemRectMin();  // the scroll area; its first cell is at its top left
            ImGui::EndPopup();
        }
    };
    ImGuiIO& io = ImGui::GetIO();
    // Off the window, so nothing is hovered while the popup opens and its grid finds its place.
    io.MousePos = ImVec2(-1, -1);
    ui.frame(draw);
    ui.frame(draw);
    ASSERT_TRUE(open);
    io.MousePos = ImVec2(grid.x + 10, grid.y + 10);
    // A frame of hovering comes before the press, and press and release then get a frame each, as
    // with a real mouse.
    ui.frame(draw);
    io.MouseDown[0] = true;
    ui.frame(draw);
    io.MouseDown[0] = false;
    ui.frame(draw);
    EXPECT_EQ(icon, "mail_open");
    // One more frame is needed: in the frame of the choice, open was set before the picker could
    // close the popup.
    ui.frame(draw);
    EXPECT_FALSE(open) << "choosing closes the popup";
}

TEST(IconButton, AClickIsAPrimaryPressReleasedOverIt) {
    HeadlessUi ui;
    Response response;
    int clicks = 0;
    auto draw = [&] {
        response = icon_button(builtin_dark(), *icon_glyph("mail"), false, "Mail");
        // Adds one for each frame that reports a click, so a click reported twice would show as
        // well.
        clicks += response.clicked;
    };
    ImGuiIO& io = ImGui::GetIO();
    ui.frame(draw);
    ui.frame(draw);  // a new window settles its place in its second frame
    // The middle of a 28-point button.
    io.MousePos = ImVec2(response.rect.left + 14, response.rect.top + 14);
    ui.frame(draw);
    EXPECT_TRUE(response.hovered);
    io.MouseDown[1] = true;  // the secondary button is no click
    ui.frame(draw);
    io.MouseDown[1] = false;
    ui.frame(draw);
    EXPECT_EQ(clicks, 0);
    io.MouseDown[0] = true;
    ui.frame(draw);
    EXPECT_EQ(clicks, 0) << "not on the press";
    io.MouseDown[0] = false;
    ui.frame(draw);
    EXPECT_EQ(clicks, 1);
}

namespace {

// How many triangles of `list` cover the point, with or without their clip rectangles.
int layers_at(const ImDrawList& list, int first, int last, ImVec2 p, bool clipped) {
    int count = 0;
    for (int c = first; c < last; ++c) {
        const ImDrawCmd& cmd = list.CmdBuffer[c];
        // ClipRect holds the left, top, right and bottom edges. Right and bottom are exclusive, so
        // a point on the border between two adjoining clip rectangles belongs to just one of them.
        if (clipped && (p.x < cmd.ClipRect.x || p.x >= cmd.ClipRect.z || p.y < cmd.ClipRect.y || p.y >= cmd.ClipRect.w))
            continue;
        // ElemCount counts indices, three to a triangle.
        for (unsigned e = 0; e + 2 < cmd.ElemCount; e += 3)
            if (quillery::testing::triangle_covers(list, cmd, e, p)) ++count;
    }
    return count;
}

// One frame painting one shadow: its draw list and its commands [first, last).
struct PaintedShadow {
    // Belongs to the ImGui window that was current in the frame. A further frame refills it, so it
    // has to be examined before the next ui.frame and while the HeadlessUi is alive.
    ImDrawList* list = nullptr;
    int first = 0, last = 0;
};
PaintedShadow painted_shadow(HeadlessUi& ui, RectF rect, const Shadow& shadow, float radius) {
    PaintedShadow out;
    ui.frame([&] {
        out.list = ImGui::GetWindowDrawList();
        // Starts a new command, so that the shadow's triangles are not appended to one that
        // already holds other shapes. That command's index is the start of the range.
        out.list->AddDrawCmd();
        out.first = out.list->CmdBuffer.Size - 1;
        paint_shadow(out.list, rect, shadow, radius);
        out.last = out.list->CmdBuffer.Size;
    });
    return out;
}

}  // namespace

// Each point around the caster is as dark as the layers over it make it: k
// layers of alpha a leave 1 - (1 - a)^k, whether painted one over another or
// as one band.
TEST(Shadow, EveryPointGetsTheCoverOfTheLayersOverIt) {
    HeadlessUi ui;
    const RectF rect{300, 200, 700, 500};
    // Bands 8 points wide, so that points well inside each are checked.
    const Shadow shadow{.colour = {0, 0, 0, 120}, .dx = 0, .dy = 10, .blur = 96, .spread = 2};
    constexpr float RADIUS = 10;
    constexpr int LAYERS = 6;
    const auto [list, first, last] = painted_shadow(ui, rect, shadow, RADIUS);
    // Adding half the divisor rounds the integer division to the nearest: (120 + 3) / 7 = 17, an
    // alpha of about 0.067 per layer.
    const float layer_alpha = static_cast<float>((120 + LAYERS / 2) / (LAYERS + 1)) / 255.0f;
    // Layer i: the rectangle moved by the offset and grown by spread +
    // blur * i / 12, its corners rounded by RADIUS + that.
    const auto distance_outside = [&](float x, float y, float grow) {
        const float l = rect.left + shadow.dx + RADIUS, r = rect.right + shadow.dx - RADIUS;
        const float t = rect.top + shadow.dy + RADIUS, b = rect.bottom + shadow.dy - RADIUS;
        // Distance to the box through the centres of the rounded corners, 0 inside it. Taking off
        // the grown radius makes the result negative within the layer. For (720, 350) ddx is 30:
        // layer 1 grows by 10 and gives 30 - 20 = 10, outside; layer 3 grows by 26 and gives 30 -
        // 36 = -6, inside.
        const float ddx = std::max({l - x, 0.0f, x - r}), ddy = std::max({t - y, 0.0f, y - b});
        return std::sqrt(ddx * ddx + ddy * ddy) - (RADIUS + grow);
    };
    std::array<int, LAYERS + 1> under{};
    for (float x = 220; x <= 780; x += 3.7f)
        for (float y = 120; y <= 600; y += 3.7f) {
            // Leaves out the area under the caster, where nothing is painted, with a margin of 1.5
            // around it.
            const bool hidden = x > rect.left + RADIUS - 1.5f && x < rect.right - RADIUS + 1.5f &&
                                y > rect.top + RADIUS - 1.5f && y < rect.bottom - RADIUS + 1.5f;
            if (hidden) continue;
            int k = 0;
            bool near_edge = false;
            for (int i = 1; i <= LAYERS; ++i) {
                const float d = distance_outside(x, y, shadow.spread + shadow.blur * static_cast<float>(i) / LAYERS / 2);
                // Close to an edge the cover depends on how that edge is drawn, so the point is
                // skipped rather than counted in or out.
                if (std::fabs(d) < 1.5f) near_edge = true;
                if (d < 0) ++k;
            }
            if (near_edge) continue;
            quillery::testing::Pixel pixel{0, 0, 0, 0};
            quillery::testing::blend_commands(*list, first, last, {x, y}, pixel);
            // At (720, 350) layers 3 to 6 lie over the point, so k is 4 and the alpha 1 - 0.933^4,
            // about 0.24.
            const float expected = 1.0f - std::pow(1.0f - layer_alpha, static_cast<float>(k));
            ASSERT_NEAR(pixel[3], expected, 1.5f / 255) << x << "," << y << " under " << k << " layers";
            ++under[static_cast<std::size_t>(k)];
        }
    // Shows that the skipped points left enough to check at every depth, from no layer to all six.
    for (int k = 0; k <= LAYERS; ++k) EXPECT_GT(under[static_cast<std::size_t>(k)], 20) << "points under " << k << " layers";
}

TEST(Shadow, NothingIsPaintedUnderTheCasterAndEverywhereElseStaysAsTheFullLayers) {
    HeadlessUi ui;
    const RectF rect{300, 200, 700, 500};
    const Shadow shadow{.colour = {0, 0, 0, 120}, .dx = 0, .dy = 10, .blur = 32, .spread = 0};
    constexpr float RADIUS = 10;
    const auto [list, first, last] = painted_shadow(ui, rect, shadow, RADIUS);
    // Without triangles there, the check for nothing painted under the caster would hold even if
    // no clipping were done.
    EXPECT_GT(layers_at(*list, first, last, {500, 350}, false), 0) << "the layers themselves reach under the caster";
    // A grid over the shadow and around it: the caster's inside (less its
    // rounded corners) gets nothing; every other point keeps all its layers.
    int outside_with_layers = 0;
    for (float x = 250; x <= 750; x += 4.5f)
        for (float y = 150; y <= 560; y += 4.5f) {
            const bool hidden = x > rect.left + RADIUS && x < rect.right - RADIUS && y > rect.top + RADIUS &&
                                y < rect.bottom - RADIUS;
            const int full = layers_at(*list, first, last, {x, y}, false);
            const int painted = layers_at(*list, first, last, {x, y}, true);
            if (hidden) {
                ASSERT_EQ(painted, 0) << x << "," << y;
            } else {
                // The layers are drawn in full for each of four clip pieces that do not overlap.
                // Three layers over a point give 12 triangles without clipping and 3 with it.
                // Multiplying instead of dividing lets no remainder go unnoticed.
                ASSERT_EQ(painted * 4, full) << x << "," << y << ": each layer drawn once per clip piece, seen by one";
                if (painted > 0) ++outside_with_layers;
            }
        }
    // 0 * 4 == 0 holds too, so enough points must really have a shadow over them.
    EXPECT_GT(outside_with_layers, 100);
}
