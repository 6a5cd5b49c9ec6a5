#include "app/navigate.hpp"

#include <memory>
#include <thread>

#include "app/app.hpp"
#include "base/waker.hpp"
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

bool NavigateCache::outlining() const { return (running_ && !running_->done.load()) || typed_.has_value(); }

void NavigateCache::outline(App& app) {
    // A finished outline is taken first: it may be the one asked for.
    if (running_ && running_->done.load()) {
        headings_ = std::move(running_->headings);
        links_ = std::move(running_->links);
        outlined_uuid_ = running_->key.uuid;
        ++outline_generation_;
        running_.reset();
    }
    NavigateTextKey text{app.draft.uuid, app.text_revision, app.text_edits, app.draft.content.size(), app.draft.syntax};
    const bool thread_free_for_waiting = waiting_ && !running_;
    if (text_key_ == text && !thread_free_for_waiting) return;
    const bool long_text = app.draft.content.size() > OUTLINE_BYTES_IN_FRAME;
    // A long text of the draft whose outline shows (or is being found),
    // changed since: outlined again once it stayed as it is for a pause. A
    // text that already waited for the thread has had its pause.
    const bool same_draft = outlined_uuid_ == app.draft.uuid || (running_ && running_->key.uuid == app.draft.uuid);
    if (long_text && same_draft && !(thread_free_for_waiting && *waiting_ == text)) {
        const MonoTime now = app.clock.now();
        if (typed_ != text) {
            typed_ = text;
            typed_since_ = now;
        }
        if (now - typed_since_ < OUTLINE_TYPING_PAUSE) {
            app.window_port.request_repaint_after(
                std::chrono::duration_cast<std::chrono::milliseconds>(OUTLINE_TYPING_PAUSE - (now - typed_since_)) +
                std::chrono::milliseconds(1));
            return;
        }
    }
    typed_.reset();
    text_key_ = text;
    if (!long_text) {
        headings_ = find_headings(app.draft.content, app.draft.syntax);
        links_ = find_links(app.draft.content);
        outlined_uuid_ = app.draft.uuid;
        ++outline_generation_;
        ++outline_runs_;
        waiting_.reset();
        return;
    }
    // One thread at a time: a text typed meanwhile waits for it, and only
    // the newest is outlined next.
    if (running_) {
        waiting_ = std::move(text);
        return;
    }
    waiting_.reset();
    auto job = std::make_shared<OutlineJob>();
    job->key = std::move(text);
    job->text = app.draft.content;
    running_ = job;
    ++outline_runs_;
    // The thread owns the job with us: a cache dropped meanwhile drops only
    // our reference.
    std::thread([job, waker = app.waker] {
        job->headings = find_headings(job->text, job->key.syntax);
        job->links = find_links(job->text);
        job->done.store(true);
        if (waker) waker->wake();
    }).detach();
}

NavigateLists NavigateCache::lists(App& app) {
    outline(app);
    // Another draft's outline is never shown: nothing until its own arrives.
    const bool own_outline = outlined_uuid_ == app.draft.uuid;
    const LibraryMoment library{app.data_version, app.list_generation};
    StoreWorker* worker = app_store_worker(app);

    const std::vector<OutlineDraft>* linked = &none_;
    if (app.stored) {
        NavigateBacklinksKey key{app.draft.uuid, derive_title(app.draft.content), library};
        // The job (a copy of the draft) is made only when it is posted.
        WorkerValue<NavigateBacklinksKey, std::vector<OutlineDraft>>::Compute job;
        if (backlinks_.wants(key))
            job = [draft = app.draft](Store& store) -> std::optional<std::vector<OutlineDraft>> {
                auto rows = backlinks(store, draft);
                if (!rows && rows.error().kind() == ErrorKind::Cancelled)
                    return std::nullopt;  // a newer question replaced it
                return rows ? outline_drafts(*rows) : std::vector<OutlineDraft>{};
            };
        const auto& found = backlinks_.get(worker, "backlinks", *app.store, key, std::move(job));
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
    const std::vector<Heading>& headings = own_outline ? headings_ : no_headings_;
    const std::vector<LinkSpan>& links = own_outline ? links_ : no_links_;
    const RowsKey rows_key{own_outline ? outline_generation_ : 0, backlinks_.generation(), recent_.generation(),
                           linked != &none_, &recent != &none_};
    if (rows_key_ != rows_key) {
        rows_ = outline_rows(headings, links, *linked, recent);
        rows_key_ = rows_key;
        ++row_builds_;
    }
    return {headings, links, *linked, recent, &rows_};
}

NavigateLists navigate_lists(App& app) {
    if (!app.navigate_cache) app.navigate_cache = std::make_shared<NavigateCache>();
    return app.navigate_cache->lists(app);
}

}  // namespace quillery
