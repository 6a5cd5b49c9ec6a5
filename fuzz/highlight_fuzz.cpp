// The highlighter on arbitrary bytes: in every syntax the sections are
// consecutive, non-empty and concatenate to the text byte for byte, whatever
// the search matches, and the inline rules with their remembered closers
// give exactly the sections of the direct scan; a Highlighter that saw the
// text with a stretch cut out and then the text itself gives the full
// highlighting both times.
//
// Input: one byte choosing the syntax and the options, one byte per match
// boundary count, then the text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "highlight/highlight.hpp"
#include "highlight/highlighter.hpp"

using namespace quillery;
using quillery::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const char* const SYNTAXES[] = {"markdown", "javascript", "taskpaper", "plain"};
    const std::uint8_t mode = data[0];
    const std::size_t match_count = data[1] % 8;
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);

    Palette palette;
    for (int i = 0; i < 25; ++i) palette.slots[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), 1, 2, 255};
    const HighlightOptions options{.syntax = SYNTAXES[mode % 4], .font_size = 15, .line_height = 1.5f,
                                   .monospace = (mode & 4) != 0, .dark = (mode & 8) != 0};
    // Matches in text order without overlaps, cut anywhere (even inside a
    // character), spread over the text.
    std::vector<MatchRange> matches;
    std::size_t at = 0;
    for (std::size_t i = 0; i < match_count && !text.empty(); ++i) {
        const std::size_t start = at + (text.size() * (i + 1) / (match_count + 2)) % 7;
        const std::size_t end = start + 1 + i % 5;
        if (end > text.size()) break;
        matches.emplace_back(start, end);
        at = end;
    }
    const std::optional<std::size_t> current = (mode & 16) ? std::optional<std::size_t>(mode >> 5) : std::nullopt;

    const LayoutJob job = highlight_text(text, palette, options, matches, current);
    check(job.text == text, "the job holds the text byte for byte");
    std::size_t end = 0;
    for (const auto& s : job.sections) {
        check(s.begin == end, "sections are consecutive");
        check(s.begin < s.end, "sections are not empty");
        end = s.end;
    }
    check(end == text.size(), "sections reach the end of the text");
    check(!text.empty() || job.sections.empty(), "an empty text has no sections");

    // Cut a stretch chosen by the match count and the mode out, then put it back.
    const std::size_t cut_at = text.size() * match_count / 8;
    const std::size_t cut_length = std::min<std::size_t>(text.size() - cut_at, 1 + (mode >> 3));
    std::string cut(text);
    cut.erase(cut_at, cut_length);
    Highlighter highlighter;
    for (const std::string_view version : {text, std::string_view(cut), text}) {
        const LayoutJob again = highlighter.highlight(version, palette, options, {}, std::nullopt);
        const LayoutJob full = highlight_text(version, palette, options, {}, std::nullopt);
        check(again.text == full.text && again.sections.size() == full.sections.size(),
              "highlighting again gives the full highlighting");
        for (std::size_t i = 0; i < full.sections.size(); ++i)
            check(again.sections[i].begin == full.sections[i].begin && again.sections[i].end == full.sections[i].end &&
                      again.sections[i].format == full.sections[i].format,
                  "highlighting again gives the full highlighting's sections");
    }

    std::string line(text);
    std::erase(line, '\n');
    HighlightJob fast{.current = current, .layout = {}, .palette = palette, .options = options, .matches = matches};
    HighlightJob direct{.current = current, .layout = {}, .palette = palette, .options = options, .matches = matches};
    highlight_inline(fast, line, 0, TextFormat{});
    test_highlight_inline_direct(direct, line, 0, TextFormat{});
    check(fast.layout.text == line, "the inline rules append the whole piece");
    check(fast.layout.sections.size() == direct.layout.sections.size(), "remembered closers match the direct scan");
    for (std::size_t i = 0; i < fast.layout.sections.size(); ++i) {
        const auto& a = fast.layout.sections[i];
        const auto& b = direct.layout.sections[i];
        check(a.begin == b.begin && a.end == b.end && a.format == b.format,
              "remembered closers give the sections of the direct scan");
    }
    return 0;
}
