#include "app/preview_source.hpp"

#include <system_error>
#include <utility>

namespace quillery {

PreviewSource::PreviewSource(std::shared_ptr<Waker> waker, Build build)
    : waker_(std::move(waker)), build_(build ? std::move(build) : Build(build_preview)) {}

PreviewSource::~PreviewSource() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::shared_ptr<const PreviewModel> PreviewSource::update(std::string_view text, std::string_view owner) {
    if (!replaced_.empty()) {
        // The frames that drew them are over: the worker frees them after
        // its next build.
        std::lock_guard lock(mutex_);
        if (!thread_failed_)
            for (auto& model : replaced_) retired_.push_back(std::move(model));
        replaced_.clear();
    }
    take_done();
    if (version_ > 0 && text == text_ && owner == owner_) return visible();
    text_.assign(text);
    owner_.assign(owner);
    ++version_;
    if (shown_ && text == shown_text_ && owner == shown_owner_) {
        // Back to the text shown: the models still coming are of other texts.
        shown_version_ = version_;
        std::lock_guard lock(mutex_);
        pending_.reset();
        if (done_) retire(std::exchange(done_, std::nullopt)->model);
        return shown_;
    }
    post();
    return visible();
}

std::shared_ptr<const PreviewModel> PreviewSource::visible() const {
    return shown_owner_ == owner_ ? shown_ : nullptr;
}

bool PreviewSource::current() const { return version_ > 0 && shown_version_ == version_; }

bool PreviewSource::test_wait(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    take_done();
    while (!current()) {
        {
            std::unique_lock lock(mutex_);
            if (!changed_.wait_until(lock, until, [&] { return done_.has_value(); })) return false;
        }
        take_done();
    }
    return true;
}

void PreviewSource::post() {
    bool failed = false;
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable() && !thread_failed_) {
            try {
                thread_ = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                thread_failed_ = true;
            }
        }
        failed = thread_failed_;
        if (!failed) pending_ = Job{version_, text_, owner_};
    }
    if (failed) {
        // No thread to be had: the frame builds the model itself.
        retire(std::move(shown_));
        shown_ = std::make_shared<const PreviewModel>(build_(text_));
        shown_text_ = text_;
        shown_owner_ = owner_;
        shown_version_ = version_;
        return;
    }
    changed_.notify_all();
}

void PreviewSource::take_done() {
    std::optional<Done> done;
    {
        std::lock_guard lock(mutex_);
        done = std::exchange(done_, std::nullopt);
    }
    if (!done) return;
    if (done->version <= shown_version_) {
        retire(std::move(done->model));
        return;
    }
    retire(std::move(shown_));
    shown_ = std::move(done->model);
    shown_text_ = std::move(done->text);
    shown_owner_ = std::move(done->owner);
    shown_version_ = done->version;
}

void PreviewSource::retire(std::shared_ptr<const PreviewModel> model) {
    if (model) replaced_.push_back(std::move(model));
}

void PreviewSource::run() {
    while (true) {
        Job job;
        std::vector<std::shared_ptr<const PreviewModel>> retired;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || pending_.has_value(); });
            if (stopping_) return;
            job = std::move(*pending_);
            pending_.reset();
            retired.swap(retired_);
        }
        auto model = std::make_shared<const PreviewModel>(build_(job.text));
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            done_ = Done{job.version, std::move(job.text), std::move(job.owner), std::move(model)};
            if (waker_) waker_->wake();
        }
        changed_.notify_all();
        retired.clear();  // after the build, which the frames wait for
    }
}

}  // namespace quillery
