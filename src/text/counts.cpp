#include "text/counts.hpp"

#include "base/edit_span.hpp"
#include "base/text.hpp"

namespace quillery {

namespace {

// An ASCII white-space byte: never part of a longer character, and a word
// ends before it.
bool is_space_byte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Counts a stretch that starts at the text's start or after a white-space
// byte, and ends at the text's end or before one: its words are whole.
TextCounts count_stretch(std::string_view text) {
    TextCounts counts{.lines = 0};
    bool in_word = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        const char32_t c = byte < 0x80 ? (++pos, byte) : decode_utf8(text, pos);
        const bool space = is_white_space(c);
        if (!space && !in_word) ++counts.words;
        if (c == '\n') ++counts.lines;
        in_word = !space;
        ++counts.characters;
    }
    return counts;
}

}  // namespace

TextCounts count_text(std::string_view text) {
    TextCounts counts = count_stretch(text);
    ++counts.lines;
    return counts;
}

const TextCounts& TextCounter::count(std::string_view text) {
    if (!known_) {
        counts_ = count_text(text);
        text_.assign(text);
        known_ = true;
        return counts_;
    }
    const EditSpan edit = edit_span(text_, text);
    if (edit.empty()) return counts_;
    // The stretch widened to the white space around it, in both versions:
    // the bytes before `from` and after it are shared and hold whole words.
    std::size_t from = edit.start;
    while (from > 0 && !is_space_byte(text_[from - 1])) --from;
    std::size_t old_to = edit.old_end;
    while (old_to < text_.size() && !is_space_byte(text_[old_to])) ++old_to;
    const std::size_t new_to = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(old_to) + edit.shift());
    const TextCounts gone = count_stretch(std::string_view(text_).substr(from, old_to - from));
    const TextCounts come = count_stretch(text.substr(from, new_to - from));
    counts_.characters = counts_.characters - gone.characters + come.characters;
    counts_.words = counts_.words - gone.words + come.words;
    counts_.lines = counts_.lines - gone.lines + come.lines;
    text_.assign(text);
    return counts_;
}

}  // namespace quillery
