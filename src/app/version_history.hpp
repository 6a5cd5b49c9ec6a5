#pragma once
// What the Version history window shows, kept between frames: the open
// draft's versions, read again only when they may have changed, and the
// comparison of the selected version with the current text, computed again
// only when either changed (on a worker when it is long, the last finished
// comparison shown meanwhile). While the text is being typed into, a long
// comparison of the same version starts again only after a pause in typing:
// each one takes a core for seconds.
//
//     const auto& versions = open_draft_versions(app, *app.windows.version_history);  // the frame
//     const std::vector<DiffLine>* rows = state.cache->comparison(version, text);       // the body
//
// The versions may have changed after a save or seal of ours (each ends in a
// list rebuild, App::list_generation), a change another process made (the
// poll's App::data_version) or another open draft.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/clock.hpp"
#include "base/error.hpp"
#include "store/versions.hpp"
#include "text/line_diff.hpp"

namespace quillery {

struct App;
struct VersionHistoryState;
class Waker;
class WindowPort;

// Comparisons of at most this many lines (old + new) run in the frame; longer
// ones on a worker.
inline constexpr std::size_t DIFF_LINES_IN_FRAME = 2000;
// How long the text must stay as it is before a long comparison of the same
// version starts again.
inline constexpr std::chrono::milliseconds DIFF_TYPING_PAUSE{600};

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
    // The clock the typing pause is measured with, and the window asked to
    // draw again when it ends; without them a comparison starts at once.
    void set_pause(const MonoClock* clock, WindowPort* window) {
        clock_ = clock;
        window_ = window;
    }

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
    const MonoClock* clock_ = nullptr;
    WindowPort* window_ = nullptr;
    // The newest text seen while waiting for the pause, and since when.
    std::string typed_;
    MonoTime typed_since_{};
    bool waiting_ = false;
};

// The cache of the state (made on first use, woken through the App's waker),
// and its versions.
VersionHistoryCache& version_history_cache(App& app, VersionHistoryState& state);
const Result<std::vector<Version>>& open_draft_versions(App& app, VersionHistoryState& state);

}  // namespace quillery
