#pragma once
// Following a link of the open draft: a ⌘-click or link-mode click in the
// editor, a click in the preview, a link row of Navigate.
//
// A "quillery://" URL runs as a URL command inside the window (its result
// dropped); one that would run an action asks first, since draft text comes
// from syncs, imports and agents. Any other URL goes to the system's handler.
// A wiki link's target (trimmed) may start with one of these prefixes, each
// compared exactly: "s:" searches, "w:" loads a workspace, "u:" opens a uuid,
// "google:" and "wikipedia:" open a web page, "url:" opens the rest as a
// URL; "d:" or no prefix names a draft by title, with an optional heading
// after the last unescaped "/":
//
//     follow_link(app, LinkKind::Wiki, "Plan/Risks");   // Plan, caret at its heading Risks
//     follow_link(app, LinkKind::Wiki, "a/b\\/c");       // the draft titled "a/b/c"

#include <optional>
#include <string>
#include <string_view>

#include "text/structure.hpp"

namespace quillery {

struct App;

void follow_link(App& app, LinkKind kind, std::string_view target);
inline void follow_link(App& app, const LinkSpan& link) { follow_link(app, link.kind, link.target); }

// The title and heading a wiki link names: the text before and after the
// last "/" not preceded by a backslash, every "\/" of the title read as "/".
struct TitleAndHeading {
    std::string title;
    std::optional<std::string> heading;
    friend bool operator==(const TitleAndHeading&, const TitleAndHeading&) = default;
};
TitleAndHeading split_title_and_heading(std::string_view text);

}  // namespace quillery
