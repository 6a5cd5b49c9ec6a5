#pragma once
// A script test runs against a real library in a temporary data folder, with
// HOME there too, TZ=UTC, an in-memory pasteboard, a recording opener and a
// host that records notices and answers prompts as told.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/host.hpp"
#include "actions/run.hpp"
#include "actions/services.hpp"
#include "pasteboard/pasteboard.hpp"
#include "script/script.hpp"
#include "script/testing.hpp"
#include "shell/opener.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "support/env_scope.hpp"
#include "support/temp_dir.hpp"
#include "support/tz_scope.hpp"
#include "template/template.hpp"

namespace quillery::testing {

class RecordingHost final : public ActionHost {
public:
    std::optional<PromptReply> prompt(PromptSpec request) override {
        prompts.push_back(std::move(request));
        return on_prompt ? on_prompt() : std::nullopt;
    }
    void message(std::string_view kind, std::string_view text) override {
        messages.push_back(std::string(kind) + ": " + std::string(text));
    }

    std::function<std::optional<PromptReply>()> on_prompt;
    std::vector<PromptSpec> prompts;
    std::vector<std::string> messages;
};

class ScriptTest : public ::testing::Test {
public:
    ScriptTest() : env_("QUILLERY_DATA_DIR", dir_.path().string()) {
        env_.set("HOME", (dir_.path() / "home").string());
        std::filesystem::create_directories(dir_.path() / "home");
        auto opened = open_store_at(dir_.path() / "drafts.sqlite");
        if (!opened) throw std::runtime_error(opened.error().long_form());
        store_ = std::make_shared<Store>(std::move(*opened));
    }
    void SetUp() override { previous_ = install_pasteboard(pasteboard_); }
    void TearDown() override { install_pasteboard(previous_); }

    static Draft draft_with(std::string content) {
        Draft d = new_draft(content);
        d.uuid = "0A1B2C3D-0000-4000-8000-000000000001";
        return d;
    }

    // A run's state over `draft` with the given selection (characters).
    RunState state_for(Draft draft, std::size_t start = 0, std::size_t length = 0) {
        RunState state{.context = new_template_context(std::move(draft))};
        state.context.selection_start = start;
        state.context.selection_length = length;
        state.store = store_.get();
        state.host = host_.get();
        state.services = &services_;
        return state;
    }

    // Runs `code` on `state`; the engine itself must not fail.
    ScriptOutcome run(std::string_view code, RunState& state) {
        auto outcome = run_script(code, state);
        if (!outcome) throw std::runtime_error(outcome.error().long_form());
        return std::move(*outcome);
    }

    // The failure of `code` run on a scratch draft ("" when it succeeded).
    std::string failure_of(std::string_view code) {
        RunState state = state_for(draft_with("text"));
        return run(code, state).failure.value_or("");
    }

    // The first log line of `code` run on `draft`: how tests read a native's answer.
    std::string logged(std::string_view code, Draft draft = draft_with("text")) {
        RunState state = state_for(std::move(draft));
        ScriptOutcome outcome = run(code, state);
        if (outcome.failure) return "failure: " + *outcome.failure;
        return outcome.log.empty() ? "<no log>" : outcome.log.front();
    }

    TempDir dir_;
    EnvScope env_;
    TzScope tz_{"UTC"};
    std::shared_ptr<Store> store_;
    std::shared_ptr<RecordingHost> host_ = std::make_shared<RecordingHost>();
    std::shared_ptr<RecordingOpener> opener_ = std::make_shared<RecordingOpener>();
    ActionServices services_{.opener = opener_};
    std::shared_ptr<MemoryPasteboard> pasteboard_ = std::make_shared<MemoryPasteboard>();

private:
    std::shared_ptr<Pasteboard> previous_;
};

// Shortens the script time limit for one test.
class TimeLimitScope {
public:
    explicit TimeLimitScope(std::chrono::milliseconds limit) { test_set_script_time_limit(limit); }
    ~TimeLimitScope() { test_set_script_time_limit(std::nullopt); }
};

}  // namespace quillery::testing
