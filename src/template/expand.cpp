#include <utility>

#include "pasteboard/pasteboard.hpp"
#include "template/file_budget.hpp"
#include "template/markdown.hpp"
#include "template/template.hpp"
#include "template/text_helpers.hpp"

namespace quillery {

namespace {

// The next occurrence of a needle at or after a position, remembering the
// last answer: a template full of openers without closers ("[[[[[[...") would
// otherwise rescan its rest at every opener.
class NextFinder {
public:
    NextFinder(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}

    std::size_t from(std::size_t pos) {
        // No occurrence lies in [searched_, found_), so the answer holds for
        // any later start up to found_.
        const bool known = searched_ != UNSEARCHED && searched_ <= pos &&
                           (found_ == std::string_view::npos || pos <= found_);
        if (!known) {
            searched_ = pos;
            found_ = text_.find(needle_, pos);
        }
        return found_;
    }

private:
    static constexpr std::size_t UNSEARCHED = std::string_view::npos;
    std::string_view text_;
    std::string_view needle_;
    std::size_t searched_ = UNSEARCHED;
    std::size_t found_ = std::string_view::npos;
};

bool starts_at(std::string_view text, std::size_t i, std::string_view what) {
    return text.size() - i >= what.size() && text.compare(i, what.size(), what) == 0;
}

}  // namespace

TemplateContext new_template_context(Draft draft) {
    TemplateContext ctx;
    ctx.draft = std::move(draft);
    return ctx;
}

// How deeply expand_template is nested on this thread (blocks and template
// files render through it again).
static thread_local int expand_depth = 0;

std::string expand_template(std::string_view text, TemplateContext& ctx) {
    if (expand_depth == 0) template_internal::start_file_budget();
    ++expand_depth;
    struct Leave {
        ~Leave() {
            if (--expand_depth == 0) template_internal::end_file_budget();
        }
    } leave;
    std::string out;
    out.reserve(text.size() + 64);
    NextFinder markdown_close(text, "%%");
    NextFinder url_close(text, "}}");
    NextFinder tag_close(text, "]]");
    NextFinder line_break(text, "\n");

    std::size_t i = 0;
    while (i < text.size()) {
        if (starts_at(text, i, "\\[[")) {
            out += "[[";
            i += 3;
            continue;
        }
        if (starts_at(text, i, "%%")) {
            const std::size_t close = markdown_close.from(i + 2);
            if (close != std::string_view::npos) {
                const std::string inner = expand_template(text.substr(i + 2, close - i - 2), ctx);
                if (auto html = markdown_to_html(inner)) {
                    out += *html;
                } else {
                    // Too large to convert: the block stays as written, its
                    // text rendered, as an unclosed block does.
                    out += "%%";
                    out += inner;
                    out += "%%";
                }
                i = close + 2;
                continue;
            }
        } else if (starts_at(text, i, "{{")) {
            const std::size_t close = url_close.from(i + 2);
            if (close != std::string_view::npos) {
                out += url_encode_component(expand_template(text.substr(i + 2, close - i - 2), ctx));
                i = close + 2;
                continue;
            }
        } else if (starts_at(text, i, "[[")) {
            const std::size_t close = tag_close.from(i + 2);
            if (close != std::string_view::npos && line_break.from(i + 2) > close) {
                if (auto value = eval_template_tag(text.substr(i + 2, close - i - 2), ctx)) {
                    out += ctx.url_encode_values ? url_encode_component(*value) : *value;
                    i = close + 2;
                    continue;
                }
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

std::string render_template_for_draft(std::string_view text, const Draft& draft) {
    TemplateContext ctx = new_template_context(draft);
    ctx.clipboard_text = std::string();
    return expand_template(text, ctx);
}

std::string get_clipboard_text(TemplateContext& ctx) {
    if (!ctx.clipboard_text) {
        PasteboardRead read = read_clipboard_text();
        switch (read.kind) {
            case PasteboardRead::Kind::Text: ctx.clipboard_text = std::move(read.text); break;
            case PasteboardRead::Kind::Failed: ctx.clipboard_text = std::string(); break;
            case PasteboardRead::Kind::NoText: break;
        }
    }
    return ctx.clipboard_text.value_or(std::string());
}

}  // namespace quillery
