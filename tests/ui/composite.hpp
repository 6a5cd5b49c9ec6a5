#pragma once
// A pixel as a renderer blends a frame's draw lists: straight alpha, the font
// atlas's texels taken as white, each triangle covering the point blended
// with its first vertex's colour (so points are picked away from
// anti-aliased edges and gradients).

#include <imgui.h>

#include <array>
#include <functional>

namespace quillery::testing {

// Red, green, blue and the covered share, 0..1.
using Pixel = std::array<float, 4>;

// Whether the triangle at element `e` of `cmd` covers `p` (edges included).
bool triangle_covers(const ImDrawList& list, const ImDrawCmd& cmd, unsigned e, ImVec2 p);

// Blends the commands [first, last) of `list` that cover `p` inside their
// clip rectangles over `pixel`; `callback` is called for a command with a
// callback instead.
void blend_commands(const ImDrawList& list, int first, int last, ImVec2 p, Pixel& pixel,
                    const std::function<void(const ImDrawCmd&, Pixel&)>& callback = {});

// The whole frame over the clear colour.
Pixel composite(const ImDrawData& data, ImVec2 p, std::array<float, 4> clear,
                const std::function<void(const ImDrawCmd&, Pixel&)>& callback = {});

}  // namespace quillery::testing
