#pragma once
// Our premultiplied colours in the toolkit's terms (it blends straight alpha).

#include <imgui.h>

#include "theme/palette.hpp"

namespace quillery {

inline ImU32 to_imgui(Rgba c) {
    if (c.a == 0) return IM_COL32(0, 0, 0, 0);
    if (c.a == 255) return IM_COL32(c.r, c.g, c.b, 255);
    auto straight = [&](std::uint8_t v) { return static_cast<unsigned>(std::min(255, (v * 255 + c.a / 2) / c.a)); };
    return IM_COL32(straight(c.r), straight(c.g), straight(c.b), c.a);
}

}  // namespace quillery
