#pragma once
// The template language: "[[tag]]" placeholders, "{{...}}" blocks whose text
// is URL-encoded, "%%...%%" blocks whose text is turned from Markdown into
// HTML, and "\[[" for literal brackets. Every text an action step uses is a
// template rendered against the run's draft.
//
// Rendering never fails: whatever cannot be rendered (an unknown tag, a
// missing template file, an unclosed block) stays in the output as written.
//
//   TemplateContext ctx = new_template_context(draft);
//   ctx.custom_tags["file_path"] = path;
//   std::string text = expand_template("Saved [[title]] to [[file_path]]", ctx);

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "domain/draft.hpp"

namespace quillery {

// What a template is rendered against. One context serves one action run (or
// one rendering) on one thread at a time. Rendering changes nothing in it
// except the pasteboard cache, which fills on first use.
struct TemplateContext {
    // The draft rendered for; the context owns its copy.
    Draft draft;
    // The pasteboard's plain text: absent until the `clipboard` tag first needs
    // it, then what was read.
    std::optional<std::string> clipboard_text;
    // Tags set by earlier steps, define_tag steps and scripts; keys compare exactly.
    std::unordered_map<std::string, std::string> custom_tags;
    // The editor selection, in characters of the draft's content.
    std::size_t selection_start = 0;
    std::size_t selection_length = 0;
    // While set, every placeholder's value is URL-encoded before it is inserted.
    bool url_encode_values = false;
};

// A context for `draft`: no custom tags, no selection, values not encoded, the
// pasteboard not read yet.
TemplateContext new_template_context(Draft draft);

// The rendered text: one pass from left to right; tags, "{{...}}" and
// "%%...%%" as described above. The context may be reused across calls.
std::string expand_template(std::string_view text, TemplateContext& ctx);

// Renders outside an action run, for a copy of `draft`: the `clipboard` tag
// gives an empty text and the pasteboard is never touched.
std::string render_template_for_draft(std::string_view text, const Draft& draft);

// The value of one placeholder: `tag_text` is exactly the text between "[["
// and "]]" (name, arguments and an optional filter separated by "|"). No value
// when the name is neither a built-in nor a custom tag, or the value cannot be
// produced (an unreadable or refused template file).
std::optional<std::string> eval_template_tag(std::string_view tag_text, TemplateContext& ctx);

// The value of the `line` tag: the lines picked by `argument` ("2", "-1",
// "2..", "..-2", "1..3"), or without one the lines the selection touches.
std::string select_lines(const TemplateContext& ctx, std::optional<std::string_view> argument);

// The pasteboard text for `ctx`, read through the process's pasteboard at most
// once per context (a read that fails caches an empty text; a pasteboard
// holding no text leaves the cache unread). Never fails.
std::string get_clipboard_text(TemplateContext& ctx);

}  // namespace quillery
