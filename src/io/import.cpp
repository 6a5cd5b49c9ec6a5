#include "io/import.hpp"

#include <array>
#include <map>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "io/files.hpp"
#include "io/front_matter.hpp"
#include "records/action_group_json.hpp"
#include "records/action_json.hpp"
#include "records/enums.hpp"
#include "records/json_parse.hpp"
#include "records/json_text.hpp"
#include "domain/tags.hpp"
#include "records/workspace_json.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "store/full_text.hpp"
#include "store/store.hpp"

namespace quillery {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

enum class FileKind { Text, Json, Other };

constexpr std::array<std::string_view, 7> TEXT_EXTENSIONS{"md",    "txt",      "mkd",      "text",
                                                          "mdown", "markdown", "taskpaper"};

// The lower-cased part of the last component after its last "."; empty when
// the name has no dot, or only a leading one.
std::string extension_of(const fs::path& path) {
    const std::string name = to_valid_utf8(path.filename().native());
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name == "..") return {};
    return to_lower(std::string_view(name).substr(dot + 1));
}

FileKind kind_of(std::string_view extension) {
    for (auto e : TEXT_EXTENSIONS)
        if (e == extension) return FileKind::Text;
    if (extension == "json" || extension == OUTSIDE_EXPORT_EXTENSION || extension == OUTSIDE_BACKUP_EXTENSION)
        return FileKind::Json;
    return FileKind::Other;
}

// The first of `keys` whose value satisfies `accept`.
template <class Accept>
const json* first_member(const json& item, std::initializer_list<const char*> keys, Accept&& accept) {
    for (const char* key : keys) {
        auto it = item.find(key);
        if (it != item.end() && accept(*it)) return &*it;
    }
    return nullptr;
}

const json* first_string(const json& item, std::initializer_list<const char*> keys) {
    return first_member(item, keys, [](const json& v) { return v.is_string(); });
}

std::optional<std::int64_t> first_date(const json& item, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        auto it = item.find(key);
        if (it == item.end()) continue;
        if (auto t = parse_import_date(*it)) return t;
    }
    return std::nullopt;
}

std::optional<double> coordinate(const json& item, const char* key) {
    auto it = item.find(key);
    if (it == item.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    if (v == 0) return std::nullopt;
    return v;
}

Folder folder_of(const json& item) {
    if (auto it = item.find("folder"); it != item.end()) {
        if (it->is_number_integer()) {
            const auto code = it->is_number_unsigned() ? (it->get<std::uint64_t>() > 2 ? 0 : it->get<std::int64_t>())
                                                       : it->get<std::int64_t>();
            return code == 1 ? Folder::Archive : code == 2 ? Folder::Trash : Folder::Inbox;
        }
        if (it->is_number()) return Folder::Inbox;
        if (it->is_string()) return parse_folder(it->get_ref<const std::string&>()).value_or(Folder::Inbox);
    }
    if (auto it = item.find("isTrashed"); it != item.end() && it->is_boolean() && it->get<bool>()) return Folder::Trash;
    if (auto it = item.find("isArchived"); it != item.end() && it->is_boolean())
        return it->get<bool>() ? Folder::Archive : Folder::Inbox;
    return Folder::Inbox;
}

std::string syntax_of(const json& item) {
    const json* value = first_string(item, {"syntax", "languageGrammar"});
    if (!value) return "markdown";
    std::string id = to_lower(value->get_ref<const std::string&>());
    for (auto& c : id)
        if (c == ' ') c = '-';
    return is_known_syntax(id) ? id : "markdown";
}

// One draft item of a JSON document; none when it carries no text.
std::optional<Draft> draft_from_item(const json& item) {
    if (!item.is_object()) return std::nullopt;
    const json* text = first_string(item, {"content", "text", "body"});
    if (!text) return std::nullopt;
    Draft draft = new_draft(text->get_ref<const std::string&>());
    const std::int64_t now = draft.created_at;

    if (const json* id = first_string(item, {"uuid", "id"})) {
        const std::string_view trimmed = trim(id->get_ref<const std::string&>());
        if (!trimmed.empty()) draft.uuid = to_upper(trimmed);
    }
    if (auto tags = item.find("tags"); tags != item.end()) {
        std::vector<std::string> pieces;
        if (tags->is_string()) {
            std::string_view list = tags->get_ref<const std::string&>();
            while (true) {
                const auto comma = list.find(',');
                pieces.emplace_back(list.substr(0, comma));
                if (comma == std::string_view::npos) break;
                list.remove_prefix(comma + 1);
            }
        } else if (tags->is_array()) {
            for (const auto& tag : *tags)
                if (tag.is_string()) pieces.push_back(tag.get_ref<const std::string&>());
        }
        add_tags_unique(draft, pieces);
    }
    if (const json* flag = first_member(item, {"flagged", "isFlagged"}, [](const json& v) { return v.is_boolean(); }))
        draft.flagged = flag->get<bool>();
    if (auto pinned = item.find("pinned"); pinned != item.end() && pinned->is_boolean()) draft.pinned = pinned->get<bool>();
    draft.folder = folder_of(item);
    draft.syntax = syntax_of(item);
    draft.created_at = first_date(item, {"created_at", "createdAt"}).value_or(now);
    draft.modified_at = first_date(item, {"modified_at", "modifiedAt"}).value_or(draft.created_at);
    draft.accessed_at = first_date(item, {"accessed_at"}).value_or(draft.modified_at);
    draft.created_lat = coordinate(item, "created_latitude");
    draft.created_lng = coordinate(item, "created_longitude");
    return draft;
}

void report_saved(const Draft& draft, const Result<void>& saved, SyncReport& report) {
    if (saved) ++report.added;
    else report.errors.push_back(derive_title(draft.content) + ": " + saved.error().long_form());
}

ReadResult<void> as_read_result(const Result<void>& r) {
    if (!r) return read_fail(r.error().long_form());
    return {};
}

// Writes the queued drafts, their outcomes reported in order, and the tags
// the batch held back: what follows may read or change them.
ReadResult<void> flush_new(NewDraftBatch& batch, SyncReport& report) {
    TRY(as_read_result(batch.flush([&](const Draft& d, const Result<void>& saved) { report_saved(d, saved, report); })));
    return as_read_result(batch.write_tags());
}

// As merge_imported_draft, but a draft that is not stored is queued in `batch`
// (the outcome is the same, reported when the batch is written). Any other
// draft first writes the queue, so outcomes stay in document order. Fails
// only when held-back tags cannot be written: the document is then undone.
ReadResult<void> import_item(Store& store, const json& item, SyncReport& report, NewDraftBatch& batch) {
    auto draft = draft_from_item(item);
    if (!draft) {
        ++report.unchanged;
        return {};
    }
    if (batch.holds(draft->uuid)) TRY(flush_new(batch, report));
    const auto exists = draft_exists(store, draft->uuid);
    if (exists && !*exists) {
        if (auto queued = batch.add(std::move(*draft))) {
            if (batch.full()) {
                return as_read_result(
                    batch.flush([&](const Draft& d, const Result<void>& saved) { report_saved(d, saved, report); }));
            }
            return {};
        }
        // Refused before anything is written: save_draft reports it.
    }
    TRY(flush_new(batch, report));
    merge_imported_draft(store, *draft, report);
    return {};
}

// At '[': calls f(element) for each element, leaving the cursor after ']'.
// An element that is not well-formed, or a failure returned by f, stops the
// walk with its error; the elements before it have been handed on.
template <class F>
ReadResult<void> walk_values(JsonCursor& cursor, F&& f) {
    return walk_array(cursor, [&](JsonCursor& at) -> ReadResult<void> { return f(TRY(at.value())); });
}

// Calls f(element) for each element of the array that begins `text` (after
// white space). The text has been checked as a whole already.
template <class F>
void for_each_element(std::string_view text, F&& f) {
    JsonCursor cursor(text);
    if (cursor.peek_non_ws() != '[') return;
    (void)walk_values(cursor, [&](const json& element) -> ReadResult<void> {
        f(element);
        return {};
    });
}

int first_byte(std::string_view text) {
    JsonCursor cursor(text);
    return cursor.peek_non_ws();
}

template <class Read, class Save>
void import_records(Store& store, std::string_view text, Read&& read, Save&& save) {
    for_each_element(text, [&](const json& element) {
        auto record = read(element);
        if (record) (void)save(store, *record);
    });
}

}  // namespace

void merge_imported_draft(Store& store, const Draft& draft, SyncReport& report) {
    auto save = [&](std::uint64_t& counter) {
        if (auto saved = save_draft(store, draft)) ++counter;
        else report.errors.push_back(derive_title(draft.content) + ": " + saved.error().long_form());
    };
    const auto loaded = load_draft(store, draft.uuid);
    if (!loaded) {
        // Never save over a draft that could not be read: it may be newer.
        report.errors.push_back(derive_title(draft.content) + ": " + loaded.error().long_form());
        return;
    }
    const auto& stored = *loaded;
    if (!stored) return save(report.added);
    if (stored->content == draft.content && stored->tags == draft.tags && stored->folder == draft.folder &&
        stored->flagged == draft.flagged) {
        ++report.unchanged;
        return;
    }
    if (draft.modified_at < stored->modified_at) {
        ++report.unchanged;
        return;
    }
    save(report.updated);
}

namespace {

// One reading of a document: the drafts are imported as their items are read,
// and the whole text is checked on the way. Whatever was written before a
// reading error is undone by the caller.
ReadResult<void> read_and_import(Store& store, std::string_view text, SyncReport& report) {
    JsonCursor cursor(text);
    NewDraftBatch batch(store);
    auto item = [&](const json& value) { return import_item(store, value, report, batch); };
    const int top = cursor.peek_non_ws();
    if (top == '[') {
        TRY(walk_values(cursor, item));
        TRY(flush_new(batch, report));
        return cursor.finish();
    }
    if (top != '{') {
        TRY(cursor.skip());
        return cursor.finish();
    }

    // The members other than "drafts" are read after the whole text, from
    // where they start (a repeated key keeps its last value, as the value-tree
    // reader does). The drafts array is imported as it is read, in a write
    // scope of its own: should a later "drafts" member replace it, its writes
    // are undone.
    std::map<std::string, std::size_t, std::less<>> members;
    std::optional<Savepoint> drafts_scope;
    SyncReport before_drafts;
    auto undo_drafts = [&] {
        if (!drafts_scope) return;
        (void)drafts_scope->rollback(Error("replaced"));
        drafts_scope.reset();
        report = before_drafts;
    };
    TRY(cursor.enter());
    cursor.bump();
    for (bool first = true;; first = false) {
        bool end = false;
        const std::string key = TRY(cursor.key(first, end));
        if (end) break;
        const int next = cursor.peek_non_ws();
        if (key == "drafts") {
            undo_drafts();
            members.erase("drafts");
        }
        if (key == "drafts" && next == '[') {
            before_drafts = report;
            auto scope = Savepoint::begin(store);
            if (!scope) return read_fail(scope.error().long_form());
            drafts_scope.emplace(std::move(*scope));
            TRY(walk_values(cursor, item));
            TRY(flush_new(batch, report));
        } else {
            members[key] = cursor.offset();
            TRY(cursor.skip());
        }
        if (!TRY(cursor.next_in_object())) break;
    }
    cursor.leave();
    TRY(cursor.finish());
    if (drafts_scope) {
        if (auto r = drafts_scope->release(); !r) return read_fail(r.error().long_form());
    } else if (auto whole = parse_json(text)) {
        // No drafts array: the object is one draft item.
        TRY(import_item(store, *whole, report, batch));
        TRY(flush_new(batch, report));
    }

    auto member = [&](std::string_view key) -> std::optional<std::string_view> {
        auto it = members.find(key);
        if (it == members.end()) return std::nullopt;
        return text.substr(it->second);
    };
    auto is_array = [&](std::optional<std::string_view> at) { return at && first_byte(*at) == '['; };
    if (auto at = member("workspaces"); is_array(at))
        import_records(store, *at, workspace_from_value,
                       [](Store& s, const Workspace& w) { return save_workspace(s, w); });
    if (auto at = member("actions"); is_array(at))
        import_records(store, *at, action_from_value, [](Store& s, const Action& a) { return save_action(s, a); });
    if (auto at = member("action_groups"); is_array(at))
        import_records(store, *at, action_group_from_value,
                       [](Store& s, const ActionGroup& g) { return save_action_group(s, g); });
    return {};
}

}  // namespace

void import_json_text(Store& store, std::string_view text, std::string_view label, SyncReport& report) {
    // Read once, importing on the way; a document that turns out broken
    // imports nothing, so its writes are undone and its counts forgotten.
    const SyncReport before = report;
    auto scope = Savepoint::begin(store);
    if (!scope) {
        report.errors.push_back(std::string(label) + ": " + scope.error().long_form());
        return;
    }
    auto read = read_and_import(store, text, report);
    if (!read) {
        (void)scope->rollback(Error(read.error().text()));
        report = before;
        report.errors.push_back(std::string(label) + ": " + read.error().text());
        return;
    }
    if (auto r = scope->release(); !r) {
        report = before;
        report.errors.push_back(std::string(label) + ": " + r.error().long_form());
    }
}

void import_file(Store& store, const fs::path& path, SyncReport& report) {
    const std::string extension = extension_of(path);
    const FileKind kind = kind_of(extension);
    if (kind == FileKind::Other) return;
    const std::string label = path_text(path);
    auto text = read_file(path);

    if (kind == FileKind::Json) {
        if (!text || !is_valid_utf8(*text)) {
            report.errors.push_back(label + ": unreadable");
            return;
        }
        import_json_text(store, *text, label, report);
        return;
    }

    if (!text || !is_valid_utf8(*text)) {
        report.errors.push_back(label + ": not UTF-8 text");
        return;
    }
    const auto modified = file_modified_ms(path);
    const auto created = file_created_ms(path);
    Draft draft = parse_front_matter(*text, modified, created);
    text->clear();
    text->shrink_to_fit();
    if (extension == "taskpaper") draft.syntax = "taskpaper";
    if (is_blank(draft.content)) {
        ++report.unchanged;
        return;
    }
    merge_imported_draft(store, draft, report);
}

namespace {

void walk_tree(Store& store, const fs::path& folder, SyncReport& report) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        const fs::path& entry = it->path();
        if (to_valid_utf8(entry.filename().native()).starts_with('.')) continue;
        std::error_code status_ec;
        const auto status = it->symlink_status(status_ec);
        if (status_ec || fs::is_symlink(status)) continue;
        if (fs::is_directory(status)) walk_tree(store, entry, report);
        else if (fs::is_regular_file(status)) import_file(store, entry, report);
    }
}

}  // namespace

Result<SyncReport> import_path(Store& store, const fs::path& path) {
    // One transaction can hold a whole library: with SQLite's default 2 MB page
    // cache it spills pages into the log and reads them back for every draft
    // (five times slower on 100,000 drafts). The larger cache holds up to 32 MB
    // and lasts for this import only.
    (void)store.exec("PRAGMA cache_size = -32768");
    struct RestoreCache {
        Store& store;
        ~RestoreCache() { (void)store.exec("PRAGMA cache_size = -2000"); }
    } restore{store};
    Savepoint scope = TRY(Savepoint::begin(store));
    auto quiet = hold_full_text_merges(store);
    if (!quiet) return scope.rollback(quiet.error());
    SyncReport report;
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec) import_file(store, path, report);
    else if (fs::is_directory(status)) walk_tree(store, path, report);
    else import_file(store, path, report);

    if (auto merged = resume_full_text_merges(store, *quiet); !merged) return scope.rollback(merged.error());
    TRY(scope.release());
    return report;
}

}  // namespace quillery
