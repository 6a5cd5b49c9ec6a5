/*
 * Turns Markdown into a flat list of blocks. build_preview rewrites the text line by line, has
 * cmark-gfm parse it into a tree and drives a Builder over that tree, one enter or leave event at
 * a time. The Builder holds one open row and the depths of the quotes, lists and styles around it;
 * text goes into that row, and flush closes it when the block structure changes. The rewriting
 * keeps the number of "\n", so a task's line found in the rewritten text is also its line in the
 * draft, as toggle_preview_task needs.
 */
#include "text/preview_model.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/text.hpp"
#include "regex/regex.hpp"
#include "text/format.hpp"
#include "text/markdown_memory.hpp"

namespace quillery {

namespace {

constexpr int PARSE_OPTIONS = CMARK_OPT_FOOTNOTES | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE;
constexpr const char* EXTENSIONS[] = {"table", "strikethrough", "tasklist"};

// Points for a quote level and for a list level past the first: a row in two quotes and a
// second-level list is indented 2 × 14 + 1 × 18 = 46.
constexpr float QUOTE_INDENT = 14, LIST_INDENT = 18;

const re2::RE2* url_pattern() {
    static const std::unique_ptr<re2::RE2> re = compile_user_pattern(
        "(^|[\\s])((?:https?|quillery)://[^\\s<>()\\]]+[^\\s<>()\\].,;:!?])");
    return re.get();
}

const re2::RE2* wiki_pattern() {
    static const std::unique_ptr<re2::RE2> re = compile_user_pattern("\\[\\[([^\\[\\]\\n]+)\\]\\]");
    return re.get();
}

// Copies the stretches between matches unchanged; `done` is the byte behind the last match.
// Without a pattern the text comes back as it is.
std::string replace_all(std::string_view text, const re2::RE2* re, std::string_view replacement) {
    if (!re) return std::string(text);
    std::string out;
    std::size_t done = 0;
    for_each_match(*re, text, [&](MatchGroups groups) {
        const std::size_t at = static_cast<std::size_t>(groups[0].data() - text.data());
        out.append(text.substr(done, at - done));
        append_expansion(out, replacement, *re, groups);
        done = at + groups[0].size();
        return true;
    });
    out.append(text.substr(done));
    return out;
}

struct ParserDeleter {
    void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};
struct NodeDeleter {
    void operator()(cmark_node* n) const { cmark_node_free(n); }
};
struct IterDeleter {
    void operator()(cmark_iter* i) const { cmark_iter_free(i); }
};

// The node types of the extensions get their values at registration, so a switch cannot name them
// as cases; the type names are compared instead.
bool has_type(cmark_node* node, const char* name) {
    const char* type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

std::string_view literal(cmark_node* node) {
    const char* text = cmark_node_get_literal(node);
    return text ? std::string_view(text) : std::string_view();
}

// The lines as the parser counts them (ends "\n", "\r\n", a lone "\r"): the
// byte offset of each line's start and the number of "\n" before it.
struct LineStarts {
    std::vector<std::size_t> offsets{0}, newlines{0};
};
// For "a\r\nb\rc\nd" the offsets are 0, 3, 5, 7 and the newlines 0, 1, 1, 2: the lone "\r" starts
// a parser line but adds no "\n".
LineStarts line_starts(std::string_view text) {
    LineStarts starts;
    std::size_t newlines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++newlines;
        } else if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i, ++newlines;
        } else {
            continue;
        }
        starts.offsets.push_back(i + 1);
        starts.newlines.push_back(newlines);
    }
    return starts;
}

// The walk over the parser's tree: the preview's working state.
class Builder {
public:
    Builder(std::string_view rewritten) : text_(rewritten), starts_(line_starts(rewritten)) {}

    void node(cmark_node* node, bool entering);
    void finish() { flush(); }
    // Call after finish, which moves the last open row into the blocks; the Builder is spent
    // afterwards.
    std::vector<PreviewBlock> take() { return std::move(blocks_); }

private:
    // The parser counts lines and byte columns from 1. A line outside the text gives the text's
    // end, and a column below 1 counts as 1.
    std::size_t offset_of(cmark_node* node) const {
        const int line = cmark_node_get_start_line(node);
        const int column = cmark_node_get_start_column(node);
        if (line < 1 || static_cast<std::size_t>(line) > starts_.offsets.size()) return text_.size();
        return std::min(starts_.offsets[line - 1] + static_cast<std::size_t>(std::max(column, 1) - 1), text_.size());
    }
    // The number of "\n" before the node's start: counted from its line's
    // start, not from the top of the text.
    std::size_t line_of(cmark_node* node) const {
        // The search below steps back to the last line start not behind `at`; the first offset is
        // 0, so there is one. Lone "\r" ends are not counted, as toggle_preview_task finds lines
        // by "\n".
        const std::size_t at = offset_of(node);
        const auto line = std::upper_bound(starts_.offsets.begin(), starts_.offsets.end(), at) - 1;
        const std::size_t index = static_cast<std::size_t>(line - starts_.offsets.begin());
        return starts_.newlines[index] +
               static_cast<std::size_t>(std::count(text_.begin() + *line, text_.begin() + at, '\n'));
    }

    // Derives the look from the nesting at this moment. A link's colour wins over the quote's, and
    // a heading in a quote turns italic but keeps the default colour.
    PreviewFormat format() const {
        PreviewFormat f;
        switch (heading_) {
            case 0: break;
            case 1: f.scale = 1.6f; break;
            case 2: f.scale = 1.35f; break;
            case 3: f.scale = 1.18f; break;
            default: f.scale = 1.05f; break;
        }
        if (heading_ > 0 || bold_ > 0) f.family = PreviewFamily::Bold;
        f.italic = italic_ > 0 || quote_ > 0;
        if (link_target_) {
            f.colour_slot = 10;
            f.underline = true;
        } else if (quote_ > 0 && heading_ == 0) {
            f.colour_slot = 6;
        }
        if (strike_ > 0) f.strike_slot = 6;
        return f;
    }

    // Extends the last section when the format is the same, so neighbouring text nodes with one
    // look make one section. Sections count bytes and row_chars_ counts characters: "é" moves them
    // by 2 and by 1.
    void add(std::string_view s, const PreviewFormat& f) {
        if (s.empty()) return;
        const std::size_t start = row_.text.size();
        row_.text.append(s);
        if (!row_.sections.empty() && row_.sections.back().end == start && row_.sections.back().format == f) {
            row_.sections.back().end = row_.text.size();
        } else {
            row_.sections.push_back({start, row_.text.size(), f});
        }
        row_chars_ += char_count(s);
    }

    void append(std::string_view s) {
        if (cell_) {
            cell_->append(s);
            return;
        }
        if (code_) {
            code_->append(s);
            return;
        }
        const PreviewFormat f = format();
        // Picks up a "[[Title]]" that the rewriting left alone, as on a line indented by four
        // spaces in a nested list. For "see [[Plan]] now" on an empty row it adds "see ", then
        // "Plan" as a link over characters 4 to 8, then " now". An opening without a close stays
        // plain text.
        while (true) {
            const std::size_t open = s.find("[[");
            if (open == std::string_view::npos) break;
            const std::size_t close = s.find("]]", open + 2);
            if (close == std::string_view::npos) break;
            add(s.substr(0, open), f);
            PreviewFormat linked = f;
            linked.colour_slot = 10;
            linked.underline = true;
            const std::size_t begin = row_chars_;
            const std::string_view name = s.substr(open + 2, close - open - 2);
            add(name, linked);
            row_.links.push_back({begin, row_chars_, LinkKind::Wiki, std::string(name)});
            s.remove_prefix(close + 2);
        }
        add(s, f);
    }

    void space(float points) {
        PreviewBlock b;
        b.kind = PreviewBlockKind::Space;
        b.space = points;
        blocks_.push_back(std::move(b));
    }

    // Closes the open row and adds a gap. It reads quote_ and lists_ as they are now, so callers
    // must flush before changing either, or the row gets the wrong indent and bar. A row with a
    // marker or box is kept even without text, so an empty list item still shows.
    void flush() {
        PreviewBlock row = std::move(row_);
        // Reset before the early return, so the white space of a dropped row does not run into the
        // next one.
        row_ = PreviewBlock{};
        row_chars_ = 0;
        if (!row.task && !row.marker && is_blank(row.text)) return;
        row.kind = PreviewBlockKind::Row;
        const std::size_t depth = lists_.size();
        row.indent = static_cast<float>(quote_) * QUOTE_INDENT +
                     static_cast<float>(depth > 0 ? depth - 1 : 0) * LIST_INDENT;
        row.quote_bar = quote_ > 0;
        if (row.task && row.task->ticked) {
            for (PreviewSection& s : row.sections) {
                s.format.colour_slot = 7;
                s.format.strike_slot = 7;
            }
        }
        blocks_.push_back(std::move(row));
        space(lists_.empty() ? 6 : 1);
    }

    void item_started(cmark_node* item) {
        flush();
        std::optional<std::uint64_t>& innermost = lists_.back();
        if (innermost) {
            // A list starting at 3 gives "3.", then "4.". Task items are counted too, though their
            // marker is removed below.
            row_.marker = std::to_string(*innermost) + ".";
            ++*innermost;
        } else {
            row_.marker = lists_.size() <= 1 ? "\u2022" : "\u25e6";
        }
        if (has_type(item, "tasklist")) {
            row_.task = PreviewTask{cmark_gfm_extensions_get_tasklist_item_checked(item), line_of(item), true};
            row_.marker.reset();
        } else if (quote_ > 0) {
            quoted_task_item_ = item;
        }
    }

    // A task written inside a quote, which the parser leaves as text: the
    // item's first text begins with the box.
    bool quoted_task(cmark_node* text_node, std::string_view& s) {
        if (!quoted_task_item_) return false;
        cmark_node* item = quoted_task_item_;
        // Cleared whatever the outcome, so just the first text after the item's start is tested
        // and a later "[x] " stays text.
        quoted_task_item_ = nullptr;
        cmark_node* parent = cmark_node_parent(text_node);
        // The text must come first in a block that sits directly in the item; a box in bold or in
        // a deeper list does not count for this item.
        if (!parent || cmark_node_parent(parent) != item || cmark_node_first_child(parent) != text_node) return false;
        if (s.size() < 4 || !(s.starts_with("[ ] ") || s.starts_with("[x] ") || s.starts_with("[X] "))) return false;
        row_.task = PreviewTask{s[1] != ' ', line_of(item), false};
        row_.marker.reset();
        s.remove_prefix(4);
        return true;
    }

    std::string_view text_;
    LineStarts starts_;
    std::vector<PreviewBlock> blocks_;
    PreviewBlock row_;
    std::size_t row_chars_ = 0;
    // One entry for each open list, innermost last: the next item's number, or nothing for a
    // bullet list.
    std::vector<std::optional<std::uint64_t>> lists_;
    std::optional<std::string> code_;
    std::optional<std::vector<std::vector<std::string>>> table_;
    std::optional<std::string> cell_;
    std::size_t link_start_ = 0;
    std::optional<std::string> link_target_;
    std::uint32_t bold_ = 0, italic_ = 0, strike_ = 0, quote_ = 0;
    std::uint8_t heading_ = 0;
    cmark_node* quoted_task_item_ = nullptr;
};

// Handles one event of the walk. Extension nodes are tested first and return; the rest go through
// the switch. Leaf nodes give an enter event without a leave, so their cases need not look at
// `entering`.
void Builder::node(cmark_node* n, bool entering) {
    auto down = [](std::uint32_t& depth) { depth = depth > 0 ? depth - 1 : 0; };
    if (has_type(n, "table")) {
        if (entering) {
            flush();
            table_.emplace();
        } else {
            PreviewBlock b;
            b.kind = PreviewBlockKind::Table;
            b.rows = table_ ? std::move(*table_) : decltype(b.rows){};
            b.table_offset = offset_of(n);
            blocks_.push_back(std::move(b));
            table_.reset();
            space(6);
        }
        return;
    }
    if (has_type(n, "table_header") || has_type(n, "table_row")) {
        if (entering && table_) table_->emplace_back();
        return;
    }
    if (has_type(n, "table_cell")) {
        if (entering) {
            cell_.emplace();
        } else {
            if (table_ && !table_->empty()) table_->back().push_back(cell_ ? std::move(*cell_) : std::string());
            cell_.reset();
        }
        return;
    }
    if (has_type(n, "strikethrough")) {
        if (entering) {
            ++strike_;
        } else {
            down(strike_);
        }
        return;
    }
    switch (cmark_node_get_type(n)) {
        // No flush on entering: the row may already hold the marker or box of a list item, and
        // flushing would part it from its text.
        case CMARK_NODE_PARAGRAPH:
            if (!entering) flush();
            break;
        case CMARK_NODE_HEADING:
            flush();
            if (entering) {
                space(6);
                heading_ = static_cast<std::uint8_t>(cmark_node_get_heading_level(n));
            } else {
                heading_ = 0;
            }
            break;
        // Flushed before the depth changes, so text before the quote keeps the outer indent and
        // the last row inside keeps the inner one.
        case CMARK_NODE_BLOCK_QUOTE:
            flush();
            if (entering) {
                ++quote_;
            } else {
                down(quote_);
            }
            break;
        case CMARK_NODE_CODE_BLOCK: {
            // A leaf: its start, text and end at once.
            flush();
            PreviewBlock b;
            b.kind = PreviewBlockKind::Code;
            b.text = std::string(literal(n));
            blocks_.push_back(std::move(b));
            space(6);
            break;
        }
        // The flush comes first here too: a parent item's text must not take the indent of the
        // list nested in it.
        case CMARK_NODE_LIST:
            flush();
            if (entering) {
                lists_.push_back(cmark_node_get_list_type(n) == CMARK_ORDERED_LIST
                                     ? std::optional<std::uint64_t>(std::max(cmark_node_get_list_start(n), 0))
                                     : std::nullopt);
            } else {
                if (!lists_.empty()) lists_.pop_back();
                if (lists_.empty()) space(6);
            }
            break;
        case CMARK_NODE_ITEM:
            // Leaving flushes as well, for an item without a paragraph: its marker is still
            // waiting in the open row.
            if (entering && !lists_.empty()) {
                item_started(n);
            } else {
                flush();
            }
            break;
        case CMARK_NODE_EMPH:
            if (entering) {
                ++italic_;
            } else {
                down(italic_);
            }
            break;
        case CMARK_NODE_STRONG:
            if (entering) {
                ++bold_;
            } else {
                down(bold_);
            }
            break;
        case CMARK_NODE_LINK:
            if (cell_ || code_) break;
            if (entering) {
                link_start_ = row_chars_;
                const char* url = cmark_node_get_url(n);
                link_target_ = url ? url : "";
            } else if (link_target_) {
                PreviewLink link{link_start_, row_chars_, LinkKind::Url, *link_target_};
                // "[[Plan]]" was rewritten to "[Plan](<wiki:Plan>)", so its URL is "wiki:Plan" and
                // the target becomes "Plan".
                if (link_target_->size() >= 5 && link_target_->starts_with("wiki:")) {
                    link.kind = LinkKind::Wiki;
                    link.target = link_target_->substr(5);
                }
                row_.links.push_back(std::move(link));
                link_target_.reset();
            }
            break;
        // The alternative text follows as ordinary text nodes: "![cat](a.png)" reads "[image:
        // a.png] cat".
        case CMARK_NODE_IMAGE:
            if (entering) {
                const char* url = cmark_node_get_url(n);
                append("[image: " + std::string(url ? url : "") + "] ");
            }
            break;
        case CMARK_NODE_TEXT: {
            std::string_view s = literal(n);
            quoted_task(n, s);
            append(s);
            break;
        }
        case CMARK_NODE_CODE:
            if (cell_) {
                cell_->append(literal(n));
            } else {
                // Keeps the colour and slant around it but sets its own size, in headings too. It
                // goes straight to add, so "[[x]]" in code stays as written.
                PreviewFormat f = format();
                f.family = PreviewFamily::Mono;
                f.scale = 0.9f;
                f.inset_background = true;
                add(literal(n), f);
            }
            break;
        case CMARK_NODE_HTML_BLOCK:
        case CMARK_NODE_HTML_INLINE:
            append(literal(n));
            break;
        case CMARK_NODE_FOOTNOTE_REFERENCE:  // not a leaf to the iterator: entered and left
            if (entering) append("[" + std::string(literal(n)) + "]");
            break;
        case CMARK_NODE_SOFTBREAK:
            append(" ");
            break;
        case CMARK_NODE_LINEBREAK:
            append("\n");
            break;
        case CMARK_NODE_THEMATIC_BREAK: {
            flush();
            space(4);
            PreviewBlock rule;
            rule.kind = PreviewBlockKind::Rule;
            blocks_.push_back(std::move(rule));
            space(8);
            break;
        }
        default:
            break;
    }
}

}  // namespace

std::string preprocess_preview_line(std::string_view line, bool& in_fence) {
    const std::string_view t = trim_start(line);
    // Flipped before the test below, so the opening fence line returns unchanged, while the
    // closing line is treated as a line outside the fence.
    if (t.size() >= 3 && t.starts_with("```")) in_fence = !in_fence;
    if (in_fence) return std::string(line);
    // Four spaces may mean an indented code block, where the added angle brackets would be shown.
    if (line.size() >= 4 && line.starts_with("    ")) return std::string(line);
    const std::string linked = replace_all(line, url_pattern(), "$1<$2>");
    return replace_all(linked, wiki_pattern(), "[$1](<wiki:$1>)");
}

// The stretch after the last "\n" is a line too and gets no "\n" added, so both texts hold the
// same number; line_of depends on it.
std::string rewrite_preview_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    bool in_fence = false;
    std::size_t pos = 0;
    while (true) {
        const std::size_t nl = text.find('\n', pos);
        out.append(preprocess_preview_line(text.substr(pos, nl == std::string_view::npos ? nl : nl - pos), in_fence));
        if (nl == std::string_view::npos) break;
        out += '\n';
        pos = nl + 1;
    }
    return out;
}

PreviewModel build_preview(std::string_view text) {
    // The rows' characters are counted as UTF-8: a text that is not (never a
    // stored draft) is read with U+FFFD for each bad byte, its lines as they are.
    if (!is_valid_utf8(text)) return build_preview(to_valid_utf8(text));
    PreviewModel model;
    if (is_blank(text)) {
        model.empty = true;
        return model;
    }
    // Registration changes state shared by the whole process, so builds on several threads must
    // not race it.
    static std::once_flag registered;
    std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });
    const std::string rewritten = rewrite_preview_text(text);
    std::unique_ptr<cmark_parser, ParserDeleter> parser(
        cmark_parser_new_with_mem(PARSE_OPTIONS, counted_markdown_memory()));
    // Attached before any text is fed, as tables are recognised while feeding. An extension that
    // is not found is left out and its syntax stays text.
    for (const char* name : EXTENSIONS) {
        if (cmark_syntax_extension* ext = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), ext);
    }
    // A text whose parse would hold more than the limit (a table of many
    // columns over many short rows) is shown as it is written.
    if (!feed_markdown_within(parser.get(), rewritten, MARKDOWN_MEMORY_LIMIT)) {
        PreviewBlock block;
        block.kind = PreviewBlockKind::Code;
        block.text = std::string(text);
        model.blocks.push_back(std::move(block));
        return model;
    }
    std::unique_ptr<cmark_node, NodeDeleter> doc(cmark_parser_finish(parser.get()));
    // The parser splits text at brackets. Joined again, "[[Title]]" and "[ ] " reach append and
    // quoted_task in one piece.
    cmark_consolidate_text_nodes(doc.get());

    // The parser moves footnote definitions to the end; each goes back before
    // the first top-level block that starts on a later line.
    std::vector<cmark_node*> top;
    for (cmark_node* n = cmark_node_first_child(doc.get()); n; n = cmark_node_next(n)) top.push_back(n);
    std::stable_sort(top.begin(), top.end(), [](cmark_node* a, cmark_node* b) {
        return cmark_node_get_start_line(a) < cmark_node_get_start_line(b);
    });

    Builder builder(rewritten);
    for (cmark_node* root : top) {
        // An iterator ends after leaving the block it started at, so the sorted order holds
        // although the tree itself keeps the parser's order.
        std::unique_ptr<cmark_iter, IterDeleter> iter(cmark_iter_new(root));
        cmark_event_type event;
        while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
            builder.node(cmark_iter_get_node(iter.get()), event == CMARK_EVENT_ENTER);
        }
    }
    // An HTML block adds its text without flushing; when one ends the document, its row is still
    // open here.
    builder.finish();
    model.blocks = builder.take();
    return model;
}

bool preview_blocks_look_alike(const PreviewBlock& a, const PreviewBlock& b) {
    // Leaves out the line number: an edit further up moves it without changing the look.
    const auto box = [](const PreviewBlock& x) {
        return x.task ? std::optional<std::pair<bool, bool>>({x.task->ticked, x.task->clickable}) : std::nullopt;
    };
    return a.kind == b.kind && a.text == b.text && a.sections == b.sections && box(a) == box(b) &&
           a.marker == b.marker && a.indent == b.indent && a.quote_bar == b.quote_bar && a.rows == b.rows &&
           a.space == b.space;
}

// From A B C to A X C, head and tail are both 1. From A A to A, head is 1 and tail stays 0, as the
// bound head + tail < shorter keeps a block from being counted twice.
PreviewEnds alike_preview_ends(const std::vector<PreviewBlock>& before, const std::vector<PreviewBlock>& after) {
    const std::size_t shorter = std::min(before.size(), after.size());
    PreviewEnds ends;
    while (ends.head < shorter && preview_blocks_look_alike(before[ends.head], after[ends.head])) ++ends.head;
    while (ends.head + ends.tail < shorter &&
           preview_blocks_look_alike(before[before.size() - 1 - ends.tail], after[after.size() - 1 - ends.tail]))
        ++ends.tail;
    return ends;
}

std::optional<std::string> toggle_preview_task(std::string_view text, std::size_t line) {
    std::size_t position = 0, pos = 0;
    for (std::size_t i = 0; i < line; ++i) {
        const std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) return std::nullopt;
        position += char_count(text.substr(pos, nl - pos)) + 1;
        pos = nl + 1;
    }
    return toggle_task_box(text, position, false);
}

}  // namespace quillery
