/*
 * Works out on the CPU the colour that one point of a finished frame would get. composite starts
 * from the clear colour and hands the draw lists in turn to blend_commands, which carries the
 * running pixel through the commands in buffer order and asks triangle_covers about each triangle.
 * Order matters, since every blend reads the result of the one before.
 */
#include "composite.hpp"

// Compiled optimised, unlike the tests around it: a test asks for thousands
// of points, and each blends every triangle of the frame.

namespace quillery::testing {

bool triangle_covers(const ImDrawList& list, const ImDrawCmd& cmd, unsigned e, ImVec2 p) {
    const auto v = [&](unsigned i) { return list.VtxBuffer[list.IdxBuffer[cmd.IdxOffset + e + i] + cmd.VtxOffset].pos; };
    const auto side = [](ImVec2 a, ImVec2 b, ImVec2 c) { return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y); };
    // Three equal corners make every side 0, so the test below would report any point as covered.
    if (side(v(0), v(1), v(2)) == 0) return false;
    const float s1 = side(v(0), v(1), p), s2 = side(v(1), v(2), p), s3 = side(v(2), v(0), p);
    // Either winding counts: inside, the three sides share a sign, and a 0 on an edge fits both.
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

void blend_commands(const ImDrawList& list, int first, int last, ImVec2 p, Pixel& pixel,
                    const std::function<void(const ImDrawCmd&, Pixel&)>& callback) {
    for (int c = first; c < last; ++c) {
        const ImDrawCmd& cmd = list.CmdBuffer[c];
        if (cmd.UserCallback != nullptr) {
            if (callback) callback(cmd, pixel);
            continue;
        }
        // The right and bottom bounds are exclusive, so where two clip rectangles meet at x = 100
        // only the right one takes the point.
        if (p.x < cmd.ClipRect.x || p.x >= cmd.ClipRect.z || p.y < cmd.ClipRect.y || p.y >= cmd.ClipRect.w) continue;
        for (unsigned e = 0; e + 2 < cmd.ElemCount; e += 3) {
            if (!triangle_covers(list, cmd, e, p)) continue;
            const ImU32 col = list.VtxBuffer[list.IdxBuffer[cmd.IdxOffset + e] + cmd.VtxOffset].col;
            const float a = static_cast<float>((col >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f;
            // White at alpha 51 gives a = 0.2, so a channel at 0.5 becomes 0.2 + 0.5 * 0.8 = 0.6.
            for (int ch = 0; ch < 3; ++ch)
                pixel[ch] = static_cast<float>((col >> (8 * ch)) & 0xFF) / 255.0f * a + pixel[ch] * (1 - a);
            pixel[3] = a + pixel[3] * (1 - a);
        }
    }
}

Pixel composite(const ImDrawData& data, ImVec2 p, std::array<float, 4> clear,
                const std::function<void(const ImDrawCmd&, Pixel&)>& callback) {
    Pixel pixel = clear;
    for (int n = 0; n < data.CmdListsCount; ++n)
        blend_commands(*data.CmdLists[n], 0, data.CmdLists[n]->CmdBuffer.Size, p, pixel, callback);
    return pixel;
}

}  // namespace quillery::testing
