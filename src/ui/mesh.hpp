#pragma once
// Triangle meshes for the window's gradient pills and soft halos, built as
// plain data (so they can be checked without a display) and handed to the
// toolkit's painter by `paint_mesh` (widgets.hpp).
//
//   Mesh pill = rounded_rect_mesh({x, y, x + w, y + 28}, start, end, true, 7);
//   paint_mesh(draw_list, pill);

#include <cstdint>
#include <vector>

#include "theme/palette.hpp"

namespace quillery {

struct RectF {
    float left = 0, top = 0, right = 0, bottom = 0;
    float width() const { return right - left; }
    float height() const { return bottom - top; }
};

struct MeshVertex {
    float x = 0, y = 0;  // points
    Rgba colour;
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triples
};

// A filled rounded rectangle whose colour runs linearly from `start` to `end`,
// left to right when `horizontal`, else top to bottom. The radius is limited
// to half the width and half the height (and at least 0); each corner gets 6
// segments when the radius is at least 1, else 1. A fan around the centre:
// at most 29 vertices and 28 triangles.
Mesh rounded_rect_mesh(RectF rect, Rgba start, Rgba end, bool horizontal, float radius);

// A soft ellipse: the centre colour fading to full transparency at the rim
// (48 rim vertices, 48 triangles).
Mesh filled_circle_mesh(Rgba centre_colour, float cx, float cy, float rx, float ry);

}  // namespace quillery
