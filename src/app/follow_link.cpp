/*
 * Sends a link to its ending: a draft opened or created, a list search, a workspace, a URL command
 * or the system's handler. URLs and wiki targets part ways in follow_link; a wiki target that
 * matches no special prefix is looked up in the store as a title. Searching only sets fields of
 * App, and the list is rebuilt later from list_dirty.
 */
#include "app/follow_link.hpp"

#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "app/open_draft.hpp"
#include "app/toast.hpp"
#include "app/url_command.hpp"
#include "base/text.hpp"
#include "store/draft_store.hpp"
#include "template/text_helpers.hpp"
#include "text/structure.hpp"

namespace quillery {

namespace {

// Resumes after the inserted text, so a replacement that contains `from` is not replaced again.
// `from` must not be empty, or the loop would not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

void search_all(App& app, std::string text) {
    app.search = std::move(text);
    app.tab = Tab::All;
    app.settings.show_list = true;
    app.list_dirty = true;
}

void open_at_heading(App& app, const std::string& uuid, const std::optional<std::string>& heading) {
    open_draft_by_uuid(app, uuid);
    // The uuid differs when the open did not take effect; the caret must then stay where it is in
    // the other draft. Of several headings with the same title, the first wins.
    if (!heading || app.draft.uuid != uuid) return;
    const std::string_view wanted = trim(*heading);
    for (const auto& found : find_headings(app.draft.content, app.draft.syntax)) {
        if (ascii_iequals(found.title, wanted)) {
            app.pending_selection = CharRange{found.line_start, 0};
            return;
        }
    }
}

// A single exact title, ignoring ASCII case and outer spaces, wins even among several candidates.
// Without an exact one, a lone candidate is opened; any tie becomes a title search, so the user
// picks.
void follow_title(App& app, std::string_view text) {
    const TitleAndHeading named = split_title_and_heading(text);
    auto found = find_by_title(*app.store, named.title);
    const std::vector<DraftSummary> candidates = found ? std::move(*found) : std::vector<DraftSummary>{};
    std::vector<const DraftSummary*> exact;
    for (const auto& candidate : candidates) {
        if (ascii_iequals(candidate.title, trim(named.title))) exact.push_back(&candidate);
    }
    if (exact.size() == 1) return open_at_heading(app, exact.front()->uuid, named.heading);
    if (exact.size() > 1) return search_all(app, "title:\"" + named.title + "\"");
    if (candidates.size() == 1) return open_at_heading(app, candidates.front().uuid, named.heading);
    if (candidates.size() > 1) return search_all(app, "title:\"" + named.title + "\"");

    // Taken before the new draft replaces the open one, so that going back can return to the draft
    // that held the link.
    const std::string linking = app.draft.uuid;
    start_new_draft(app, named.title + "\n\n");
    mark_edited_and_save(app);
    notify_success(app, "New draft \"" + named.title + "\"");
    if (app.back.empty() || app.back.back() != linking) app.back.push_back(linking);
}

void open_outside(App& app, const std::string& target) {
    if (app.open_external) app.open_external(target);
}

void follow_url(App& app, std::string_view url) {
    if (!url.starts_with("quillery://")) return open_outside(app, std::string(url));
    // A link in a draft may come from a sync, an import or an agent: one
    // that runs an action asks first.
    if (const auto action = url_command_action(url)) {
        app.windows.pending_confirm = PendingConfirm{
            .title = "Run action",
            .message = "This link runs the action \"" + *action + "\". Run it?",
            .action = confirm::FollowLink{std::string(url)},
        };
        return;
    }
    run_url_command(app, url, {});
}

}  // namespace

// The last slash alone decides: if it is escaped, the whole text is the title and no earlier slash
// is tried. "Plan/" yields an empty heading, not an absent one.
TitleAndHeading split_title_and_heading(std::string_view text) {
    TitleAndHeading out;
    const std::size_t slash = text.rfind('/');
    if (slash != std::string_view::npos && !(slash > 0 && text[slash - 1] == '\\')) {
        out.title = std::string(text.substr(0, slash));
        out.heading = std::string(text.substr(slash + 1));
    } else {
        out.title = std::string(text);
    }
    replace_all(out.title, "\\/", "/");
    return out;
}

void follow_link(App& app, LinkKind kind, std::string_view target) {
    if (kind == LinkKind::Url) return follow_url(app, target);
    const std::string_view t = trim(target);
    // A bare prefix still counts: "s:" gives an empty rest, so it searches for nothing instead of
    // naming a draft.
    const auto rest_after = [&](std::string_view prefix, std::size_t needed) -> std::optional<std::string_view> {
        if (t.size() < needed || !t.starts_with(prefix)) return std::nullopt;
        return t.substr(prefix.size());
    };
    if (auto rest = rest_after("s:", 2)) return search_all(app, std::string(*rest));
    if (auto rest = rest_after("w:", 2)) return load_workspace_by_name(app, *rest);
    if (auto rest = rest_after("u:", 2)) return open_draft_by_uuid(app, trim(*rest));
    if (auto rest = rest_after("google:", 7)) {
        return open_outside(app, "https://www.google.com/search?q=" + url_encode_component(*rest));
    }
    if (auto rest = rest_after("wikipedia:", 10)) {
        std::string name(*rest);
        // Done before encoding, which would otherwise escape the spaces: "New York" becomes
        // "New_York".
        replace_all(name, " ", "_");
        return open_outside(app, "https://en.wikipedia.org/wiki/" + url_encode_component(name));
    }
    if (auto rest = rest_after("url:", 4)) return open_outside(app, std::string(*rest));
    // "d:" lets a title start with another prefix: "d:s:x" names the draft "s:x".
    follow_title(app, t.starts_with("d:") ? t.substr(2) : t);
}

}  // namespace quillery
