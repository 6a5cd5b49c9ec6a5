#pragma once
// The pending question over the window's modal layer, every frame until it
// is answered; its answer is carried out by app/confirm.hpp.

namespace quillery {

struct App;
class Layers;

void confirm_modal_ui(App& app, Layers& layers);

}  // namespace quillery
