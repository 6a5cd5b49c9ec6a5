#pragma once
// The command palette's draft rows, off the main thread: a search in the
// library's language (a /regex/ over large drafts) can take seconds, and the
// palette keeps showing the last finished rows meanwhile. One worker thread
// with its own connection runs the newest query; a newer one ends a running
// one at once.
//
//     auto query = PaletteQuery::start(library, waker);
//     query->post("plan");                       // from the frame; never waits
//     if (auto done = query->take()) rows = done->rows;

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/error.hpp"
#include "base/waker.hpp"
#include "domain/summary.hpp"

namespace quillery {

class Store;

struct PaletteDrafts {
    std::string query;  // the trimmed query they answer
    std::vector<DraftSummary> rows;  // empty when the store failed
};

// The palette's rows for a trimmed query, on `store`: with a query the
// store's own order, at most 30; without one the most recently used, at most
// 12. The preview is the start of the content.
PaletteDrafts palette_drafts(Store& store, const std::string& query);

class PaletteQuery {
public:
    static Result<std::unique_ptr<PaletteQuery>> start(std::filesystem::path library, std::shared_ptr<Waker> waker);
    ~PaletteQuery();
    PaletteQuery(const PaletteQuery&) = delete;
    PaletteQuery& operator=(const PaletteQuery&) = delete;

    // Replaces the query not yet started and ends the running one.
    void post(std::string query);
    // The rows of the newest finished query, once; never waits.
    std::optional<PaletteDrafts> take();
    // Waits up to `limit` for the newest posted query to finish (tests).
    bool wait_done(std::chrono::milliseconds limit);

private:
    PaletteQuery(std::filesystem::path library, std::shared_ptr<Waker> waker);
    void run();

    const std::filesystem::path library_;
    const std::shared_ptr<Waker> waker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::string> pending_;
    std::optional<PaletteDrafts> ready_;
    std::uint64_t posted_ = 0, finished_ = 0;
    std::atomic<std::uint64_t> newest_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

struct App;

// The palette's draft rows as the App keeps them between frames.
struct PaletteRowsCache {
    std::unique_ptr<PaletteQuery> worker;
    std::vector<DraftSummary> rows;     // of the last finished query
    std::string rows_query;             // the query they answer
    std::optional<std::string> posted;  // the query last posted
    std::uint64_t list_jobs = 0;        // the list rebuilds finished when it was posted
};

// The draft rows to show for the trimmed query this frame: the last finished
// ones. A query is posted to the worker when it differs from the last one
// posted or the library changed since (the list was rebuilt); never waits.
const std::vector<DraftSummary>& palette_draft_rows(App& app, const std::string& query);

}  // namespace quillery
