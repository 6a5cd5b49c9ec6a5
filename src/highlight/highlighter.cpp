#include "highlight/highlighter.hpp"

#include <algorithm>
#include <iterator>

#include "base/edit_span.hpp"
#include "base/recycled.hpp"
#include "highlight/scan.hpp"

namespace quillery {

namespace {

enum class Rules { Markdown, JavaScript, TaskPaper, Plain };

Rules rules_of(const HighlightOptions& options) {
    if (options.syntax == "javascript") return Rules::JavaScript;
    if (options.syntax == "taskpaper") return Rules::TaskPaper;
    if (options.syntax == "plain") return Rules::Plain;
    return Rules::Markdown;
}

// The index of the first section starting at or after byte `at`.
std::size_t first_section_from(const std::vector<Section>& sections, std::size_t at) {
    return static_cast<std::size_t>(
        std::partition_point(sections.begin(), sections.end(), [&](const Section& s) { return s.begin < at; }) -
        sections.begin());
}

// Whether the line starting at byte `at` lies inside a fenced code block:
// after an odd number of fence lines.
bool inside_fence(const std::vector<std::size_t>& fences, std::size_t at) {
    return (std::lower_bound(fences.begin(), fences.end(), at) - fences.begin()) % 2 == 1;
}

}  // namespace

LayoutJob Highlighter::highlight(std::string_view text, const Palette& palette, const HighlightOptions& options,
                                 std::span<const MatchRange> matches, std::optional<std::size_t> current) {
    if (!valid_ || palette != palette_ || options != options_) {
        palette_ = palette;
        options_ = options;
        highlight_all(text);
        valid_ = true;
    } else {
        highlight_again(text);
    }
    if (current && !matches.empty()) current = std::min(*current, matches.size() - 1);
    HighlightJob job{.current = current, .layout = {}, .palette = palette_, .options = options_, .matches = matches};
    job.layout.empty_format = plain_.empty_format;
    // The copy goes into buffers a layout of an earlier copy let go of
    // (ui/text_layout.cpp), when the text is long.
    job.layout.text = Recycled<std::string>::take(plain_.text.size());
    job.layout.sections = Recycled<std::vector<Section>>::take(plain_.sections.size() + 2 * matches.size() + 2);
    append_tinted(job, plain_);
    return std::move(job.layout);
}

void Highlighter::highlight_all(std::string_view text) {
    HighlightJob job{.current = std::nullopt, .layout = {}, .palette = palette_, .options = options_, .matches = {}};
    job.layout.text.reserve(text.size());
    job.layout.empty_format = empty_format(job);
    fences_.clear();
    resume_points_.clear();
    switch (rules_of(options_)) {
        case Rules::Markdown: highlight_markdown_from(job, text, 0, false, {}, &fences_); break;
        case Rules::JavaScript:
            highlight_javascript_from(job, text, 0, [this](std::size_t at) {
                resume_points_.push_back(at);
                return false;
            });
            break;
        case Rules::TaskPaper: highlight_taskpaper_from(job, text, 0, {}); break;
        case Rules::Plain: highlight_plain(job, text); break;
    }
    plain_ = std::move(job.layout);
    last_highlighted_ = {0, text.size()};
}

void Highlighter::highlight_again(std::string_view text) {
    const Rules rules = rules_of(options_);
    const EditSpan edit = edit_span(plain_.text, text);
    if (edit.empty()) {
        last_highlighted_ = {text.size(), text.size()};
        return;
    }
    if (rules == Rules::Plain) {
        highlight_all(text);
        return;
    }
    const std::vector<Section>& old = plain_.sections;
    const std::ptrdiff_t shift = edit.shift();

    // Look back: where the scan can start with a known state. Lines are
    // highlighted on their own (bar the fence state), so Markdown and
    // TaskPaper start at the edited line; JavaScript starts at the last
    // point before the edit where its scan stood between tokens with no
    // plain text pending, which takes in a comment or string that the edit
    // lands in.
    std::size_t from = 0;
    if (rules == Rules::JavaScript) {
        const auto point = std::lower_bound(resume_points_.begin(), resume_points_.end(), edit.start);
        from = point == resume_points_.begin() ? 0 : *std::prev(point);
    } else if (edit.start > 0) {
        const std::size_t nl = text.rfind('\n', edit.start - 1);
        from = nl == std::string_view::npos ? 0 : nl + 1;
    }
    const std::size_t kept = first_section_from(old, from);

    // The new sections go to a job of their own, at positions counted from
    // `from` (without matches a section's place is only the job's length),
    // and are put in place of the old ones afterwards.
    HighlightJob job{.current = std::nullopt, .layout = {}, .palette = palette_, .options = options_, .matches = {}};

    // Look forward: past the edit, the scan stops where an old section
    // started in the same state; from there the old sections hold, moved.
    // Past the edit means the byte before the stop is old too (a line's
    // newline, or the byte that tells whether a digit starts a number).
    std::size_t resume = old.size();
    auto old_section_at = [&](std::size_t at) {
        if (at <= edit.new_end) return false;
        const std::size_t old_at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) - shift);
        const std::size_t j = first_section_from(old, old_at);
        if (j == old.size() || old[j].begin != old_at) return false;
        resume = j;
        return true;
    };
    std::vector<std::size_t> fences, points;
    std::size_t end = text.size();
    switch (rules) {
        case Rules::Markdown:
            fences.assign(fences_.begin(), std::lower_bound(fences_.begin(), fences_.end(), from));
            end = highlight_markdown_from(
                job, text, from, inside_fence(fences_, from),
                [&](std::size_t at, bool in_fence) {
                    return at > edit.new_end &&
                           inside_fence(fences_, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) - shift)) ==
                               in_fence &&
                           old_section_at(at);
                },
                &fences);
            break;
        case Rules::JavaScript:
            points.assign(resume_points_.begin(), std::lower_bound(resume_points_.begin(), resume_points_.end(), from));
            if (from > 0) points.push_back(from);
            end = highlight_javascript_from(job, text, from, [&](std::size_t at) {
                const auto old_at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) - shift);
                if (at > edit.new_end && std::binary_search(resume_points_.begin(), resume_points_.end(), old_at))
                    return old_section_at(at);
                points.push_back(at);
                return false;
            });
            break;
        case Rules::TaskPaper: end = highlight_taskpaper_from(job, text, from, old_section_at); break;
        case Rules::Plain: break;
    }
    // In place: the old sections [kept, resume) give way to the new ones,
    // those after them move by the edit's shift.
    std::vector<Section>& sections = plain_.sections;
    const std::vector<Section>& added = job.layout.sections;
    const std::size_t removed = resume - kept;
    const auto at = [&](std::size_t i) { return sections.begin() + static_cast<std::ptrdiff_t>(i); };
    if (added.size() > removed) {
        const std::size_t grow = added.size() - removed;
        sections.resize(sections.size() + grow);
        std::move_backward(at(resume), at(sections.size() - grow), sections.end());
    } else if (added.size() < removed) {
        sections.erase(at(kept + added.size()), at(resume));
    }
    for (std::size_t i = 0; i < added.size(); ++i) {
        Section& s = sections[kept + i];
        s = added[i];
        s.begin += from;
        s.end += from;
    }
    if (shift != 0)
        for (auto s = at(kept + added.size()); s != sections.end(); ++s) {
            s->begin = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s->begin) + shift);
            s->end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s->end) + shift);
        }
    plain_.text.assign(text);
    if (end < text.size()) {
        const std::size_t old_end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(end) - shift);
        for (auto f = std::lower_bound(fences_.begin(), fences_.end(), old_end); f != fences_.end(); ++f)
            fences.push_back(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*f) + shift));
        for (auto p = std::lower_bound(resume_points_.begin(), resume_points_.end(), old_end);
             p != resume_points_.end(); ++p)
            points.push_back(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*p) + shift));
    }
    fences_ = std::move(fences);
    resume_points_ = std::move(points);
    last_highlighted_ = {from, end};
}

}  // namespace quillery
