/*
 * Formats six Markdown templates in rotation, each with a running number, until the text reaches
 * the requested size, then cuts it to exactly that many bytes.
 */
#include "markdown_draft.hpp"

#include <cstdio>

namespace quillery::bench {

std::string markdown_draft(std::size_t size, std::string_view word) {
    static const char* const BLOCKS[] = {
        "# Heading number %d\n\n",
        "Some *emphasis* and **strong words** with `code spans`, a [link](notes/%d.md) and a [[wiki link]]%s.\n",
        "- [ ] a task to do #tag%d\n- [x] a task done ~~struck~~\n",
        "> A quoted line with ==marked== text and http://example.com/%d.\n",
        "```js\nconst x = %d;\nfunction f(a) { return a * 2; }\n```\n",
        "A long paragraph that wraps across several rows of the editor column, because it keeps going with "
        "plain words and a few more words after them, number %d, until it is long enough to wrap twice at least.\n\n",
    };
    // The space is joined here so that an empty word leaves none before the full stop: "zq" gives
    // "[[wiki link]] zq.", nothing gives "[[wiki link]].".
    const std::string with_word = word.empty() ? std::string() : " " + std::string(word);
    std::string text;
    char buffer[512];
    for (int i = 0; text.size() < size; ++i) {
        // Only the second block takes the word; the others ignore the extra argument.
        std::snprintf(buffer, sizeof buffer, BLOCKS[i % 6], i, with_word.c_str());
        text += buffer;
    }
    // The last block can overshoot, so the draft may end in mid-block.
    text.resize(size);
    return text;
}

}  // namespace quillery::bench
