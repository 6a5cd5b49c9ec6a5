#pragma once
// Painting the toasts: once per frame, after the panels and windows.

#include "ui/mesh.hpp"

namespace quillery {

struct App;
class Layers;

// Drops expired toasts, then paints the four newest on the topmost layer,
// the newest lowest, bottom-centred 56 points above the bottom of `content`
// (points), each 8 points above the one below it. While any toast is alive
// it asks for a repaint after 0.25 s, so toasts leave on time without input.
void toasts_ui(App& app, Layers& layers, RectF content);

}  // namespace quillery
