/*
 * Runs the draft list's queries on a thread with its own store connection and queues the results
 * for the frame. post() numbers each job; run() picks up the newest one, reads its rows, then its
 * counts, and passes each through a delivery step that refuses results of a replaced job. The
 * mutex guards the pending job, the ready queue, the garbage and the counters, while two atomics
 * let a running query notice a newer job or a stop without taking the lock.
 */
#include "app/list_worker.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "store/store.hpp"

namespace quillery {

namespace {

// A tab that is not in LIST_TABS falls back to index 0, the Inbox, so the result is a valid index
// into the requests.
std::size_t current_index(const ListJob& job) {
    for (std::size_t i = 0; i < LIST_TABS.size(); ++i)
        if (LIST_TABS[i] == job.tab) return i;
    return 0;
}

// A failed query counts as 0 rows, and so does a result that carries no rows.
std::uint64_t listed_rows(const ListResult& result) {
    return result.rows && *result.rows ? (*result.rows)->size() : 0;
}

}  // namespace

std::vector<TagCount> TagCountCache::get(Store& store) {
    // The version is read before the counts. A commit between the two leaves an old version beside
    // newer counts, which costs one more read next time; the other order could keep old counts
    // under a new version.
    const auto version = store.data_version();
    if (version && version_ && *version == *version_) return counts_;
    ++reads_;
    auto counts = tag_counts(store);
    if (!counts) {
        version_.reset();
        return {};
    }
    counts_ = std::move(*counts);
    // Without a readable version the counts are returned but not reused: the next call reads them
    // again.
    version_ = version ? std::optional(*version) : std::nullopt;
    return counts_;
}

ListResult run_list_rows(Store& store, const ListJob& job, std::optional<std::uint64_t> limit) {
    ListResult result;
    if (!limit) {
        result.rows = list_summaries(store, job.requests[current_index(job)]);
        return result;
    }
    ListRequest page = job.requests[current_index(job)];
    // The request's own limit still holds. With a limit of 100 and none in the request, 40 rows
    // are the whole list, while exactly 100 count as incomplete and the full query follows. With a
    // request limit of 50 the page asks for 50, and even a full page is complete.
    page.limit = page.limit ? std::min(*page.limit, *limit) : *limit;
    result.rows = list_summaries(store, page);
    // A shorter page than asked for is the whole list.
    result.complete = !*result.rows || (*result.rows)->size() < *page.limit ||
                      page.limit == job.requests[current_index(job)].limit;
    return result;
}

ListResult run_list_counts(Store& store, const ListJob& job, std::uint64_t listed, TagCountCache* tags) {
    ListResult result;
    const std::size_t current = current_index(job);
    auto& counts = result.tab_counts.emplace();
    // The current tab is not queried again: its count comes from the rows just read, so it agrees
    // with the list delivered before it.
    for (std::size_t i = 0; i < LIST_TABS.size(); ++i)
        counts[LIST_TABS[i]] = i == current ? listed : count_list(store, job.requests[i]).value_or(0);
    result.tag_counts = tags ? tags->get(store) : tag_counts(store).value_or(std::vector<TagCount>{});
    return result;
}

ListWorker::ListWorker(std::filesystem::path library, std::shared_ptr<Waker> waker)
    : library_(std::move(library)), waker_(std::move(waker)) {}

Result<std::unique_ptr<ListWorker>> ListWorker::start(std::filesystem::path library, std::shared_ptr<Waker> waker) {
    std::unique_ptr<ListWorker> worker(new ListWorker(std::move(library), std::move(waker)));
    try {
        // The thread keeps a bare pointer to the worker. Handing the unique_ptr on does not move
        // the object, and the destructor joins before its members go.
        worker->thread_ = std::thread([w = worker.get()] { w->run(); });
    } catch (const std::system_error& e) {
        return fail(ErrorKind::Other, std::string("cannot start the list worker: ") + e.what());
    }
    return worker;
}

ListWorker::~ListWorker() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // going to sleep. The stop check reads the same flag during a query.
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ListWorker::post(ListJob job) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(job);
        // Clearing the queue and raising the generation happen under one lock. A delivery compares
        // generations under that lock too, so an older job cannot add a result after this point.
        ready_.clear();
        newest_ = ++posted_;
    }
    changed_.notify_all();
}

std::optional<ListResult> ListWorker::take() {
    std::lock_guard lock(mutex_);
    if (ready_.empty()) return std::nullopt;
    ListResult result = std::move(ready_.front());
    ready_.pop_front();
    return result;
}

void ListWorker::retire(std::shared_ptr<const void> garbage) {
    {
        std::lock_guard lock(mutex_);
        garbage_.push_back(std::move(garbage));
    }
    changed_.notify_all();
}

bool ListWorker::wait_done(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // Also true at once when no job was ever posted.
    return changed_.wait_for(lock, limit, [&] { return !pending_ && !running_; });
}

std::uint64_t ListWorker::row_deliveries() const {
    std::lock_guard lock(mutex_);
    return row_deliveries_;
}

std::uint64_t ListWorker::finished_jobs() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

std::uint64_t ListWorker::tag_count_reads() const { return tags_.reads(); }

void ListWorker::run() {
    std::optional<Store> store;
    Error open_error(ErrorKind::Other, "the list worker has no library connection");
    if (auto opened = open_store_at(library_))
        store.emplace(std::move(*opened));
    else
        open_error = opened.error();
    std::uint64_t running = 0;
    // The check holds `running` by reference, so it follows each new job without being set again.
    // If job 7 runs and job 8 is posted, newest_ is 8 and the check returns true.
    if (store) store->set_stop_check([&] { return stopping_ || newest_ != running; });

    // Hands a delivery of job `running` back unless a newer job replaced it;
    // false when it was replaced or the worker stops.
    auto deliver = [&](ListResult result, bool rows) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || running != posted_) return false;
            if (rows) ++row_deliveries_;
            // A first page with more to come is not counted, so a job delivered in two steps
            // counts once.
            if (rows && result.complete) ++finished_;
            ready_.push_back(std::move(result));
        }
        changed_.notify_all();
        if (waker_) waker_->wake();
        return true;
    };
    while (true) {
        ListJob job;
        // Freed when this turn ends, after its job if it has one.
        std::vector<std::shared_ptr<const void>> retired;
        {
            std::unique_lock lock(mutex_);
            // The previous turn ends here, whichever way it left the loop body; the notification
            // lets wait_done() look again.
            running_ = false;
            changed_.notify_all();
            changed_.wait(lock, [&] { return stopping_ || pending_.has_value() || !garbage_.empty(); });
            if (stopping_) return;
            retired.swap(garbage_);
            // Woken for garbage alone: leaving the turn releases the lock first and then frees the
            // objects, so post() and take() are not held up by it.
            if (!pending_) continue;
            job = std::move(*pending_);
            pending_.reset();
            // Read under the same lock that took the job, so the number belongs to exactly this
            // job.
            running = posted_;
            running_ = true;
        }
        // Without a connection a job is still answered, with the open error as its rows and zero
        // counts, so the caller is not left waiting.
        if (!store) {
            ListResult failed;
            failed.rows = std::unexpected(open_error);
            ListResult none;
            auto& counts = none.tab_counts.emplace();
            for (Tab tab : LIST_TABS) counts[tab] = 0;
            if (deliver(std::move(failed), true)) (void)deliver(std::move(none), false);
            continue;
        }
        if (job.first_page) {
            ListResult page = run_list_rows(*store, job, FIRST_PAGE_ROWS);
            const bool whole = page.complete;
            // Taken before the page is moved into the delivery.
            const std::uint64_t listed = listed_rows(page);
            if (!deliver(std::move(page), true)) continue;  // replaced while it ran: its rows never show
            // The page already holds the whole list, so the second row query is skipped.
            if (whole) {
                (void)deliver(run_list_counts(*store, job, listed, &tags_), false);
                continue;
            }
        }
        ListResult rows = run_list_rows(*store, job);
        const std::uint64_t listed = listed_rows(rows);
        if (!deliver(std::move(rows), true)) continue;  // replaced while it ran: its rows never show
        (void)deliver(run_list_counts(*store, job, listed, &tags_), false);
    }
}

}  // namespace quillery
