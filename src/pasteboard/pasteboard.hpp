#pragma once
// The general pasteboard, behind a small interface so that each kind of
// process brings its own: the window plugs in its toolkit's clipboard, a
// process without a window (command line, MCP) uses `xclip`, and tests use an
// in-memory one.
//
// Reads and writes never fail towards the caller: an unavailable pasteboard
// reads as "no text" and ignores writes.
//
//   install_pasteboard(std::make_shared<MemoryPasteboard>());
//   set_clipboard_text("hello");
//   auto text = read_clipboard_text();   // "hello"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillery {

// What a read of the pasteboard found.
struct PasteboardRead {
    enum class Kind { Text, NoText, Failed };
    Kind kind = Kind::NoText;
    std::string text;  // only for Kind::Text
};

class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    // The pasteboard's plain-text string; NoText when it holds none, Failed
    // when it could not be read at all.
    virtual PasteboardRead read_text() = 0;
    // Replaces the pasteboard's contents with `text` as plain text; does
    // nothing when the pasteboard is not available.
    virtual void write_text(std::string_view text) = 0;
};

// Keeps the text in memory, for tests (one thread at a time). `reads()`
// counts read_text calls, so a test can tell whether a caller reached the
// pasteboard at all.
class MemoryPasteboard final : public Pasteboard {
public:
    MemoryPasteboard() = default;
    explicit MemoryPasteboard(std::optional<std::string> text) : text_(std::move(text)) {}
    PasteboardRead read_text() override;
    void write_text(std::string_view text) override;
    void clear();
    int reads() const;

private:
    std::optional<std::string> text_;
    int reads_ = 0;
};

// The X11 clipboard selection through the `xclip` tool, run as a child
// process with an argument vector. Without a display (DISPLAY unset or empty)
// or without the tool every read fails and every write does nothing. A read
// waits at most about two seconds for the selection's owner.
std::shared_ptr<Pasteboard> make_xclip_pasteboard();

// The process's pasteboard; until one is installed it is the xclip one.
// Installing is meant for start-up (and test set-up); it returns the
// pasteboard it replaced.
std::shared_ptr<Pasteboard> install_pasteboard(std::shared_ptr<Pasteboard> pasteboard);
std::shared_ptr<Pasteboard> current_pasteboard();

// Clears the general pasteboard and puts `text` on it as its plain text.
void set_clipboard_text(std::string_view text);
// One read of the general pasteboard.
PasteboardRead read_clipboard_text();

}  // namespace quillery
