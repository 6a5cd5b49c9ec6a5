#pragma once
// A translucent fill over everything drawn before a window (a backdrop under
// a panel) without painting it. The software renderer pays for every pixel
// it blends, and a fill of the whole window is a screenful of them; so the
// window only marks its place in its draw list, and before the frame is
// drawn the fill's colour is folded into the colours of everything under the
// mark and into the clear colour. The pixels come out as the fill would make
// them: blending is a weighted mean, so dimming every layer under it dims
// their result, as long as the textures under it are white (the font atlas,
// the one texture the window draws with).
//
//     ImGui::Begin("##backdrop", nullptr, flags);   // a transparent window
//     dim_underneath(palette[24]);
//     ImGui::End();
//     ...
//     ImGui::Render();
//     fold_dims(*ImGui::GetDrawData(), clear);      // the host, before drawing

#include <imgui.h>

#include <array>

#include "theme/palette.hpp"

namespace quillery {

// Marks the current window's draw list: what lies under this point of the
// frame is seen through `colour` (premultiplied), as under a fill of it.
void dim_underneath(Rgba colour);

// Folds every mark of the frame into the vertex colours of the draw lists
// before it and into `clear` (straight, 0..1), the lowest mark first.
void fold_dims(ImDrawData& data, std::array<float, 4>& clear);

}  // namespace quillery
