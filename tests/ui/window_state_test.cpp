/*
 * Checks how saved lines become a WindowGeometry: a case's lines are read one after another into
 * the same object, which is valid once it has both a position and a usable size.
 */
#include <gtest/gtest.h>

#include "ui/window_state.hpp"

using namespace quillery;

TEST(WindowState, GeometryLines) {
    struct Case {
        std::vector<const char*> lines;
        bool valid;
        int x = 0, y = 0, w = 0, h = 0;
    };
    // Order is free and positions may be negative. A zero width, a third number, a wrong
    // separator, an overflow or a stray space makes the geometry invalid.
    const Case cases[] = {
        {{"Pos=37,29", "Size=1000,700"}, true, 37, 29, 1000, 700},
        {{"Size=1000,700", "Pos=-5,-8"}, true, -5, -8, 1000, 700},
        {{"Pos=37,29"}, false},
        {{"Pos=37,29", "Size=0,700"}, false},
        {{"Pos=37,29", "Size=1000,700,3"}, false},
        {{"Pos=37,29", "Size=1000;700"}, false},
        {{"Pos=x,29", "Size=1000,700"}, false},
        {{"Pos=37,29", "Size=99999999999,700"}, false},
        {{"Pos=37,29", "Size= 1000,700"}, false},
        {{"Pos=37,29", "Size=1000,700 "}, false},
    };
    for (const auto& c : cases) {
        WindowGeometry g;
        for (const char* line : c.lines) read_window_state_line(g, line);
        EXPECT_EQ(g.valid(), c.valid) << c.lines.back();
        if (c.valid) {
            EXPECT_EQ(g.x, c.x);
            EXPECT_EQ(g.y, c.y);
            EXPECT_EQ(g.width, c.w);
            EXPECT_EQ(g.height, c.h);
        }
    }
}
