#include "app/version_history.hpp"

#include <thread>

#include "app/app.hpp"
#include "base/waker.hpp"

namespace quillery {

const Result<std::vector<Version>>& VersionHistoryCache::versions(App& app) {
    VersionsKey key{app.draft.uuid, app.data_version, app.list_generation, app.stored};
    if (versions_key_ != key) {
        ++reads_;
        versions_ = draft_versions(*app.store, app.draft.uuid);
        versions_key_ = std::move(key);
    }
    return versions_;
}

bool VersionHistoryCache::comparing() const { return running_ && !running_->done.load(); }

const std::vector<DiffLine>* VersionHistoryCache::comparison(const Version& version, const std::string& current) {
    if (running_ && running_->done.load()) finished_ = std::exchange(running_, nullptr);
    const auto is_for = [&](const std::shared_ptr<Job>& job) {
        return job && job->old_text == version.content && job->new_text == current;
    };
    // One worker at a time: while it runs, newer texts wait for it to finish.
    if (!is_for(finished_) && !running_) {
        auto job = std::make_shared<Job>();
        job->old_text = version.content;
        job->new_text = current;
        const std::size_t lines = split_diff_lines(version.content).size() + split_diff_lines(current).size();
        if (lines <= DIFF_LINES_IN_FRAME) {
            job->rows = line_diff(job->old_text, job->new_text);
            job->done = true;
            finished_ = std::move(job);
        } else {
            // The thread owns its job with us; a window closed meanwhile
            // drops only our reference.
            running_ = job;
            std::thread([job, waker = waker_] {
                job->rows = line_diff(job->old_text, job->new_text);
                job->done.store(true);
                if (waker) waker->wake();
            }).detach();
        }
    }
    return finished_ ? &finished_->rows : nullptr;
}

VersionHistoryCache& version_history_cache(App& app, VersionHistoryState& state) {
    if (!state.cache) {
        state.cache = std::make_shared<VersionHistoryCache>();
        state.cache->set_waker(app.waker);
    }
    return *state.cache;
}

const Result<std::vector<Version>>& open_draft_versions(App& app, VersionHistoryState& state) {
    return version_history_cache(app, state).versions(app);
}

}  // namespace quillery
