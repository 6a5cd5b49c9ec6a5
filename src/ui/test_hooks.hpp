#pragma once
// Test hooks of the window role, switched on only by QUILLERY_TEST_HOOKS=1 in
// the environment (the GUI tests set it). They report on standard output, one
// line per event, and answer a few function keys:
//   F2  draw a sample of every font family, icons and symbol signs
//   F3  zoom in by 0.5 ("ZOOM <z>" once the new zoom is in use)
//   F5  a worker thread puts "quillery-from-worker" on the pasteboard
//   F6  a worker thread reads the pasteboard: "PASTEBOARD read: <text>"
//   F7  "GLYPHS missing=<n>": the sample's characters that no font has
// Each text button of the main window is reported where it is drawn, once
// and again when it moves: "BUTTON <text> at <x>,<y>" (its centre in pixels
// of the window), so a test can click it by its text.
// "READY" follows the first frame. QUILLERY_TEST_HOOKS=fail-creation makes
// the app creator fail instead.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <mutex>
#include <string_view>

namespace quillery {

class Frame;

class TestHooks {
public:
    TestHooks();
    ~TestHooks();
    TestHooks(const TestHooks&) = delete;
    TestHooks& operator=(const TestHooks&) = delete;

    // Null unless QUILLERY_TEST_HOOKS is "1".
    static std::unique_ptr<TestHooks> from_environment();
    // Whether the app creator is to fail (QUILLERY_TEST_HOOKS=fail-creation).
    static bool creation_should_fail();

    void log(std::string_view line);
    void logic(Frame& frame);
    void central_panel(Frame& frame);
    void after_frame(Frame& frame);

private:
    struct Button {
        void* context = nullptr;
        int x = 0, y = 0;
    };
    std::map<std::string, Button, std::less<>> drawn_, reported_;
    bool ready_ = false;
    bool sample_ = false;
    float zoom_ = 1.0f;
};

// The sample text the hooks draw: Latin text, three icons and the signs
// ⌘ ⇧ ⌥ ⌫ that only the symbols font has.
std::string_view test_glyph_sample();

}  // namespace quillery
