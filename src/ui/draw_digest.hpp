#pragma once
// What a frame would put on the screen, as one number, so that a frame that
// changes nothing is never drawn: an idle window that wakes for its timers,
// or settles after a key that changed nothing, runs its logic and leaves the
// screen (and the software renderer) alone.
//
//     ScreenMemory screen;                                  // one per OS window
//     if (exposed) screen.forget();
//     if (screen.changed(*ImGui::GetDrawData(), clear)) render_and_swap();

#include <array>
#include <cstdint>
#include <optional>

struct ImDrawData;

namespace quillery {

// The digest of a frame's draw lists (vertices, indices, commands with their
// clip rectangles and textures), its display rectangle and clear colour.
std::uint64_t draw_digest(const ImDrawData& data, const std::array<float, 4>& clear);

// The digest of the frame on the screen, when it is known.
class ScreenMemory {
public:
    // Whether the frame differs from the one on the screen; it is then
    // remembered as the one on the screen.
    bool changed(const ImDrawData& data, const std::array<float, 4>& clear);
    // What the screen holds is not known (exposed, resized): the next frame
    // is drawn.
    void forget() { shown_.reset(); }

private:
    std::optional<std::uint64_t> shown_;
};

}  // namespace quillery
