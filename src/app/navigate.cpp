#include "app/navigate.hpp"

#include <memory>

#include "app/app.hpp"
#include "domain/draft.hpp"
#include "store/draft_store.hpp"

namespace quillery {

namespace {

// Each draft loaded for its title, in the order given; those that cannot be
// loaded are left out.
std::vector<OutlineDraft> load_titles(Store& store, const std::vector<std::string>& uuids) {
    std::vector<OutlineDraft> out;
    for (const std::string& uuid : uuids) {
        auto loaded = load_draft(store, uuid);
        if (loaded && *loaded) out.push_back({uuid, derive_title((*loaded)->content)});
    }
    return out;
}

}  // namespace

std::vector<OutlineDraft> recent_drafts(Store& store, const std::vector<std::string>& back) {
    return load_titles(store, recent_uuids(back));
}

std::vector<OutlineDraft> outline_drafts(const std::vector<DraftSummary>& summaries) {
    std::vector<OutlineDraft> out;
    out.reserve(summaries.size());
    for (const DraftSummary& d : summaries) out.push_back({d.uuid, d.title});
    return out;
}

NavigateLists NavigateCache::lists(App& app) {
    NavigateTextKey text{app.draft.uuid, app.text_revision, app.text_edits, app.draft.content.size(), app.draft.syntax};
    if (text_key_ != text) {
        headings_ = find_headings(app.draft.content, app.draft.syntax);
        links_ = find_links(app.draft.content);
        text_key_ = std::move(text);
        ++outline_runs_;
    }
    const LibraryMoment library{app.data_version, app.list_generation};
    StoreWorker* worker = app_store_worker(app);

    const std::vector<OutlineDraft>* linked = &none_;
    if (app.stored) {
        NavigateBacklinksKey key{app.draft.uuid, derive_title(app.draft.content), library};
        const auto& found = backlinks_.get(worker, "backlinks", *app.store, key,
                                           [draft = app.draft](Store& store) -> std::optional<std::vector<OutlineDraft>> {
                                               auto rows = backlinks(store, draft);
                                               if (!rows && rows.error().kind() == ErrorKind::Cancelled)
                                                   return std::nullopt;  // a newer question replaced it
                                               return rows ? outline_drafts(*rows) : std::vector<OutlineDraft>{};
                                           });
        if (const NavigateBacklinksKey* shown = backlinks_.shown_key(); shown != nullptr && shown->uuid == app.draft.uuid)
            linked = &found;
    }

    NavigateRecentKey recent_key{recent_uuids(app.back), library};
    const auto& recent = recent_key.uuids.empty()
                             ? none_
                             : recent_.get(worker, "recent", *app.store, recent_key,
                                           [uuids = recent_key.uuids](Store& store) -> std::optional<std::vector<OutlineDraft>> {
                                               return load_titles(store, uuids);
                                           });
    return {headings_, links_, *linked, recent};
}

NavigateLists navigate_lists(App& app) {
    if (!app.navigate_cache) app.navigate_cache = std::make_shared<NavigateCache>();
    return app.navigate_cache->lists(app);
}

}  // namespace quillery
