#pragma once
// Frame times of the window benchmarks: median and 99th percentile, printed
// beside the window's targets (median under 8 ms, 99th percentile under 16).

#include <algorithm>
#include <cstdio>
#include <vector>

namespace quillery::bench {

struct FrameStats {
    double median = 0, p99 = 0, max = 0;
};

// All zero for no times.
inline FrameStats frame_stats(std::vector<double> ms) {
    if (ms.empty()) return {};
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back()};
}

// "  {name}, {n} frames: median … ms (target < 8), p99 … ms (target < 16)"
inline void print_frames(const char* name, const std::vector<double>& ms) {
    const FrameStats s = frame_stats(ms);
    std::printf("  %s, %zu frames: median %.2f ms (target < 8), p99 %.2f ms (target < 16)\n", name, ms.size(),
                s.median, s.p99);
}

// A part of each frame, under its frame line: "    {what}: median … ms, p99 … ms"
inline void print_part(const char* what, const std::vector<double>& ms) {
    const FrameStats s = frame_stats(ms);
    std::printf("    %s: median %.2f ms, p99 %.2f ms\n", what, s.median, s.p99);
}

}  // namespace quillery::bench
