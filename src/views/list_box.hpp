#pragma once
// A box drawn around a group of widgets in the draft list: an optional fill
// and 1-point stroke with rounded corners, inner margins, and the content
// region narrowed to the box so right-aligned widgets end at its margin.
// Not nestable (the fill is painted behind the content through the draw
// list's channels).

#include <functional>
#include <optional>

#include "theme/palette.hpp"

namespace quillery {

struct BoxMargins {
    float left = 0, right = 0, top = 0, bottom = 0;  // points
};

void list_box(std::optional<Rgba> fill, std::optional<Rgba> stroke, float radius, BoxMargins margins,
              const std::function<void()>& body);

// Runs `body` with the current font at `size` points.
void at_font_size(float size, const std::function<void()>& body);

}  // namespace quillery
