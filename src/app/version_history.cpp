#include "app/version_history.hpp"

#include <algorithm>
#include <cstring>
#include <thread>

#include "app/app.hpp"
#include "app/window_port.hpp"
#include "base/waker.hpp"

namespace quillery {

namespace {

// Whether the two texts hold more lines together than `limit`, counted as
// split_diff_lines makes them. Stops at the limit: asked every frame while a
// long text is typed into, it reads only as far as the limit's lines.
bool more_lines_than(const std::string& a, const std::string& b, std::size_t limit) {
    std::size_t lines = 0;
    for (const std::string* text : {&a, &b}) {
        if (!text->empty() && text->back() != '\n') ++lines;
        for (const char* at = text->data(), *end = at + text->size();
             (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr;
             ++at)
            if (++lines > limit) return true;
    }
    return lines > limit;
}

}  // namespace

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
    if (is_for(finished_) || running_) {
        waiting_ = false;
        return finished_ ? &finished_->rows : nullptr;
    }
    const bool long_comparison = more_lines_than(version.content, current, DIFF_LINES_IN_FRAME);
    // The same version against a text still being typed into: a long
    // comparison waits until the text stayed as it is for a pause.
    if (long_comparison && clock_ != nullptr && finished_ && finished_->old_text == version.content) {
        const MonoTime now = clock_->now();
        if (!waiting_ || typed_ != current) {
            typed_ = current;
            typed_since_ = now;
            waiting_ = true;
        }
        if (now - typed_since_ < DIFF_TYPING_PAUSE) {
            if (window_ != nullptr)
                window_->request_repaint_after(std::chrono::duration_cast<std::chrono::milliseconds>(
                    DIFF_TYPING_PAUSE - (now - typed_since_)) + std::chrono::milliseconds(1));
            return &finished_->rows;
        }
    }
    waiting_ = false;
    typed_.clear();
    auto job = std::make_shared<Job>();
    job->old_text = version.content;
    job->new_text = current;
    if (!long_comparison) {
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
    return finished_ ? &finished_->rows : nullptr;
}

VersionHistoryCache& version_history_cache(App& app, VersionHistoryState& state) {
    if (!state.cache) {
        state.cache = std::make_shared<VersionHistoryCache>();
        state.cache->set_waker(app.waker);
        state.cache->set_pause(&app.clock, &app.window_port);
    }
    return *state.cache;
}

const Result<std::vector<Version>>& open_draft_versions(App& app, VersionHistoryState& state) {
    return version_history_cache(app, state).versions(app);
}

}  // namespace quillery
