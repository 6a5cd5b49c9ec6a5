#include "io/folder_sync.hpp"

#include <openssl/evp.h>

#include <cerrno>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "base/text.hpp"
#include "template/text_helpers.hpp"
#include "base/uuid.hpp"
#include "io/files.hpp"
#include "io/front_matter.hpp"
#include "io/markdown_export.hpp"
#include "query/list.hpp"
#include "domain/tags.hpp"
#include "store/draft_store.hpp"
#include "store/settings_store.hpp"
#include "store/store.hpp"

namespace quillery {

namespace fs = std::filesystem;

namespace {

constexpr const char* CREATE_SYNC_STATE =
    "CREATE TABLE IF NOT EXISTS sync_state (uuid TEXT PRIMARY KEY, path TEXT NOT NULL, hash TEXT NOT NULL);";

// Only plain names directly in the folder, not hidden, ending exactly in
// ".md" or ".txt".
bool is_sync_name(std::string_view name) {
    if (name.size() < 3 || name.front() == '.') return false;
    return name.ends_with(".md") || (name.size() > 3 && name.ends_with(".txt"));
}

struct ScannedFile {
    fs::path path;
    std::optional<std::string> text;  // none: unreadable or not UTF-8
};

// Writes through a hidden temporary file in the same folder (no scan takes
// it for a sync file) renamed over the target, so a run stopped mid-write
// never leaves half a file.
Result<void> write_sync_file(const fs::path& folder, const std::string& name, std::string_view text) {
    return write_file_via(folder / ("." + name + ".sync-tmp"), folder / name, text);
}

}  // namespace

std::string content_hash(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // EVP_Digest on SHA-256 cannot fail short of memory exhaustion.
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(24);
    for (int i = 0; i < 12; ++i) {
        out += HEX[digest[i] >> 4];
        out += HEX[digest[i] & 15];
    }
    return out;
}

Result<SyncState> load_sync_state(Store& store) {
    auto stmt = store.prepare("SELECT uuid, path, hash FROM sync_state");
    if (!stmt) return fail(stmt.error());
    SyncState state;
    while (true) {
        auto more = stmt->step();
        if (!more || !*more) break;
        const Row row = stmt->row();
        auto uuid = row.get<std::string>(0);
        auto path = row.get<std::string>(1);
        auto hash = row.get<std::string>(2);
        if (uuid && path && hash) state[*uuid] = SyncRow{std::move(*path), std::move(*hash)};
    }
    return state;
}

void record_sync_state(Store& store, std::string_view uuid, std::string_view name, std::string_view hash,
                       SyncState& state) {
    (void)store.run("INSERT OR REPLACE INTO sync_state(uuid, path, hash) VALUES (?, ?, ?)", uuid, name, hash);
    state[std::string(uuid)] = SyncRow{std::string(name), std::string(hash)};
}

Result<SyncReport> run_folder_sync(Store& store, const fs::path& folder) {
    if (auto made = store.exec(CREATE_SYNC_STATE); !made) return fail(made.error());
    if (auto made = create_folder(folder); !made) return fail(made.error().context("creating " + path_text(folder)));
    SyncReport report;

    auto loaded = load_sync_state(store);
    if (!loaded) return fail(loaded.error());
    SyncState state = std::move(*loaded);
    // Files are found by their exact recorded name first. The lower-cased
    // index serves a file renamed outside in letter case only; Linux folders
    // can hold "Notes.md" and "notes.md" side by side, and each keeps its own
    // draft.
    std::map<std::string, std::string, std::less<>> exact_index, lower_index;
    for (const auto& [uuid, row] : state) {
        exact_index.emplace(row.path, uuid);
        lower_index.emplace(to_lower(row.path), uuid);
    }

    // ---- Scan ----
    std::map<std::string, ScannedFile, std::less<>> files;
    std::set<std::string> present_lower;  // every entry's name, lower-cased
    {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) return fail(Error(ec.message()));
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const std::string name = to_valid_utf8(it->path().filename().native());
            present_lower.insert(to_lower(name));
            std::error_code status_ec;
            const auto status = fs::status(it->path(), status_ec);
            if (status_ec || !fs::is_regular_file(status) || !is_sync_name(name)) continue;
            files.emplace(name, ScannedFile{it->path(), std::nullopt});
        }
    }

    // ---- File pass ----
    std::set<std::string, std::less<>> seen;
    for (auto& [name, file] : files) {
        auto read = read_file(file.path);
        if (!read || !is_valid_utf8(*read)) continue;
        file.text = std::move(*read);
        const std::string& text = *file.text;
        const std::string hash = content_hash(text);
        std::optional<Draft> parsed;
        // clang 14 does not let a lambda capture a structured binding.
        const fs::path& path = file.path;
        auto from_file = [&]() -> Draft& {
            if (!parsed) parsed = parse_front_matter(text, file_modified_ms(path), file_created_ms(path));
            return *parsed;
        };

        std::optional<std::string> id;
        if (auto it = exact_index.find(name); it != exact_index.end()) {
            id = it->second;
        } else if (auto low = lower_index.find(to_lower(name));
                   low != lower_index.end() && !files.contains(state.at(low->second).path)) {
            id = low->second;
        } else if (state.contains(from_file().uuid)) {
            id = from_file().uuid;
        }

        if (!id) {
            Draft& d = from_file();
            auto taken = draft_exists(store, d.uuid);
            if (!taken) return fail(taken.error());
            if (*taken) d.uuid = new_uuid();
            if (is_blank(d.content)) continue;
            if (auto saved = save_draft(store, d); !saved) return fail(saved.error());
            ++report.added;
            seen.insert(d.uuid);
            record_sync_state(store, d.uuid, name, hash, state);
            continue;
        }

        const std::string uuid = *id;
        seen.insert(uuid);
        const auto row = state.find(uuid);
        const std::string row_hash = row != state.end() ? row->second.hash : std::string();
        if (hash == row_hash) continue;
        auto loaded = load_draft(store, uuid);
        if (!loaded) return fail(loaded.error());
        if (!*loaded) continue;
        const Draft* stored = &**loaded;
        const Draft& d = from_file();
        if (content_hash(front_matter_text(*stored)) != row_hash && stored->content != d.content) {
            Draft copy = d;
            copy.uuid = new_uuid();
            copy.content = derive_title(d.content) + " (conflicted copy)\n" + draft_body(d.content);
            add_tag_unique(copy, "conflict");
            // The row below is recorded with the file's hash and the draft
            // pass then rewrites the file from the draft: unless the copy is
            // saved, the outside version would be gone from both sides.
            if (auto saved = save_draft(store, copy); !saved) return fail(saved.error());
            ++report.conflicts;
            record_sync_state(store, uuid, name, hash, state);
            continue;
        }
        Draft updated = *stored;
        updated.content = d.content;
        updated.tags = d.tags;
        updated.flagged = d.flagged;
        if (stored->folder != Folder::Trash) updated.folder = d.folder;
        updated.modified_at = store.now();
        if (auto saved = save_draft(store, updated); !saved) return fail(saved.error());
        ++report.updated;
        record_sync_state(store, uuid, name, hash, state);
    }

    // ---- Gone pass ----
    for (auto it = state.begin(); it != state.end();) {
        const auto& [uuid, row] = *it;
        if (files.contains(row.path) || seen.contains(uuid)) {
            ++it;
            continue;
        }
        auto loaded = load_draft(store, uuid);
        if (!loaded) return fail(loaded.error());
        if (const auto& draft = *loaded;
            draft && draft->folder != Folder::Trash && content_hash(front_matter_text(*draft)) == row.hash) {
            if (auto moved = set_draft_folder(store, uuid, Folder::Trash); !moved) return fail(moved.error());
            ++report.removed;
        }
        (void)store.run("DELETE FROM sync_state WHERE uuid = ?", uuid);
        it = state.erase(it);
    }

    // ---- Draft pass ----
    // New names avoid every name in the folder, recorded or not, so a file
    // the sync never read (not UTF-8, unreadable) is never overwritten.
    TakenNames taken(present_lower.begin(), present_lower.end());
    for (const auto& [uuid, row] : state) taken.insert(to_lower(row.path));

    ListRequest request;
    request.tab = Tab::All;
    auto drafts = list_full_drafts(store, request);
    if (!drafts) return fail(drafts.error());
    std::set<std::string, std::less<>> listed;
    for (const Draft& draft : *drafts) {
        listed.insert(draft.uuid);
        const std::string text = front_matter_text(draft);
        const std::string hash = content_hash(text);
        const auto row = state.find(draft.uuid);
        const bool had_row = row != state.end();
        if (had_row && row->second.hash == hash) continue;

        std::string name;
        std::optional<std::string> old_name;
        if (had_row) {
            const std::string recorded = row->second.path;
            const auto scanned = files.find(recorded);
            const bool unread = scanned != files.end() && !scanned->second.text;
            const std::string safe = to_lower(make_safe_title(derive_title(draft.content)));
            if (!unread && to_lower(recorded).starts_with(safe)) {
                name = recorded;
            } else {
                // A file under the recorded name that could not be read is
                // left alone; the draft gets a new file.
                if (!unread) {
                    taken.erase(to_lower(recorded));
                    old_name = recorded;
                }
                name = unique_file_name(draft, taken);
            }
        } else {
            name = unique_file_name(draft, taken);
        }
        if (auto written = write_sync_file(folder, name, text); !written) return fail(written.error());
        // The old file goes only once the new one is complete.
        if (old_name && *old_name != name) {
            std::error_code ec;
            fs::remove(folder / *old_name, ec);
        }
        set_file_mtime(folder / name, draft.modified_at);
        record_sync_state(store, draft.uuid, name, hash, state);
        ++(had_row ? report.updated : report.added);
    }

    // ---- Clean-up pass: drafts trashed or deleted in the library ----
    for (auto it = state.begin(); it != state.end();) {
        const auto& [uuid, row] = *it;
        if (listed.contains(uuid)) {
            ++it;
            continue;
        }
        const fs::path path = folder / row.path;
        std::error_code ec;
        const bool exists = fs::exists(fs::symlink_status(path, ec));
        bool drop = !exists && !ec;
        if (exists) {
            // Only a file read back with the recorded text goes; a changed or
            // unreadable one stays with its row.
            auto text = read_file(path);
            if (text && is_valid_utf8(*text) && content_hash(*text) == row.hash) {
                fs::remove(path, ec);
                drop = true;
            }
        }
        if (!drop) {
            ++it;
            continue;
        }
        (void)store.run("DELETE FROM sync_state WHERE uuid = ?", uuid);
        ++report.removed;
        it = state.erase(it);
    }

    if (auto saved = set_setting(store, "sync_last", std::to_string(store.now())); !saved) return fail(saved.error());
    return report;
}

}  // namespace quillery
