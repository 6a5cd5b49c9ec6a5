#pragma once
// One frame of the main window: what changed since the last frame, then
// every panel and window in a fixed order, then the toasts.

namespace quillery {

struct App;
class Frame;
class SystemAppearance;

// The UI hook. `appearance` is the system's light or dark report. Steps
// whose panels or windows are not built yet are skipped.
void app_ui(App& app, Frame& frame, const SystemAppearance& appearance);

}  // namespace quillery
