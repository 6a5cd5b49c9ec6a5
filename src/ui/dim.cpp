/*
 * Replaces a blended full-window fill by arithmetic on colours. dim_underneath stores the colour
 * in the data pointer of an empty callback in the window's draw list. fold_dims later finds these
 * marks by the callback's address and recolours the vertices of the earlier lists and the clear
 * colour. It must run once per frame's data, as the marks stay and a second run would dim again.
 */
#include "ui/dim.hpp"

#include <cmath>
#include <cstdint>

namespace quillery {

namespace {

// The mark: a draw command that draws nothing, its data the packed colour.
void dim_mark(const ImDrawList*, const ImDrawCmd*) {}

// Red is the lowest byte: {1, 2, 3, 4} packs to 0x04030201, and unpack_dim reads it back in that
// order.
std::uint32_t pack_dim(Rgba c) {
    return std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16 | std::uint32_t{c.a} << 24;
}

Rgba unpack_dim(std::uintptr_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// Each channel as the fill leaves it: x (1 − a) + c, with c premultiplied.
void dim_lists_under(ImDrawData& data, int below, Rgba fill) {
    const float keep = 1.0f - static_cast<float>(fill.a) / 255.0f;
    const float add[3] = {static_cast<float>(fill.r), static_cast<float>(fill.g), static_cast<float>(fill.b)};
    for (int n = 0; n < below; ++n) {
        ImVector<ImDrawVert>& vertices = data.CmdLists[n]->VtxBuffer;
        for (ImDrawVert& v : vertices) {
            // The vertex's own alpha is kept, so a layer covers what is under it as much as
            // before. With black at alpha 128, a channel of 200 becomes 200 * 0.498, rounded to
            // 100.
            ImU32 out = v.col & IM_COL32_A_MASK;
            for (int channel = 0; channel < 3; ++channel) {
                const int shift = channel * 8;
                const float x = static_cast<float>((v.col >> shift) & 0xFF);
                const auto dimmed = static_cast<ImU32>(std::lround(std::fmin(255.0f, x * keep + add[channel])));
                out |= dimmed << shift;
            }
            v.col = out;
        }
    }
}

}  // namespace

void dim_underneath(Rgba colour) {
    // A fully transparent colour leaves no mark, so the frame costs nothing extra.
    if (colour.a == 0) return;
    ImGui::GetWindowDrawList()->AddCallback(dim_mark, reinterpret_cast<void*>(static_cast<std::uintptr_t>(pack_dim(colour))));
}

void fold_dims(ImDrawData& data, std::array<float, 4>& clear) {
    for (int n = 0; n < data.CmdListsCount; ++n) {
        for (const ImDrawCmd& cmd : data.CmdLists[n]->CmdBuffer) {
            if (cmd.UserCallback != dim_mark) continue;
            const Rgba fill = unpack_dim(reinterpret_cast<std::uintptr_t>(cmd.UserCallbackData));
            // Only lists before this one are dimmed; the list that holds the mark keeps its
            // colours.
            dim_lists_under(data, n, fill);
            const float keep = 1.0f - static_cast<float>(fill.a) / 255.0f;
            clear[0] = clear[0] * keep + static_cast<float>(fill.r) / 255.0f;
            clear[1] = clear[1] * keep + static_cast<float>(fill.g) / 255.0f;
            clear[2] = clear[2] * keep + static_cast<float>(fill.b) / 255.0f;
        }
    }
}

}  // namespace quillery
