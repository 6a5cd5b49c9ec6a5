/*
 * Answers the palette's draft searches on a worker thread, so that a frame only posts a query and
 * picks up finished rows. palette_draft_rows, called by the frame, posts when the query or the
 * library changed and takes what is ready into the App's cache. run waits for a pending query,
 * searches with its own store and publishes the rows. The counters posted_, finished_ and newest_
 * tie rows to queries: a search overtaken by a later post is stopped and its rows dropped.
 */
#include "app/palette_query.hpp"

#include <system_error>
#include <utility>

#include "app/app.hpp"
#include "app/list_worker.hpp"
#include "query/list.hpp"
#include "store/store.hpp"
#include "store/summary.hpp"

namespace quillery {

PaletteDrafts palette_drafts(Store& store, const std::string& query) {
    ListRequest request;
    request.query = query;
    request.tab = Tab::All;
    if (query.empty()) {
        request.sort = std::pair{SortBy::Accessed, true};
        request.limit = 12;
    } else {
        request.limit = 30;
    }
    auto rows = list_summaries(store, request, SummaryPreview::Head);
    // A failed search gives no rows but still carries its query, so the caller can tell what was
    // answered.
    return {query, rows ? std::move(*rows) : std::vector<DraftSummary>{}};
}

PaletteQuery::PaletteQuery(std::filesystem::path library, std::shared_ptr<Waker> waker)
    : library_(std::move(library)), waker_(std::move(waker)) {}

Result<std::unique_ptr<PaletteQuery>> PaletteQuery::start(std::filesystem::path library,
                                                          std::shared_ptr<Waker> waker) {
    std::unique_ptr<PaletteQuery> worker(new PaletteQuery(std::move(library), std::move(waker)));
    try {
        // Started only once the object is fully built. The raw pointer stays valid because the
        // object lives on the heap and its destructor joins the thread.
        worker->thread_ = std::thread([w = worker.get()] { w->run(); });
    } catch (const std::system_error& e) {
        return fail(ErrorKind::Other, std::string("cannot start the palette's query worker: ") + e.what());
    }
    return worker;
}

PaletteQuery::~PaletteQuery() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex although it is atomic: otherwise the worker could test its wait
        // condition, miss the notification and sleep on while the destructor joins.
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void PaletteQuery::post(std::string query) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(query);
        // newest_ repeats posted_ as an atomic, because the stop check reads it in the middle of a
        // search without the mutex.
        newest_ = ++posted_;
    }
    changed_.notify_all();
}

std::optional<PaletteDrafts> PaletteQuery::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(ready_, std::nullopt);
}

bool PaletteQuery::wait_done(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return finished_ == posted_; });
}

void PaletteQuery::run() {
    auto opened = open_store_at(library_);
    std::optional<Store> store;
    if (opened) store.emplace(std::move(*opened));
    std::uint64_t running = 0;
    // Captures running by reference, so one check serves every query. With query 3 running, posts
    // 4 and 5 set newest_ to 5 and stop it; 4 was overwritten in pending_, so 5 runs next.
    if (store) store->set_stop_check([&] { return stopping_ || newest_ != running; });
    while (true) {
        std::string query;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || pending_.has_value(); });
            if (stopping_) return;
            query = std::move(*pending_);
            pending_.reset();
            running = posted_;
        }
        PaletteDrafts done = store ? palette_drafts(*store, query) : PaletteDrafts{query, {}};
        {
            std::lock_guard lock(mutex_);
            if (running != posted_) continue;  // a newer query replaced it: its rows are never shown
            ready_ = std::move(done);
            finished_ = running;
        }
        changed_.notify_all();
        if (waker_) waker_->wake();
    }
}

const std::vector<DraftSummary>& palette_draft_rows(App& app, const std::string& query) {
    if (!app.palette_rows) app.palette_rows = std::make_unique<PaletteRowsCache>();
    PaletteRowsCache& cache = *app.palette_rows;
    if (!cache.worker) {
        if (auto started = PaletteQuery::start(app.store->path(), app.waker)) cache.worker = std::move(*started);
    }
    const std::uint64_t list_jobs = app.list_worker ? app.list_worker->finished_jobs() : 0;
    // posted starts empty, so even the first empty query is posted. A changed job count posts the
    // same query again to refresh its rows.
    if (cache.posted != query || cache.list_jobs != list_jobs) {
        cache.posted = query;
        cache.list_jobs = list_jobs;
        if (cache.worker) {
            cache.worker->post(query);
        } else {
            cache.rows = palette_drafts(*app.store, query).rows;  // no thread to be had: the frame asks itself
            cache.rows_query = query;
        }
    }
    if (cache.worker) {
        if (auto done = cache.worker->take()) {
            cache.rows = std::move(done->rows);
            cache.rows_query = std::move(done->query);
        }
    }
    return cache.rows;
}

}  // namespace quillery
