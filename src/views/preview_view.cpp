#include "views/preview_view.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/edit.hpp"
#include "app/follow_link.hpp"
#include "app/preview_source.hpp"
#include "highlight/layout_job.hpp"
#include "ui/straight_colour.hpp"
#include "ui/text_layout.hpp"
#include "ui/text_paint.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

constexpr float PREVIEW_TOP_SPACE = 20, BOTTOM_SPACE = 40, SIDE = 24;
constexpr float BAR_WIDTH = 3, BAR_GAP = 8, BOX_AREA = 18, BOX = 13, MARKER_GAP = 6;
constexpr float CODE_MARGIN = 10, TABLE_MARGIN = 8, COLUMN_GAP = 16, TABLE_ROW_GAP = 6;

TextFormat text_format(const PreviewFormat& f, const Palette& palette, float font_size) {
    TextFormat t;
    t.family = f.family == PreviewFamily::Bold   ? TextFamily::Bold
               : f.family == PreviewFamily::Mono ? TextFamily::Monospace
                                                 : TextFamily::Proportional;
    t.size = font_size * f.scale;
    t.line_height = t.size * 1.5f;
    t.colour = palette[f.colour_slot];
    if (f.inset_background) t.background = palette[20];
    t.italics = f.italic;
    if (f.underline) {
        const Rgba c = palette[10];
        t.underline = Stroke{1.0f, Rgba{c.r, c.g, c.b, 140}};
    }
    if (f.strike_slot) t.strikethrough = Stroke{1.0f, palette[*f.strike_slot]};
    return t;
}

std::shared_ptr<const TextLayout> lay_out(std::string_view text, TextFamily family, float size, Rgba colour,
                                          float width) {
    LayoutJob job;
    TextFormat f;
    f.family = family;
    f.size = size;
    f.colour = colour;
    job.append(text, f);
    job.empty_format = f;
    job.wrap_width = std::max(width, 1.0f);
    return layout_text(std::move(job), toolkit_font_metrics());
}

// One block placed in the column: its top and height (points from the
// column's top) and what paints it. A block not laid out yet has an
// estimated height and nothing to paint.
struct Placed {
    const PreviewBlock* block = nullptr;
    std::size_t index = 0;  // of the block in the model
    float top = 0, height = 0;
    bool laid = false;
    float text_x = 0;  // a row's text, from the column's left edge
    std::shared_ptr<const TextLayout> layout;        // a row's text, a code block's text
    std::shared_ptr<const TextLayout> marker;        // a row's list marker
    std::vector<std::vector<std::shared_ptr<const TextLayout>>> cells;  // a table's
    std::vector<float> column_x, row_y;              // a table's, inside its frame
};

// The model drawn last and its blocks placed. A new model of the same look
// (width, zoom, palette, font size) takes the placed blocks that look alike
// at both of its ends from the last one, so an edit lays out again only the
// blocks it changed.
struct PreviewCache {
    std::shared_ptr<const PreviewModel> model;
    float scale = 0;  // the zoom the rows were laid out at
    float font_size = 0;
    float width = -1;
    Palette palette;
    std::vector<Placed> placed;  // the model's blocks but its spaces, in order
    float height = 0;
    std::size_t waiting = 0;     // blocks of `placed` not laid out yet
    float scroll_left = 0;       // pixels of a scroll kept that were not a whole pixel
    bool shown_waiting = false;  // the last frame drew this model, with blocks waiting
};

PreviewCache& cache() {
    static PreviewCache c;
    return c;
}

Placed place_row(const PreviewBlock& b, const Palette& palette, float font_size, float width) {
    Placed p;
    p.block = &b;
    float x = b.indent;
    if (b.quote_bar) x += BAR_WIDTH + BAR_GAP;
    float lead = font_size * 1.5f;
    if (b.task) {
        x += BOX_AREA + MARKER_GAP;
    } else if (b.marker) {
        p.marker = lay_out(*b.marker, TextFamily::Proportional, font_size, palette[10], 1e6f);
        x += p.marker->width() + MARKER_GAP;
        lead = std::max(lead, p.marker->height());
    }
    p.text_x = x;
    LayoutJob job;
    for (const PreviewSection& s : b.sections)
        job.append(std::string_view(b.text).substr(s.start, s.end - s.start), text_format(s.format, palette, font_size));
    job.wrap_width = std::max(width - x, 20.0f);
    TextFormat empty;
    empty.size = font_size;
    empty.line_height = font_size * 1.5f;
    job.empty_format = empty;
    p.layout = layout_text(std::move(job), toolkit_font_metrics());
    p.height = std::max(p.layout->height(), lead);
    p.laid = true;
    return p;
}

Placed place_table(const PreviewBlock& b, const Palette& palette, float font_size) {
    Placed p;
    p.block = &b;
    std::vector<float> widths;
    for (std::size_t r = 0; r < b.rows.size(); ++r) {
        auto& row = p.cells.emplace_back();
        for (std::size_t c = 0; c < b.rows[r].size(); ++c) {
            row.push_back(lay_out(b.rows[r][c], r == 0 ? TextFamily::Bold : TextFamily::Proportional, font_size,
                                  palette[5], 1e6f));
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], row.back()->width());
        }
    }
    float x = TABLE_MARGIN;
    for (float w : widths) {
        p.column_x.push_back(x);
        x += w + COLUMN_GAP;
    }
    float y = TABLE_MARGIN;
    for (const auto& row : p.cells) {
        p.row_y.push_back(y);
        float h = font_size * 1.25f;
        for (const auto& cell : row) h = std::max(h, cell->height());
        y += h + TABLE_ROW_GAP;
    }
    p.row_y.push_back(y);
    p.height = y - TABLE_ROW_GAP + TABLE_MARGIN;
    p.laid = true;
    return p;
}

Placed place_block(const PreviewBlock& b, const Palette& palette, float font_size, float width) {
    switch (b.kind) {
        case PreviewBlockKind::Row:
            return place_row(b, palette, font_size, width);
        case PreviewBlockKind::Code: {
            Placed p;
            std::string_view code = b.text;
            while (!code.empty() &&
                   (code.back() == '\n' || code.back() == ' ' || code.back() == '\t' || code.back() == '\r'))
                code.remove_suffix(1);
            p.layout = lay_out(code, TextFamily::Monospace, font_size * 0.9f, palette[5], width - 2 * CODE_MARGIN);
            p.height = p.layout->height() + 2 * CODE_MARGIN;
            p.laid = true;
            return p;
        }
        case PreviewBlockKind::Table:
            return place_table(b, palette, font_size);
        case PreviewBlockKind::Rule: {
            Placed p;
            p.height = 1;
            p.laid = true;
            return p;
        }
        case PreviewBlockKind::Space:
            break;
    }
    return {};
}

// A block's height before it is laid out, from its count of bytes and lines:
// near enough for the scroll bar, and no block is painted at it.
Placed estimate_block(const PreviewBlock& b, float font_size, float width) {
    Placed p;
    switch (b.kind) {
        case PreviewBlockKind::Row: {
            float scale = 1;
            for (const PreviewSection& s : b.sections) scale = std::max(scale, s.format.scale);
            const float size = font_size * scale;
            const float line = std::max(width - b.indent - BOX_AREA - MARKER_GAP, 20.0f);
            const float rows = std::max(1.0f, std::ceil(static_cast<float>(b.text.size()) * size * 0.5f / line));
            p.height = rows * size * 1.5f;
            break;
        }
        case PreviewBlockKind::Code: {
            const auto lines = static_cast<float>(std::count(b.text.begin(), b.text.end(), '\n'));
            p.height = std::max(lines, 1.0f) * font_size * 0.9f * 1.5f + 2 * CODE_MARGIN;
            break;
        }
        case PreviewBlockKind::Table:
            p.height = static_cast<float>(b.rows.size()) * (font_size * 1.5f + TABLE_ROW_GAP) + 2 * TABLE_MARGIN - TABLE_ROW_GAP;
            break;
        case PreviewBlockKind::Rule:
            p.height = 1;
            p.laid = true;
            break;
        case PreviewBlockKind::Space:
            break;
    }
    return p;
}

// The tops of the placed blocks from `from` on, after heights changed.
void restack(PreviewCache& c, std::size_t from) {
    const std::vector<PreviewBlock>& blocks = c.model->blocks;
    float y = 0;
    std::size_t block = 0;
    if (from > 0 && from < c.placed.size()) {
        const Placed& p = c.placed[from - 1];
        y = p.top + p.height;
        block = p.index + 1;
    }
    for (std::size_t i = std::min(from, c.placed.size()); i < c.placed.size(); ++i) {
        Placed& p = c.placed[i];
        for (; block < p.index; ++block) y += blocks[block].space;  // the spaces between
        p.top = y;
        y += p.height;
        block = p.index + 1;
    }
    for (; block < blocks.size(); ++block) y += blocks[block].space;
    c.height = y;
}

// Places `model`'s blocks from the top: those that look alike at the ends of
// the placed model are taken over, the others are given an estimated height
// and wait for their layout (lay_out_waiting).
void place_model(PreviewCache& c, std::shared_ptr<const PreviewModel> model, float width) {
    const std::vector<PreviewBlock>& blocks = model->blocks;
    std::vector<Placed> before = std::move(c.placed);
    PreviewEnds ends;
    std::size_t before_count = 0;
    if (c.model && !before.empty()) {
        // A model built right after the placed one says what they share.
        const bool follows = !model->previous.owner_before(c.model) && !c.model.owner_before(model->previous);
        ends = follows ? model->previous_ends : alike_preview_ends(c.model->blocks, blocks);
        before_count = c.model->blocks.size();
    }
    c.placed.clear();
    c.placed.reserve(blocks.size());
    c.waiting = 0;
    auto from = before.begin();
    float y = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const PreviewBlock& b = blocks[i];
        if (b.kind == PreviewBlockKind::Space) {
            y += b.space;
            continue;
        }
        // The same block in the placed model, if it is one of the alike ends
        // (laid out or still waiting).
        std::optional<std::size_t> was;
        if (i < ends.head) {
            was = i;
        } else if (blocks.size() - i <= ends.tail) {
            was = before_count - (blocks.size() - i);
        }
        while (was && from != before.end() && from->index < *was) ++from;
        Placed p = was && from != before.end() && from->index == *was ? std::move(*from)
                                                                      : estimate_block(b, c.font_size, width);
        if (!p.laid) ++c.waiting;
        p.block = &b;
        p.index = i;
        p.top = y;
        y += p.height;
        c.placed.push_back(std::move(p));
    }
    c.height = y;
    c.model = std::move(model);
}

// Lays out the waiting blocks that reach into the visible band [top, bottom)
// (points from the column's top), then, until `deadline`, others: those below
// the band first. Returns how far the block at the band's top moved down as
// blocks above it took their real heights: the caller scrolls as far, so that
// what is shown stays where it was.
float lay_out_waiting(PreviewCache& c, const Palette& palette, float top, float bottom,
                      std::chrono::steady_clock::time_point deadline) {
    if (c.waiting == 0) return 0;
    std::vector<Placed>& placed = c.placed;
    const std::size_t n = placed.size();
    auto lay = [&](std::size_t i) {
        Placed& p = placed[i];
        Placed laid = place_block(*p.block, palette, c.font_size, c.width);
        laid.block = p.block;
        laid.index = p.index;
        laid.top = p.top;
        const float grown = laid.height - p.height;
        p = std::move(laid);
        --c.waiting;
        return grown;
    };
    const std::size_t anchor = static_cast<std::size_t>(
        std::lower_bound(placed.begin(), placed.end(), top,
                         [](const Placed& p, float y) { return p.top + p.height < y; }) -
        placed.begin());
    const float anchor_top = anchor < n ? placed[anchor].top : c.height;
    std::size_t changed = n;  // the first block whose height changed
    // The visible blocks: each one laid out pushes those below it down.
    float pushed = 0;
    std::size_t i = anchor;
    for (; i < n && placed[i].top + pushed < bottom; ++i) {
        if (placed[i].laid) continue;
        pushed += lay(i);
        changed = std::min(changed, i);
    }
    // Then the others while time is left: below the band, then above it.
    for (std::size_t k = 0; k < n && c.waiting > 0; ++k) {
        const std::size_t j = (i + k) % n;
        if (placed[j].laid) continue;
        if (std::chrono::steady_clock::now() >= deadline) break;
        (void)lay(j);
        changed = std::min(changed, j);
    }
    if (changed == n) return 0;
    restack(c, changed);
    return (anchor < n ? placed[anchor].top : c.height) - anchor_top;
}

void paint_block(ImDrawList* painter, const Placed& p, const Palette& palette, float font_size, float width,
                 PointF origin, RectF clip) {
    const float px = points_scale();
    const PreviewBlock& b = *p.block;
    const float x0 = origin.x, y0 = origin.y + p.top;
    auto rect = [&](float l, float t, float r, float bt, Rgba colour, float radius) {
        painter->AddRectFilled(ImVec2(l * px, t * px), ImVec2(r * px, bt * px), to_imgui(colour), radius * px);
    };
    switch (b.kind) {
        case PreviewBlockKind::Row: {
            const float lead = font_size * 1.5f;
            const float cy = y0 + std::min(p.height, lead) / 2;
            float x = x0 + b.indent;
            if (b.quote_bar) {
                rect(x, cy - lead / 2, x + BAR_WIDTH, cy + lead / 2, palette[8], 1);
                x += BAR_WIDTH + BAR_GAP;
            }
            if (b.task) {
                const float bx = x + (BOX_AREA - BOX) / 2, by = cy - BOX / 2;
                const Rgba edge = b.task->ticked ? palette[16] : palette[6];
                painter->AddRect(ImVec2((bx + 0.65f) * px, (by + 0.65f) * px),
                                 ImVec2((bx + BOX - 0.65f) * px, (by + BOX - 0.65f) * px), to_imgui(edge), 3 * px, 0,
                                 1.3f * px);
                if (b.task->ticked) {
                    rect(bx + 1.5f, by + 1.5f, bx + BOX - 1.5f, by + BOX - 1.5f, palette[16], 2);
                    auto check = one_line_label("\uE06C", FontFamily::Icons, 10, text_colour_on(palette[16]), 100);
                    check->paint(painter, bx + (BOX - check->width) / 2, by + (BOX - check->height) / 2);
                }
            } else if (p.marker) {
                paint_text_layout(painter, *p.marker, {x, cy - p.marker->height() / 2}, clip);
            }
            paint_text_layout(painter, *p.layout, {x0 + p.text_x, y0 + std::max(0.0f, (p.height - p.layout->height()) / 2)},
                              clip);
            break;
        }
        case PreviewBlockKind::Code:
            rect(x0, y0, x0 + width, y0 + p.height, palette[20], 6);
            paint_text_layout(painter, *p.layout, {x0 + CODE_MARGIN, y0 + CODE_MARGIN}, clip);
            break;
        case PreviewBlockKind::Table: {
            const float right = p.column_x.empty() ? 2 * TABLE_MARGIN : p.column_x.back() + TABLE_MARGIN;
            float table_width = right;
            for (std::size_t c = 0; c < p.cells.size(); ++c)
                for (std::size_t i = 0; i < p.cells[c].size(); ++i)
                    table_width = std::max(table_width, p.column_x[i] + p.cells[c][i]->width() + TABLE_MARGIN);
            for (std::size_t r = 1; r < p.cells.size(); r += 2)
                rect(x0 + TABLE_MARGIN / 2, y0 + p.row_y[r] - TABLE_ROW_GAP / 2, x0 + table_width - TABLE_MARGIN / 2,
                     y0 + p.row_y[r + 1] - TABLE_ROW_GAP / 2, palette[13], 0);
            painter->AddRect(ImVec2(x0 * px, y0 * px), ImVec2((x0 + table_width) * px, (y0 + p.height) * px),
                             to_imgui(palette[4]), 6 * px, 0, 1.0f * px);
            for (std::size_t r = 0; r < p.cells.size(); ++r)
                for (std::size_t c = 0; c < p.cells[r].size(); ++c)
                    paint_text_layout(painter, *p.cells[r][c], {x0 + p.column_x[c], y0 + p.row_y[r]}, clip);
            break;
        }
        case PreviewBlockKind::Rule:
            rect(x0, y0, x0 + width, y0 + 1, palette[4], 0);
            break;
        case PreviewBlockKind::Space:
            break;
    }
}

// The click on a placed row at (x, y), points relative to the column.
std::optional<PreviewClick> click_on(const Placed& p, float x, float y, float font_size, bool& hand) {
    const PreviewBlock& b = *p.block;
    if (b.kind != PreviewBlockKind::Row) return std::nullopt;
    float bx = b.indent + (b.quote_bar ? BAR_WIDTH + BAR_GAP : 0);
    if (b.task && x >= bx && x < bx + BOX_AREA && y - p.top < font_size * 1.5f) {
        hand = true;
        if (!b.task->clickable) return PreviewClick{};
        return PreviewClick{.task_line = b.task->line};
    }
    if (b.links.empty() || x < p.text_x) return std::nullopt;
    const float ty = y - p.top - std::max(0.0f, (p.height - p.layout->height()) / 2);
    const std::size_t index = p.layout->index_at(x - p.text_x, ty);
    // index_at gives the nearest caret position: the character is the one
    // whose left edge is at or before the point.
    std::size_t ch = index;
    if (ch > 0 && p.layout->x_of(ch) > x - p.text_x) --ch;
    for (const PreviewLink& link : b.links) {
        if (link.start <= ch && ch < link.end) {
            hand = true;
            return PreviewClick{.link = LinkSpan{.kind = link.kind, .target = link.target}};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<PreviewClick> render_preview(const Palette& palette, std::shared_ptr<const PreviewModel> model,
                                           float font_size, float width, std::chrono::microseconds budget) {
    const float px = points_scale();
    cache().shown_waiting = false;
    if (!model) {
        // The first model is still being built.
        ImGui::Dummy(ImVec2(width * px, 1));
        return std::nullopt;
    }
    if (model->empty) {
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette[7]));
        ImGui::TextUnformatted("Nothing to preview yet.");
        ImGui::PopStyleColor();
        return std::nullopt;
    }
    PreviewCache& c = cache();
    if (c.width != width || c.scale != px || c.font_size != font_size || !(c.palette == palette)) {
        c.width = width;
        c.scale = px;
        c.font_size = font_size;
        c.palette = palette;
        c.placed.clear();  // everything laid out again
        c.model.reset();
    }
    const auto deadline = std::chrono::steady_clock::now() + budget;
    if (c.model != model) place_model(c, std::move(model), width);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    PointF origin{start.x / px, start.y / px};
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect& clip_px = window->ClipRect;
    const RectF clip{clip_px.Min.x / px, clip_px.Min.y / px, clip_px.Max.x / px, clip_px.Max.y / px};
    if (const float moved = lay_out_waiting(c, palette, clip.top - origin.y, clip.bottom - origin.y, deadline);
        moved != 0) {
        // The toolkit scrolls by whole pixels: this frame is painted as if
        // scrolled already, by as many, and the rest waits for the next move.
        const float wanted = moved * px + c.scroll_left;
        const float scroll = std::round(wanted);
        c.scroll_left = wanted - scroll;
        origin.y -= scroll / px;
        ImGui::SetScrollY(ImGui::GetScrollY() + scroll);
    }
    ImGui::Dummy(ImVec2(width * px, std::max(c.height, 1.0f) * px));
    // The first block that reaches into the visible part, by binary search.
    const float top = clip.top - origin.y, bottom = clip.bottom - origin.y;
    auto first = std::lower_bound(c.placed.begin(), c.placed.end(), top,
                                  [](const Placed& p, float y) { return p.top + p.height < y; });
    ImDrawList* painter = ImGui::GetWindowDrawList();
    std::optional<PreviewClick> click;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const float mx = mouse.x / px - origin.x, my = mouse.y / px - origin.y;
    const bool hovered = ImGui::IsWindowHovered() && clip_px.Contains(mouse);
    bool hand = false;
    for (auto it = first; it != c.placed.end() && it->top < bottom; ++it) {
        if (!it->laid) continue;
        paint_block(painter, *it, palette, font_size, width, origin, clip);
        if (hovered && my >= it->top && my < it->top + it->height) {
            if (auto asked = click_on(*it, mx, my, font_size, hand); asked && ImGui::IsMouseClicked(0)) click = asked;
        }
    }
    if (hand) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    c.shown_waiting = c.waiting > 0;
    return click;
}

bool preview_layout_pending() { return cache().shown_waiting; }

void preview_pane(App& app, float width) {
    const float px = points_scale();
    const float content = std::max(width - 48, 40.0f);
    ImGui::Dummy(ImVec2(1, PREVIEW_TOP_SPACE * px));
    if (!app.preview) app.preview = std::make_unique<PreviewSource>(app.waker);
    const auto click =
        render_preview(app.palette, app.preview->update(app.draft.content, app.draft.uuid), app.settings.font_size,
                       content);
    ImGui::Dummy(ImVec2(1, BOTTOM_SPACE * px));
    // The blocks still waiting for their layout are laid out in the frames to come.
    if (preview_layout_pending()) app.window_port.request_repaint();
    if (!click) return;
    if (click->link) {
        follow_link(app, *click->link);
    } else if (click->task_line && app.preview->current()) {
        // A preview of an older text may show the box on another line.
        if (auto flipped = toggle_preview_task(app.draft.content, *click->task_line))
            apply_edit(app, TextChange{std::move(*flipped), app.sel_start, app.sel_len});
    }
}

void preview_column(App& app, float margin, float width) {
    const float px = points_scale();
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (margin + SIDE) * px);
    ImGui::BeginGroup();
    preview_pane(app, width);
    ImGui::EndGroup();
}

}  // namespace quillery
