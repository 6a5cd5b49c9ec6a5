#pragma once
// An App on a real library in a temporary data folder, with a clock moved by
// hand and a window that records what the App asks of it.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/app.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "support/read_ok.hpp"
#include "support/temp_dir.hpp"

namespace quillery::testing {

class FakeClock final : public MonoClock {
public:
    MonoTime now() const override { return now_; }
    void advance(std::chrono::milliseconds by) { now_ += by; }

private:
    MonoTime now_ = MonoTime{} + std::chrono::hours(1);
};

class FakeWindow final : public WindowPort {
public:
    void request_repaint() override { ++repaints; }
    void request_repaint_after(std::chrono::milliseconds delay) override { delayed_repaints.push_back(delay); }
    float zoom() const override { return zoom_; }
    void set_zoom(float zoom) override { zoom_ = zoom; }
    void set_visible(bool v) override { visible = v; }
    void set_minimised(bool m) override { minimised = m; }
    void request_focus() override { ++focus_requests; }

    int repaints = 0;
    std::vector<std::chrono::milliseconds> delayed_repaints;
    bool visible = true;
    bool minimised = false;
    int focus_requests = 0;

private:
    float zoom_ = 1.0f;
};

inline Store open_library(const std::filesystem::path& file) {
    auto store = open_store_at(file);
    if (!store) throw std::runtime_error(store.error().long_form());
    return std::move(*store);
}

class AppTest : public ::testing::Test {
protected:
    std::filesystem::path library() const { return dir_.path() / "drafts.sqlite"; }

    App& app() {
        if (!app_) app_.emplace(std::make_shared<Store>(open_library(library())), Settings{}, clock, window);
        return *app_;
    }
    // A second connection to the same library, as another process has.
    Store& other() {
        if (!other_) other_.emplace(open_library(library()));
        return *other_;
    }
    // A stored draft with this text, written through the other connection.
    std::string stored_draft(std::string_view text) {
        Draft d = new_draft(text);
        EXPECT_TRUE(save_draft(other(), d));
        return d.uuid;
    }
    std::optional<Draft> stored(std::string_view uuid) { return ok(load_draft(other(), uuid)); }

    FakeClock clock;
    FakeWindow window;

private:
    TempDir dir_;
    std::optional<Store> other_;
    std::optional<App> app_;
};

}  // namespace quillery::testing
