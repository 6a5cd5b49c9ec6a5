#pragma once
// A headless stand-in for the host: a toolkit context with the real font
// atlas and layers, run frame by frame without a window or GL. The atlas is
// built on the CPU; drawing only fills draw lists.

#include <imgui.h>

#include <functional>
#include <vector>

#include "ui/fonts.hpp"
#include "ui/input.hpp"
#include "ui/layers.hpp"
#include "ui/widgets.hpp"

namespace quillery::testing {

class HeadlessUi {
public:
    HeadlessUi() {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 820);
        io.DeltaTime = 1.0f / 60;
        load_fonts(io.Fonts, 15.0f);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        set_points_scale(1.0f);
    }
    ~HeadlessUi() { ImGui::DestroyContext(context_); }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    // One frame with these events; `ui` runs inside it, in a plain window.
    void frame(const std::vector<RawInput>& events, const std::function<void(FrameInput&, Layers&)>& ui) {
        ImGui::NewFrame();
        FrameInput input(events, {});
        layers_.begin_frame(input, content_width, content_height, 1.0f);
        ImGui::Begin("test");
        ui(input, layers_);
        ImGui::End();
        layers_.end_frame();
        ImGui::Render();
    }
    void frame(const std::function<void()>& ui) {
        frame({}, [&](FrameInput&, Layers&) { ui(); });
    }
    Layers& layers() { return layers_; }

    // The content area the layers are given, in points.
    float content_width = 1280, content_height = 820;

private:
    ImGuiContext* context_;
    Layers layers_;
};

}  // namespace quillery::testing
