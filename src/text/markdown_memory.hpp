#pragma once
// The memory a Markdown parse holds, and a parse stopped when it holds too
// much. The parser's tree costs far more than its text: up to about 300 bytes
// per byte for one-byte nodes ("[[[", ">>>"), and a table's rows are filled up
// with empty cells to its header's number of columns, about 250 bytes per
// column per two-byte row, so a short text can ask for gigabytes
// (bench/markdown_memory_bench).
//
//   cmark_parser* parser = cmark_parser_new_with_mem(options, counted_markdown_memory());
//   if (!feed_markdown_within(parser, text, MARKDOWN_MEMORY_LIMIT)) ...   // too costly

#include <cstddef>
#include <string_view>

struct cmark_mem;
struct cmark_parser;

namespace quillery {

// The most a parse may hold at the end of a line.
inline constexpr std::size_t MARKDOWN_MEMORY_LIMIT = 128u << 20;

// An allocator for the parser that counts the bytes it holds on this
// thread. A failed allocation is handed back as it is: the parser aborts
// then, as it does with its own allocator. Nodes joined to a tree it made
// must be made with it too.
cmark_mem* counted_markdown_memory();

// Feeds `text` to `parser` (made with counted_markdown_memory) a line at a
// time: block structure is built as lines come in, so the parse is stopped
// once it holds more than `limit` bytes; false then, and the parser holds
// only part of the text. The rest of the tree (inlines), built when the parse
// finishes, grows with the text alone.
bool feed_markdown_within(cmark_parser* parser, std::string_view text, std::size_t limit);

}  // namespace quillery
