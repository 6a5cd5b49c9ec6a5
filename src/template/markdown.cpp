#include "template/markdown.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "template/text_helpers.hpp"
#include "text/markdown_memory.hpp"

namespace quillery {

namespace {

constexpr int OPTIONS = CMARK_OPT_UNSAFE | CMARK_OPT_FOOTNOTES;
constexpr const char* EXTENSIONS[] = {"table", "strikethrough", "tasklist"};

// The parser allocates through the counted allocator (text/markdown_memory.hpp);
// the nodes made below for headings use it too: a node joins a tree only
// beside nodes of the same allocator.

struct HeadingAttributes {
    std::string id;
    std::vector<std::string> classes;
    std::vector<std::pair<std::string, std::string>> others;
};

bool is_blank_char(char c) { return c == ' ' || c == '\t'; }

bool is_key_char(char c, bool first) {
    const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
    return alpha || (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
}

// Reads "{#id .class key=value key="quoted value"}" (the braces excluded);
// no value unless every token is one of these forms and there is at least one.
std::optional<HeadingAttributes> parse_attributes(std::string_view s) {
    HeadingAttributes attrs;
    bool any = false;
    std::size_t i = 0;
    auto word_end = [&](std::size_t from) {
        while (from < s.size() && !is_blank_char(s[from]) && s[from] != '"' && s[from] != '{' && s[from] != '}') ++from;
        return from;
    };
    while (true) {
        while (i < s.size() && is_blank_char(s[i])) ++i;
        if (i == s.size()) break;
        if (s[i] == '#' || s[i] == '.') {
            const std::size_t end = word_end(i + 1);
            if (end == i + 1 || (end < s.size() && !is_blank_char(s[end]))) return std::nullopt;
            std::string value(s.substr(i + 1, end - i - 1));
            if (s[i] == '#') attrs.id = std::move(value);
            else attrs.classes.push_back(std::move(value));
            i = end;
        } else {
            std::size_t k = i;
            while (k < s.size() && is_key_char(s[k], k == i)) ++k;
            if (k == i || k == s.size() || s[k] != '=') return std::nullopt;
            std::string key(s.substr(i, k - i));
            ++k;
            std::string value;
            if (k < s.size() && s[k] == '"') {
                const std::size_t close = s.find('"', k + 1);
                if (close == std::string_view::npos) return std::nullopt;
                value = s.substr(k + 1, close - k - 1);
                k = close + 1;
            } else {
                const std::size_t end = word_end(k);
                value = s.substr(k, end - k);
                k = end;
            }
            if (k < s.size() && !is_blank_char(s[k])) return std::nullopt;
            attrs.others.emplace_back(std::move(key), std::move(value));
            i = k;
        }
        any = true;
    }
    if (!any) return std::nullopt;
    return attrs;
}

std::string opening_tag(int level, const HeadingAttributes& a) {
    std::string tag = "<h" + std::to_string(level);
    if (!a.id.empty()) tag += " id=\"" + escape_html(a.id) + "\"";
    if (!a.classes.empty()) {
        tag += " class=\"";
        for (std::size_t i = 0; i < a.classes.size(); ++i) {
            if (i > 0) tag += ' ';
            tag += escape_html(a.classes[i]);
        }
        tag += '"';
    }
    for (const auto& [key, value] : a.others) tag += " " + key + "=\"" + escape_html(value) + "\"";
    tag += '>';
    return tag;
}

// A heading whose text ends in an attribute block is written with those
// attributes on its opening tag.
void apply_heading_attributes(cmark_node* heading, cmark_llist* extensions) {
    // The trailing text may be split over several text nodes ("_" and other
    // delimiter characters end a text node).
    std::vector<cmark_node*> tail;
    for (cmark_node* n = cmark_node_last_child(heading); n && cmark_node_get_type(n) == CMARK_NODE_TEXT;
         n = cmark_node_previous(n)) {
        tail.insert(tail.begin(), n);
    }
    if (tail.empty()) return;
    std::string text;
    for (cmark_node* n : tail) text += cmark_node_get_literal(n);
    std::string_view t(text);
    while (!t.empty() && is_blank_char(t.back())) t.remove_suffix(1);
    if (t.empty() || t.back() != '}') return;
    const std::size_t open = t.rfind('{');
    if (open == std::string_view::npos) return;
    const auto attrs = parse_attributes(t.substr(open + 1, t.size() - open - 2));
    if (!attrs) return;
    std::string_view before = t.substr(0, open);
    while (!before.empty() && is_blank_char(before.back())) before.remove_suffix(1);

    for (cmark_node* n : tail) {
        cmark_node_unlink(n);
        cmark_node_free(n);
    }
    if (!before.empty()) {
        cmark_node* rest = cmark_node_new_with_mem(CMARK_NODE_TEXT, counted_markdown_memory());
        cmark_node_set_literal(rest, std::string(before).c_str());
        cmark_node_append_child(heading, rest);
    }

    // The heading is written on its own and put back as a custom block whose
    // text is that HTML with the attributed opening tag. (Inline text of a
    // block points into the block's buffer, so the heading is freed only
    // after it has been written.)
    const int level = cmark_node_get_heading_level(heading);
    const std::string open_tag = "<h" + std::to_string(level) + ">";
    const std::string close_tag = "</h" + std::to_string(level) + ">\n";
    char* rendered = cmark_render_html_with_mem(heading, OPTIONS, extensions, cmark_get_default_mem_allocator());
    std::string_view html(rendered != nullptr ? rendered : "");
    if (html.starts_with(open_tag) && html.ends_with(close_tag)) {
        html = html.substr(open_tag.size(), html.size() - open_tag.size() - close_tag.size());
        const std::string replacement = opening_tag(level, *attrs) + std::string(html) + "</h" + std::to_string(level) + ">";
        cmark_node* block = cmark_node_new_with_mem(CMARK_NODE_CUSTOM_BLOCK, counted_markdown_memory());
        cmark_node_set_on_enter(block, replacement.c_str());
        cmark_node_set_on_exit(block, "");
        cmark_node_replace(heading, block);
        cmark_node_free(heading);
    }
    std::free(rendered);
}

void register_extensions() {
    static std::once_flag once;
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

struct ParserDeleter {
    void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};
struct NodeDeleter {
    void operator()(cmark_node* n) const { cmark_node_free(n); }
};

}  // namespace

std::optional<std::string> markdown_to_html(std::string_view markdown) {
    if (markdown.size() > MARKDOWN_TEXT_LIMIT) return std::nullopt;
    register_extensions();
    std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new_with_mem(OPTIONS, counted_markdown_memory()));
    for (const char* name : EXTENSIONS) {
        if (cmark_syntax_extension* ext = cmark_find_syntax_extension(name)) {
            cmark_parser_attach_syntax_extension(parser.get(), ext);
        }
    }
    // Within the text limit only a table gets past the memory limit.
    if (!feed_markdown_within(parser.get(), markdown, MARKDOWN_MEMORY_LIMIT)) return std::nullopt;
    std::unique_ptr<cmark_node, NodeDeleter> doc(cmark_parser_finish(parser.get()));

    std::vector<cmark_node*> headings;
    cmark_iter* iter = cmark_iter_new(doc.get());
    while (cmark_iter_next(iter) != CMARK_EVENT_DONE) {
        cmark_node* n = cmark_iter_get_node(iter);
        if (cmark_iter_get_event_type(iter) == CMARK_EVENT_ENTER && cmark_node_get_type(n) == CMARK_NODE_HEADING) {
            headings.push_back(n);
        }
    }
    cmark_iter_free(iter);
    cmark_llist* extensions = cmark_parser_get_syntax_extensions(parser.get());
    for (cmark_node* h : headings) apply_heading_attributes(h, extensions);

    char* html = cmark_render_html_with_mem(doc.get(), OPTIONS, extensions, cmark_get_default_mem_allocator());
    std::string out(html != nullptr ? html : "");
    std::free(html);
    return out;
}

}  // namespace quillery
