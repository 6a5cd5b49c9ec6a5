/*
 * Turns what is typed in the palette into one ranked list of rows, moves the selection through it,
 * and carries out the row picked. Drafts, actions, workspaces, tags and commands are scored by the
 * same matcher, and a base number added per kind makes their scores comparable in a single sort.
 * Each row carries a target saying what to do, so picking one needs neither its label nor its
 * place in the list. Command rows carry an id, which is looked up in a chain of string
 * comparisons.
 */
#include "app/palette.hpp"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>

#include "app/action_editor.hpp"
#include "app/app.hpp"
#include "app/arrange.hpp"
#include "app/catalogue.hpp"
#include "app/draft_changes.hpp"
#include "app/editor_commands.hpp"
#include "app/export_draft.hpp"
#include "app/open_draft.hpp"
#include "app/shortcut_label.hpp"
#include "app/themes_host.hpp"
#include "app/workers.hpp"
#include "base/text.hpp"
#include "records/action_group.hpp"
#include "store/settings_store.hpp"

namespace quillery {

namespace {

// These are private use code points, which have no standard shape: they draw as intended only in a
// font that maps them.
constexpr std::string_view GLYPH_DRAFT = "\uE0CC";
constexpr std::string_view GLYPH_WORKSPACE = "\uE0FF";
constexpr std::string_view GLYPH_TAG = "\uE0EF";
constexpr std::string_view GLYPH_COMMAND = "\uE09A";
constexpr std::string_view GLYPH_ACTION = "\uE1B4";

std::string row_label(std::string_view glyph, std::string_view name) {
    std::string label(glyph);
    label += "  ";
    label += name;
    return label;
}


}  // namespace

// Scores a match without regard to case; an empty query matches everything with 0. The query found
// whole scores near 1000, less one per 8 bytes of text and one per byte before it: "notes" in
// "Meeting notes" gives 1000 - 1 - 8 = 991. Otherwise its characters must all occur in order, for
// a much smaller score.
FuzzyScore fuzzy_score(std::string_view text, std::string_view query) {
    if (query.empty()) return {true, 0};
    const std::string t = to_lower(text);
    const std::string q = to_lower(query);
    if (const std::size_t p = t.find(q); p != std::string::npos) {
        return {true, static_cast<std::int32_t>(1000 - static_cast<std::int64_t>(t.size() / 8) -
                                                static_cast<std::int64_t>(p))};
    }
    // The cursor never moves back, so each query character is sought after the one matched before
    // it. One found right at the cursor earns 8, one found after a gap earns 1: "nvg" in
    // "navigate" gives 8 + 1 + 1 = 10.
    std::int32_t score = 0;
    std::size_t cursor = 0;
    std::size_t qi = 0;
    while (qi < q.size()) {
        const char32_t wanted = decode_utf8(q, qi);
        bool first = true;
        bool found = false;
        while (cursor < t.size()) {
            const char32_t c = decode_utf8(t, cursor);
            if (c == wanted) {
                found = true;
                break;
            }
            first = false;
        }
        if (!found) return {false, 0};
        score += first ? 8 : 1;
    }
    return {true, score};
}

std::vector<PaletteItem> palette_items(const App& app, const PaletteState& state,
                                       const std::vector<DraftSummary>& drafts, const IconGlyphs& icons) {
    const std::string q(trim(state.query));
    std::vector<PaletteItem> items;
    for (std::size_t i = 0; i < drafts.size(); ++i) {
        const DraftSummary& row = drafts[i];
        const FuzzyScore match = fuzzy_score(row.title, q);
        // A draft keeps its row even when its title does not match; it only gets no match score.
        // Subtracting the index keeps the caller's order among equals: unmatched drafts score 500,
        // 499, 498. An untitled draft is matched by its empty title, not by the label shown.
        items.push_back({.label = row_label(GLYPH_DRAFT, row.title.empty() ? "Untitled" : row.title),
                         .kind = std::string(take_chars(row.preview, 60)),
                         .score = 500 + (match.matched ? match.score : 0) - static_cast<std::int32_t>(i),
                         .target = palette::DraftRow{row.uuid}});
    }
    if (!state.drafts_only) {
        for (const Action& action : app.actions) {
            const FuzzyScore match = fuzzy_score(action.name, q);
            if (!match.matched) continue;
            // Both an action without an icon and an empty lookup function skip the call; a lookup
            // that finds nothing also ends at the default glyph.
            std::optional<std::string_view> glyph = action.icon.empty() || !icons ? std::nullopt : icons(action.icon);
            items.push_back({.label = row_label(glyph.value_or(GLYPH_ACTION), action.name),
                             .kind = "Action",
                             .score = match.score + 300,
                             .target = palette::ActionRow{action}});
        }
        for (const Workspace& workspace : app.workspaces) {
            const FuzzyScore match = fuzzy_score(workspace.name, q);
            if (!match.matched) continue;
            items.push_back({.label = row_label(GLYPH_WORKSPACE, workspace.name),
                             .kind = "Workspace",
                             .score = match.score + 250,
                             .target = palette::WorkspaceRow{workspace}});
        }
        // Matched against more words than the label shows, so "default" finds it too. The fixed
        // 100 puts it below every matching action, workspace, tag and command.
        if (!q.empty() && fuzzy_score("all drafts default workspace", q).matched) {
            items.push_back({.label = row_label(GLYPH_WORKSPACE, "All drafts"),
                             .kind = "Workspace",
                             .score = 100,
                             .target = palette::WorkspaceRow{std::nullopt}});
        }
        if (!q.empty()) {
            // Leading # signs are dropped, so "#work" searches for "work". A query of only # signs
            // leaves an empty one, which matches every tag at 200.
            const std::string_view tag_query = std::string_view(q).substr(std::min(q.find_first_not_of('#'), q.size()));
            for (const TagCount& count : app.tag_counts) {
                const FuzzyScore match = fuzzy_score(count.tag, tag_query);
                if (!match.matched) continue;
                items.push_back({.label = row_label(GLYPH_TAG, count.tag),
                                 .kind = std::to_string(count.count) + " drafts",
                                 .score = match.score + 200,
                                 .target = palette::TagRow{count.tag}});
            }
        }
        for (const PaletteCommand& command : PALETTE_COMMANDS) {
            const std::string shown = shortcut_label(command.label);
            const FuzzyScore match = fuzzy_score(shown, q);
            if (!match.matched) continue;
            // With nothing typed each command scores -100, below the actions at 300 and workspaces
            // at 250; once something is typed, the 350 puts it above an equal match of either.
            items.push_back({.label = row_label(GLYPH_COMMAND, shown),
                             .kind = "Command",
                             .score = q.empty() ? match.score - 100 : match.score + 350,
                             .target = palette::CommandRow{std::string(command.id)}});
        }
    }
    // Stable, so equal scores stay in the order the rows were added: drafts, actions, workspaces,
    // tags, commands.
    std::stable_sort(items.begin(), items.end(),
                     [](const PaletteItem& a, const PaletteItem& b) { return a.score > b.score; });
    // Cut only after sorting, so the lowest scores are what is lost.
    if (items.size() > PALETTE_ROWS_KEPT) items.resize(PALETTE_ROWS_KEPT);
    return items;
}

void palette_keys(PaletteState& state, std::size_t rows, bool down, bool up) {
    if (down && rows > 0) state.selected = (state.selected + 1) % rows;
    // Adding rows before subtracting keeps the unsigned value from wrapping below zero: from 0 of
    // 5 rows, up gives (0 + 5 - 1) % 5 = 4.
    if (up && rows > 0) state.selected = (state.selected + rows - 1) % rows;
    // The list may have shrunk since the last call, so the selection is brought back into range
    // even when no key was pressed.
    state.selected = rows == 0 ? 0 : std::min(state.selected, rows - 1);
}

// Runs the branch for the target's type. A type added to the variant without a branch here still
// compiles, and picking it does nothing.
void carry_out_palette_target(App& app, const PaletteTarget& target) {
    std::visit(
        [&](const auto& t) {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, palette::DraftRow>) {
                // The row holds only the uuid and the draft is loaded now, so one deleted since
                // the row was built ends in a toast.
                open_draft_by_uuid(app, t.uuid);
            } else if constexpr (std::is_same_v<T, palette::ActionRow>) {
                if (app.start_action) app.start_action(app, t.action, true);
            } else if constexpr (std::is_same_v<T, palette::WorkspaceRow>) {
                apply_workspace(app, t.workspace);
            } else if constexpr (std::is_same_v<T, palette::TagRow>) {
                // Replaces the tags picked before rather than adding to them.
                app.picked_tags = {t.tag};
                app.tab = Tab::All;
                app.settings.show_list = true;
                app.list_dirty = true;
            } else if constexpr (std::is_same_v<T, palette::CommandRow>) {
                run_palette_command(app, t.id);
            }
        },
        target);
}

// An id that matches no branch does nothing, so an id in PALETTE_COMMANDS needs its branch here.
void run_palette_command(App& app, std::string_view id) {
    if (id == "new") {
        start_new_draft(app, "");
    } else if (id == "capture") {
        // A capture already under way is kept, whereas find below starts afresh each time.
        if (!app.capture) app.capture = CaptureState{};
    } else if (id == "find") {
        app.find = FindState{};
        app.find->focus_query = true;
    } else if (id == "search") {
        app.settings.show_list = true;
        app.focus_search = true;
    } else if (id == "archive") {
        // Here and in the other branches that call it, a false result ends the command before
        // anything is changed.
        if (!save_first(app)) return;
        // The open draft's folder decides the direction for all the targets: if it is in the
        // Archive, they all go to the Inbox.
        move_drafts_to_folder(app, bulk_targets(app),
                              app.draft.folder == Folder::Archive ? Folder::Inbox : Folder::Archive);
    } else if (id == "trash") {
        if (!save_first(app)) return;
        move_drafts_to_folder(app, bulk_targets(app), Folder::Trash);
    } else if (id == "flag") {
        if (!save_first(app)) return;
        set_drafts_flagged(app, bulk_targets(app));
    } else if (id == "preview") {
        // Any view other than Edit goes back to Edit, not only Split.
        app.settings.view = app.settings.view == EditorView::Edit ? EditorView::Split : EditorView::Edit;
        save_settings(*app.store, app.settings);
    } else if (id == "focus") {
        app.focus_mode = !app.focus_mode;
    } else if (id == "link") {
        app.link_mode = !app.link_mode;
    } else if (id == "versions") {
        if (!save_first(app)) return;
        app.windows.version_history = VersionHistoryState{0, false};
    } else if (id == "arrange") {
        open_arrange(app, ArrangeMode::Lines, std::nullopt);
    } else if (id == "navigate") {
        app.windows.show_navigate = true;
    } else if (id == "themes") {
        open_themes_window(app);
    } else if (id == "settings") {
        app.windows.settings_window = SettingsWindowState{"", SettingsTab::Editor};
    } else if (id == "new_action") {
        open_new_action_editor(app);
    } else if (id == "new_workspace") {
        Workspace workspace = default_workspace();
        workspace.name = "New workspace";
        app.windows.workspace_editor = std::move(workspace);
    } else if (id == "tags") {
        app.windows.tags_window = TagsWindowState{};
    } else if (id == "sync") {
        // Without a sync folder there is nothing to sync with, so the settings open at the tab for
        // it instead.
        if (!is_blank(app.settings.sync_folder)) {
            start_folder_sync(app);
        } else {
            app.windows.settings_window = SettingsWindowState{"", SettingsTab::SyncBackup};
        }
    } else if (id == "export") {
        start_export(app);
    } else if (id == "empty_trash") {
        // Deletes nothing itself: it only sets the question, with EmptyTrash as what is being
        // confirmed.
        app.windows.pending_confirm = PendingConfirm{"Empty Trash", "Permanently delete everything in the Trash?",
                                                     confirm::EmptyTrash{}};
    } else if (id == "help") {
        app.windows.show_shortcuts = true;
    } else if (id == "log") {
        app.windows.show_action_log = true;
    }
}

}  // namespace quillery
