#pragma once
// Small drawing helpers shared by the Settings window's tabs.

#include <imgui.h>

#include <initializer_list>
#include <string_view>

#include "theme/palette.hpp"

namespace quillery::settings_parts {

// Points to pixels at the current zoom.
float pt(float points);

// A label in one colour, wrapped to the window's width when `wrap`.
void coloured_text(std::string_view text, Rgba colour, bool wrap = false);

// A two-column grid without a table: labels left, controls starting at one
// column `gap` points right of the widest label; rows `row_gap` points apart.
class Grid {
public:
    Grid(std::initializer_list<std::string_view> labels, float gap, float row_gap);
    ~Grid();
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;
    // The label, then the cursor at the control column on the same line.
    void row(std::string_view label) const;
    // The cursor at the control column of a new line (a second control of a row).
    void next_line() const;

private:
    float control_x_ = 0;
};

// A small turning arc at the cursor, on the same line as the last item.
void spinner();

}  // namespace quillery::settings_parts
