/*
 * Builds gradient shapes as triangle fans in plain vertex and index data. Vertex 0 is the centre
 * and the rim follows in order, which the shared fan helper relies on. Colours are set per vertex,
 * leaving the blend between them to the painter.
 */
#include "ui/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillery {

namespace {

// Rounds to the nearest value: from 0 to 255 at t = 0.5 gives 127.5, stored as 128.
std::uint8_t lerp_channel(std::uint8_t start, std::uint8_t end, float t) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(end * t + start * (1.0f - t)), 0L, 255L));
}

Rgba lerp(Rgba start, Rgba end, float t) {
    return {lerp_channel(start.r, end.r, t), lerp_channel(start.g, end.g, t), lerp_channel(start.b, end.b, t),
            lerp_channel(start.a, end.a, t)};
}

// Expects the centre at index 0 and the rim at 1 to n. For n = 4 the last triangle is 0, 4, 1,
// which closes the ring.
void fan(Mesh& mesh, std::uint32_t n) {
    for (std::uint32_t k = 1; k < n; ++k) mesh.indices.insert(mesh.indices.end(), {0, k, k + 1});
    mesh.indices.insert(mesh.indices.end(), {0, n, 1});
}

}  // namespace

Mesh rounded_rect_mesh(RectF rect, Rgba start, Rgba end, bool horizontal, float radius) {
    const float w = rect.width(), h = rect.height();
    // A 100 × 20 rectangle with radius 14 gets 10, so opposite corners meet without crossing.
    const float r = std::max(0.0f, std::min({radius, w / 2, h / 2}));
    const int segments = r >= 1.0f ? 6 : 1;

    auto colour_at = [&](float x, float y) {
        // Dividing by at least 1 avoids a division by zero on an empty rectangle.
        const float t = horizontal ? (x - rect.left) / std::max(w, 1.0f) : (y - rect.top) / std::max(h, 1.0f);
        return lerp(start, end, std::clamp(t, 0.0f, 1.0f));
    };

    Mesh mesh;
    mesh.vertices.reserve(1 + 4 * (segments + 1));
    mesh.vertices.push_back({rect.left + w / 2, rect.top + h / 2, lerp(start, end, 0.5f)});
    struct Corner {
        float cx, cy, a0;
    };
    // Start angles are in degrees with y pointing down, so the corners run clockwise from the top
    // right and the rim never crosses itself.
    const Corner corners[] = {{rect.right - r, rect.top + r, -90}, {rect.right - r, rect.bottom - r, 0},
                              {rect.left + r, rect.bottom - r, 90}, {rect.left + r, rect.top + r, 180}};
    for (const auto& corner : corners) {
        for (int i = 0; i <= segments; ++i) {
            const float a = (corner.a0 + i * 90.0f / segments) * std::numbers::pi_v<float> / 180.0f;
            const float x = corner.cx + r * std::cos(a), y = corner.cy + r * std::sin(a);
            mesh.vertices.push_back({x, y, colour_at(x, y)});
        }
    }
    fan(mesh, static_cast<std::uint32_t>(mesh.vertices.size() - 1));
    return mesh;
}

Mesh filled_circle_mesh(Rgba centre_colour, float cx, float cy, float rx, float ry) {
    constexpr int RIM = 48;
    Mesh mesh;
    mesh.vertices.reserve(RIM + 1);
    mesh.vertices.push_back({cx, cy, centre_colour});
    // Stops before the full turn, since fan joins the last rim vertex to the first.
    for (int k = 0; k < RIM; ++k) {
        const float a = k * 2 * std::numbers::pi_v<float> / RIM;
        mesh.vertices.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a), Rgba{}});
    }
    fan(mesh, RIM);
    return mesh;
}

}  // namespace quillery
