#pragma once
// The highlighter's rules as scans that can start inside a text and stop
// early, for highlighting again after an edit (highlighter.hpp). Internal to
// the highlight module.
//
// Each scan appends the sections of text[from, …) to job.layout, whose text
// must hold text[0, from) already, and returns where it ended: at the end of
// the text, or at the first position p > from where `stop(p, …)` said yes.
// Markdown and TaskPaper ask `stop` at each line start; JavaScript at each
// point where its scan stands between two tokens with nothing pending (a
// section starts there). An empty `stop` never stops.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "highlight/highlight.hpp"

namespace quillery {

// Markdown from the line start `from`, which is inside a fenced code block
// when `in_fence`; `stop(p, in_fence)` sees each line start and whether it is
// inside one. The starts of the fence lines it highlights are added to
// `fences` when given.
std::size_t highlight_markdown_from(HighlightJob& job, std::string_view text, std::size_t from, bool in_fence,
                                    const std::function<bool(std::size_t, bool)>& stop,
                                    std::vector<std::size_t>* fences);
// A line that opens or closes a fenced code block ("```" or "~~~" after
// spaces); the line may keep its "\n".
bool is_fence_line(std::string_view line);

// TaskPaper from the line start `from`: each line on its own.
std::size_t highlight_taskpaper_from(HighlightJob& job, std::string_view text, std::size_t from,
                                     const std::function<bool(std::size_t)>& stop);

// JavaScript from `from`: 0 or a point where `stop` was asked when the
// whole text was scanned. Comments and strings are whole tokens, so at such
// a point the scan holds no state but its position (and the byte before,
// which decides whether a digit starts a number).
std::size_t highlight_javascript_from(HighlightJob& job, std::string_view text, std::size_t from,
                                      const std::function<bool(std::size_t)>& stop);

// Plain text: one section.
void highlight_plain(HighlightJob& job, std::string_view text);

// The format of a row that holds no section, by the job's options.
TextFormat empty_format(const HighlightJob& job);

// Appends the sections of `plain` (a job highlighted without matches, whose
// text starts where job.layout's ends, at 0) cut by job.matches and tinted as
// append_section does: the same sections as highlighting with the matches.
void append_tinted(HighlightJob& job, const LayoutJob& plain);

}  // namespace quillery
