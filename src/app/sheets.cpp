#include "app/sheets.hpp"

#include <utility>

#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "app/edit.hpp"
#include "app/follow_link.hpp"
#include "app/open_draft.hpp"
#include "app/toast.hpp"
#include "app/workers.hpp"
#include "base/text.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "store/settings_store.hpp"

namespace quillery {

void settings_after_body(App& app, const Settings& before) {
    if (app.settings == before) return;
    save_settings(*app.store, app.settings);
    app.theme_dirty = true;
    if (app.settings.sync_folder != before.sync_folder) start_folder_sync(app);
}

void restore_version(App& app, std::string text) {
    // The text being replaced stays restorable; a failure only loses that.
    if (app.stored) ignore_result(save_version_now(*app.store, app.draft.uuid));
    const std::size_t end = char_count(text);
    apply_edit(app, TextChange{std::move(text), end, 0});
    (void)save_current_draft(app);  // a failure shows its own toast and stays dirty
    notify_success(app, "Version restored (the previous text is in history too)");
}

bool navigate_after_body(App& app, std::optional<std::size_t> jump, std::optional<LinkSpan> link,
                         std::optional<std::string> open_uuid) {
    bool closes = false;
    if (jump) {
        app.pending_selection = CharRange{*jump, 0};
        app.sel_start = *jump;
        app.sel_len = 0;
        app.focus_editor = true;
        closes = true;
    }
    if (link) {
        follow_link(app, *link);
        closes = true;
    }
    if (open_uuid) {
        open_draft_by_uuid(app, *open_uuid);
        closes = true;
    }
    return closes;
}

bool workspace_editor_after_body(App& app, const Workspace& workspace, bool save, bool remove) {
    if (save) {
        // A failed save loads nothing and keeps the window open with the
        // edited copy, so the edits are not lost and the user knows.
        if (auto saved = save_workspace(*app.store, workspace); !saved) {
            push_toast(app, ToastKind::Error, "Couldn't save: " + saved.error().long_form());
            return false;
        }
        reload_catalog(app);
        apply_workspace(app, workspace);
        return true;
    }
    if (remove) {
        app.windows.pending_confirm =
            PendingConfirm{"Delete workspace", "Delete the workspace \"" + workspace.name + "\"? Drafts are not affected.",
                           confirm::DeleteWorkspace{workspace.id}};
        return true;
    }
    return false;
}

}  // namespace quillery
