#pragma once
// Toasts: the window's one way of reporting an outcome. Code on the main
// thread pushes a toast into App::toasts; the frame drops expired ones
// (prune_toasts) and paints the four newest (views/toasts_view.hpp).
//
//     push_toast(app, ToastKind::Error, "Couldn't save: " + error.long_form());
//     notify_success(app, "Archived");

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/clock.hpp"

namespace quillery {

struct App;

enum class ToastKind : std::uint8_t { Info = 0, Success = 1, Warning = 2, Error = 3 };

struct Toast {
    std::string text;
    MonoTime created;
    ToastKind kind = ToastKind::Info;
};

// How each kind looks and how long it lives, by kind number.
struct ToastLook {
    std::chrono::milliseconds lifetime;
    std::string_view glyph;  // a private-use code point of the icon font
    int colour_slot;         // palette slot of the glyph
};
inline constexpr std::array<ToastLook, 4> TOAST_LOOKS{{
    {std::chrono::milliseconds(3200), "\uE0F9", 10},
    {std::chrono::milliseconds(3200), "\uE06C", 16},
    {std::chrono::milliseconds(3200), "\uE193", 17},
    {std::chrono::milliseconds(6500), "\uE193", 14},
}};
constexpr const ToastLook& toast_look(ToastKind kind) { return TOAST_LOOKS[static_cast<std::size_t>(kind)]; }

// At most this many toasts are painted, the newest lowest.
inline constexpr std::size_t TOASTS_SHOWN = 4;

// Appends a toast created now (by the App's clock).
void push_toast(App& app, ToastKind kind, std::string text);
// A success toast.
void notify_success(App& app, std::string text);

// The toast's age at `now`; 0 when the clock reads earlier than `created`.
std::chrono::steady_clock::duration toast_age(const Toast& toast, MonoTime now);
// Drops the toasts whose age has reached their kind's lifetime; the order of
// the others stays.
void prune_toasts(std::vector<Toast>& toasts, MonoTime now);

}  // namespace quillery
