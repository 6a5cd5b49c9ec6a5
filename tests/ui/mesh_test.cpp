/*
 * Checks the geometry and colours of two triangle fans, the rounded rectangle and the filled
 * ellipse. In both, vertex 0 is the centre, the others form the outline, and the final triangle
 * joins the last outline point to the first. The tests pin counts, chosen positions and colours,
 * and ask for finite coordinates even from empty shapes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui/mesh.hpp"
#include "theme/palette.hpp"

using namespace quillery;

namespace {

constexpr Rgba RED{200, 0, 0, 255};
constexpr Rgba BLUE{0, 0, 100, 255};

float max_x(const Mesh& m) {
    // Starts far below the coordinates used here; a mesh without vertices would return this value
    // and fail the comparison.
    float x = -1e9f;
    for (const auto& v : m.vertices) x = std::max(x, v.x);
    return x;
}

}  // namespace

TEST(RoundedRectMesh, CountsAndTheRadiusLimit) {
    struct Case {
        RectF rect;
        float radius;
        std::size_t vertices, triangles;
        float corner_x;  // x of the first outline point (top-right corner at -90°)
    };
    // Each outline point brings one vertex and one triangle, and the centre one more vertex: 28
    // points make 29 vertices and 28 triangles. corner_x is the right edge less the limited
    // radius, so 100 - 7 = 93; a radius of 6 on a height of 4 is cut to 2, giving 10 - 2 = 8.
    const Case cases[] = {
        {{0, 0, 100, 28}, 7, 29, 28, 93},
        {{0, 0, 10, 4}, 6, 29, 28, 8},      // r limited to 2
        {{0, 0, 10, 4}, 0.5f, 9, 8, 9.5f},  // one segment per corner
        {{0, 0, 10, 4}, 0, 9, 8, 10},
        {{0, 0, 10, 4}, -3, 9, 8, 10},      // never below 0
        {{5, 5, 5, 5}, 7, 9, 8, 5},         // empty rectangle
    };
    for (const auto& c : cases) {
        const Mesh m = rounded_rect_mesh(c.rect, RED, BLUE, true, c.radius);
        EXPECT_EQ(m.vertices.size(), c.vertices) << c.radius;
        EXPECT_EQ(m.indices.size(), 3 * c.triangles) << c.radius;
        EXPECT_NEAR(m.vertices[1].x, c.corner_x, 1e-4) << c.radius;
        EXPECT_NEAR(max_x(m), c.rect.right, 1e-4);
        for (auto i : m.indices) EXPECT_LT(i, m.vertices.size());
        const auto n = static_cast<std::uint32_t>(m.vertices.size() - 1);
        EXPECT_EQ(std::vector<std::uint32_t>(m.indices.end() - 3, m.indices.end()),
                  (std::vector<std::uint32_t>{0, n, 1}));
        for (const auto& v : m.vertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
}

TEST(RoundedRectMesh, GradientsRunAcrossTheRectangle) {
    const Mesh horizontal = rounded_rect_mesh({0, 0, 100, 20}, RED, BLUE, true, 0);
    // At half way red goes from 200 to 100 and blue from 0 to 50.
    EXPECT_EQ(horizontal.vertices[0].colour, (Rgba{100, 0, 50, 255})) << "centre: halfway, rounded";
    // With radius 0 the outline points sit in the corners, where the end colours come through
    // unmixed.
    for (const auto& v : horizontal.vertices) {
        if (v.x == 0) {
            EXPECT_EQ(v.colour, RED);
        }
        if (v.x == 100) {
            EXPECT_EQ(v.colour, BLUE);
        }
    }
    const Mesh same = rounded_rect_mesh({0, 0, 100, 20}, RED, RED, false, 6);
    for (const auto& v : same.vertices) EXPECT_EQ(v.colour, RED);

    // Height 0: the divisor is 1, not 0; every point sits at t = 0.
    const Mesh flat = rounded_rect_mesh({0, 10, 50, 10}, RED, BLUE, false, 4);
    for (std::size_t i = 1; i < flat.vertices.size(); ++i) EXPECT_EQ(flat.vertices[i].colour, RED);
}

TEST(FilledCircleMesh, AHaloFadesToATransparentRim) {
    const Mesh m = filled_circle_mesh(RED, 50, 40, 30, 10);
    // The centre and 48 outline points, with one triangle for each of the 48.
    ASSERT_EQ(m.vertices.size(), 49u);
    EXPECT_EQ(m.indices.size(), 3u * 48);
    EXPECT_EQ(m.vertices[0].colour, RED);
    // The rim is zero in every channel, not red with alpha 0.
    for (std::size_t i = 1; i < m.vertices.size(); ++i) EXPECT_EQ(m.vertices[i].colour, (Rgba{0, 0, 0, 0}));
    // The outline starts on the right, at 50 + 30 = 80. A quarter of 48 steps is 12, so vertex 13
    // has y = 40 + 10 = 50.
    EXPECT_NEAR(m.vertices[1].x, 80, 1e-4);
    EXPECT_NEAR(m.vertices[13].y, 50, 1e-4);  // a quarter turn: straight down by ry
    EXPECT_EQ(std::vector<std::uint32_t>(m.indices.end() - 3, m.indices.end()),
              (std::vector<std::uint32_t>{0, 48, 1}));
    // Radii of 0 put the whole outline on the centre, which must not lead to a division by zero.
    const Mesh dot = filled_circle_mesh(RED, 5, 5, 0, 0);
    for (const auto& v : dot.vertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}
