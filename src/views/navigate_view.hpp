#pragma once
// The Navigate window's body: "Top" and "Bottom", the headings indented by
// level, the links, the drafts linking here and the recent drafts
// (text/outline.hpp). The body only records what was clicked; the frame
// carries it out.
//
//     std::optional<std::size_t> jump; std::optional<LinkSpan> follow; std::optional<std::string> open;
//     const NavigateLists lists = navigate_lists(app);
//     navigate_window_ui(frame.height(), app.draft.content, app.palette.text_faint(), lists, jump, follow, open);

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/navigate.hpp"
#include "text/outline.hpp"
#include "text/structure.hpp"
#include "theme/palette.hpp"

namespace quillery {

// `content_height` is the app's content area height (points). A link chosen
// is handed back as its kind and target (start and end 0).
void navigate_window_ui(float content_height, const std::string& text, Rgba faint, const NavigateLists& lists,
                        std::optional<std::size_t>& jump, std::optional<LinkSpan>& follow,
                        std::optional<std::string>& open);
// The outline's content inside the scroll area.
void outline_panel(const std::string& text, Rgba faint, const NavigateLists& lists, std::optional<std::size_t>& jump,
                   std::optional<LinkSpan>& follow, std::optional<std::string>& open);
void navigate_ends_ui(std::optional<std::size_t>& jump, const std::string& text);
void heading_row_ui(std::size_t level, const std::string& label, std::optional<std::size_t>& jump, std::size_t position);

}  // namespace quillery
