#pragma once
// Triangles hidden under an opaque window are not drawn. The software
// renderer sets up every triangle it is given and blends every pixel of it,
// seen or not: a sheet over the editor hides most of the editor's text, which
// would still be drawn underneath. A window whose body is opaque marks the
// rectangle it covers in its draw list; before the frame is drawn, every
// triangle of the draw lists under the mark (those before its list) that
// lies wholly inside the rectangle is dropped. The pixels are the same.
//
//     ImGui::Begin(...);                    // a window with an opaque fill
//     hide_underneath(min, max);            // what its fill covers for sure
//     ImGui::End();
//     ...
//     ImGui::Render();
//     drop_hidden(*ImGui::GetDrawData());   // the host, before drawing

#include <imgui.h>

namespace quillery {

// Marks the current window's draw list: the rectangle [min, max] (display
// coordinates) is painted opaque by this list, over everything drawn before it.
void hide_underneath(ImVec2 min, ImVec2 max);

// Drops the triangles every mark of the frame hides.
void drop_hidden(ImDrawData& data);

}  // namespace quillery
