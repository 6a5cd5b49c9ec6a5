#include "io/folder_sync.hpp"

#include <openssl/evp.h>

#include <cerrno>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "base/atomic_file.hpp"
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

// Only plain names directly in the folder, not hidden, ending exactly in
// ".md" or ".txt".
bool is_sync_name(std::string_view name) {
    if (name.size() < 3 || name.front() == '.') return false;
    return name.ends_with(".md") || (name.size() > 3 && name.ends_with(".txt"));
}

struct ScannedFile {
    fs::path path;
    std::optional<std::string> text;  // none: unreadable, not UTF-8, or a link left alone
    // A link that leads out of the folder or nowhere: neither read, written
    // nor deleted, so no outside file reaches the library or is replaced.
    bool outside_link = false;
};

// Whether the link at `path` resolves to a path inside `real_folder` (the
// folder's own real path). A link that cannot be resolved is not inside.
bool link_stays_inside(const fs::path& path, const fs::path& real_folder) {
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    if (ec) return false;
    const fs::path relative = real.lexically_relative(real_folder);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

// The state of one run, handed from pass to pass.
struct SyncRun {
    Store& store;
    fs::path folder;
    SyncReport report;
    SyncState state;
    // Files are found by their exact recorded name first. The lower-cased
    // index serves a file renamed outside in letter case only; Linux folders
    // can hold "Notes.md" and "notes.md" side by side, and each keeps its own
    // draft.
    std::map<std::string, std::string, std::less<>> exact_index, lower_index;
    std::map<std::string, ScannedFile, std::less<>> files;
    std::set<std::string> present_lower;        // every entry's name, lower-cased
    std::set<std::string, std::less<>> seen;    // drafts a file of this run belongs to
    std::set<std::string, std::less<>> listed;  // drafts outside the trash

    bool is_outside_link(const std::string& name) const {
        const auto it = files.find(name);
        return it != files.end() && it->second.outside_link;
    }
};

Result<void> write_state_row(Store& store, std::string_view uuid, std::string_view name, std::string_view hash) {
    TRY(store.run("INSERT OR REPLACE INTO sync_state(uuid, path, hash) VALUES (?, ?, ?)", uuid, name, hash));
    return {};
}

Result<void> delete_state_row(Store& store, std::string_view uuid) {
    TRY(store.run("DELETE FROM sync_state WHERE uuid = ?", uuid));
    return {};
}

// Saves the draft a file gave and records the file's row in one transaction:
// a run stopped in between leaves both or neither, never a draft whose file
// the next run would take for a new one.
Result<void> save_with_row(SyncRun& run, const Draft& draft, std::string_view row_uuid, std::string_view name,
                           std::string_view hash) {
    Savepoint sp = TRY(Savepoint::begin(run.store));
    if (auto saved = save_draft(run.store, draft); !saved) return sp.rollback(saved.error());
    if (auto recorded = write_state_row(run.store, row_uuid, name, hash); !recorded)
        return sp.rollback(recorded.error());
    TRY(sp.release());
    run.state[std::string(row_uuid)] = SyncRow{std::string(name), std::string(hash)};
    return {};
}

// ---- Scan: every entry's name; the sync files with their paths ----
Result<void> scan_folder(SyncRun& run) {
    std::error_code ec;
    const fs::path real_folder = fs::canonical(run.folder, ec);
    if (ec) return fail(Error(ec.message()));
    fs::directory_iterator it(run.folder, ec);
    if (ec) return fail(Error(ec.message()));
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = to_valid_utf8(it->path().filename().native());
        run.present_lower.insert(to_lower(name));
        if (!is_sync_name(name)) continue;
        std::error_code status_ec;
        if (fs::is_symlink(fs::symlink_status(it->path(), status_ec)) && !link_stays_inside(it->path(), real_folder)) {
            run.files.emplace(name, ScannedFile{it->path(), std::nullopt, true});
            run.report.errors.push_back(name + ": link leaves the sync folder; skipped");
            continue;
        }
        const auto status = fs::status(it->path(), status_ec);
        if (status_ec || !fs::is_regular_file(status)) continue;
        run.files.emplace(name, ScannedFile{it->path(), std::nullopt});
    }
    return {};
}

// ---- File pass: files new or edited outside ----
Result<void> file_pass(SyncRun& run) {
    Store& store = run.store;
    for (auto& [name, file] : run.files) {
        if (file.outside_link) continue;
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
        if (auto it = run.exact_index.find(name); it != run.exact_index.end()) {
            id = it->second;
        } else if (auto low = run.lower_index.find(to_lower(name));
                   low != run.lower_index.end() && !run.files.contains(run.state.at(low->second).path)) {
            id = low->second;
        } else if (const std::string named = from_file().uuid; !run.seen.contains(named)) {
            // A header naming a stored draft is that draft's file, with or
            // without a row: a run stopped after writing the file but before
            // recording it (or a lost row) must not split the draft in two.
            if (run.state.contains(named)) {
                id = named;
            } else {
                if (TRY(draft_exists(store, named))) id = named;
            }
        }

        if (!id) {
            Draft& d = from_file();
            if (TRY(draft_exists(store, d.uuid))) d.uuid = new_uuid();
            if (is_blank(d.content)) continue;
            TRY(save_with_row(run, d, d.uuid, name, hash));
            ++run.report.added;
            run.seen.insert(d.uuid);
            continue;
        }

        const std::string uuid = *id;
        run.seen.insert(uuid);
        const auto row = run.state.find(uuid);
        const std::string row_hash = row != run.state.end() ? row->second.hash : std::string();
        if (hash == row_hash) continue;
        const std::optional<Draft> loaded = TRY(load_draft(store, uuid));
        if (!loaded) continue;
        const Draft* stored = &*loaded;
        const std::string stored_hash = content_hash(front_matter_text(*stored));
        if (stored_hash == hash) {
            // The file is exactly the draft's rendering (its row was lost):
            // neither side changed.
            TRY(write_state_row(store, uuid, name, hash));
            run.state[uuid] = SyncRow{name, hash};
            continue;
        }
        const Draft& d = from_file();
        if (stored_hash != row_hash && stored->content != d.content) {
            Draft copy = d;
            copy.uuid = new_uuid();
            copy.content = derive_title(d.content) + " (conflicted copy)\n" + draft_body(d.content);
            add_tag_unique(copy, "conflict");
            // The row is recorded with the file's hash and the draft pass
            // then rewrites the file from the draft: unless the copy is
            // saved, the outside version would be gone from both sides.
            TRY(save_with_row(run, copy, uuid, name, hash));
            ++run.report.conflicts;
            continue;
        }
        Draft updated = *stored;
        updated.content = d.content;
        updated.tags = d.tags;
        updated.flagged = d.flagged;
        if (stored->folder != Folder::Trash) updated.folder = d.folder;
        updated.modified_at = store.now();
        TRY(save_with_row(run, updated, uuid, name, hash));
        ++run.report.updated;
    }
    return {};
}

// ---- Gone pass: recorded files deleted outside ----
Result<void> gone_pass(SyncRun& run) {
    Store& store = run.store;
    for (auto it = run.state.begin(); it != run.state.end();) {
        const auto& [uuid, row] = *it;
        if (run.files.contains(row.path) || run.seen.contains(uuid)) {
            ++it;
            continue;
        }
        const std::optional<Draft> draft = TRY(load_draft(store, uuid));
        Savepoint sp = TRY(Savepoint::begin(store));
        if (draft && draft->folder != Folder::Trash && content_hash(front_matter_text(*draft)) == row.hash) {
            if (auto moved = set_draft_folder(store, uuid, Folder::Trash); !moved) return sp.rollback(moved.error());
            ++run.report.removed;
        }
        if (auto deleted = delete_state_row(store, uuid); !deleted) return sp.rollback(deleted.error());
        TRY(sp.release());
        it = run.state.erase(it);
    }
    return {};
}

// ---- Draft pass: drafts new or edited in the library ----
Result<void> draft_pass(SyncRun& run) {
    Store& store = run.store;
    // New names avoid every name in the folder, recorded or not, so a file
    // the sync never read (not UTF-8, unreadable, a link left alone) is never
    // overwritten.
    TakenNames taken(run.present_lower.begin(), run.present_lower.end());
    for (const auto& [uuid, row] : run.state) taken.insert(to_lower(row.path));

    ListRequest request;
    request.tab = Tab::All;
    const auto drafts = TRY(list_full_drafts(store, request));
    for (const Draft& draft : drafts) {
        run.listed.insert(draft.uuid);
        const std::string text = front_matter_text(draft);
        const std::string hash = content_hash(text);
        const auto row = run.state.find(draft.uuid);
        const bool had_row = row != run.state.end();
        if (had_row && row->second.hash == hash) continue;

        std::string name;
        std::optional<std::string> old_name;
        if (had_row) {
            const std::string recorded = row->second.path;
            const auto scanned = run.files.find(recorded);
            const bool unread = scanned != run.files.end() && !scanned->second.text;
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
        // A link whose real path stays inside is written through and stays
        // a link.
        TRY(write_file_atomic(run.folder / name, text));
        // The old file goes only once the new one is complete.
        if (old_name && *old_name != name) {
            std::error_code ec;
            fs::remove(run.folder / *old_name, ec);
        }
        set_file_mtime(run.folder / name, draft.modified_at);
        TRY(write_state_row(store, draft.uuid, name, hash));
        run.state[draft.uuid] = SyncRow{name, hash};
        ++(had_row ? run.report.updated : run.report.added);
    }
    return {};
}

// ---- Clean-up pass: drafts trashed or deleted in the library ----
Result<void> cleanup_pass(SyncRun& run) {
    for (auto it = run.state.begin(); it != run.state.end();) {
        const auto& [uuid, row] = *it;
        if (run.listed.contains(uuid) || run.is_outside_link(row.path)) {
            ++it;
            continue;
        }
        const fs::path path = run.folder / row.path;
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
        TRY(delete_state_row(run.store, uuid));
        ++run.report.removed;
        it = run.state.erase(it);
    }
    return {};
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
    Statement stmt = TRY(store.prepare("SELECT uuid, path, hash FROM sync_state"));
    SyncState state;
    while (true) {
        auto more = stmt.step();
        if (!more || !*more) break;
        const Row row = stmt.row();
        auto uuid = row.get<std::string>(0);
        auto path = row.get<std::string>(1);
        auto hash = row.get<std::string>(2);
        if (uuid && path && hash) state[*uuid] = SyncRow{std::move(*path), std::move(*hash)};
    }
    return state;
}

Result<SyncReport> run_folder_sync(Store& store, const fs::path& folder) {
    if (auto made = create_folder(folder); !made) return fail(made.error().context("creating " + path_text(folder)));
    SyncRun run{.store = store, .folder = folder};
    run.state = TRY(load_sync_state(store));
    for (const auto& [uuid, row] : run.state) {
        run.exact_index.emplace(row.path, uuid);
        run.lower_index.emplace(to_lower(row.path), uuid);
    }

    for (auto pass : {scan_folder, file_pass, gone_pass, draft_pass, cleanup_pass}) {
        TRY(pass(run));
    }

    TRY(set_setting(store, "sync_last", std::to_string(store.now())));
    return std::move(run.report);
}

}  // namespace quillery
