/*
 * Turns clicks and menu choices in the draft list into changes of App, and works out row and chip
 * geometry as plain numbers. Functions that alter what is listed write the sort, tab, tags or
 * search text and set list_dirty; the new rows arrive later in app.rows, with the text they answer
 * in rows_search. Row commands pass through run_list_command, which widens the clicked row to the
 * selection for some of them. For merging and deleting for good, ask only stores the action in
 * pending_confirm, and it waits there for the answer.
 */
#include "app/draft_list.hpp"

#include <algorithm>
#include <set>

#include "app/app.hpp"
#include "app/draft_changes.hpp"
#include "app/open_draft.hpp"
#include "app/toast.hpp"
#include "base/text.hpp"
#include "pasteboard/pasteboard.hpp"
#include "query/list.hpp"
#include "store/draft_store.hpp"

namespace quillery {

namespace {

// Joins the lambdas into one callable, so std::visit picks the one that takes the alternative
// held. A ListCommand alternative without a matching lambda stops the build.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// clang 14 does not deduce an aggregate's arguments on its own.
template <class... F>
Overload(F...) -> Overload<F...>;

// A draft by uuid for the commands that copy or duplicate it; a store error
// reads as missing.
std::optional<Draft> load(App& app, std::string_view uuid) {
    auto loaded = load_draft(*app.store, uuid);
    if (!loaded || !*loaded) return std::nullopt;
    return std::move(**loaded);
}

std::optional<std::size_t> row_index(const App& app, std::string_view uuid) {
    const auto it = std::ranges::find(app.rows, uuid, &DraftSummary::uuid);
    if (it == app.rows.end()) return std::nullopt;
    return static_cast<std::size_t>(it - app.rows.begin());
}

void ask(App& app, std::string title, std::string message, ConfirmAction action) {
    // There is room for one question, so a new one replaces a question still waiting.
    app.windows.pending_confirm = PendingConfirm{std::move(title), std::move(message), std::move(action)};
}

}  // namespace

// ---- Row commands ----

std::vector<std::string> command_targets(const App& app, std::string_view clicked) {
    if (app.selected.size() >= 2 && app.selected.contains(std::string(clicked)))
        return {app.selected.begin(), app.selected.end()};
    return {std::string(clicked)};
}

void run_list_command(App& app, const std::string& clicked, const ListCommand& command) {
    std::visit(Overload{
                   [&](const list_command::Open&) { open_draft_by_uuid(app, clicked); },
                   [&](const list_command::ToggleFlag&) { set_drafts_flagged(app, command_targets(app, clicked)); },
                   [&](const list_command::TogglePin&) {
                       // Each draft is turned over by itself, so a mixed selection stays mixed
                       // with its pins swapped; the flag command gives all its targets one value
                       // instead.
                       for (const std::string& uuid : command_targets(app, clicked)) toggle_draft_pinned(app, uuid);
                   },
                   [&](const list_command::Move& move) {
                       move_drafts_to_folder(app, command_targets(app, clicked), move.folder);
                   },
                   [&](const list_command::DeleteForGood&) { ask_delete_for_good(app, clicked); },
                   [&](const list_command::Duplicate&) {
                       auto source = load(app, clicked);
                       if (!source) return;
                       // Only text, tags and syntax are carried over; everything else, the uuid
                       // included, comes from new_draft_owned. The copy is saved first because the
                       // open below looks it up by uuid.
                       Draft copy = new_draft_owned(std::string(source->content));
                       copy.tags = source->tags;
                       copy.syntax = source->syntax;
                       // A failed save shows when the open below finds no draft.
                       ignore_result(save_draft(*app.store, copy));
                       open_draft_by_uuid(app, copy.uuid);
                   },
                   [&](const list_command::CopyLink&) {
                       // Not loaded: the link of a draft deleted a moment ago still copies.
                       set_clipboard_text("quillery://open?uuid=" + clicked);
                       notify_success(app, "Link copied");
                   },
                   [&](const list_command::CopyWikiLink&) {
                       auto draft = load(app, clicked);
                       if (!draft) return;
                       set_clipboard_text("[[" + derive_title(draft->content) + "]]");
                       notify_success(app, "Wiki link copied");
                   },
                   [&](const list_command::CopyText&) {
                       auto draft = load(app, clicked);
                       if (!draft) return;
                       set_clipboard_text(draft->content);
                       notify_success(app, "Copied");
                   },
                   [&](const list_command::RunAction& run) {
                       open_draft_by_uuid(app, clicked);
                       // The open fails when the draft is gone (its toast says so); the
                       // action must then not run on whatever draft was open before.
                       if (app.draft.uuid != clicked || !app.stored) return;
                       if (app.start_action) app.start_action(app, run.action, true);
                   },
               },
               command);
    // Reached after every command: the returns above leave only their lambda, so a command that
    // gave up also asks for a rebuild.
    app.list_dirty = true;
}

// ---- Selection ----

std::optional<std::string> click_row(App& app, const std::string& uuid, ClickModifiers modifiers) {
    if (modifiers.ctrl) {
        // erase returns 0 when the row was not selected, and then it is added. A first Ctrl click
        // also takes in the stored open draft: with A open and nothing selected, Ctrl on B gives A
        // and B.
        if (!app.selected.erase(uuid)) {
            if (app.selected.empty() && app.stored) app.selected.insert(app.draft.uuid);
            app.selected.insert(uuid);
        }
        app.anchor = uuid;
        return std::nullopt;
    }
    if (modifiers.shift) {
        // Shift reads the anchor but does not move it, so repeated clicks stretch from the same
        // row. With the anchor at row 4, Shift on row 7 selects 4 to 7, and Shift on row 2 then
        // selects 2 to 4.
        std::optional<std::string> start = app.anchor;
        if (!start && app.stored) start = app.draft.uuid;
        if (!start) return std::nullopt;
        const auto from = row_index(app, *start);
        const auto to = row_index(app, uuid);
        // When either end is not listed the old selection stays, since it is cleared only below.
        if (!from || !to) return std::nullopt;
        app.selected.clear();
        for (std::size_t i = std::min(*from, *to); i <= std::max(*from, *to); ++i) app.selected.insert(app.rows[i].uuid);
        return std::nullopt;
    }
    app.selected.clear();
    app.anchor = uuid;
    return uuid;
}

// ---- Rows ----

float list_row_height(const App& app) { return app.settings.list_preview ? 66.0f : 44.0f; }

float rows_height(std::size_t count, float row_height) {
    // Without this an empty list would come out at -6, minus one gap. Three rows of 44 give 3 * 50
    // - 6 = 144, as no gap follows the last.
    if (count == 0) return 0;
    return static_cast<float>(count) * (row_height + ROW_GAP) - ROW_GAP;
}

std::optional<float> scroll_target(std::size_t index, float row_height, float offset, float visible) {
    const float top = row_top(index, row_height);
    if (top >= offset && top + row_height <= offset + visible) return std::nullopt;
    // Row index 10 at height 44 starts at 500; with 300 visible from offset 0 it is out of view,
    // so the target is 500 - 100 = 400. Near the top the difference can be negative and is held at
    // 0.
    return std::max(0.0f, top - visible / 3);
}

std::optional<float> scroll_to_open_draft(App& app, float row_height, float offset, float visible) {
    if (!app.scroll_to_current || app.rows.empty()) return std::nullopt;
    // Cleared before the lookup, so an open draft that is not among the rows uses up the request
    // too.
    app.scroll_to_current = false;
    const auto index = row_index(app, app.draft.uuid);
    if (!index) return std::nullopt;
    return scroll_target(*index, row_height, offset, visible);
}

std::size_t chips_that_fit(const std::vector<float>& widths, float x0, float x1) {
    float x = x0;
    std::size_t fitted = 0;
    for (float text_width : widths) {
        if (fitted == MAX_CHIPS) break;
        const float w = text_width + 10;
        // Only the chip must fit, not the gap after it. Between 0 and 100, text widths 30, 40 and
        // 50 make chips ending at 40, 94 and 158, so two fit.
        if (x + w > x1) break;
        x += w + 4;
        ++fitted;
    }
    return fitted;
}

// ---- Header ----

std::pair<SortBy, bool> sort_in_effect(const App& app) {
    if (app.sort_override) return *app.sort_override;
    if (app.workspace) return {app.workspace->sort, app.workspace->sort_desc};
    return {SortBy::Modified, true};
}

void choose_sort_key(App& app, SortBy key) {
    app.sort_override = std::pair{key, key != SortBy::Title};
    app.list_dirty = true;
}

void flip_sort_direction(App& app) {
    // Starting from the sort in effect turns a workspace or default sort into an override: with
    // neither an override nor a workspace, Modified descending becomes an override of Modified
    // ascending.
    const auto [key, descending] = sort_in_effect(app);
    app.sort_override = std::pair{key, !descending};
    app.list_dirty = true;
}

void reset_sort(App& app) {
    app.sort_override.reset();
    app.list_dirty = true;
}

void choose_tab(App& app, Tab tab) {
    app.tab = tab;
    app.selected.clear();
    app.list_dirty = true;
}

void clear_search_to_editor(App& app) {
    app.search.clear();
    app.list_dirty = true;
    app.focus_editor = true;
}

void search_enter(App& app) {
    app.open_first_for = app.search;
    // With a rebuild asked for or under way the rows may be about to change, so the request waits
    // for the call made after the next list result.
    if (!app.list_dirty && !app.list_pending) open_first_row_if_asked(app);
}

void open_first_row_if_asked(App& app) {
    if (!app.open_first_for) return;
    if (app.rows_search != *app.open_first_for) {
        // Rows of another text: wait for ours, unless the field moved on.
        if (app.search != *app.open_first_for) app.open_first_for.reset();
        return;
    }
    // Taken back before opening, so one Enter opens at most one draft, and an empty result uses it
    // up too.
    app.open_first_for.reset();
    if (!app.rows.empty()) open_draft_by_uuid(app, std::string(app.rows.front().uuid));
}

// ---- Selection bar and Trash line ----

void ask_merge(App& app, const std::vector<std::string>& uuids) {
    ask(app, "Merge drafts",
        "Combine " + std::to_string(uuids.size()) +
            " drafts into a new one (in list order) and move the originals to the Trash?",
        confirm::MergeDrafts{uuids});
}

void ask_empty_trash(App& app) {
    ListRequest trash;
    trash.tab = Tab::Trash;
    const std::uint64_t count = count_list(*app.store, trash).value_or(0);
    ask(app, "Empty Trash", "Permanently delete " + std::to_string(count) + " drafts in the Trash? This can't be undone.",
        confirm::EmptyTrash{});
}

void ask_delete_for_good(App& app, const std::string& uuid) {
    ask(app, "Delete permanently", "Delete this draft and its versions for good? This can't be undone.",
        confirm::DeleteDraft{uuid});
}

// ---- Tags ----

std::vector<TagNode> build_tag_tree(const std::vector<TagCount>& counts) {
    // All real tags are gathered first, because a parent may come after its child in counts and
    // must not get a second node with count 0. The views point into counts, which outlives the
    // set.
    std::set<std::string_view> tags;
    for (const TagCount& c : counts) tags.insert(c.tag);
    std::vector<TagNode> nodes;
    std::set<std::string> parents;
    for (const TagCount& c : counts) {
        // Walks the slashes from the left: "work/clients/a" alone yields work and work/clients
        // with count 0, then itself with its own count.
        for (std::size_t slash = c.tag.find('/'); slash != std::string::npos; slash = c.tag.find('/', slash + 1)) {
            std::string prefix = c.tag.substr(0, slash);
            if (tags.contains(prefix) || parents.contains(prefix)) continue;
            parents.insert(prefix);
            nodes.push_back({std::move(prefix), 0});
        }
        nodes.push_back({c.tag, static_cast<std::uint64_t>(c.count)});
    }
    // A parent path is a prefix of its children, so byte order puts it before them.
    std::ranges::stable_sort(nodes, {}, &TagNode::name);
    return nodes;
}

std::size_t tag_depth(std::string_view name) { return static_cast<std::size_t>(std::ranges::count(name, '/')); }

std::string_view tag_leaf(std::string_view name) {
    const auto slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

void click_tag(App& app, const std::string& name, bool was_picked, bool combine) {
    // A click on a tag drops the untagged marker in each case, and click_untagged replaces the
    // whole list, so clicks do not leave the two picked together.
    std::erase(app.picked_tags, UNTAGGED_MARKER);
    // With a and b picked, a click on b leaves a, with or without Ctrl; a plain click on c leaves
    // only c.
    if (was_picked) {
        std::erase(app.picked_tags, name);
    } else if (combine) {
        app.picked_tags.push_back(name);
    } else {
        app.picked_tags = {name};
    }
    app.list_dirty = true;
}

void click_untagged(App& app) {
    const bool picked = std::ranges::find(app.picked_tags, UNTAGGED_MARKER) != app.picked_tags.end();
    if (picked) {
        app.picked_tags.clear();
    } else {
        app.picked_tags = {UNTAGGED_MARKER};
    }
    app.list_dirty = true;
}

void unpick_tag(App& app, const std::string& entry) {
    std::erase(app.picked_tags, entry);
    app.list_dirty = true;
}

void set_tag_mode(App& app, TagMode mode) {
    app.tag_mode = mode;
    app.list_dirty = true;
}

bool can_exclude_tag(std::string_view tag) { return tag.find('"') == std::string_view::npos; }

std::optional<std::string> exclude_tag_search(std::string_view search, std::string_view tag) {
    if (!can_exclude_tag(tag)) return std::nullopt;
    // The blank separates the new term from the text before it; for an empty search trim takes it
    // off, leaving -tag:"work" alone.
    return std::string(trim(std::string(search) + " -tag:\"" + std::string(tag) + "\""));
}

void exclude_tag(App& app, std::string_view tag) {
    auto search = exclude_tag_search(app.search, tag);
    if (!search) return;
    app.search = std::move(*search);
    app.list_dirty = true;
}

void ask_remove_tag(App& app, const std::string& tag, bool from_tag_panel) {
    std::string message = "Remove \"" + tag + "\" from every draft?";
    if (from_tag_panel) message += " The drafts themselves stay.";
    ask(app, "Remove tag", std::move(message), confirm::DeleteTag{tag});
}

void start_tag_rename(App& app, const std::string& tag) { app.windows.tags_window = TagsWindowState{{}, std::pair{tag, tag}}; }

void open_tags_window(App& app) { app.windows.tags_window = TagsWindowState{}; }

}  // namespace quillery
