#pragma once
// The multi-line text widget of our own: it edits a std::string in place,
// lays the text out through a layouter the caller gives (so the caller decides
// colours and faces, e.g. the editor's highlighting), and speaks characters,
// never bytes or UTF-16 units, at its borders.
//
// Its state (selection as anchor and cursor in characters, the undo history,
// the cached layout) lives under the widget's id from one frame to the next.
// Callers may create and change it before the widget is drawn: a selection
// written there is the one the widget shows and works on in that frame.
//
//   text_edit_state(EDITOR_TEXT_ID).selection = {start, start + length};
//   TextEditOptions options{.width = k, .desired_rows = rows, .revision = app.text_revision};
//   auto r = text_edit_multiline(EDITOR_TEXT_ID, draft.content, layouter, options, frame.input());
//   if (r.changed) on_text_changed(...);
//
// Layout is expensive for long texts, so the widget lays out only when its
// own edits changed the text, when the wrap width changed, or when the
// caller's `revision` changed: callers change `revision` whenever they change
// the text themselves or anything their layouter reads (options, palette,
// search matches; highlight_inputs_hash fingerprints those), and not for the
// widget's own edits, which it reports as `changed`. A text whose size changed
// without a new revision is laid out again too. Frames without a change only
// paint the visible rows.
//
// The undo history holds the edits of one buffer: a text changed from outside
// (seen as a new revision with another text) is one undo step, and another
// `document` value starts the history afresh with the text as it is.
//
// Keys come from the frame's input layer (input.hpp): a press that a handler
// consumed before the widget runs never reaches it, and the widget consumes
// the presses it acts on. `command` is Control: Ctrl+←/→ by words, Home/End
// by rows, Ctrl+Home/End to the text's ends, PageUp/PageDown by the visible
// height, Backspace/Delete (with Ctrl by words), Ctrl+A, Ctrl+C/X/V through
// the pasteboard (pasteboard/pasteboard.hpp), Ctrl+Z undo, Ctrl+Shift+Z and
// Ctrl+Y redo; Shift extends the selection. Mouse: click, Shift+click, drag,
// double-click selects a word, triple-click a line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/layout_job.hpp"
#include "theme/palette.hpp"
#include "ui/mesh.hpp"
#include "ui/text_layout.hpp"
#include "ui/text_paint.hpp"

namespace quillery {

class FrameInput;
struct TextEditOptions;
struct TextEditResponse;

// (text, wrap width in points, the widget's previous layout or null) → the
// text laid out. Handing `previous` on to layout_text lets it keep the
// paragraphs an edit did not touch.
using TextLayouter = std::function<std::shared_ptr<const TextLayout>(std::string_view text, float wrap_width,
                                                                     const TextLayout* previous)>;

// A selection in characters: the anchor stays, the cursor moves.
struct CaretRange {
    std::size_t anchor = 0, cursor = 0;
    std::size_t start() const { return anchor < cursor ? anchor : cursor; }
    std::size_t end() const { return anchor < cursor ? cursor : anchor; }
    std::size_t length() const { return end() - start(); }
    friend bool operator==(const CaretRange&, const CaretRange&) = default;
};

// One step of the undo history: at `byte`, `removed` became `inserted`.
struct TextEditStep {
    std::size_t byte = 0;
    std::string removed, inserted;
    CaretRange before, after;
    bool typing = false;  // typed characters, which later typing may join
};

class TextEditState {
public:
    CaretRange selection;

    // Forgets the undo history; the next text the widget sees is taken as it
    // is, not as an outside change to undo.
    void clear_history();
    bool can_undo() const { return done_ > 0; }
    bool can_redo() const { return done_ < steps_.size(); }
    // The layout the widget drew last (null before its first frame).
    const std::shared_ptr<const TextLayout>& layout() const { return layout_; }

private:
    friend struct TextEditFrame;
    friend void focus_text_edit(std::string_view id);
    friend TextEditResponse text_edit_multiline(std::string_view id, std::string& text, const TextLayouter& layouter,
                                                const TextEditOptions& options, FrameInput& input);
    std::vector<TextEditStep> steps_;
    std::size_t done_ = 0;         // steps_[0, done_) are done; the rest can be redone
    std::string seen_text_;        // the text as the widget left it
    bool seen_ = false;            // seen_text_ holds something
    std::uint64_t seen_revision_ = 0;
    std::uint64_t seen_document_ = 0;
    std::shared_ptr<const TextLayout> layout_;
    bool layout_stale_ = true;
    float layout_width_ = -1;
    bool focus_requested_ = false;
    bool had_focus_ = false;
    bool dragging_ = false;
    bool pressed_here_ = false;
    std::optional<float> preferred_x_;  // for ↑ and ↓
    double last_activity_ = 0;          // toolkit time of the last caret move or edit
};

// The state of the widget `id`, created empty when none exists yet.
TextEditState& text_edit_state(std::string_view id);
// Forgets the state of `id` (tests; a window that closes for good).
void forget_text_edit_state(std::string_view id);
// Gives `id` the keyboard focus when it is next drawn.
void focus_text_edit(std::string_view id);
// Whether `id` holds the keyboard focus now.
bool text_edit_has_focus(std::string_view id);

// Colours and strokes of the selection and the caret.
struct TextEditLook {
    Rgba selection_fill;
    Rgba cursor;
    float cursor_width = 1.5f;  // points
};
// The palette's: the selection slot 8 at alpha 90 (dark) or 60 (light), the
// caret 1.5 wide in slot 10.
TextEditLook text_edit_look(const Palette& palette);

// Shown, laid out on its own, while the text is empty.
struct TextHint {
    std::string text;
    TextFormat format;
};

struct TextEditOptions {
    float width = 300;      // points; also the wrap width
    int desired_rows = 1;   // the least height, in rows of the empty text's format
    std::optional<TextHint> hint;
    bool interactive = true;   // false: read-only, still selects, scrolls and reports clicks
    bool lock_focus = false;   // Tab inserts "\t" instead of leaving the widget to others
    std::uint64_t revision = 0;  // see the header's note on layout
    std::uint64_t document = 0;  // another value: another buffer, the undo history starts afresh
    TextEditLook look;
};

struct TextEditResponse {
    bool changed = false;   // the widget changed the text this frame
    bool clicked = false;   // a primary click (press and release) on it
    std::optional<PointF> pointer;  // the pointer over the widget, screen points
    bool has_focus = false, gained_focus = false, lost_focus = false;
    CaretRange selection;
    std::shared_ptr<const TextLayout> layout;
    PointF origin;  // the layout's top left, screen points
    RectF rect;     // the widget, screen points
};

TextEditResponse text_edit_multiline(std::string_view id, std::string& text, const TextLayouter& layouter,
                                     const TextEditOptions& options, FrameInput& input);

}  // namespace quillery
