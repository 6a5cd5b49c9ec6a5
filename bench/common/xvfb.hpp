#pragma once
// What the window benchmarks share: a private X server when there is no
// display, and the CPU time the process and the calling thread have used.

#include <sys/types.h>

#include <chrono>

namespace quillery::bench {

// Starts Xvfb (1600×1000×24) on a free display and points $DISPLAY at it;
// its pid, or -1.
pid_t start_xvfb();

// The display to draw on: $DISPLAY when set, else a private Xvfb, stopped
// when this goes.
class Display {
public:
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    bool ok() const { return ok_; }

private:
    pid_t xvfb_ = -1;
    bool ok_ = true;
};

// User and system CPU seconds of this process so far.
double cpu_seconds();

// The process's CPU use over a stretch of wall time, from start() on (an
// idle window's share of one CPU).
class CpuShare {
public:
    void start();
    // Wall time since start().
    std::chrono::steady_clock::duration elapsed() const;
    // CPU seconds per wall second since start(): 1 is one CPU busy throughout.
    double share() const;

private:
    std::chrono::steady_clock::time_point start_;
    double cpu_ = 0;
};

// CPU milliseconds of the calling thread so far: a frame's own work, whatever
// else the machine runs meanwhile (the renderer's threads are not in it).
double thread_cpu_ms();

}  // namespace quillery::bench
