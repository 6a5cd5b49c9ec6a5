// The editor's text operations on a Markdown draft of 400,000 characters:
// the search (no hit, 10,000 hits, and (a+)+$ over 400,000 "a" and a "b",
// which backtracking engines never finish), list continuation, toggling
// tasks over the whole text and finding its links. They run on the main
// thread while the user types, so each must fit well inside a frame.
//
// Targets (median): no hit under 2 ms, a line diff against one edited line under 5 ms, 10,000 hits under 15 ms, (a+)+$ under
// 5 ms, every text operation under 5 ms.

#include <cstdio>
#include <string>
#include <vector>

#include "bench_util.hpp"
#include "base/text.hpp"
#include "text/find.hpp"
#include "text/format.hpp"
#include "text/line_diff.hpp"
#include "text/structure.hpp"
#include "text/typing.hpp"

using namespace quillery;
using quillery::bench::measure;

namespace {

// Headings, lists, tasks, quotes, links and prose, repeated to 400,000
// characters; "needle" stands in every line, more than 10,000 times.
std::string markdown_text() {
    const std::string block =
        "## Section with a [[Wiki Link]] and needle\n"
        "- item one with https://example.com/page?x=1 needle.\n"
        "- [ ] open task with needle\n"
        "- [x] done task, needle\n"
        "> a quote, with some words and a needle\n"
        "1. numbered needle item\n"
        "Plain prose that goes on for a while, needle, with \xC3\xA9 and \xE2\x80\x94 needles.\n\n";
    std::string text;
    while (char_count(text) + char_count(block) <= 400'000) text += block;
    while (char_count(text) < 400'000) text += 'x';
    return text;
}

}  // namespace

int main() {
    const std::string text = markdown_text();
    const std::size_t chars = char_count(text);
    const std::string a_run = std::string(400'000, 'a') + "b";
    std::printf("text: %zu characters, %zu bytes\n", chars, text.size());
    std::printf("needle hits: %zu (listed up to %zu)\n", find_matches(text, "needle", false, false).size(),
                FIND_MATCH_LIMIT);

    // The end of a list item, where Enter was just typed.
    std::string typed = text;
    const std::size_t item_end = typed.rfind("- [ ] open task with needle\n") + 27;
    typed.insert(item_end, "\n");
    const std::size_t cursor = byte_to_char(typed, item_end + 1);

    std::vector<quillery::bench::Timing> timings;
    volatile std::size_t sink = 0;
    timings.push_back(measure("find_matches, no hit", 30, [&](std::size_t) {
        sink = sink + find_matches(text, "zebra crossing", false, false).size();
    }));
    timings.push_back(measure("find_matches, no hit (regex)", 30, [&](std::size_t) {
        sink = sink + find_matches(text, "zebra\\s+\\w+ing", true, false).size();
    }));
    timings.push_back(measure("find_matches, 10,000 hits", 30, [&](std::size_t) {
        sink = sink + find_matches(text, "needle", false, false).size();
    }));
    timings.push_back(measure("find_matches, 10,000 hits (groups)", 30, [&](std::size_t) {
        sink = sink + find_matches(text, "(nee)(d)le", true, false).size();
    }));
    timings.push_back(measure("find_matches, (a+)+$", 30, [&](std::size_t) {
        sink = sink + find_matches(a_run, "(a+)+$", true, false).size();
    }));
    timings.push_back(measure("replace_all, every needle", 10, [&](std::size_t) {
        sink = sink + replace_all(text, "needle", "pin", false, false).size();
    }));
    timings.push_back(measure("continue_list", 30, [&](std::size_t) {
        sink = sink + continue_list(typed, cursor)->text.size();
    }));
    timings.push_back(measure("toggle_tasks, whole text", 30, [&](std::size_t) {
        sink = sink + toggle_tasks(text, 0, chars).size();
    }));
    timings.push_back(measure("find_links", 30, [&](std::size_t) { sink = sink + find_links(text).size(); }));
    timings.push_back(measure("find_headings", 30, [&](std::size_t) {
        sink = sink + find_headings(text, "markdown").size();
    }));
    timings.push_back(measure("split_arrange_items, sentences", 30, [&](std::size_t) {
        sink = sink + split_arrange_items(text, ArrangeMode::Sentences).size();
    }));
    // The Version history comparison: one edited line is what a frame may
    // compute; a fully different version goes to a worker, so it is only
    // reported.
    std::string edited = text;
    edited.replace(edited.size() / 2, 6, "EDITED");
    timings.push_back(measure("line_diff, one edited line", 30, [&](std::size_t) {
        sink = sink + line_diff(text, edited).size();
    }));
    std::string other;
    for (std::size_t i = 0; other.size() < text.size(); ++i) other += "another line " + std::to_string(i) + "\n";
    timings.push_back(measure("line_diff, fully different (worker)", 3, [&](std::size_t) {
        sink = sink + line_diff(text, other).size();
    }));
    quillery::bench::print_timings(timings);
    return 0;
}
