#pragma once
// The draft list's rebuild, off the main thread. A search the language allows
// can take seconds (a regular expression over large drafts, thousands of tag
// filters); the window keeps drawing the rows it has while a worker with its
// own connection runs the row query, then the other tabs' counts and the tag
// counts. The rows are handed back as soon as they are read, the counts after
// them, so a keystroke's rows never wait for the counts; for a new search text
// the first page of rows comes first, the whole list after it. A newer request
// ends a running one at once, and only the results of the newest request are
// ever handed back. The tag counts, which no search changes, are read again
// only when another connection has committed since they were last read.
//
//     auto worker = ListWorker::start(library, waker);   // waker: woken with each result
//     worker->post(job);                                  // from the frame; never waits
//     while (auto result = worker->take()) ...            // later frames; never waits

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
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

// The rows of a new search text's first delivery: enough to fill the list
// several times over.
inline constexpr std::uint64_t FIRST_PAGE_ROWS = 100;

struct ListJob {
    Tab tab = Tab::Inbox;
    std::array<ListRequest, LIST_TABS.size()> requests;  // one per tab, in LIST_TABS order
    // Hand back the first FIRST_PAGE_ROWS rows before the whole list (a new
    // search text: a rebuild of the same text keeps its scroll position, so
    // it never shows a shorter list first).
    bool first_page = false;
};

// One delivery of a job: first its rows, then its counts.
struct ListResult {
    // The current tab's rows, or the error of their query; absent in the counts' delivery.
    std::optional<Result<std::vector<DraftSummary>>> rows;
    // False for a first page whose whole list follows.
    bool complete = true;
    // Every tab's count and the tag counts; absent in the rows' delivery.
    std::optional<std::map<Tab, std::uint64_t>> tab_counts;
    std::vector<TagCount> tag_counts;
};

// The tag counts of one connection, kept while no other connection commits.
class TagCountCache {
public:
    // The counts, read again when the library changed since the last read
    // (empty when they fail; a failure is not kept).
    std::vector<TagCount> get(Store& store);
    // How many times they were read from the library; any thread.
    std::uint64_t reads() const { return reads_; }

private:
    std::atomic<std::uint64_t> reads_{0};
    std::optional<std::int64_t> version_;
    std::vector<TagCount> counts_;
};

// The first part of a job, run on `store` on the caller's thread: the
// current tab's rows, at most `limit` of them.
ListResult run_list_rows(Store& store, const ListJob& job, std::optional<std::uint64_t> limit = std::nullopt);
// The second part: the current tab's count is `listed` (its number of rows),
// every other tab's is counted (0 when its query fails), and the tag counts
// (empty when they fail), from `tags` when given.
ListResult run_list_counts(Store& store, const ListJob& job, std::uint64_t listed, TagCountCache* tags = nullptr);

class ListWorker {
public:
    // Starts the thread; it opens its own connection to `library`. Fails
    // only when no thread can be started.
    static Result<std::unique_ptr<ListWorker>> start(std::filesystem::path library, std::shared_ptr<Waker> waker);
    // Ends a running query and joins the thread.
    ~ListWorker();
    ListWorker(const ListWorker&) = delete;
    ListWorker& operator=(const ListWorker&) = delete;

    // Replaces any job not yet started and ends the one running; deliveries
    // of older jobs not yet taken are dropped.
    void post(ListJob job);
    // The next delivery of the newest posted job (its rows, then its
    // counts), each once; never waits.
    std::optional<ListResult> take();
    // Frees `garbage` on the worker's thread, after the job it is running or
    // at once when it has none: the rows a delivery replaced (a list of
    // 100,000 drafts takes tens of milliseconds to free).
    void retire(std::shared_ptr<const void> garbage);
    // Waits up to `limit` until the newest job has been delivered whole
    // (tests and benchmarks).
    bool wait_done(std::chrono::milliseconds limit);
    // Number of jobs whose rows were handed back (tests).
    std::uint64_t finished_jobs() const;
    // Number of deliveries of rows, first pages included (tests).
    std::uint64_t row_deliveries() const;
    // Number of times the tag counts were read from the library (tests).
    std::uint64_t tag_count_reads() const;

private:
    ListWorker(std::filesystem::path library, std::shared_ptr<Waker> waker);
    void run();

    const std::filesystem::path library_;
    const std::shared_ptr<Waker> waker_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<ListJob> pending_;
    std::vector<std::shared_ptr<const void>> garbage_;
    std::deque<ListResult> ready_;
    bool running_ = false;
    std::uint64_t posted_ = 0;    // generation of the newest job
    std::uint64_t finished_ = 0;
    std::uint64_t row_deliveries_ = 0;
    TagCountCache tags_;  // the worker thread's
    std::atomic<std::uint64_t> newest_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace quillery
