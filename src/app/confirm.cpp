/*
 * Carries out what the user confirmed in a dialog. answer_confirm takes the pending action out of
 * app.windows and, on a yes, hands it to carry_out_confirmed, which picks a branch by the
 * variant's type; the catalogue is reloaded afterwards. The helpers change the store first and
 * then bring the open draft, the picked tags or the loaded workspace into line with it.
 */
#include "app/confirm.hpp"

#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "app/open_draft.hpp"
#include "app/toast.hpp"
#include "app/url_command.hpp"
#include "base/text.hpp"
#include "domain/tags.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "store/tag_store.hpp"

namespace quillery {

namespace {

void empty_the_trash(App& app) {
    auto deleted = empty_trash(*app.store);
    // A failure returns before the editor is touched, so an open draft from the trash stays open.
    if (!deleted) {
        push_toast(app, ToastKind::Error, deleted.error().message());
        return;
    }
    notify_success(app, "Deleted " + std::to_string(*deleted) + " drafts");
    if (app.draft.folder == Folder::Trash) {
        app.stored = false;
        start_new_draft(app, "");
    }
}

void delete_one_draft(App& app, const std::string& uuid) {
    ignore_result(delete_draft(*app.store, uuid));  // a draft already gone is what was asked for
    // Both flags are cleared before the new draft starts, so the App no longer counts the deleted
    // draft as stored or as having unsaved edits.
    if (uuid == app.draft.uuid) {
        app.stored = false;
        app.dirty = false;
        start_new_draft(app, "");
    }
}

void delete_one_workspace(App& app, const std::string& id) {
    ignore_result(delete_workspace(*app.store, id));  // the catalogue reload shows what is left
    // Must come before the catalogue reload: that would only drop the loaded workspace, while this
    // also clears its search, picked tags and sort override.
    if (app.workspace && app.workspace->id == id) apply_workspace(app, std::nullopt);
}

void delete_one_tag(App& app, const std::string& tag) {
    ignore_result(delete_tag(*app.store, tag));  // the catalogue reload shows what is left
    // The open draft and the filter hold their own copies of the tag. Left in the draft, it could
    // return to the store with a later save.
    remove_tag(app.draft.tags, tag);
    std::erase(app.picked_tags, tag);
}

void merge_drafts(App& app, const std::vector<std::string>& payload) {
    std::vector<std::string> ordered;
    // The merge follows the order of the list, not of the payload: rows A, B, C with payload C, A
    // give A, C. A uuid that has no row in the list is left out.
    for (const auto& row : app.rows) {
        if (std::find(payload.begin(), payload.end(), row.uuid) != payload.end()) ordered.push_back(row.uuid);
    }
    std::vector<std::string> texts;
    std::vector<std::string> tags;
    for (const auto& uuid : ordered) {
        auto loaded = load_draft(*app.store, uuid);
        if (!loaded || !*loaded) continue;
        texts.emplace_back(trim_end((*loaded)->content));
        tags.insert(tags.end(), (*loaded)->tags.begin(), (*loaded)->tags.end());
    }
    std::string joined;
    // Each text lost its trailing white space above, so exactly one blank line separates two of
    // them: "a\n" and "b" become "a\n\nb".
    for (std::size_t i = 0; i < texts.size(); ++i) joined += (i ? "\n\n" : "") + texts[i];
    Draft merged = new_draft_owned(std::move(joined));
    merged.syntax = "markdown";
    // The collected tags can repeat across drafts; adding them one by one keeps a shared tag
    // single.
    for (const auto& tag : tags) add_tag_unique(merged, tag);
    // Without the new draft the originals must stay where they are.
    if (auto saved = save_draft(*app.store, merged); !saved) {
        push_toast(app, ToastKind::Error, "Couldn't merge: " + saved.error().message());
        return;
    }
    for (const auto& uuid : ordered) {
        ignore_result(set_draft_folder(*app.store, uuid, Folder::Trash));  // one left behind stays visible in the list
    }
    app.selected.clear();
    // Opened by uuid, which relies on the save above having put the merged draft in the store.
    open_draft_by_uuid(app, merged.uuid);
    notify_success(app, "Merged " + std::to_string(ordered.size()) + " drafts");
}

}  // namespace

void carry_out_confirmed(App& app, const ConfirmAction& action) {
    // A new alternative of the variant needs a branch here: without one it still compiles and does
    // nothing.
    std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, confirm::EmptyTrash>) {
                empty_the_trash(app);
            } else if constexpr (std::is_same_v<A, confirm::DeleteDraft>) {
                delete_one_draft(app, a.uuid);
            } else if constexpr (std::is_same_v<A, confirm::RunAction>) {
                // The callback may be unset; the confirmed action then does not run.
                if (app.start_action) app.start_action(app, a.action, false);
            } else if constexpr (std::is_same_v<A, confirm::DeleteAction>) {
                ignore_result(delete_action(*app.store, a.uuid));  // the catalogue reload shows what is left
            } else if constexpr (std::is_same_v<A, confirm::DeleteActionGroup>) {
                ignore_result(delete_action_group(*app.store, a.uuid));  // the same
            } else if constexpr (std::is_same_v<A, confirm::DeleteWorkspace>) {
                delete_one_workspace(app, a.id);
            } else if constexpr (std::is_same_v<A, confirm::DeleteTag>) {
                delete_one_tag(app, a.tag);
            } else if constexpr (std::is_same_v<A, confirm::MergeDrafts>) {
                merge_drafts(app, a.uuids);
            } else if constexpr (std::is_same_v<A, confirm::FollowLink>) {
                run_url_command(app, a.url, {});
            }
        },
        action);
}

void answer_confirm(App& app, ConfirmAnswer answer) {
    // An unanswered dialog keeps its pending action for a later frame.
    if (answer == ConfirmAnswer::Unanswered || !app.windows.pending_confirm) return;
    // The action is moved out and the dialog cleared before anything runs, so a question raised
    // while carrying it out is not wiped by the reset.
    const ConfirmAction action = std::move(app.windows.pending_confirm->action);
    app.windows.pending_confirm.reset();
    if (answer != ConfirmAnswer::Confirmed) return;
    carry_out_confirmed(app, action);
    // This also marks the list for a rebuild, which is why the branches that only delete need no
    // refresh of their own.
    reload_catalog(app);
}

}  // namespace quillery
