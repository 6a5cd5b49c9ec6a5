#include "ui/occlude.hpp"

namespace quillery {

namespace {

// The mark: a draw command that draws nothing; its clip rectangle carries
// the hidden rectangle.
void hide_mark(const ImDrawList*, const ImDrawCmd*) {}

bool inside(const ImVec2& p, const ImVec4& r) { return p.x >= r.x && p.x <= r.z && p.y >= r.y && p.y <= r.w; }

// Keeps the triangles of `list` that are not wholly inside `hidden`,
// moving the kept indices down over the dropped ones.
void drop_inside(ImDrawList& list, const ImVec4& hidden) {
    ImVector<ImDrawIdx>& indices = list.IdxBuffer;
    const ImVector<ImDrawVert>& vertices = list.VtxBuffer;
    unsigned int write = 0;
    for (ImDrawCmd& cmd : list.CmdBuffer) {
        const unsigned int read = cmd.IdxOffset, count = cmd.ElemCount, start = write;
        cmd.IdxOffset = start;
        if (cmd.UserCallback != nullptr) continue;
        for (unsigned int e = 0; e + 2 < count; e += 3) {
            const ImDrawIdx a = indices[read + e], b = indices[read + e + 1], c = indices[read + e + 2];
            if (inside(vertices[a + cmd.VtxOffset].pos, hidden) && inside(vertices[b + cmd.VtxOffset].pos, hidden) &&
                inside(vertices[c + cmd.VtxOffset].pos, hidden))
                continue;
            indices[write] = a;
            indices[write + 1] = b;
            indices[write + 2] = c;
            write += 3;
        }
        cmd.ElemCount = write - start;
    }
    indices.resize(static_cast<int>(write));
}

}  // namespace

void hide_underneath(ImVec2 min, ImVec2 max) {
    if (!(min.x < max.x && min.y < max.y)) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddCallback(hide_mark, nullptr);
    // AddCallback leaves a fresh command after the mark.
    list->CmdBuffer[list->CmdBuffer.Size - 2].ClipRect = ImVec4(min.x, min.y, max.x, max.y);
}

void drop_hidden(ImDrawData& data) {
    bool dropped = false;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        for (const ImDrawCmd& cmd : data.CmdLists[n]->CmdBuffer) {
            if (cmd.UserCallback != hide_mark) continue;
            for (int under = 0; under < n; ++under) drop_inside(*data.CmdLists[under], cmd.ClipRect);
            dropped = true;
        }
    }
    if (!dropped) return;
    data.TotalIdxCount = 0;
    for (int n = 0; n < data.CmdListsCount; ++n) data.TotalIdxCount += data.CmdLists[n]->IdxBuffer.Size;
}

}  // namespace quillery
