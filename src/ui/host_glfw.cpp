// The native run on GLFW + OpenGL 3.3 with one Dear ImGui context per OS
// window, all sharing one font atlas and (through GL context sharing) its
// texture.

#include <dlfcn.h>
#include <malloc.h>
#include <link.h>

// The GL functions come through the toolkit's own loader, which opens the GL
// library when the window starts: a command-line run of the same executable
// never maps it.
#include <backends/imgui_impl_opengl3_loader.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>

#include "base/atomic_file.hpp"
#include "pasteboard/pasteboard.hpp"
#include "ui/dim.hpp"
#include "ui/draw_digest.hpp"
#include "ui/fonts.hpp"
#include "ui/host.hpp"
#include "ui/layers.hpp"
#include "ui/occlude.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "ui/window_state.hpp"

// Last: Xlib's macros (None, Status, Bool, …) must not reach the headers above.
#include <X11/Xlib.h>

// GLFW's X11 accessors, declared by hand: glfw3native.h also wants the XRandR
// headers, which nothing else here needs.
extern "C" {
Display* glfwGetX11Display(void);
Window glfwGetX11Window(GLFWwindow* window);
}

namespace quillery {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto AUTOSAVE_INTERVAL = std::chrono::seconds(30);
// Frames drawn after an event: the toolkit settles hover and popups a frame
// later than the event that caused them.
constexpr int SETTLE_FRAMES = 3;

std::atomic<RepaintScheduler*> running_scheduler{nullptr};

// Ends the loop's wait for events from any thread.
class GlfwWaker final : public Waker {
public:
    void wake() override { glfwPostEmptyEvent(); }
};
std::string last_glfw_error;

struct OsWindow {
    std::string id;
    GLFWwindow* handle = nullptr;
    ImGuiContext* context = nullptr;
    InputQueue queue;
    Layers layers;
    ImGuiStyle base_style;
    std::uint64_t style_generation = 0;  // of the palette's style installed here
    bool visible = false;
    bool close_requested = false;
    // Set while the main frame asks for this window.
    bool wanted = false;
    std::function<void(Frame&)> ui;
    // What the window shows, for frames that come without input.
    ScreenMemory screen;
    // What the window system last told of the window through its callbacks.
    // A frame asks the display server nothing: on X11 every question (a
    // size, the focus, the pointer) is a round trip that waits for the
    // server, several a frame.
    int width = 0, height = 0;
    int framebuffer_width = 0, framebuffer_height = 0;
    bool focused = false;
    bool pointer_inside = false;
    double pointer_x = 0, pointer_y = 0;
    // Buttons pressed since the last frame: a click shorter than a frame
    // still holds its button down for one frame.
    std::array<bool, 5> just_pressed{};
    double last_frame_time = 0;
    ImGuiMouseCursor cursor = ImGuiMouseCursor_COUNT;  // the shape set last; none yet
};

int settle = SETTLE_FRAMES;
// The window system may have lost what a window showed (exposed, resized):
// the next frame is drawn even if it looks like the last one drawn. Input
// alone changes nothing on the screen: a frame after it that looks exactly
// like the screen is left off it too.
bool exposed = true;

// Keeps the GL libraries that GLFW loaded mapped after glfwTerminate. Their
// drivers leave a few allocations behind at exit; once unloaded, those read
// as leaks to LeakSanitizer (the sanitizer test run), while mapped they are
// simply still reachable. A process that is about to exit loses nothing.
void keep_gl_libraries_loaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("libGL") != std::string_view::npos || name.find("_dri") != std::string_view::npos ||
                name.find("libgallium") != std::string_view::npos) {
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

// The pointer shapes the toolkit asks for, made once GLFW is up (GLFW frees
// them when it ends); a shape GLFW has none for shows the arrow.
std::array<GLFWcursor*, ImGuiMouseCursor_COUNT> cursors{};

void make_cursors() {
    cursors.fill(nullptr);
    cursors[ImGuiMouseCursor_Arrow] = glfwCreateStandardCursor(GLFW_ARROW_CURSOR);
    cursors[ImGuiMouseCursor_TextInput] = glfwCreateStandardCursor(GLFW_IBEAM_CURSOR);
    cursors[ImGuiMouseCursor_ResizeNS] = glfwCreateStandardCursor(GLFW_VRESIZE_CURSOR);
    cursors[ImGuiMouseCursor_ResizeEW] = glfwCreateStandardCursor(GLFW_HRESIZE_CURSOR);
    cursors[ImGuiMouseCursor_Hand] = glfwCreateStandardCursor(GLFW_HAND_CURSOR);
}

void terminate_glfw() {
    keep_gl_libraries_loaded();
    glfwTerminate();
    cursors.fill(nullptr);
}

OsWindow* window_of(GLFWwindow* handle) { return static_cast<OsWindow*>(glfwGetWindowUserPointer(handle)); }

// The GLFW backend's callbacks use the current ImGui context: each callback
// switches to its window's context first.
class ContextScope {
public:
    explicit ContextScope(GLFWwindow* handle) : previous_(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(window_of(handle)->context);
        settle = SETTLE_FRAMES;
    }
    ~ContextScope() { ImGui::SetCurrentContext(previous_); }

private:
    ImGuiContext* previous_;
};

std::optional<Key> logical_key(int key, int mods) {
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return static_cast<Key>(static_cast<int>(Key::A) + key - GLFW_KEY_A);
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + key - GLFW_KEY_0);
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + key - GLFW_KEY_KP_0);
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F25) return static_cast<Key>(static_cast<int>(Key::F1) + key - GLFW_KEY_F1);
    switch (key) {
        case GLFW_KEY_ESCAPE: return Key::Escape;
        case GLFW_KEY_TAB: return Key::Tab;
        case GLFW_KEY_BACKSPACE: return Key::Backspace;
        case GLFW_KEY_ENTER: case GLFW_KEY_KP_ENTER: return Key::Enter;
        case GLFW_KEY_SPACE: return Key::Space;
        case GLFW_KEY_INSERT: return Key::Insert;
        case GLFW_KEY_DELETE: return Key::Delete;
        case GLFW_KEY_HOME: return Key::Home;
        case GLFW_KEY_END: return Key::End;
        case GLFW_KEY_PAGE_UP: return Key::PageUp;
        case GLFW_KEY_PAGE_DOWN: return Key::PageDown;
        case GLFW_KEY_DOWN: return Key::ArrowDown;
        case GLFW_KEY_LEFT: return Key::ArrowLeft;
        case GLFW_KEY_RIGHT: return Key::ArrowRight;
        case GLFW_KEY_UP: return Key::ArrowUp;
        case GLFW_KEY_COMMA: return Key::Comma;
        case GLFW_KEY_BACKSLASH: return Key::Backslash;
        case GLFW_KEY_SLASH: return Key::Slash;
        case GLFW_KEY_LEFT_BRACKET: return Key::OpenBracket;
        case GLFW_KEY_RIGHT_BRACKET: return Key::CloseBracket;
        case GLFW_KEY_GRAVE_ACCENT: return Key::Backtick;
        case GLFW_KEY_MINUS: case GLFW_KEY_KP_SUBTRACT: return Key::Minus;
        case GLFW_KEY_PERIOD: return Key::Period;
        case GLFW_KEY_KP_ADD: return Key::Plus;
        // "+" is Shift and "=" on the keyboards GLFW's key numbers describe.
        case GLFW_KEY_EQUAL: return (mods & GLFW_MOD_SHIFT) ? Key::Plus : Key::Equals;
        case GLFW_KEY_SEMICOLON: return Key::Semicolon;
        case GLFW_KEY_APOSTROPHE: return Key::Quote;
        default: return std::nullopt;
    }
}

Modifiers modifiers_of(int mods) {
    return {.command = (mods & GLFW_MOD_CONTROL) != 0, .shift = (mods & GLFW_MOD_SHIFT) != 0,
            .alt = (mods & GLFW_MOD_ALT) != 0};
}

void on_key(GLFWwindow* handle, int key, int, int action, int mods) {
    settle = SETTLE_FRAMES;
    RawInput event;
    event.kind = action == GLFW_PRESS ? RawInput::Kind::Press
                 : action == GLFW_REPEAT ? RawInput::Kind::Repeat
                                         : RawInput::Kind::Release;
    event.code = key;
    event.modifier_key = key >= GLFW_KEY_LEFT_SHIFT && key <= GLFW_KEY_RIGHT_SUPER;
    event.key = logical_key(key, mods);
    event.modifiers = modifiers_of(mods);
    window_of(handle)->queue.push(event);
}

void on_char(GLFWwindow* handle, unsigned int c) {
    settle = SETTLE_FRAMES;
    window_of(handle)->queue.push({.kind = RawInput::Kind::Char, .character = static_cast<char32_t>(c)});
}

void on_focus(GLFWwindow* w, int focused) {
    ContextScope s(w);
    window_of(w)->focused = focused != 0;
    ImGui_ImplGlfw_WindowFocusCallback(w, focused);
}
void on_enter(GLFWwindow* w, int entered) {
    settle = SETTLE_FRAMES;
    window_of(w)->pointer_inside = entered != 0;
}
void on_button(GLFWwindow* w, int button, int action, int) {
    settle = SETTLE_FRAMES;
    OsWindow& window = *window_of(w);
    if (action == GLFW_PRESS && button >= 0 && button < static_cast<int>(window.just_pressed.size()))
        window.just_pressed[button] = true;
}
void on_scroll(GLFWwindow* w, double x, double y) { ContextScope s(w); ImGui_ImplGlfw_ScrollCallback(w, x, y); }
void on_move(GLFWwindow* w, double x, double y) {
    settle = SETTLE_FRAMES;
    OsWindow& window = *window_of(w);
    window.pointer_x = x;
    window.pointer_y = y;
}
void on_other(GLFWwindow*, int, int) { settle = SETTLE_FRAMES; }
void on_size(GLFWwindow* w, int width, int height) {
    settle = SETTLE_FRAMES;
    exposed = true;
    window_of(w)->width = width;
    window_of(w)->height = height;
}
void on_framebuffer_size(GLFWwindow* w, int width, int height) {
    settle = SETTLE_FRAMES;
    exposed = true;
    window_of(w)->framebuffer_width = width;
    window_of(w)->framebuffer_height = height;
}
void on_refresh(GLFWwindow*) {
    settle = SETTLE_FRAMES;
    exposed = true;
}
void on_close(GLFWwindow* handle) {
    settle = SETTLE_FRAMES;
    window_of(handle)->close_requested = true;
}

// The toolkit's copy and paste go through the process's pasteboard, which
// works from any thread and keeps the text after the window has gone.
const char* get_clipboard(void*) {
    static std::string text;
    auto read = read_clipboard_text();
    text = read.kind == PasteboardRead::Kind::Text ? std::move(read.text) : std::string();
    return text.c_str();
}
void set_clipboard(void*, const char* text) { set_clipboard_text(text); }

// The palette's style once one was applied (ui/style.hpp), else the
// toolkit's dark look; scaled by the zoom.
void apply_style(OsWindow& window, float scale) {
    window.style_generation = toolkit_style_generation();
    if (window.style_generation > 0) {
        install_toolkit_style(current_toolkit_style(), scale);
        return;
    }
    ImGuiStyle style = window.base_style;
    style.ScaleAllSizes(scale);
    ImGui::GetStyle() = style;
}

void setup_context(OsWindow& window, ImFontAtlas* atlas, float scale) {
    glfwMakeContextCurrent(window.handle);
    window.context = ImGui::CreateContext(atlas);
    ImGui::SetCurrentContext(window.context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the host loads and saves the toolkit's memory itself
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::StyleColorsDark();
    window.base_style = ImGui::GetStyle();
    apply_style(window, scale);
    ImGui_ImplGlfw_InitForOpenGL(window.handle, false);
    ImGui_ImplOpenGL3_Init("#version 330");
    io.GetClipboardTextFn = get_clipboard;
    io.SetClipboardTextFn = set_clipboard;
    glfwSetWindowUserPointer(window.handle, &window);
    glfwSetKeyCallback(window.handle, on_key);
    glfwSetCharCallback(window.handle, on_char);
    glfwSetWindowFocusCallback(window.handle, on_focus);
    glfwSetCursorEnterCallback(window.handle, on_enter);
    glfwSetMouseButtonCallback(window.handle, on_button);
    glfwSetScrollCallback(window.handle, on_scroll);
    glfwSetCursorPosCallback(window.handle, on_move);
    glfwSetWindowPosCallback(window.handle, on_other);
    glfwSetWindowSizeCallback(window.handle, on_size);
    glfwSetFramebufferSizeCallback(window.handle, on_framebuffer_size);
    // From here on the callbacks keep these.
    glfwGetWindowSize(window.handle, &window.width, &window.height);
    glfwGetFramebufferSize(window.handle, &window.framebuffer_width, &window.framebuffer_height);
    window.focused = glfwGetWindowAttrib(window.handle, GLFW_FOCUSED) != 0;
    glfwSetWindowRefreshCallback(window.handle, on_refresh);
    glfwSetWindowCloseCallback(window.handle, on_close);
}

// What the toolkit's GLFW backend does at the start of a frame (the window's
// size, the time step, the buttons, the pointer and its shape), from what the
// callbacks told instead of asking the display server.
void new_platform_frame(OsWindow& window) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(window.width), static_cast<float>(window.height));
    if (window.width > 0 && window.height > 0)
        io.DisplayFramebufferScale = ImVec2(static_cast<float>(window.framebuffer_width) / window.width,
                                            static_cast<float>(window.framebuffer_height) / window.height);
    const double now = glfwGetTime();
    io.DeltaTime = window.last_frame_time > 0 && now > window.last_frame_time
                       ? static_cast<float>(now - window.last_frame_time)
                       : 1.0f / 60.0f;
    window.last_frame_time = now;
    for (std::size_t i = 0; i < window.just_pressed.size(); ++i) {
        io.MouseDown[i] =
            window.just_pressed[i] || glfwGetMouseButton(window.handle, static_cast<int>(i)) == GLFW_PRESS;
        window.just_pressed[i] = false;
    }
    // Over the window the pointer is where its last motion put it. A focused
    // window follows it outside too, which takes asking.
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    if (window.pointer_inside) {
        io.MousePos = ImVec2(static_cast<float>(window.pointer_x), static_cast<float>(window.pointer_y));
    } else if (window.focused) {
        double x = 0, y = 0;
        glfwGetCursorPos(window.handle, &x, &y);
        io.MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
    }
    std::memset(io.NavInputs, 0, sizeof(io.NavInputs));
    if (io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange) return;
    const ImGuiMouseCursor shape = io.MouseDrawCursor ? ImGuiMouseCursor_None : ImGui::GetMouseCursor();
    if (shape == window.cursor) return;
    window.cursor = shape;
    if (shape == ImGuiMouseCursor_None) {
        glfwSetInputMode(window.handle, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
        return;
    }
    GLFWcursor* cursor = shape >= 0 && shape < ImGuiMouseCursor_COUNT ? cursors[shape] : nullptr;
    glfwSetCursor(window.handle, cursor != nullptr ? cursor : cursors[ImGuiMouseCursor_Arrow]);
    glfwSetInputMode(window.handle, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

void teardown_context(OsWindow& window) {
    glfwMakeContextCurrent(window.handle);
    ImGui::SetCurrentContext(window.context);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext(window.context);
    glfwDestroyWindow(window.handle);
}

// Asks the window manager to move the window with the pointer
// (_NET_WM_MOVERESIZE, as every toolkit's client-side title bar does). The
// toolkit's button grab is let go first: the window manager takes the pointer.
void start_native_drag(GLFWwindow* handle) {
    Display* display = glfwGetX11Display();
    if (display == nullptr) return;
    double cx = 0, cy = 0;
    int wx = 0, wy = 0;
    glfwGetCursorPos(handle, &cx, &cy);
    glfwGetWindowPos(handle, &wx, &wy);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = glfwGetX11Window(handle);
    event.xclient.message_type = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = wx + static_cast<long>(cx);
    event.xclient.data.l[1] = wy + static_cast<long>(cy);
    event.xclient.data.l[2] = 8;  // _NET_WM_MOVERESIZE_MOVE
    event.xclient.data.l[3] = Button1;
    event.xclient.data.l[4] = 1;  // a normal application
    XUngrabPointer(display, CurrentTime);
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

class Host;

class GlfwFrame final : public Frame {
public:
    GlfwFrame(Host& host, OsWindow& window, bool main, const std::vector<RawInput>& events);
    FrameInput& input() override { return input_; }
    Layers& layers() override { return window_.layers; }
    RepaintScheduler& repaint() override;
    float width() const override { return width_; }
    float height() const override { return height_; }
    bool focused() const override { return window_.focused; }
    float zoom() const override;
    void set_zoom(float zoom) override;
    void set_visible(bool visible) override {
        if (visible) glfwShowWindow(window_.handle);
        else glfwHideWindow(window_.handle);
    }
    void request_focus() override { glfwFocusWindow(window_.handle); }
    void set_minimised(bool minimised) override {
        if (minimised) glfwIconifyWindow(window_.handle);
        else glfwRestoreWindow(window_.handle);
    }
    void close() override { glfwSetWindowShouldClose(window_.handle, GLFW_TRUE); }
    bool fullscreen() const override { return glfwGetWindowMonitor(window_.handle) != nullptr; }
    std::optional<bool> maximised() const override {
        return glfwGetWindowAttrib(window_.handle, GLFW_MAXIMIZED) != 0;
    }
    void start_window_drag() override { start_native_drag(window_.handle); }
    void set_maximised(bool maximised) override {
        if (maximised) glfwMaximizeWindow(window_.handle);
        else glfwRestoreWindow(window_.handle);
    }
    void os_window(std::string_view id, const OsWindowOptions& options, std::function<void(Frame&)> ui) override;
    bool close_requested() const override { return window_.close_requested; }
    void post_input(const RawInput& event) override {
        settle = SETTLE_FRAMES;
        window_.queue.push(event);
    }

private:
    Host& host_;
    OsWindow& window_;
    bool main_;
    FrameInput input_;
    float width_ = 0, height_ = 0;
};

class Host {
public:
    Host(const ViewportOptions& options, std::string state_file) : options_(options), state_file_(std::move(state_file)) {}

    Result<void> run(AppCreator& creator);
    float zoom() const { return zoom_; }
    void set_zoom(float zoom) { pending_zoom_ = std::clamp(zoom, 0.6f, 2.0f); }
    RepaintScheduler& scheduler() { return *scheduler_; }
    void want_os_window(std::string_view id, const OsWindowOptions& options, std::function<void(Frame&)> ui);

private:
    Result<void> open_main();
    // `quiet`: the screen still shows the window's last frame drawn (nothing
    // exposed or resized it, the fonts are the same). Whether the frame was
    // put on the screen.
    bool draw(OsWindow& window, bool main, AppHooks* app, bool quiet);
    void rebuild_fonts();
    void save_state();

    ViewportOptions options_;
    std::string state_file_;
    // Shared: the IPC server thread and the app's workers may wake it after
    // the loop has ended.
    std::shared_ptr<RepaintScheduler> scheduler_ = std::make_shared<RepaintScheduler>();
    ImFontAtlas atlas_;
    OsWindow main_;
    std::list<OsWindow> others_;  // stable addresses: GLFW holds pointers to them
    float zoom_ = 1.0f, pending_zoom_ = 1.0f;
    WindowGeometry geometry_;
    std::string saved_state_;  // what the state file holds
};

GlfwFrame::GlfwFrame(Host& host, OsWindow& window, bool main, const std::vector<RawInput>& events)
    : host_(host), window_(window), main_(main) {
    const ImGuiIO& io = ImGui::GetIO();
    input_ = FrameInput(events, {.command = io.KeyCtrl, .shift = io.KeyShift, .alt = io.KeyAlt},
                        [](const RawInput& press) {
                            // Hidden from the widgets too: no key state, no press this frame.
                            ImGuiIO& io = ImGui::GetIO();
                            if (press.code >= 0 && press.code < IM_ARRAYSIZE(io.KeysDown)) {
                                io.KeysDown[press.code] = false;
                                io.KeysDownDuration[press.code] = -1.0f;
                            }
                        });
    width_ = static_cast<float>(window.width) / host.zoom();
    height_ = static_cast<float>(window.height) / host.zoom();
}

RepaintScheduler& GlfwFrame::repaint() { return host_.scheduler(); }
float GlfwFrame::zoom() const { return host_.zoom(); }
void GlfwFrame::set_zoom(float zoom) { host_.set_zoom(zoom); }
void GlfwFrame::os_window(std::string_view id, const OsWindowOptions& options, std::function<void(Frame&)> ui) {
    if (main_) host_.want_os_window(id, options, std::move(ui));
}

void Host::want_os_window(std::string_view id, const OsWindowOptions& options, std::function<void(Frame&)> ui) {
    auto it = std::find_if(others_.begin(), others_.end(), [&](const OsWindow& w) { return w.id == id; });
    if (it == others_.end()) {
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
        glfwWindowHint(GLFW_FLOATING, options.always_on_top ? GLFW_TRUE : GLFW_FALSE);
        GLFWwindow* handle =
            glfwCreateWindow(static_cast<int>(std::lround(options.width * zoom_)),
                             static_cast<int>(std::lround(options.height * zoom_)), options.title.c_str(), nullptr,
                             main_.handle);
        glfwWindowHint(GLFW_FLOATING, GLFW_FALSE);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
        if (handle == nullptr) return;
        auto& window = others_.emplace_back();
        window.id = std::string(id);
        window.handle = handle;
        setup_context(window, &atlas_, zoom_);
        // Drawn in the same frame right after the main window: waiting for
        // the display once per frame is enough.
        glfwSwapInterval(0);
        glfwMakeContextCurrent(main_.handle);
        ImGui::SetCurrentContext(main_.context);
        it = std::prev(others_.end());
    }
    it->wanted = true;
    it->ui = std::move(ui);
}

Result<void> Host::open_main() {
    glfwSetErrorCallback([](int, const char* description) { last_glfw_error = description ? description : ""; });
    if (!glfwInit()) return std::unexpected(Error("cannot open the window: " + last_glfw_error));
    make_cursors();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);  // placed before it is shown
    glfwWindowHintString(GLFW_X11_CLASS_NAME, options_.app_id.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options_.app_id.c_str());
    const int width = static_cast<int>(std::lround(options_.inner_width));
    const int height = static_cast<int>(std::lround(options_.inner_height));
    main_.id = "main";
    main_.handle = glfwCreateWindow(width, height, options_.title.c_str(), nullptr, nullptr);
    if (main_.handle == nullptr) {
        terminate_glfw();
        return std::unexpected(Error("cannot open the window: " + last_glfw_error));
    }
    glfwSetWindowSizeLimits(main_.handle, static_cast<int>(std::lround(options_.min_inner_width)),
                            static_cast<int>(std::lround(options_.min_inner_height)), GLFW_DONT_CARE, GLFW_DONT_CARE);
    glfwMakeContextCurrent(main_.handle);
    // The toolkit's default: the main window's swaps wait for the display.
    glfwSwapInterval(1);
    load_fonts(&atlas_, BASE_TEXT_SIZE * zoom_);
    setup_context(main_, &atlas_, zoom_);
    register_window_state_handler(geometry_);
    if (!state_file_.empty()) {
        std::ifstream in(state_file_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string ini = text.str();
        if (!ini.empty()) ImGui::LoadIniSettingsFromMemory(ini.data(), ini.size());
        saved_state_ = ini;
    }
    if (geometry_.valid() && geometry_.width >= options_.min_inner_width && geometry_.height >= options_.min_inner_height) {
        glfwSetWindowPos(main_.handle, geometry_.x, geometry_.y);
        glfwSetWindowSize(main_.handle, geometry_.width, geometry_.height);
    }
    glfwShowWindow(main_.handle);
    return {};
}

void Host::save_state() {
    if (state_file_.empty()) return;
    ImGui::SetCurrentContext(main_.context);
    int x = 0, y = 0, w = 0, h = 0;
    glfwGetWindowPos(main_.handle, &x, &y);
    glfwGetWindowSize(main_.handle, &w, &h);
    geometry_ = {.has_position = true, .has_size = true, .x = x, .y = y, .width = w, .height = h};
    std::size_t size = 0;
    const char* ini = ImGui::SaveIniSettingsToMemory(&size);
    if (std::string_view(ini, size) == saved_state_) return;  // an idle window writes nothing
    // Written beside and renamed over, so a crash never leaves half a file.
    if (write_file_atomic(state_file_, std::string_view(ini, size), {.mode = 0600})) saved_state_.assign(ini, size);
}

void Host::rebuild_fonts() {
    zoom_ = pending_zoom_;
    load_fonts(&atlas_, BASE_TEXT_SIZE * zoom_);
    for (OsWindow* window : {&main_}) {
        glfwMakeContextCurrent(window->handle);
        ImGui::SetCurrentContext(window->context);
        apply_style(*window, zoom_);
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    for (auto& window : others_) {
        glfwMakeContextCurrent(window.handle);
        ImGui::SetCurrentContext(window.context);
        apply_style(window, zoom_);
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
}

bool Host::draw(OsWindow& window, bool main, AppHooks* app, bool quiet) {
    glfwMakeContextCurrent(window.handle);
    ImGui::SetCurrentContext(window.context);
    if (window.style_generation != toolkit_style_generation()) apply_style(window, zoom_);
    const auto events = window.queue.take_frame();
    if (!window.queue.empty()) settle = std::max(settle, 2);
    for (const auto& event : events) {
        if (event.kind == RawInput::Kind::Char) {
            ImGui_ImplGlfw_CharCallback(window.handle, event.character);
        } else {
            const int action = event.kind == RawInput::Kind::Press    ? GLFW_PRESS
                               : event.kind == RawInput::Kind::Repeat ? GLFW_REPEAT
                                                                      : GLFW_RELEASE;
            ImGui_ImplGlfw_KeyCallback(window.handle, event.code, 0, action, 0);
        }
    }
    ImGui_ImplOpenGL3_NewFrame();
    new_platform_frame(window);
    ImGui::NewFrame();
    set_points_scale(zoom_);
    GlfwFrame frame(*this, window, main, events);
    window.layers.begin_frame(frame.input(), frame.width(), frame.height(), zoom_);
    if (main) {
        app->logic(frame);
        app->ui(frame);
    } else if (window.ui) {
        window.ui(frame);
    }
    window.layers.end_frame();
    ImGui::Render();
    const Rgba slot = window.layers.palette()[2];
    auto clear = (main ? app->clear_colour() : std::nullopt)
                     .value_or(std::array<float, 4>{slot.r / 255.0f, slot.g / 255.0f, slot.b / 255.0f, 1.0f});
    if (const auto ground = window.layers.ground()) clear = {ground->r / 255.0f, ground->g / 255.0f, ground->b / 255.0f, 1.0f};
    fold_dims(*ImGui::GetDrawData(), clear);
    drop_hidden(*ImGui::GetDrawData());
    // A frame that looks exactly like the one on the screen is not drawn:
    // the software renderer's work is most of a frame's cost, an idle window
    // wakes every second, and every event brings several frames to settle.
    if (!quiet) window.screen.forget();
    if (!window.screen.changed(*ImGui::GetDrawData(), clear)) return false;
    glViewport(0, 0, window.framebuffer_width, window.framebuffer_height);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window.handle);
    return true;
}

Result<void> Host::run(AppCreator& creator) {
    if (auto opened = open_main(); !opened) return opened;
    running_scheduler = scheduler_.get();
    scheduler_->set_waker(std::make_shared<GlfwWaker>());
    AppContext context{*scheduler_, scheduler_, [this] { return pending_zoom_; },
                       [this](float zoom) { set_zoom(zoom); }};
    auto app = creator(context);
    if (!app) {
        scheduler_->set_waker(nullptr);
        running_scheduler = nullptr;
        teardown_context(main_);
        terminate_glfw();
        return std::unexpected(Error("app creation error: " + app.error().message()));
    }
    auto next_save = Clock::now() + AUTOSAVE_INTERVAL;
    while (!glfwWindowShouldClose(main_.handle)) {
        if (settle > 0) {
            glfwPollEvents();
        } else {
            auto wake = scheduler_->due();
            if (!wake || *wake > next_save) wake = next_save;
            const double seconds = std::chrono::duration<double>(*wake - Clock::now()).count();
            if (seconds > 0) glfwWaitEventsTimeout(seconds);
            else glfwPollEvents();
        }
        if (main_.close_requested) glfwSetWindowShouldClose(main_.handle, GLFW_TRUE);
        const auto now = Clock::now();
        const bool due = scheduler_->take_due(now);
        if (now >= next_save) {
            save_state();
            next_save = now + AUTOSAVE_INTERVAL;
        }
        if (!due && settle <= 0) continue;
        // Nothing lost from the screen since the last frame: a frame that
        // looks as the screen does is not drawn.
        bool quiet = !exposed;
        exposed = false;
        if (pending_zoom_ != zoom_) {
            rebuild_fonts();
            quiet = false;
        }

        for (auto& window : others_) window.wanted = false;
        const bool drawn = draw(main_, true, app->get(), quiet);
        (*app)->frame_end(drawn);
        for (auto& window : others_) {
            if (window.wanted) {
                bool shown = true;
                if (!window.visible) {
                    glfwShowWindow(window.handle);
                    glfwFocusWindow(window.handle);
                    window.visible = true;
                    settle = SETTLE_FRAMES;
                    shown = false;
                }
                draw(window, false, nullptr, quiet && shown);
                window.close_requested = false;
            } else if (window.visible) {
                // Hidden, not destroyed: the same OS window opens again.
                glfwHideWindow(window.handle);
                window.visible = false;
                window.close_requested = false;
            }
        }
        glfwMakeContextCurrent(main_.handle);
        ImGui::SetCurrentContext(main_.context);
        settle = std::max(0, settle - 1);
    }
    (*app)->on_exit();
    app->reset();  // its threads (the hotkey's) end before the window system does
    save_state();
    scheduler_->set_waker(nullptr);
    running_scheduler = nullptr;
    for (auto& window : others_) teardown_context(window);
    others_.clear();
    teardown_context(main_);
    terminate_glfw();
    return {};
}

}  // namespace

ViewportOptions finish_viewport_builder(ViewportOptions options) {
    options.fullsize_content_view = true;
    options.title_shown = false;
    options.titlebar_shown = false;
    options.empty_icon = true;
    return options;
}

namespace {

// Typing into a long text makes a new layout of a few megabytes and frees
// the last one on every keystroke. By default the allocator hands blocks
// that large back to the system when freed and maps fresh pages for the
// next, and the page faults of those fresh pages cost more than the layout
// itself (tens of milliseconds now and then). The window keeps freed memory
// for reuse instead: blocks up to 32 MiB come from the heap, and up to
// 64 MiB free at its top stays mapped.
void keep_freed_memory() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

}  // namespace

Result<void> run_native(std::string_view, const ViewportOptions& options, AppCreator creator,
                        const std::string& state_file) {
    keep_freed_memory();
    Host host(options, state_file);
    return host.run(creator);
}

RepaintScheduler* repaint_scheduler() { return running_scheduler.load(); }

}  // namespace quillery
