#pragma once
// The system's light or dark appearance, as the desktop reports it.
//
// On Linux the desktop's settings portal answers (org.freedesktop.appearance,
// "color-scheme": 1 dark, 2 light). It is asked on a thread of its own, so a
// slow or missing session bus never holds up a frame; the window reads the
// last answer. No bus, no portal, no answer and "no preference" are all no
// report, which the palette counts as dark.
//
//   auto appearance = start_portal_appearance(waker);   // once, at start-up
//   bool dark = appearance->prefers_dark().value_or(true);
//
// Tests hand the palette sync a fake of their own.

#include <memory>
#include <optional>
#include <string_view>

namespace quillery {

class Waker;

class SystemAppearance {
public:
    virtual ~SystemAppearance() = default;
    // The last report: true dark, false light, absent none. Never blocks;
    // main thread.
    virtual std::optional<bool> prefers_dark() const = 0;
};

// Asks the portal now and then again every few seconds while it keeps
// answering (a session without the portal is asked only once); `waker` is
// woken whenever the answer changes. The thread ends with the returned object.
std::unique_ptr<SystemAppearance> start_portal_appearance(std::shared_ptr<Waker> waker);

// The answer in the portal's reply as gdbus prints it ("(<<uint32 1>>,)").
std::optional<bool> read_color_scheme_reply(std::string_view reply);

}  // namespace quillery
