/*
 * Lets a test drive the window by function keys and follow it through lines on standard output.
 * While a frame is drawn, a probe notes the centre of each text button in drawn_; after_frame
 * compares these with reported_, prints the new and the moved ones and empties drawn_ for the next
 * frame. logic answers the keys and reports zoom changes, and central_panel paints the sample once
 * F2 has set its flag. Worker threads touch none of the object's members and share just the locked
 * output.
 */
#include "ui/test_hooks.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "pasteboard/pasteboard.hpp"
#include "ui/fonts.hpp"
#include "ui/host.hpp"
#include "ui/icons.hpp"
#include "ui/layers.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

std::mutex output_mutex;

// The lock covers text and line end together, so lines from different threads don't mix. The flush
// matters when output goes to a pipe, where a line would otherwise sit in the buffer while the
// test waits for it.
void say(std::string_view line) {
    std::lock_guard lock(output_mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Every code point of `text` that `family` has no glyph for.
int missing_glyphs(FontFamily family, std::string_view text) {
    ImFont* font = font_family(family);
    int missing = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        unsigned int c = 0;
        p += ImTextCharFromUtf8(&c, p, end);
        // The lookup without fallback returns null for an absent glyph; the ordinary one would
        // return the replacement glyph and hide the gap.
        if (c != ' ' && font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) ++missing;
    }
    return missing;
}

}  // namespace

std::string_view test_glyph_sample() {
    return "Quillery \xE2\x80\x94 caf\xC3\xA9 \xE2\x80\xA6 \xEE\x84\x8F \xEE\x86\xB4 \xEE\x81\xAC "
           "\xE2\x8C\x98 \xE2\x87\xA7 \xE2\x8C\xA5 \xE2\x8C\xAB";
}

std::unique_ptr<TestHooks> TestHooks::from_environment() {
    const char* flag = std::getenv("QUILLERY_TEST_HOOKS");
    // Any other value, "fail-creation" included, gives no hooks.
    if (flag == nullptr || std::string_view(flag) != "1") return nullptr;
    return std::make_unique<TestHooks>();
}

bool TestHooks::creation_should_fail() {
    const char* flag = std::getenv("QUILLERY_TEST_HOOKS");
    return flag != nullptr && std::string_view(flag) == "fail-creation";
}

TestHooks::TestHooks() {
    set_text_button_probe([this](std::string_view text, RectF rect) {
        // Keyed by text, so of two buttons with the same text in one frame the later one stands.
        // The centre is cut to whole pixels: edges at 100 and 181 give 140.
        drawn_[std::string(text)] = {ImGui::GetCurrentContext(), static_cast<int>((rect.left + rect.right) / 2),
                                     static_cast<int>((rect.top + rect.bottom) / 2)};
    });
}

// The probe holds `this`, so it must be gone before the object is.
TestHooks::~TestHooks() { set_text_button_probe(nullptr); }

void TestHooks::log(std::string_view line) { say(line); }

void TestHooks::logic(Frame& frame) {
    auto& input = frame.input();
    if (frame.zoom() != zoom_) {
        zoom_ = frame.zoom();
        char line[32];
        std::snprintf(line, sizeof line, "ZOOM %.2f", zoom_);
        say(line);
    }
    if (input.consume_key({}, Key::F2)) sample_ = true;
    // The zoom check above has already run in this call; the change is reported by a later one,
    // once frame.zoom() returns the new value.
    if (input.consume_key({}, Key::F3)) frame.set_zoom(frame.zoom() + 0.5f);
    if (input.consume_key({}, Key::F5)) {
        // Detached and capturing nothing, so the thread may outlive this object.
        std::thread([] {
            set_clipboard_text("quillery-from-worker");
            say("PASTEBOARD set");
        }).detach();
    }
    if (input.consume_key({}, Key::F6)) {
        std::thread([] {
            const auto read = read_clipboard_text();
            say("PASTEBOARD read: " + (read.kind == PasteboardRead::Kind::Text ? read.text : std::string("(none)")));
        }).detach();
    }
    if (input.consume_key({}, Key::F7)) {
        int missing = 0;
        for (auto family : {FontFamily::Proportional, FontFamily::Medium, FontFamily::Bold, FontFamily::Monospace,
                            FontFamily::MonoBold})
            missing += missing_glyphs(family, test_glyph_sample());
        // Counted per family: a character that two of the five families lack adds two.
        say("GLYPHS missing=" + std::to_string(missing));
    }
}

void TestHooks::central_panel(Frame& frame) {
    if (!sample_) return;
    const Palette& palette = frame.layers().palette();
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float scale = points_scale();
    float y = origin.y / scale + 8;
    const float x = origin.x / scale + 12;
    for (auto family : {FontFamily::Proportional, FontFamily::Medium, FontFamily::Bold, FontFamily::Monospace,
                        FontFamily::MonoBold}) {
        one_line_label(test_glyph_sample(), family, 18, palette[5], 560)->paint(painter, x, y);
        y += 30;
    }
    rounded_rect_mesh(painter, {x, y, x + 200, y + 28}, palette[8], palette[9], true, 7);
    filled_circle_mesh(painter, palette[16], x + 260, y + 14, 30, 14);
    // The samples are painted straight into the draw list and don't move the layout cursor, so it
    // is set by hand, in pixels. After 8 points of margin, five rows of 30 and 40 for the shapes,
    // the buttons start 198 points below the origin.
    ImGui::SetCursorScreenPos(ImVec2(x * scale, (y + 40) * scale));
    for (auto name : {"mail", "zap", "settings", "palette"})
        (void)icon_button(palette, *icon_glyph(name), std::string_view(name) == "zap", name), ImGui::SameLine();
    (void)text_button(palette, "Run action");
}

void TestHooks::after_frame(Frame&) {
    if (!ready_) {
        ready_ = true;
        say("READY");
    }
    // Only the main window's buttons: another OS window has its own context.
    void* main = ImGui::GetCurrentContext();
    for (const auto& [text, at] : drawn_) {
        if (at.context != main) continue;
        const auto seen = reported_.find(text);
        if (seen != reported_.end() && seen->second.x == at.x && seen->second.y == at.y) continue;
        // Entries stay here when a button disappears, so one that comes back at the same place is
        // not reported again.
        reported_[text] = at;
        say("BUTTON " + text + " at " + std::to_string(at.x) + "," + std::to_string(at.y));
    }
    drawn_.clear();
}

}  // namespace quillery
