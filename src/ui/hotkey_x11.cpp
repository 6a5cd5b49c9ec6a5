// The hotkey registration on X11: XGrabKey on the root window, read by a thread
// with its own Display connection (Xlib connections are not shared across
// threads), woken for shutdown through a pipe.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "ui/hotkey.hpp"

namespace quillery {

namespace {

// Grabs with every mix of Caps Lock (LockMask) and Num Lock (Mod2Mask):
// otherwise the combination stops working while either is on.
constexpr unsigned int LOCK_VARIANTS[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned int RELEVANT = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

unsigned int x_modifiers(std::uint8_t modifiers) {
    unsigned int mask = 0;
    if (modifiers & HOTKEY_SHIFT) mask |= ShiftMask;
    if (modifiers & HOTKEY_CONTROL) mask |= ControlMask;
    if (modifiers & HOTKEY_ALT) mask |= Mod1Mask;
    if (modifiers & HOTKEY_SUPER) mask |= Mod4Mask;
    return mask;
}

// Xlib reports a refused grab through the process-wide error handler, so the
// grab and its XSync run under one lock with our handler in place.
std::mutex grab_mutex;
int grab_error = 0;
int record_error(Display*, XErrorEvent* event) {
    grab_error = event->error_code;
    return 0;
}

// When the X server goes away, Xlib's default handler calls exit() from the
// thread that noticed; the window's thread and this one's may both notice, and
// two exits at once run the exit handlers twice. One handler for the process
// ends it at once instead.
int end_on_lost_server(Display*) {
    std::fputs("quillery: lost the connection to the X server\n", stderr);
    std::fflush(nullptr);
    std::_Exit(1);
}

class X11Hotkey final : public HotkeyGrab {
public:
    X11Hotkey(Display* display, int keycode, unsigned int modifiers, int wake[2],
              std::function<void(HotkeyState)> handler)
        : display_(display), keycode_(keycode), modifiers_(modifiers), wake_{wake[0], wake[1]},
          handler_(std::move(handler)) {
        thread_ = std::thread([this] { run(); });
    }

    ~X11Hotkey() override {
        const char byte = 1;
        (void)!::write(wake_[1], &byte, 1);
        thread_.join();
        const Window root = DefaultRootWindow(display_);
        for (auto lock : LOCK_VARIANTS) XUngrabKey(display_, keycode_, modifiers_ | lock, root);
        XCloseDisplay(display_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }

private:
    void run() {
        bool down = false;
        while (true) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if ((event.type != KeyPress && event.type != KeyRelease) ||
                    static_cast<int>(event.xkey.keycode) != keycode_)
                    continue;
                if (event.type == KeyPress && (event.xkey.state & RELEVANT) == modifiers_) {
                    down = true;
                    handler_(HotkeyState::Pressed);
                } else if (event.type == KeyRelease && down) {
                    // The release may come after the modifiers were let go.
                    down = false;
                    handler_(HotkeyState::Released);
                }
            }
            pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents) return;
        }
    }

    Display* display_;
    int keycode_;
    unsigned int modifiers_;
    int wake_[2];
    std::function<void(HotkeyState)> handler_;
    std::thread thread_;
};

}  // namespace

Result<std::unique_ptr<HotkeyGrab>> register_hotkey(const HotkeyCombo& combo,
                                                            std::function<void(HotkeyState)> handler) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return std::unexpected(Error("no X display"));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::unexpected(Error("cannot open the X display"));
    XSetIOErrorHandler(end_on_lost_server);
    const Window root = DefaultRootWindow(display);
    const int keycode = XKeysymToKeycode(display, combo.keysym);
    if (keycode == 0) {
        XCloseDisplay(display);
        return std::unexpected(Error("the hotkey's key is not on this keyboard"));
    }
    const unsigned int modifiers = x_modifiers(combo.modifiers);
    {
        std::lock_guard lock(grab_mutex);
        grab_error = 0;
        auto previous = XSetErrorHandler(record_error);
        for (auto variant : LOCK_VARIANTS)
            XGrabKey(display, keycode, modifiers | variant, root, True, GrabModeAsync, GrabModeAsync);
        XSync(display, False);  // a BadAccess from a client holding the combination arrives here
        XSetErrorHandler(previous);
        if (grab_error != 0) {
            for (auto variant : LOCK_VARIANTS) XUngrabKey(display, keycode, modifiers | variant, root);
            XCloseDisplay(display);
            return std::unexpected(Error("another program holds the hotkey"));
        }
    }
    // Holding the keys down then repeats presses without the fake releases
    // in between.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    XSelectInput(display, root, KeyPressMask | KeyReleaseMask);
    XFlush(display);
    int wake[2];
    if (::pipe(wake) != 0) {
        for (auto variant : LOCK_VARIANTS) XUngrabKey(display, keycode, modifiers | variant, root);
        XCloseDisplay(display);
        return std::unexpected(Error("cannot make the hotkey's wake-up pipe"));
    }
    return std::make_unique<X11Hotkey>(display, keycode, modifiers, wake, std::move(handler));
}

}  // namespace quillery
