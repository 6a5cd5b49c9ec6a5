/*
 * Runs a multi-line text field for one frame at a time: take in outside changes, lay out, apply
 * the mouse, then characters and keys, lay out again, paint, and reserve the space. What must last
 * between frames sits in a TextEditState found by the widget's name, while TextEditFrame holds the
 * work of a single call. Selections count characters, whereas the string and the undo steps count
 * bytes, and byte_of converts between them. Edits go through replace or undo_or_redo, which mark
 * the layout stale and keep the character count right. Layout and painting are in points; the
 * factor px turns them into pixels.
 */
#include "ui/text_edit.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/text.hpp"
#include "pasteboard/pasteboard.hpp"
#include "ui/host.hpp"
#include "ui/input.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

// Ids of our text widgets live apart from the toolkit's id stack, so callers
// reach a widget's state by its name from anywhere.
constexpr ImGuiID ID_SEED = 0x7e47ed17;
// The name alone decides the id, so two widgets given the same name share one state and one focus,
// whatever window they are in.
ImGuiID hashed(std::string_view id) { return ImHashStr(id.data(), id.size(), ID_SEED); }

// References to the entries survive later insertions, which is what lets a widget hold its state
// through a call. Erasing an entry ends the references to it.
std::unordered_map<ImGuiID, TextEditState>& states() {
    static std::unordered_map<ImGuiID, TextEditState> map;
    return map;
}

// The caret blinks half a second on, half off. After this long without a
// caret move or an edit it stays on, so an idle window stops repainting.
constexpr double BLINK_HALF = 0.5;
// Two whole blink periods of 2 * 0.5 seconds, so the last change is from off to on and the caret
// comes to rest visible.
constexpr double BLINK_STOP = 2.0;
// Steps kept for undo; the oldest go first.
constexpr std::size_t HISTORY_LIMIT = 1000;

bool is_word_char(char32_t c) { return c == '_' || is_alphanumeric(c); }
// In UTF-8 the bytes after a character's first have the form 10xxxxxx. Of the pair C3 A9, A9 & C0
// is 80 and counts, while C3 & C0 is C0 and does not.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of the character that ends at byte `b` (> 0), as decode_utf8
// would have found it walking forward.
std::size_t previous_char(std::string_view text, std::size_t b) {
    // Steps back over at most three continuation bytes, since a UTF-8 character has at most four
    // bytes.
    std::size_t c = b - 1;
    while (c > 0 && b - c < 4 && is_continuation(text[c])) --c;
    // Decoding forward checks the guess. In "aé" with b = 3 the walk stops at 1 and decoding ends
    // at 3, so 1 is right. If decoding ends anywhere else the bytes are malformed, and the step is
    // a single byte.
    std::size_t next = c;
    decode_utf8(text, next);
    return next == b ? c : b - 1;
}

// 0 white space, 1 word, 2 other.
int char_class(char32_t c) { return is_white_space(c) ? 0 : is_word_char(c) ? 1 : 2; }

// The x of the edge before character `index`, within the row. At or past the row's end there is no
// glyph to ask, so the row's width stands in. `index` must not lie before char_begin, or the
// unsigned subtraction wraps.
float row_x(const TextLayout& layout, const LayoutRow& row, std::size_t index) {
    if (index >= row.char_end) return row.width;
    return layout.glyph_x()[row.first_glyph + (index - row.char_begin)];
}

}  // namespace

// Clearing seen_ makes the next frame adopt the text as it finds it, so a change made in between
// leaves no undo step.
void TextEditState::clear_history() {
    steps_.clear();
    done_ = 0;
    seen_ = false;
}

// Creates the state when the name is new. That is why focus_text_edit works before a widget's
// first frame: the request waits in the state until the widget runs.
TextEditState& text_edit_state(std::string_view id) { return states()[hashed(id)]; }
void forget_text_edit_state(std::string_view id) { states().erase(hashed(id)); }
void focus_text_edit(std::string_view id) { text_edit_state(id).focus_requested_ = true; }

bool text_edit_has_focus(std::string_view id) {
    const ImGuiContext* g = ImGui::GetCurrentContext();
    return g != nullptr && g->ActiveId == hashed(id);
}

TextEditLook text_edit_look(const Palette& palette) {
    const Rgba accent = palette[8];
    const unsigned alpha = palette.dark ? 90 : 60;
    // Premultiplies with rounding to the nearest: 200 at alpha 90 is (18000 + 127) / 255 = 71.
    auto times = [&](std::uint8_t c) { return static_cast<std::uint8_t>((c * alpha + 127) / 255); };
    return {.selection_fill = {times(accent.r), times(accent.g), times(accent.b), static_cast<std::uint8_t>(alpha)},
            .cursor = palette[10],
            .cursor_width = 1.5f};
}

// One frame of one widget.
struct TextEditFrame {
    TextEditState& st;
    std::string& text;
    const TextLayouter& layouter;
    const TextEditOptions& options;
    bool changed = false;
    bool moved = false;  // the caret moved by keyboard or an edit: keep it in view
    // Length of the text in characters. Edits update it at once, so several moves and edits in one
    // frame can clamp against it without a new layout.
    std::size_t chars = 0;
    // One known character → byte correspondence of the current text.
    std::optional<std::pair<std::size_t, std::size_t>> known;

    // Lays out only when the text or the width has changed, so several edits in a row cost one
    // layout. Ask again after an edit rather than keeping the reference, because a new layout
    // takes the old one's place.
    const TextLayout& layout() {
        if (st.layout_stale_ || !st.layout_ || st.layout_width_ != options.width) {
            // The previous layout, null the first time, is handed to the layouter and stays alive
            // until the new one is assigned.
            st.layout_ = layouter(text, options.width, st.layout_.get());
            st.layout_stale_ = false;
            st.layout_width_ = options.width;
            chars = st.layout_->char_count();
        }
        return *st.layout_;
    }

    // Takes the cheapest way that holds: the remembered pair, the end of the text, a walk from the
    // start of the row, or a scan of the whole text. For character 1005 in a row that starts at
    // 1000, the walk decodes five characters.
    std::size_t byte_of(std::size_t index) {
        if (known && known->first == index) return known->second;
        if (index >= chars) return text.size();
        // The byte offsets in a stale layout belong to the text before the edit, so they must not
        // be used.
        if (!st.layout_stale_ && st.layout_) {
            const TextLayout& l = *st.layout_;
            const LayoutRow& row = l.rows()[l.row_of(index)];
            std::size_t pos = row.byte_begin;
            for (std::size_t i = row.char_begin; i < index; ++i) decode_utf8(text, pos);
            return pos;
        }
        return char_to_byte(text, index);
    }

    void push_step(TextEditStep step) {
        // Steps past done_ are those undone, and a new edit drops them: with ten steps and three
        // undone, done_ is 7 and the last three can no longer be redone.
        st.steps_.resize(st.done_);
        if (step.typing && st.done_ > 0) {
            TextEditStep& last = st.steps_[st.done_ - 1];
            // A word typed after white space starts a step of its own.
            const bool new_word = !last.inserted.empty() && is_white_space(static_cast<unsigned char>(last.inserted.back())) &&
                                  !(step.inserted.size() == 1 && is_white_space(static_cast<unsigned char>(step.inserted[0])));
            // Typing joins the last step when it removes nothing and goes on exactly where that
            // step left the caret and the bytes. Typing "ab cd" makes two steps, "ab " and "cd".
            // Moving the caret away in between, or typing a newline, starts a new one.
            if (last.typing && step.removed.empty() && last.after == step.before &&
                last.byte + last.inserted.size() == step.byte && !new_word && step.inserted != "\n") {
                last.inserted += step.inserted;
                last.after = step.after;
                return;
            }
        }
        st.steps_.push_back(std::move(step));
        // Dropping the oldest step shifts the others down, so done_ is taken from the size
        // afterwards. At this point all the kept steps are applied.
        if (st.steps_.size() > HISTORY_LIMIT) st.steps_.erase(st.steps_.begin());
        st.done_ = st.steps_.size();
    }

    // Replaces the characters [lo, hi) with `insert`; the caret ends after it.
    void replace(std::size_t lo, std::size_t hi, std::string_view insert, bool typing = false) {
        // Both offsets are taken before the text changes. An empty range with nothing to insert,
        // such as Backspace at the very start, returns without an undo step and without reporting
        // a change.
        const std::size_t b0 = byte_of(lo), b1 = byte_of(hi);
        if (b0 == b1 && insert.empty()) return;
        const std::size_t caret = lo + char_count(insert);
        TextEditStep step{.byte = b0,
                          .removed = text.substr(b0, b1 - b0),
                          .inserted = std::string(insert),
                          .before = st.selection,
                          .after = {caret, caret},
                          .typing = typing};
        text.replace(b0, b1 - b0, insert);
        // Adjusts the count instead of counting again: replacing [2, 5) of 10 characters with "xy"
        // puts the caret at 4 and gives 10 - 3 + 2 = 9.
        chars = chars - (hi - lo) + (caret - lo);
        st.selection = {caret, caret};
        // The next typed character starts at this caret, so byte_of answers from this pair
        // although the layout is now stale. Without it each character of a burst would cost a scan
        // of the text.
        known = {caret, b0 + insert.size()};
        st.layout_stale_ = true;
        changed = moved = true;
        push_step(std::move(step));
    }

    void replace_selection(std::string_view insert, bool typing = false) {
        replace(st.selection.start(), st.selection.end(), insert, typing);
    }

    void undo_or_redo(bool undo) {
        // done_ counts the applied steps: undo takes the one before it, redo the one at it. Each
        // step's byte offset fits only the text as its neighbours left it, which is why outside
        // changes are recorded as steps too.
        if (undo ? st.done_ == 0 : st.done_ == st.steps_.size()) return;
        const TextEditStep& step = undo ? st.steps_[--st.done_] : st.steps_[st.done_++];
        const std::string& now = undo ? step.inserted : step.removed;
        const std::string& then = undo ? step.removed : step.inserted;
        text.replace(step.byte, now.size(), then);
        st.selection = undo ? step.before : step.after;
        // The remembered pair and the count belong to the text before the step. Steps hold no
        // character counts, so the text is counted again.
        known.reset();
        chars = char_count(text);
        st.layout_stale_ = true;
        changed = moved = true;
    }

    // The caret position after moving over one word (or the gap before it).
    std::size_t word_right(std::size_t index) {
        // The byte and the character position advance together, so no conversion back is needed.
        // In "foo, bar" a move from 3 passes the comma and the space, then the word, and ends at
        // 8.
        std::size_t pos = byte_of(index);
        std::size_t i = index;
        auto peek = [&](std::size_t p) {
            std::size_t q = p;
            return decode_utf8(text, q);
        };
        while (pos < text.size() && !is_word_char(peek(pos))) decode_utf8(text, pos), ++i;
        while (pos < text.size() && is_word_char(peek(pos))) decode_utf8(text, pos), ++i;
        return i;
    }
    // The mirror image: in "foo, bar" it goes from 8 to 5, and from there over the gap and the
    // word to 0.
    std::size_t word_left(std::size_t index) {
        std::size_t pos = byte_of(index);
        std::size_t i = index;
        auto before = [&](std::size_t p) {
            std::size_t q = previous_char(text, p);
            return decode_utf8(text, q);
        };
        while (pos > 0 && !is_word_char(before(pos))) pos = previous_char(text, pos), --i;
        while (pos > 0 && is_word_char(before(pos))) pos = previous_char(text, pos), --i;
        return i;
    }
    // The run of characters of one class around `index`.
    CaretRange word_at(std::size_t index) {
        // A gap between words is a run as well: in "foo  bar" index 3 gives [3, 5). At the end of
        // the text there is no character to classify, so the range is empty.
        std::size_t pos = byte_of(index);
        if (pos >= text.size()) return {index, index};
        std::size_t q = pos;
        const int kind = char_class(decode_utf8(text, q));
        std::size_t lo = index, hi = index, lo_pos = pos, hi_pos = pos;
        while (lo_pos > 0) {
            std::size_t p = previous_char(text, lo_pos), r = p;
            if (char_class(decode_utf8(text, r)) != kind) break;
            lo_pos = p;
            --lo;
        }
        while (hi_pos < text.size()) {
            std::size_t r = hi_pos;
            if (char_class(decode_utf8(text, r)) != kind) break;
            hi_pos = r;
            ++hi;
        }
        return {lo, hi};
    }
    // The logical line around `index`, its "\n" left out.
    CaretRange line_at(std::size_t index) {
        // A wrapped line spans several rows. Rows are joined in both directions until one that
        // ends with a newline separates them, so the whole line is taken and not just the row on
        // screen.
        const TextLayout& l = layout();
        std::size_t first = l.row_of(index), last = first;
        while (first > 0 && !l.rows()[first - 1].ends_with_newline) --first;
        while (last + 1 < l.rows().size() && !l.rows()[last].ends_with_newline) ++last;
        return {l.rows()[first].char_begin, l.rows()[last].char_end};
    }
    // The end of the caret's row: before the space a wrapped row ends with.
    std::size_t row_end(const TextLayout& l, std::size_t r) {
        // A wrapped row with the characters [0, 10) gives 9. A row ended by a newline and the last
        // row give char_end, and an empty row is left alone so the result can't fall before its
        // start.
        const LayoutRow& row = l.rows()[r];
        const bool wrapped = !row.ends_with_newline && r + 1 < l.rows().size();
        return wrapped && row.char_end > row.char_begin ? row.char_end - 1 : row.char_end;
    }

    // Clamps at the end, so callers may pass cursor + 1 without a check. With `extend` the anchor
    // stays and the selection grows or shrinks. `moved` is set even if the caret was already
    // there, which restarts the blink and brings it into view.
    void move_to(std::size_t index, bool extend) {
        st.selection.cursor = std::min(index, chars);
        if (!extend) st.selection.anchor = st.selection.cursor;
        moved = true;
    }

    // Measures from the caret's upper or lower edge, so half a row lands in the middle of the
    // neighbouring one. With rows and caret 20 high and the caret in the second row, Up aims at 20
    // - 10 = 10 and Down at 40 + 10 = 50. Beyond the first or last row the caret goes to the start
    // or end of the text.
    void move_vertically(float dy, bool extend) {
        const TextLayout& l = layout();
        const RectF caret = l.caret_rect(st.selection.cursor);
        // The column where a series of vertical moves began is kept, so passing through a short
        // row doesn't pull the caret left for good. key() forgets it on any other key, and so does
        // a mouse press.
        const float x = st.preferred_x_.value_or(caret.left);
        const float y = dy < 0 ? caret.top + dy : caret.bottom + dy;
        std::size_t target;
        if (y < 0) target = 0;
        else if (y >= l.height()) target = chars;
        else target = l.index_at(x, y);
        move_to(target, extend);
        st.preferred_x_ = x;
    }

    // A field that is not interactive still takes the focus, moves the caret, selects and copies;
    // what changes the text asks here first.
    bool editable() const { return options.interactive; }

    // Acts on one key press; false leaves it to others.
    bool key(const KeyPress& press, float page) {
        // A true result makes the caller consume the key, even where nothing happened, as with
        // copying an empty selection. A false one leaves the press in the input for others.
        const Modifiers m = press.modifiers;
        CaretRange& sel = st.selection;
        const bool vertical = press.key == Key::ArrowUp || press.key == Key::ArrowDown || press.key == Key::PageUp ||
                              press.key == Key::PageDown;
        if (!vertical) st.preferred_x_.reset();
        switch (press.key) {
            case Key::ArrowLeft:
                if (m.alt) return false;
                // Without Shift or Command, an arrow collapses a selection to its edge instead of
                // stepping: with [3, 7) selected, Left goes to 3 and Right to 7.
                if (m.command) move_to(word_left(sel.cursor), m.shift);
                else if (!m.shift && sel.length() > 0) move_to(sel.start(), false);
                else move_to(sel.cursor > 0 ? sel.cursor - 1 : 0, m.shift);
                return true;
            case Key::ArrowRight:
                if (m.alt) return false;
                if (m.command) move_to(word_right(sel.cursor), m.shift);
                else if (!m.shift && sel.length() > 0) move_to(sel.end(), false);
                else move_to(sel.cursor + 1, m.shift);
                return true;
            case Key::ArrowUp:
            case Key::ArrowDown: {
                if (m.alt || m.command) return false;
                const float row = layout().rows()[layout().row_of(sel.cursor)].height;
                move_vertically(press.key == Key::ArrowUp ? -row / 2 : row / 2, m.shift);
                return true;
            }
            case Key::PageUp:
            case Key::PageDown:
                move_vertically(press.key == Key::PageUp ? -page : page, m.shift);
                return true;
            case Key::Home:
                if (m.command) move_to(0, m.shift);
                else move_to(layout().rows()[layout().row_of(sel.cursor)].char_begin, m.shift);
                return true;
            case Key::End:
                if (m.command) move_to(chars, m.shift);
                else move_to(row_end(layout(), layout().row_of(sel.cursor)), m.shift);
                return true;
            case Key::Backspace:
            case Key::Delete: {
                if (!editable() || m.alt) return false;
                if (sel.length() == 0) {
                    const bool back = press.key == Key::Backspace;
                    const std::size_t c = sel.cursor;
                    // At the start or the end of the text `other` equals the caret, and replace
                    // returns without a step.
                    const std::size_t other = m.command ? (back ? word_left(c) : word_right(c))
                                                        : (back ? (c > 0 ? c - 1 : 0) : std::min(c + 1, chars));
                    replace(std::min(c, other), std::max(c, other), {});
                } else {
                    replace_selection({});
                }
                return true;
            }
            case Key::Enter:
                if (!editable() || m.command || m.alt) return false;
                // push_step doesn't join a newline to what came before, but white space typed
                // after it joins the newline: Enter and then Tab are undone together.
                replace_selection("\n", true);
                return true;
            case Key::Tab:
                if (!editable() || !options.lock_focus || m.command || m.alt || m.shift) return false;
                replace_selection("\t", true);
                return true;
            case Key::A:
                if (!m.command || m.alt) return false;
                // Set directly rather than through move_to, so the view doesn't jump to the end of
                // the text.
                sel = {0, chars};
                return true;
            case Key::C:
            case Key::X: {
                if (!m.command || m.alt || m.shift) return false;
                // The clipboard keeps what it had when nothing is selected.
                if (sel.length() == 0) return true;
                const std::size_t b0 = byte_of(sel.start()), b1 = byte_of(sel.end());
                set_clipboard_text(std::string_view(text).substr(b0, b1 - b0));
                // In a read-only field, cutting comes down to copying.
                if (press.key == Key::X && editable()) replace_selection({});
                return true;
            }
            case Key::V: {
                if (!m.command || m.alt || !editable()) return false;
                auto read = read_clipboard_text();
                if (read.kind != PasteboardRead::Kind::Text || read.text.empty()) return true;
                std::string pasted;
                pasted.reserve(read.text.size());
                // "\r\n" becomes "\n", so "a\r\nb" goes in as three characters. A "\r" on its own
                // is kept.
                for (std::size_t i = 0; i < read.text.size(); ++i)
                    if (!(read.text[i] == '\r' && i + 1 < read.text.size() && read.text[i + 1] == '\n'))
                        pasted += read.text[i];
                // Not marked as typing, so a paste is an undo step of its own.
                replace_selection(pasted);
                return true;
            }
            case Key::Z:
                if (!m.command || m.alt || !editable()) return false;
                undo_or_redo(!m.shift);
                return true;
            case Key::Y:
                if (!m.command || m.alt || m.shift || !editable()) return false;
                undo_or_redo(false);
                return true;
            default:
                return false;
        }
    }

    // Notices a text changed by someone else since the last frame: taken as
    // it is for a new document, else kept as one undo step.
    void take_outside_changes() {
        if (!st.seen_ || options.document != st.seen_document_) {
            // Steps of another document would apply their byte offsets to the wrong text.
            // clear_history also resets seen_, so it has to run before seen_ is set below.
            if (st.seen_) st.clear_history();
            st.seen_text_ = text;
            st.seen_ = true;
            st.seen_document_ = options.document;
            st.seen_revision_ = options.revision;
            st.layout_stale_ = true;
            return;
        }
        // A cheap test that spares comparing the text each frame. It relies on the caller: text
        // changed outside to the same length goes unnoticed unless the revision changes with it.
        if (options.revision == st.seen_revision_ && text.size() == st.seen_text_.size()) return;
        st.seen_revision_ = options.revision;
        st.layout_stale_ = true;
        if (text == st.seen_text_) return;
        const std::string& old = st.seen_text_;
        std::size_t prefix = 0;
        const std::size_t shorter = std::min(old.size(), text.size());
        while (prefix < shorter && old[prefix] == text[prefix]) ++prefix;
        // The suffix may use only what the prefix left of the shorter text, so the two can't
        // overlap. From "aa" to "aaa" the prefix is 2, the suffix 0, and the step inserts one "a".
        std::size_t suffix = 0;
        while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix]) ++suffix;
        // Whole characters on both sides.
        while (prefix > 0 && is_continuation(text[prefix])) --prefix;
        // An outside change brings no caret of its own, so both sides keep the current selection.
        // text_edit_multiline clamps it to the new length afterwards.
        TextEditStep step{.byte = prefix,
                          .removed = old.substr(prefix, old.size() - suffix - prefix),
                          .inserted = text.substr(prefix, text.size() - suffix - prefix),
                          .before = st.selection,
                          .after = st.selection};
        push_step(std::move(step));
        st.seen_text_ = text;
    }
};

namespace {

// Makes the widget the active one. The toolkit's own text fields keep one
// shared edit state, which a field taking the focus again would reuse (its
// old text, no select-all): it is released here as another field would.
void take_focus(ImGuiContext& g, ImGuiID id, ImGuiWindow* window) {
    ImGui::SetActiveID(id, window);
    g.InputTextState.ID = 0;
}

}  // namespace

TextEditResponse text_edit_multiline(std::string_view id_text, std::string& text, const TextLayouter& layouter,
                                     const TextEditOptions& options, FrameInput& input) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGuiIO& io = ImGui::GetIO();
    const float px = points_scale();
    const ImGuiID id = hashed(id_text);
    TextEditState& st = states()[id];
    TextEditFrame f{.st = st, .text = text, .layouter = layouter, .options = options};
    TextEditResponse response;

    // Comes before the layout, because it marks the layout stale when the text is not the one last
    // seen.
    f.take_outside_changes();
    f.layout();
    // layout() sets the count only when it lays out anew; on a frame that reuses the old layout it
    // would still be zero.
    f.chars = st.layout_->char_count();
    // The text may have become shorter outside: a caret at 12 in a text that now has 8 characters
    // moves to 8.
    st.selection.anchor = std::min(st.selection.anchor, f.chars);
    st.selection.cursor = std::min(st.selection.cursor, f.chars);

    // The widget's box: the text, at least the desired rows.
    const ImVec2 at = window->DC.CursorPos;
    const PointF origin{at.x / px, at.y / px};
    auto box_height = [&] {
        const float row = st.layout_->job().empty_format.row_height();
        // Three desired rows of 20 with text 45 high make a box of 60; a text 100 high makes it
        // 100. A desired count of zero or less is taken as one row.
        return std::max(st.layout_->height(), static_cast<float>(std::max(options.desired_rows, 1)) * row);
    };
    const ImRect bb(at, ImVec2(at.x + options.width * px, at.y + box_height() * px));
    ImGui::ItemAdd(bb, id);
    const bool hovered = ImGui::ItemHoverable(bb, id);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
    if (ImGui::IsMousePosValid() && hovered) response.pointer = PointF{io.MousePos.x / px, io.MousePos.y / px};

    // Handled before `focused` is worked out, so keys that arrive in this same frame already go to
    // the widget.
    if (st.focus_requested_) {
        st.focus_requested_ = false;
        take_focus(g, id, window);
        ImGui::FocusWindow(window);
    }

    // Mouse.
    const PointF mouse{io.MousePos.x / px - origin.x, io.MousePos.y / px - origin.y};
    if (hovered && io.MouseClicked[0]) {
        take_focus(g, id, window);
        ImGui::FocusWindow(window);
        st.pressed_here_ = true;
        st.dragging_ = true;
        st.preferred_x_.reset();
        // The layout counts from its own top left corner, which is why `mouse` has the origin
        // taken off.
        const std::size_t index = st.layout_->index_at(mouse.x, mouse.y);
        const int clicks = io.MouseClickedCount[0];
        if (clicks >= 3) st.selection = f.line_at(index);
        else if (clicks == 2) st.selection = f.word_at(index);
        else f.move_to(index, io.KeyShift);
        st.last_activity_ = g.Time;
    } else if (st.dragging_ && io.MouseDown[0]) {
        // While dragging only the cursor end moves, and the pointer need not be over the widget.
        // After a double click the anchor is the word's, so the drag extends from there.
        const std::size_t index = st.layout_->index_at(mouse.x, mouse.y);
        if (index != st.selection.cursor) {
            st.selection.cursor = index;
            st.last_activity_ = g.Time;
        }
    } else if (io.MouseClicked[0] && g.ActiveId == id) {
        ImGui::ClearActiveID();  // a click elsewhere takes the focus away
    } else if (st.dragging_) {
        // Reached once the button is up. It counts as a click when the press began here and the
        // pointer is still over the widget.
        st.dragging_ = false;
        if (st.pressed_here_ && hovered) response.clicked = true;
        st.pressed_here_ = false;
    }

    const bool focused = g.ActiveId == id;
    if (focused) {
        // Dear ImGui clears an active id that isn't kept alive each frame, so a widget that is no
        // longer submitted loses the focus by itself.
        ImGui::KeepAliveID(id);
        // Focused is not busy: other items stay hoverable (a row's secondary
        // click, a button) unless the pointer is dragging in here.
        g.ActiveIdAllowOverlap = !io.MouseDown[0];
        // Arrows, Home, End, Page keys and (when locked) Tab are ours while
        // focused, not the toolkit's navigation.
        g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right) | (1 << ImGuiDir_Up) |
                                     (1 << ImGuiDir_Down);
        g.ActiveIdUsingKeyInputMask |= (static_cast<ImU64>(1) << ImGuiKey_Home) |
                                       (static_cast<ImU64>(1) << ImGuiKey_End) |
                                       (static_cast<ImU64>(1) << ImGuiKey_PageUp) |
                                       (static_cast<ImU64>(1) << ImGuiKey_PageDown);
        if (options.lock_focus) g.ActiveIdUsingKeyInputMask |= static_cast<ImU64>(1) << ImGuiKey_Tab;
        g.WantTextInputNextFrame = 1;

        if (f.editable()) {
            for (const char32_t c : input.characters()) {
                // Enter, Tab and Backspace are acted on as key presses further down; inserting
                // their control characters here as well would apply them twice.
                if (c < 0x20 || c == 0x7F) continue;
                std::string utf8;
                append_utf8(utf8, c);
                // One edit per character: the first takes the place of the selection, the next
                // ones go in after it, and push_step joins them into one undo step.
                f.replace_selection(utf8, true);
            }
        }
        const float page = std::max(window->InnerRect.GetHeight() / px, 1.0f);
        // A copy, so consume_key can change the input while the loop runs.
        const std::vector<KeyPress> presses = input.presses();
        for (const KeyPress& press : presses)
            if (f.key(press, page)) input.consume_key(press.modifiers, press.key);
        if (f.moved) st.last_activity_ = g.Time;
    }

    // Laid out again after this frame's edits, so a typed character shows in
    // the frame that received it.
    const TextLayout& layout = f.layout();
    // Records our own edit as seen. Otherwise take_outside_changes would find it in the next frame
    // and push it a second time.
    if (f.changed) st.seen_text_ = text;

    ImDrawList* painter = window->DrawList;
    const ImVec2 clip_min = painter->GetClipRectMin(), clip_max = painter->GetClipRectMax();
    const RectF clip{clip_min.x / px, clip_min.y / px, clip_max.x / px, clip_max.y / px};
    // Painted in this order so that the selection covers the backgrounds and the glyphs stay
    // readable on top of it.
    paint_text_backgrounds(painter, layout, origin, clip);
    if (st.selection.length() > 0) {
        const std::size_t lo = st.selection.start(), hi = st.selection.end();
        auto [first, last] = visible_rows(layout, origin, clip);
        // Narrows the visible rows to those the selection touches, so a long selection costs no
        // more than what is on screen. `last` is one past the end, hence the + 1.
        first = std::max(first, layout.row_of(lo));
        last = std::min(last, layout.row_of(hi) + 1);
        const ImU32 fill = to_imgui(options.look.selection_fill);
        for (std::size_t r = first; r < last; ++r) {
            const LayoutRow& row = layout.rows()[r];
            const std::size_t a = std::max(lo, row.char_begin), b = std::min(hi, row.char_end);
            if (a > b) continue;
            float right = row_x(layout, row, b);
            // A selected newline shows as a strip a quarter of the row high in width, 5 for a row
            // of 20. Without it a selected empty line would show nothing.
            if (hi > row.char_end && row.ends_with_newline) right += row.height * 0.25f;
            const float left = row_x(layout, row, a);
            if (right <= left) continue;
            painter->AddRectFilled(ImVec2((origin.x + left) * px, (origin.y + row.top) * px),
                                   ImVec2((origin.x + right) * px, (origin.y + row.top + row.height) * px), fill);
        }
    }
    paint_text_glyphs(painter, layout, origin, clip);
    if (text.empty() && options.hint && !options.hint->text.empty()) {
        LayoutJob hint;
        hint.append(options.hint->text, options.hint->format);
        hint.wrap_width = options.width;
        paint_text_layout(painter, *layout_text(std::move(hint), toolkit_font_metrics()), origin, clip);
    }

    const RectF caret = layout.caret_rect(st.selection.cursor);
    if (focused && f.editable()) {
        const double idle = g.Time - st.last_activity_;
        // At 0.7 seconds idle the remainder 0.7 is past 0.5 and the caret is off; at 1.2 it is 0.2
        // and the caret is on.
        const bool on = idle >= BLINK_STOP || std::fmod(idle, 2 * BLINK_HALF) < BLINK_HALF;
        if (on) {
            // Rounded to a whole pixel so the thin bar isn't smeared over two.
            const float x = std::round((origin.x + caret.left) * px);
            painter->AddRectFilled(ImVec2(x, (origin.y + caret.top) * px),
                                   ImVec2(x + options.look.cursor_width * px, (origin.y + caret.bottom) * px),
                                   to_imgui(options.look.cursor));
        }
        if (idle < BLINK_STOP) {
            // Time left until the caret next changes: 0.7 seconds idle gives 0.5 - 0.2 = 0.3.
            // Without this request the sleeping window would leave the caret frozen in one state.
            const double next = BLINK_HALF - std::fmod(idle, BLINK_HALF);
            if (RepaintScheduler* scheduler = repaint_scheduler())
                scheduler->request_repaint_after(std::chrono::duration_cast<RepaintScheduler::Clock::duration>(
                    std::chrono::duration<double>(next)));
        }
    }
    // Tied to keyboard moves and edits, so a view scrolled away with the wheel is not pulled back
    // each frame.
    if (focused && f.moved) {
        const ImRect caret_px(ImVec2((origin.x + caret.left) * px, (origin.y + caret.top) * px),
                              ImVec2((origin.x + caret.right) * px + 1, (origin.y + caret.bottom) * px));
        ImGui::ScrollToRect(window, caret_px, ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
    }

    // Measured again, since this frame's edits may have changed the number of rows; what follows
    // is then placed by the new height.
    const float height = box_height();
    ImGui::ItemSize(ImVec2(options.width * px, height * px));

    response.changed = f.changed;
    response.has_focus = g.ActiveId == id;
    // Both flags compare with the focus at the end of the widget's previous frame, so had_focus_
    // is updated after them.
    response.gained_focus = response.has_focus && !st.had_focus_;
    response.lost_focus = !response.has_focus && st.had_focus_;
    st.had_focus_ = response.has_focus;
    response.selection = st.selection;
    response.layout = st.layout_;
    response.origin = origin;
    response.rect = {origin.x, origin.y, origin.x + options.width, origin.y + height};
    return response;
}

}  // namespace quillery
