// Renders a 2 KB template with 50 placeholders that do not output the whole
// draft against a draft of 400,000 characters. Target: a median under 1 ms
// per render, so those tags must read only the start of the draft (the title
// line, the first lines, the body's first characters), never copy or scan it.

#include <cstdio>
#include <memory>
#include <string>

#include "bench_util.hpp"
#include "pasteboard/pasteboard.hpp"
#include "template/template.hpp"

using namespace quillery;

// Builds the draft, the template text and the context first, so that only expand_template is
// timed.
int main() {
    // Gives the clipboard a fixed text held in memory, so the result does not depend on what the
    // desktop's clipboard holds.
    install_pasteboard(std::make_shared<MemoryPasteboard>(std::string("pasted text")));

    Draft draft;
    draft.uuid = "0A1B2C3D-0000-4000-8000-000000000001";
    draft.content = "# Weekly plan\nSecond line with some words\n";
    draft.tags = {"work", "to do", "weekly"};
    draft.created_at = 1'714'748'829'000;
    draft.modified_at = 1'714'748'829'250;
    // Each line is 80 bytes and the two opening lines are 42, so the loop appends 5,000 lines and
    // stops at 400,042 bytes.
    const std::string line = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor.\n";
    while (draft.content.size() < 400'000) draft.content += line;

    // The printed count comes from the array's size, but the label passed to measure says 50 in
    // words of its own: change both together. A placeholder that outputs the whole draft would not
    // fit what is measured here.
    const char* placeholders[] = {
        "[[title]]", "[[safe_title]]", "[[title|upper]]", "[[title|slug]]", "[[title|url]]",
        "[[date]]", "[[time]]", "[[date|+1 day|%A]]", "[[date|=EEEE, d MMMM yyyy]]", "[[date|-2 weeks|iso8601]]",
        "[[created]]", "[[created|+1 month|longDate]]", "[[modified|iso8601]]", "[[modified|=h:mm a]]", "[[date|week]]",
        "[[tags]]", "[[hashtags]]", "[[uuid]]", "[[permalink]]", "[[line|2]]",
        "[[line|1..2]]", "[[line|2|trim]]", "[[body_preview]]", "[[body_preview|40|html]]", "[[body_preview|80|json]]",
        "[[folder]]", "[[flagged]]", "[[syntax]]", "[[latitude]]", "[[longitude]]",
        "[[selection_start]]", "[[selection_length]]", "[[clipboard]]", "[[nl]]", "[[tab]]",
        "[[title|shell]]", "[[title|lower]]", "[[display_title|first_line]]", "[[line|2|upper]]", "[[time|+90 mins]]",
        "[[answer]]", "[[Answer|upper]]", "[[file_path|url]]", "{{[[title]]}}", "[[date|%Y-%m-%dT%H:%M:%S]]",
        "[[created|timestamp]]", "[[modified|shortDateTime]]", "[[uuid|lower]]", "[[title|html]]", "[[line|2..2]]",
    };
    // Each placeholder gets 34 bytes of plain text around it, 1,700 for the 50, and the
    // placeholders themselves make up the rest of the template.
    std::string text;
    for (const char* p : placeholders) {
        text += "Some words around a placeholder ";
        text += p;
        text += ".\n";
    }

    // Made once and reused by every render, so the cost of building the context is not part of the
    // median.
    TemplateContext ctx = new_template_context(draft);
    ctx.selection_start = 3;
    ctx.selection_length = 5;
    ctx.custom_tags["answer"] = "42";
    ctx.custom_tags["file_path"] = "/tmp/plan notes.md";

    // Adding up the output sizes makes use of every result, and dividing by the number of runs
    // gives the bytes per render printed below.
    std::size_t total = 0;
    const auto timing = bench::measure("render 50 placeholders, 400k-character draft", 400,
                                       [&](std::size_t) { total += expand_template(text, ctx).size(); });
    std::printf("template: %zu bytes, %zu placeholders; output %zu bytes per render\n", text.size(),
                std::size(placeholders), total / timing.runs);
    bench::print_timings({timing});
    std::printf("target: median under 1000 us\n");
    // The target is only printed, not compared with the median, so the exit status says nothing
    // about speed.
    return 0;
}
