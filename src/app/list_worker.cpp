#include "app/list_worker.hpp"

#include <system_error>
#include <utility>

#include "store/store.hpp"

namespace quillery {

ListResult run_list_job(Store& store, const ListJob& job) {
    ListResult result;
    std::size_t current = 0;
    for (std::size_t i = 0; i < LIST_TABS.size(); ++i)
        if (LIST_TABS[i] == job.tab) current = i;
    result.rows = list_summaries(store, job.requests[current]);
    for (std::size_t i = 0; i < LIST_TABS.size(); ++i) {
        result.tab_counts[LIST_TABS[i]] = i == current ? (result.rows ? result.rows->size() : 0)
                                                       : count_list(store, job.requests[i]).value_or(0);
    }
    result.tag_counts = tag_counts(store).value_or(std::vector<TagCount>{});
    return result;
}

ListWorker::ListWorker(std::filesystem::path library, std::shared_ptr<Waker> waker)
    : library_(std::move(library)), waker_(std::move(waker)) {}

Result<std::unique_ptr<ListWorker>> ListWorker::start(std::filesystem::path library, std::shared_ptr<Waker> waker) {
    std::unique_ptr<ListWorker> worker(new ListWorker(std::move(library), std::move(waker)));
    try {
        worker->thread_ = std::thread([w = worker.get()] { w->run(); });
    } catch (const std::system_error& e) {
        return fail(ErrorKind::Other, std::string("cannot start the list worker: ") + e.what());
    }
    return worker;
}

ListWorker::~ListWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ListWorker::post(ListJob job) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(job);
        ready_.reset();
        newest_ = ++posted_;
    }
    changed_.notify_all();
}

std::optional<ListResult> ListWorker::take() {
    std::lock_guard lock(mutex_);
    auto result = std::move(ready_);
    ready_.reset();
    return result;
}

bool ListWorker::wait_ready(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return ready_.has_value(); });
}

std::uint64_t ListWorker::finished_jobs() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

void ListWorker::run() {
    std::optional<Store> store;
    Error open_error(ErrorKind::Other, "the list worker has no library connection");
    if (auto opened = open_store_at(library_))
        store.emplace(std::move(*opened));
    else
        open_error = opened.error();
    std::uint64_t running = 0;
    if (store) store->set_stop_check([&] { return stopping_ || newest_ != running; });

    while (true) {
        ListJob job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || pending_.has_value(); });
            if (stopping_) return;
            job = std::move(*pending_);
            pending_.reset();
            running = posted_;
        }
        ListResult result;
        if (store)
            result = run_list_job(*store, job);
        else
            result.rows = std::unexpected(open_error);
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            if (running != posted_) continue;  // replaced while it ran: its rows never show
            ready_ = std::move(result);
            ++finished_;
        }
        changed_.notify_all();
        if (waker_) waker_->wake();
    }
}

}  // namespace quillery
