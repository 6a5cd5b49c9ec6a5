#pragma once
// The App's part in each frame before the interface (requests from other
// processes, the global hotkey) and at the window's close.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace quillery {

struct App;

// Answers every queued IPC request in arrival order ("url", "focus",
// "current", "open", "capture"), then turns a hotkey press into the capture
// window. Never waits.
void app_logic(App& app);

// Opens the quick-capture window; an open one keeps what it holds.
void open_capture(App& app);

struct ExitOptions {
    // The IPC rendezvous file to remove; empty: the data folder's.
    std::filesystem::path rendezvous;
    // How long a failing save of the open draft is tried again, with the
    // library's full lock wait, before its text goes to a file.
    std::chrono::milliseconds save_budget{30'000};
    // Where the path of such a file is told (standard error by default).
    std::function<void(const std::string&)> report;
};

// At the window's close: waits for a quick capture's write in flight (a
// capture still not stored keeps its text in "unsaved-capture-{uuid}.txt" in
// the data folder, else the temporary folder), saves the open draft (its text
// goes to "unsaved-{uuid}.txt" the same way when the library refuses it
// throughout the budget), seals or deletes it, writes "last_seen" and the
// settings, removes the rendezvous file. Every other
// failure is dropped so the later steps still run.
void app_on_exit(App& app, const ExitOptions& options = {});

}  // namespace quillery
