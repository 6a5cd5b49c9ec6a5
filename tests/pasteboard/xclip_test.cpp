/*
 * Checks the xclip pasteboard against a real X server started just for the test. A helper class
 * spawns Xvfb, learns its display number through a pipe and stops it at the end, while DISPLAY is
 * set for the span of a test. Since the written text is served by another process, reads are
 * repeated until the wanted text arrives or time runs out. Without the two programs the round trip
 * is skipped, but the case with no display still runs.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "pasteboard/pasteboard.hpp"
#include "support/env_scope.hpp"

extern char** environ;

using namespace quillery;
using quillery::testing::EnvScope;

namespace {

// A private X server on a free display; the display number comes back
// through -displayfd.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child gets the pipe's write end as descriptor 3, the number passed after -displayfd.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), const_cast<char*>("3"),
                        const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), nullptr};
        const bool started = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its copy of the write end, or the read below would never see the
        // end of the pipe if the server quit without writing.
        close(fds[1]);
        if (!started) {
            // After a failed spawn the pid is not defined, so it is reset to keep the destructor
            // from signalling some other process.
            pid_ = -1;
            close(fds[0]);
            return;
        }
        // Reading blocks until the server reports its number, so "99" and a newline become ":99".
        // If the pipe ends first, the display stays empty and the test stops on that.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Waiting reaps the child, so no zombie is left behind.
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// What the pasteboard reads once it holds `text`, or after ten seconds (a
// loaded machine may be slow to hand the selection over).
PasteboardRead read_until(Pasteboard& pasteboard, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        PasteboardRead read = pasteboard.read_text();
        // The last read is returned even when it does not match, so the caller's check can show
        // what was there.
        if (read.text == text || std::chrono::steady_clock::now() >= deadline) return read;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool on_path(const char* tool) {
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST(XclipPasteboard, WithoutADisplayReadsFailAndWritesDoNothing) {
    EnvScope display("DISPLAY", std::nullopt);
    auto pasteboard = make_xclip_pasteboard();
    pasteboard->write_text("ignored");
    EXPECT_EQ(pasteboard->read_text().kind, PasteboardRead::Kind::Failed);
}

TEST(XclipPasteboard, TextSetIsReadBackByAnotherProcess) {
    if (!on_path("Xvfb") || !on_path("xclip")) GTEST_SKIP() << "Xvfb or xclip is not installed";
    Xvfb server;
    ASSERT_FALSE(server.display().empty());
    // Declared after the server, so DISPLAY is restored before the server is stopped.
    EnvScope display("DISPLAY", server.display().c_str());

    auto pasteboard = make_xclip_pasteboard();
    // A reachable server with nothing copied is NoText, distinct from the Failed of a missing
    // display.
    EXPECT_EQ(pasteboard->read_text().kind, PasteboardRead::Kind::NoText);

    // xclip serves the selection from a process of its own after the write
    // returns; the read is a separate xclip process asking the server.
    const std::string text = "héllo\n'wörld' $(x)\n";
    pasteboard->write_text(text);
    const PasteboardRead read = read_until(*pasteboard, text);
    EXPECT_EQ(read.kind, PasteboardRead::Kind::Text);
    EXPECT_EQ(read.text, text);

    pasteboard->write_text("second");
    EXPECT_EQ(read_until(*pasteboard, "second").text, "second");
}

}  // namespace
