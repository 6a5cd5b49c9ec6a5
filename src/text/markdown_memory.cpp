/*
 * Counts the bytes cmark-gfm holds through its own allocator hooks and stops feeding it text once
 * a limit is passed. The hooks keep a per-thread total of each block's usable size, and
 * feed_markdown_within compares that total's growth with the limit after each line.
 */
#include "text/markdown_memory.hpp"

#include <cmark-gfm.h>

#include <malloc.h>

#include <cstdlib>

namespace quillery {

namespace {

thread_local std::size_t held_bytes = 0;

void* counted_calloc(std::size_t count, std::size_t size) {
    void* p = std::calloc(count, size);
    if (p != nullptr) held_bytes += malloc_usable_size(p);
    return p;
}

void* counted_realloc(void* old, std::size_t size) {
    // Read before realloc, which may release the old block. When realloc fails the old block stays
    // allocated, so the total is left alone.
    const std::size_t before = old != nullptr ? malloc_usable_size(old) : 0;
    void* p = std::realloc(old, size);
    if (p != nullptr) held_bytes = held_bytes - before + malloc_usable_size(p);
    return p;
}

void counted_free(void* p) {
    if (p != nullptr) held_bytes -= malloc_usable_size(p);
    std::free(p);
}

cmark_mem COUNTED = {counted_calloc, counted_realloc, counted_free};

// The length of the line at the start of `text`, with its line ending
// ("\n", "\r\n" or a lone "\r", as the parser ends lines).
std::size_t line_length(std::string_view text) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) return text.size();
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2;
    return end + 1;
}

}  // namespace

cmark_mem* counted_markdown_memory() { return &COUNTED; }

bool feed_markdown_within(cmark_parser* parser, std::string_view text, std::size_t limit) {
    // Other trees alive on this thread are already in the total, so only growth from here counts.
    const std::size_t held_before = held_bytes;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t n = line_length(rest);
        cmark_parser_feed(parser, rest.data(), n);
        if (held_bytes - held_before > limit) return false;
        rest.remove_prefix(n);
    }
    return true;
}

}  // namespace quillery
