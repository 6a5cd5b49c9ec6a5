#pragma once
// The open draft's preview model (text/preview_model.hpp), built on a worker
// thread of its own so that no frame parses the whole text: each frame hands
// over the draft's text and shows the newest model finished, which may be of
// a text a few frames older while the worker catches up. The worker always
// builds the newest text it was given, skipping those that came meanwhile,
// and wakes the window when a model is ready. A model is never shown over
// one of a newer text: when the text comes back to the one shown (an undo),
// the models of the texts in between are dropped. The copies of the text it
// hands to the worker are a few, each taking a later text once nothing holds
// it any more. A model no frame shows any
// more is freed on the worker after its next build, not in a frame: a long
// draft's model is thousands of blocks.
//
//     if (!app.preview) app.preview = std::make_unique<PreviewSource>(app.waker);
//     std::shared_ptr<const PreviewModel> model = app.preview->update(app.draft.content, app.draft.uuid);
//     if (!model) ...                // this draft's first is still being built
//
// update() never waits for the worker.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/job_worker.hpp"
#include "base/waker.hpp"
#include "text/preview_model.hpp"

namespace quillery {

class PreviewSource {
public:
    using Build = std::function<PreviewModel(std::string_view text)>;

    // `build` makes a model of a text on the worker (tests hold it back);
    // build_preview when empty.
    explicit PreviewSource(std::shared_ptr<Waker> waker, Build build = {});
    // Joins the worker after the model it is building.
    ~PreviewSource();
    PreviewSource(const PreviewSource&) = delete;
    PreviewSource& operator=(const PreviewSource&) = delete;

    // The model to show for `text`, the text of the draft `owner`, in this
    // frame: the newest finished, of this text or an earlier one of the same
    // draft; null until the draft's first is done, so that another draft's
    // preview never stands in for it.
    std::shared_ptr<const PreviewModel> update(std::string_view text, std::string_view owner = {});
    // The model update() returned is of the text it was last given.
    bool current() const;
    // Waits up to `limit` for the model of the text last given, and takes it
    // in (tests).
    bool test_wait(std::chrono::milliseconds limit);
    // How many copies of texts it keeps for the worker (tests).
    std::size_t test_copies() const { return copies_.size(); }

private:
    using Text = std::shared_ptr<const std::string>;
    struct Job {
        std::uint64_t version = 0;
        Text text;
        std::string owner;
    };
    struct Done {
        std::uint64_t version = 0;
        Text text;
        std::string owner;
        std::shared_ptr<const PreviewModel> model;
    };

    void post();
    std::shared_ptr<std::string> free_copy();
    void take_done();
    void show(Done done);
    void retire(std::shared_ptr<const PreviewModel> model);
    std::shared_ptr<const PreviewModel> visible() const;

    // ---- The frame's side ----
    // Every change of the text counts one version: `text_` is the text of
    // `version_`, the model shown is of `shown_text_`, given as version
    // `shown_version_`.
    Text text_, shown_text_;
    std::string owner_, shown_owner_;
    // The copies of the text handed to the worker, a few at most: one that
    // neither the worker nor a frame holds any more takes the next text in
    // its own memory. A long draft's copy on every keystroke, from the
    // allocator, made the heap grow into fresh pages now and then.
    std::vector<std::shared_ptr<std::string>> copies_;
    std::uint64_t version_ = 0, shown_version_ = 0;
    std::shared_ptr<const PreviewModel> shown_;
    // Models replaced in this frame: handed to the worker in the next, once
    // the frame that drew them let go of them.
    std::vector<std::shared_ptr<const PreviewModel>> replaced_;

    JobWorker<Job, Done> worker_;
};

}  // namespace quillery
