#pragma once
// An action test: a fresh library file with a clock the test moves, the
// headless host, an opener that records what it is handed, an in-memory
// pasteboard and TZ=UTC.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/host.hpp"
#include "actions/run.hpp"
#include "actions/services.hpp"
#include "base/uuid.hpp"
#include "pasteboard/pasteboard.hpp"
#include "shell/opener.hpp"
#include "store/action_log.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "support/temp_dir.hpp"
#include "support/tz_scope.hpp"
#include "support/read_ok.hpp"

namespace quillery::testing {

class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_pasteboard_ = install_pasteboard(pasteboard);
        auto opened = open_store_at(dir.path() / "drafts.sqlite");
        ASSERT_TRUE(opened) << opened.error().long_form();
        store = std::make_shared<Store>(std::move(*opened));
        store->set_clock([this] { return clock; });
    }
    void TearDown() override { install_pasteboard(previous_pasteboard_); }

    // A stored draft with all times at the clock.
    Draft put(const std::string& content, std::vector<std::string> tags = {}) {
        Draft d = new_draft(content);
        d.tags = std::move(tags);
        d.created_at = d.modified_at = d.accessed_at = clock;
        auto saved = save_draft(*store, d);
        EXPECT_TRUE(saved) << saved.error().long_form();
        return d;
    }

    static Action action_of(std::vector<Step> steps, std::string name = "Test",
                            AfterSuccess after = AfterSuccess::Nothing) {
        Action a;
        a.uuid = new_uuid();
        a.name = std::move(name);
        a.after_success = after;
        a.steps = std::move(steps);
        return a;
    }
    void store_action(const Action& action) {
        auto saved = save_action(*store, action);
        ASSERT_TRUE(saved) << saved.error().long_form();
    }

    // The services of the next run: the opener and the script runner as they
    // are now. A run's state points at this one object.
    const ActionServices& services() {
        services_ = ActionServices{.opener = opener, .run_script = script_runner};
        return services_;
    }

    RunOutcome run(const Action& action, Draft draft, std::size_t start = 0, std::size_t length = 0,
                   std::shared_ptr<ActionHost> with_host = nullptr) {
        return run_action_on_draft(*store, with_host ? *with_host : *host,
                                   RunRequest{.draft = std::move(draft),
                                              .action = action,
                                              .selection_start = start,
                                              .selection_length = length},
                                   services());
    }
    RunOutcome run_steps(std::vector<Step> steps, Draft draft, std::size_t start = 0, std::size_t length = 0) {
        return run(action_of(std::move(steps)), std::move(draft), start, length);
    }

    // A run's state outside a run, for calling one step and looking at the
    // custom tags it leaves.
    RunState state_for(Draft draft, std::size_t start = 0, std::size_t length = 0) {
        RunState state{.context = new_template_context(std::move(draft)),
                       .outcome = {},
                       .store = store.get(),
                       .host = host.get(),
                       .services = &services()};
        state.context.selection_start = start;
        state.context.selection_length = length;
        return state;
    }

    std::vector<ActionLogEntry> log() { return quillery::testing::ok(read_action_log(*store, 100)); }

    TempDir dir;
    TzScope tz_{"UTC"};
    std::shared_ptr<Store> store;
    std::shared_ptr<HeadlessHost> host = std::make_shared<HeadlessHost>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<MemoryPasteboard> pasteboard = std::make_shared<MemoryPasteboard>();
    ScriptRunner script_runner;
    std::int64_t clock = 1'700'000'000'000;

private:
    std::shared_ptr<Pasteboard> previous_pasteboard_;
    ActionServices services_;
};

// A draft that was never stored.
inline Draft unsaved(std::string content) {
    Draft d = new_draft(content);
    d.created_at = d.modified_at = d.accessed_at = 1'600'000'000'000;
    return d;
}

// A step that inserts `text` at the draft's end.
inline Step insert_end(std::string text) {
    return Step::InsertText{.template_text = std::move(text), .position = InsertPosition::End};
}

}  // namespace quillery::testing
