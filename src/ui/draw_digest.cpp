/*
 * Reduces a frame to one 64-bit number and compares it with the number of the last frame shown.
 * draw_digest feeds the clear colour, the display rectangle and each draw list in order into a
 * running state. ScreenMemory stores the result. Pointers and std::hash values go in, so digests
 * are comparable only within one run of the program.
 */
#include "ui/draw_digest.hpp"

#include <imgui.h>

#include <functional>
#include <string_view>

namespace quillery {

namespace {

class Digest {
public:
    void bytes(const void* data, std::size_t size) {
        mix(std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), size)));
        // The length is mixed in as well, so bytes that move from one buffer to the next change
        // the result.
        mix(size);
    }
    void value(float v) { bytes(&v, sizeof v); }
    // Each step depends on the state so far, so the same values in another order give another
    // digest.
    void mix(std::uint64_t v) { state_ = (state_ ^ v) * 0x100000001b3ULL + (state_ >> 29); }
    std::uint64_t result() const { return state_; }

private:
    std::uint64_t state_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::uint64_t draw_digest(const ImDrawData& data, const std::array<float, 4>& clear) {
    Digest d;
    for (float c : clear) d.value(c);
    for (float f : {data.DisplayPos.x, data.DisplayPos.y, data.DisplaySize.x, data.DisplaySize.y,
                    data.FramebufferScale.x, data.FramebufferScale.y})
        d.value(f);
    d.mix(static_cast<std::uint64_t>(data.CmdListsCount));
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        d.bytes(list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
        d.bytes(list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            for (float f : {cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w}) d.value(f);
            d.mix(reinterpret_cast<std::uintptr_t>(cmd.TextureId));
            d.mix(cmd.VtxOffset);
            d.mix(cmd.IdxOffset);
            d.mix(cmd.ElemCount);
            // A callback counts with its data, so a frame that differs only in a dim mark's colour
            // is still seen as changed.
            d.mix(reinterpret_cast<std::uintptr_t>(cmd.UserCallback));
            d.mix(reinterpret_cast<std::uintptr_t>(cmd.UserCallbackData));
        }
    }
    return d.result();
}

bool ScreenMemory::changed(const ImDrawData& data, const std::array<float, 4>& clear) {
    const std::uint64_t digest = draw_digest(data, clear);
    // After forget there is no stored digest, so the frame counts as changed whatever it holds.
    if (shown_ && *shown_ == digest) return false;
    shown_ = digest;
    return true;
}

}  // namespace quillery
