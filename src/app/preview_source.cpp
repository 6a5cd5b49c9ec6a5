#include "app/preview_source.hpp"

#include <atomic>
#include <utility>

namespace quillery {

PreviewSource::PreviewSource(std::shared_ptr<Waker> waker, Build build)
    : worker_(std::move(waker),
              [build = build ? std::move(build) : Build(build_preview),
               last = std::shared_ptr<const PreviewModel>()](Job job) mutable {
                  PreviewModel built = build(*job.text);
                  // Compared here with the model built before: the frame that
                  // shows one after the other lays out only what differs,
                  // without comparing thousands of blocks itself.
                  if (last) {
                      built.previous = last;
                      built.previous_ends = alike_preview_ends(last->blocks, built.blocks);
                  }
                  auto model = std::make_shared<const PreviewModel>(std::move(built));
                  last = model;
                  return Done{job.version, std::move(job.text), std::move(job.owner), std::move(model)};
              }) {}

PreviewSource::~PreviewSource() = default;

std::shared_ptr<const PreviewModel> PreviewSource::update(std::string_view text, std::string_view owner) {
    // The frames that drew them are over: the worker frees them after its
    // next build.
    for (auto& model : replaced_) worker_.retire(std::move(model));
    replaced_.clear();
    take_done();
    if (version_ > 0 && text == *text_ && owner == owner_) return visible();
    std::shared_ptr<std::string> copy = free_copy();
    // With room to grow, so that typing on fills the same memory.
    if (copy->capacity() < text.size()) copy->reserve(text.size() + text.size() / 8);
    copy->assign(text);
    text_ = std::move(copy);
    owner_.assign(owner);
    ++version_;
    if (shown_ && text == *shown_text_ && owner == shown_owner_) {
        // Back to the text shown: the models still coming are of other texts.
        shown_version_ = version_;
        worker_.drop_pending();
        if (auto done = worker_.take()) retire(std::move(done->model));
        return shown_;
    }
    post();
    return visible();
}

std::shared_ptr<std::string> PreviewSource::free_copy() {
    for (const auto& copy : copies_) {
        if (copy.use_count() != 1) continue;
        // The last other holder let go of it (a release): what it read is
        // done before this frame writes.
        std::atomic_thread_fence(std::memory_order_acquire);
        return copy;
    }
    return copies_.emplace_back(std::make_shared<std::string>());
}

std::shared_ptr<const PreviewModel> PreviewSource::visible() const {
    return shown_owner_ == owner_ ? shown_ : nullptr;
}

bool PreviewSource::current() const { return version_ > 0 && shown_version_ == version_; }

bool PreviewSource::test_wait(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    take_done();
    while (!current()) {
        if (!worker_.test_wait(until)) return false;
        take_done();
    }
    return true;
}

void PreviewSource::post() {
    // No thread to be had: the frame built the model itself.
    if (auto done = worker_.post(Job{version_, text_, owner_})) show(std::move(*done));
}

void PreviewSource::take_done() {
    auto done = worker_.take();
    if (!done) return;
    if (done->version <= shown_version_) {
        retire(std::move(done->model));
        return;
    }
    show(std::move(*done));
}

void PreviewSource::show(Done done) {
    retire(std::move(shown_));
    shown_ = std::move(done.model);
    shown_text_ = std::move(done.text);
    shown_owner_ = std::move(done.owner);
    shown_version_ = done.version;
}

void PreviewSource::retire(std::shared_ptr<const PreviewModel> model) {
    if (model) replaced_.push_back(std::move(model));
}

}  // namespace quillery
