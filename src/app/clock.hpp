#pragma once
// The monotonic clock the window measures every interval with (polls,
// autosave, focus absence, toast lifetimes). Tests hand the App a clock they
// move by hand; the window hands it the steady clock.

#include <chrono>

namespace quillery {

using MonoTime = std::chrono::steady_clock::time_point;

class MonoClock {
public:
    virtual ~MonoClock() = default;
    virtual MonoTime now() const = 0;
};

// std::chrono::steady_clock.
const MonoClock& steady_clock();

}  // namespace quillery
