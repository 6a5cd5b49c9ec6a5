// The Markdown preview's model on arbitrary text: the rewrite keeps the
// number of lines, every section and link lies inside its row's text, and a
// task box's line exists in the draft.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.hpp"
#include "fuzz_check.hpp"
#include "text/preview_model.hpp"

using namespace quillery;
using quillery::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string rewritten = rewrite_preview_text(text);
    check(std::count(rewritten.begin(), rewritten.end(), '\n') == std::count(text.begin(), text.end(), '\n'),
          "the rewrite keeps the lines");
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    const PreviewModel model = build_preview(text);
    for (const PreviewBlock& block : model.blocks) {
        std::size_t previous = 0;
        for (const PreviewSection& s : block.sections) {
            check(previous <= s.start && s.start < s.end && s.end <= block.text.size(), "sections in order, inside");
            previous = s.end;
        }
        const std::size_t chars = char_count(block.text);
        for (const PreviewLink& link : block.links)
            check(link.start <= link.end && link.end <= chars, "links inside the row");
        if (block.task) {
            check(block.task->line < lines, "a task box's line exists");
            if (block.task->clickable) (void)toggle_preview_task(text, block.task->line);
        }
    }
    return 0;
}
