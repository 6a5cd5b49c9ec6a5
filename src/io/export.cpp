/*
 * Assembles the library's export as one JSON text. Workspaces, actions and action groups are
 * loaded whole, while drafts pass one by one through draft_export_json into the shared buffer
 * `out`, which is emptied into an AtomicFile as it grows. The order of the appends is the order of
 * the document, and the file is committed only after the closing brace has been written.
 */
#include "io/export.hpp"

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/time.hpp"
#include "io/draft_stream.hpp"
#include "io/files.hpp"
#include "io/front_matter.hpp"
#include "query/list.hpp"
#include "records/action_group_json.hpp"
#include "records/action_json.hpp"
#include "records/json_write.hpp"
#include "records/workspace_json.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "base/version.hpp"

namespace quillery {

namespace fs = std::filesystem;

namespace {

nlohmann::json coordinate(const std::optional<double>& value) {
    if (!value) return 0.0;
    // JSON has no NaN or infinity, so these become null, while an absent coordinate becomes 0.0.
    if (!std::isfinite(*value)) return nullptr;
    return *value;
}

}  // namespace

nlohmann::json draft_export_json(const Draft& draft) {
    nlohmann::json out = nlohmann::json::object();
    out["accessed_at"] = format_utc_seconds(draft.accessed_at);
    out["content"] = draft.content;
    out["created_at"] = format_utc_seconds(draft.created_at);
    out["created_latitude"] = coordinate(draft.created_lat);
    out["created_longitude"] = coordinate(draft.created_lng);
    out["flagged"] = draft.flagged;
    out["folder"] = folder_code(draft.folder);
    out["modified_at"] = format_utc_seconds(draft.modified_at);
    out["pinned"] = draft.pinned;
    out["syntax"] = draft.syntax;
    out["tags"] = draft.tags;
    // Computed from the content at export time, not read from a field of the draft.
    out["title"] = derive_title(draft.content);
    out["uuid"] = draft.uuid;
    return out;
}

// Returns the number of drafts written, those from the trash included.
Result<std::uint64_t> export_json(Store& store, const fs::path& target, bool include_trash,
                                  AtomicWriteOptions options) {
    // The document is written in byte order of its keys; "drafts" comes after
    // "action_groups", "actions" and "app", so those are read first and the
    // drafts are streamed straight into the text.
    nlohmann::json workspaces = workspaces_to_json_array(TRY(load_workspaces(store)));
    nlohmann::json actions = actions_to_json_array(TRY(load_actions(store)));
    nlohmann::json groups = action_groups_to_json_array(TRY(load_action_groups(store)));

    std::string out = "{\n  \"action_groups\": ";
    write_json_pretty(out, groups, 1);
    out += ",\n  \"actions\": ";
    write_json_pretty(out, actions, 1);
    out += ",\n  \"app\": ";
    write_json_string(out, EXPORT_APP_NAME);
    out += ",\n  \"drafts\": [";

    std::uint64_t count = 0;
    auto write_draft = [&](const Draft& draft) -> Result<void> {
        // The comma goes before every draft but the first, so none trails. The count runs on from
        // the main view into the trash, which joins both in one array.
        out += count ? ",\n    " : "\n    ";
        write_json_pretty(out, draft_export_json(draft), 2);
        ++count;
        return {};
    };

    std::optional<AtomicFile> file;
    // The drafts' text goes to the file in chunks; nothing is created before
    // the drafts have been listed without error, however.
    auto flush = [&](bool force) -> Result<void> {
        // Unless forced, text is held until it reaches 1 MiB (1048576 bytes), which bounds the
        // buffer to about that plus one draft.
        if (!file || (!force && out.size() < (1u << 20))) return {};
        TRY(file->write(out));
        out.clear();
        return {};
    };
    // A bare file name has no parent path, so there is no folder to create.
    if (target.has_parent_path()) {
        TRY(create_folder(target.parent_path()));
    }
    file.emplace(TRY(AtomicFile::create(target, options)));

    auto write_and_flush = [&](const Draft& d) -> Result<void> {
        TRY(write_draft(d));
        return flush(false);
    };
    // A failure drops `file`, which removes the temporary file.
    TRY(for_each_full_draft(store, Tab::All, write_and_flush));
    if (include_trash) TRY(for_each_full_draft(store, Tab::Trash, write_and_flush));
    // Without drafts the array closes on the same line as "[]".
    out += count ? "\n  ],\n  \"exported_at\": " : "],\n  \"exported_at\": ";
    write_json_string(out, format_utc_seconds(store.now()));
    out += ",\n  \"version\": ";
    write_json_string(out, app_version());
    out += ",\n  \"workspaces\": ";
    write_json_pretty(out, workspaces, 1);
    out += "\n}";
    // The remainder is usually below the threshold, so it must be forced out before the commit.
    TRY(flush(true));
    TRY(file->commit());
    return count;
}

}  // namespace quillery
