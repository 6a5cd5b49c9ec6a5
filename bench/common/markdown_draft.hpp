#pragma once
// The long Markdown draft the editor and preview benchmarks type into.

#include <cstddef>
#include <string>
#include <string_view>

namespace quillery::bench {

// `size` bytes of varied Markdown repeating six blocks: a heading, a line of
// emphasis, code spans and links ending in `word`, two tasks, a quote, a
// fenced code block and a paragraph long enough to wrap twice.
std::string markdown_draft(std::size_t size = 400'000, std::string_view word = "");

}  // namespace quillery::bench
