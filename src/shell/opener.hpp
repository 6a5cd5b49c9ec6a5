#pragma once
// Handing a URL or a path to the system's default handler.
//
// The engines take a SystemOpener from whoever starts them: the program passes
// an XdgOpener, tests a RecordingOpener. Nothing chooses between them on its
// own (no environment variable, no global).
//
//     XdgOpener opener;
//     if (!opener.open("https://example.com/")) return fail("opening ...");

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

class SystemOpener {
public:
    virtual ~SystemOpener() = default;
    // Hands `target` over and waits until the hand-over has finished (not until
    // the handler's window closes). True when it succeeded.
    virtual bool open(std::string_view target) = 0;
};

// Runs `xdg-open TARGET` as a child process with an argument vector (never
// through a shell), standard streams on the null device, and waits for it;
// success is exit status 0. A target beginning with "-" is refused: xdg-open
// would read it as an option and could answer success without opening
// anything.
class XdgOpener final : public SystemOpener {
public:
    bool open(std::string_view target) override;
};

// For tests: records every target instead of opening it and answers with the
// result it was made with. Safe to call from any thread.
class RecordingOpener final : public SystemOpener {
public:
    explicit RecordingOpener(bool succeed = true) : succeed_(succeed) {}
    bool open(std::string_view target) override;
    std::vector<std::string> opened() const;

private:
    const bool succeed_;
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
};

}  // namespace quillery
