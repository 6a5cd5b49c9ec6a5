#pragma once
// The draft list's rebuild, off the main thread. A search the language allows
// can take seconds (a regular expression over large drafts, thousands of tag
// filters); the window keeps drawing the rows it has while a worker with its
// own connection runs the row query, the other tabs' counts and the tag
// counts. A newer request ends a running one at once, and only the result of
// the newest request is ever handed back.
//
//     auto worker = ListWorker::start(library, waker);   // waker: woken with each result
//     worker->post(job);                                  // from the frame; never waits
//     if (auto result = worker->take()) ...               // later frames; never waits

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/error.hpp"
#include "base/waker.hpp"
#include "query/list.hpp"
#include "records/enums.hpp"
#include "store/summary.hpp"
#include "store/tag_store.hpp"

namespace quillery {

class Store;

// The tabs in the order their counts are taken.
inline constexpr std::array<Tab, 5> LIST_TABS{Tab::Inbox, Tab::Flagged, Tab::Archive, Tab::All, Tab::Trash};

struct ListJob {
    Tab tab = Tab::Inbox;
    std::array<ListRequest, LIST_TABS.size()> requests;  // one per tab, in LIST_TABS order
};

struct ListResult {
    Result<std::vector<DraftSummary>> rows = std::vector<DraftSummary>{};
    std::map<Tab, std::uint64_t> tab_counts;
    std::vector<TagCount> tag_counts;
};

// Runs a job on `store` (on the caller's thread): the current tab's rows,
// every other tab's count (0 when its query fails), the tag counts (empty
// when they fail). `stop` ends the work early; the result is then unusable.
ListResult run_list_job(Store& store, const ListJob& job);

class ListWorker {
public:
    // Starts the thread; it opens its own connection to `library`. Fails
    // only when no thread can be started.
    static Result<std::unique_ptr<ListWorker>> start(std::filesystem::path library, std::shared_ptr<Waker> waker);
    // Ends a running query and joins the thread.
    ~ListWorker();
    ListWorker(const ListWorker&) = delete;
    ListWorker& operator=(const ListWorker&) = delete;

    // Replaces any job not yet started and ends the one running.
    void post(ListJob job);
    // The result of the newest posted job once it is ready, once; never waits.
    std::optional<ListResult> take();
    // Waits up to `limit` for take() to have something (tests and benchmarks).
    bool wait_ready(std::chrono::milliseconds limit);
    // Number of jobs that ran to their end (tests).
    std::uint64_t finished_jobs() const;

private:
    ListWorker(std::filesystem::path library, std::shared_ptr<Waker> waker);
    void run();

    const std::filesystem::path library_;
    const std::shared_ptr<Waker> waker_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<ListJob> pending_;
    std::optional<ListResult> ready_;
    std::uint64_t posted_ = 0;    // generation of the newest job
    std::uint64_t finished_ = 0;
    std::atomic<std::uint64_t> newest_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace quillery
