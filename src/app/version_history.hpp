#pragma once
// What the Version history window shows, kept between frames: the open
// draft's versions, read again only when they may have changed, and the
// comparison of the selected version with the current text, computed again
// only when either changed (on a worker when it is long, the last finished
// comparison shown meanwhile).
//
//     const auto& versions = open_draft_versions(app, *app.windows.version_history);  // the frame
//     const std::vector<DiffLine>* rows = state.cache->comparison(version, text);       // the body
//
// The versions may have changed after a save or seal of ours (each ends in a
// list rebuild, App::list_generation), a change another process made (the
// poll's App::data_version) or another open draft.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "store/versions.hpp"
#include "text/line_diff.hpp"

namespace quillery {

struct App;
struct VersionHistoryState;
class Waker;

// Comparisons of at most this many lines (old + new) run in the frame; longer
// ones on a worker.
inline constexpr std::size_t DIFF_LINES_IN_FRAME = 2000;

class VersionHistoryCache {
public:
    VersionHistoryCache() = default;
    VersionHistoryCache(const VersionHistoryCache&) = delete;
    VersionHistoryCache& operator=(const VersionHistoryCache&) = delete;

    // The open draft's versions, newest first, or the store's error.
    const Result<std::vector<Version>>& versions(App& app);

    // The diff from `version` to `current`: the finished one for these two
    // texts, or, while that runs on the worker, the last finished comparison;
    // null before any has finished.
    const std::vector<DiffLine>* comparison(const Version& version, const std::string& current);
    // Whether a comparison is still running on the worker.
    bool comparing() const;

    // Woken when a worker's comparison is done; null: nobody is woken.
    void set_waker(std::shared_ptr<Waker> waker) { waker_ = std::move(waker); }

    int test_version_reads() const { return reads_; }

private:
    struct VersionsKey {
        std::string uuid;
        std::int64_t data_version = 0;
        std::uint64_t list_generation = 0;
        bool stored = false;
        friend bool operator==(const VersionsKey&, const VersionsKey&) = default;
    };
    struct Job {
        std::string old_text, new_text;
        std::vector<DiffLine> rows;
        std::atomic<bool> done{false};
    };
    std::optional<VersionsKey> versions_key_;
    Result<std::vector<Version>> versions_ = std::vector<Version>{};
    int reads_ = 0;

    std::shared_ptr<Job> finished_;  // the comparison shown
    std::shared_ptr<Job> running_;   // the comparison being computed, if any
    std::shared_ptr<Waker> waker_;
};

// The cache of the state (made on first use, woken through the App's waker),
// and its versions.
VersionHistoryCache& version_history_cache(App& app, VersionHistoryState& state);
const Result<std::vector<Version>>& open_draft_versions(App& app, VersionHistoryState& state);

}  // namespace quillery
