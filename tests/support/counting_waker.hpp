#pragma once
// A Waker that counts its wakes, for tests of the threads that wake a loop.

#include <atomic>

#include "base/waker.hpp"

namespace quillery::testing {

class CountingWaker final : public Waker {
public:
    void wake() override { ++count; }
    std::atomic<int> count{0};
};

}  // namespace quillery::testing
