#pragma once
// The counts the editor shows or needs on every frame for the open text:
// characters (as char_count), words (as count_words) and lines. A
// TextCounter keeps them for the last text it saw and, when the next one
// differs in one stretch (base/edit_span.hpp), counts again only the run
// between the white space around that stretch, so typing into a long draft
// costs a comparison, not a count of the whole text.
//
//   TextCounter counter;                    // one per text, kept between frames
//   const TextCounts& c = counter.count(app.draft.content);

#include <cstddef>
#include <string>
#include <string_view>

namespace quillery {

struct TextCounts {
    std::size_t characters = 0;
    std::size_t words = 0;  // maximal runs of characters that are not white space
    std::size_t lines = 1;  // the "\n" plus one

    friend bool operator==(const TextCounts&, const TextCounts&) = default;
};

// Counts the whole text.
TextCounts count_text(std::string_view text);

class TextCounter {
public:
    // The counts of `text`; equal to count_text(text).
    const TextCounts& count(std::string_view text);

private:
    std::string text_;  // the text the counts belong to
    TextCounts counts_;
    bool known_ = false;
};

}  // namespace quillery
