#pragma once
// A tool test: a fresh data folder (QUILLERY_DATA_DIR, so the audit log and
// the rendezvous file land there), its library, TZ=UTC, an in-memory
// pasteboard, an opener that records, and a launcher that starts nothing but
// counts. No app runs unless the test starts a FakeApp at rendezvous().

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/uuid.hpp"
#include "mcp/tool_env.hpp"
#include "mcp/tools.hpp"
#include "pasteboard/pasteboard.hpp"
#include "shell/opener.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "support/env_scope.hpp"
#include "support/temp_dir.hpp"
#include "support/tz_scope.hpp"

namespace quillery::testing {

using nlohmann::json;

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_pasteboard_ = install_pasteboard(pasteboard);
        auto opened = open_store_at(dir.path() / "drafts.sqlite");
        ASSERT_TRUE(opened) << opened.error().long_form();
        store = std::make_shared<Store>(std::move(*opened));
        store->set_clock([this] { return clock; });

        env.ipc.rendezvous = rendezvous();
        env.ipc.connect_timeout = std::chrono::milliseconds(300);
        env.ipc.read_timeout = std::chrono::milliseconds(5000);
        env.ipc.launch_pause = std::chrono::milliseconds(1);
        env.ipc.launch_attempts = 3;
        env.launch = [this]() -> Result<void> {
            ++launches;
            return fail("no app in tests");
        };
        env.services = ActionServices{.opener = opener};
    }
    void TearDown() override { install_pasteboard(previous_pasteboard_); }

    std::filesystem::path rendezvous() const { return dir.path() / "ipc.json"; }

    Result<json> call(std::string_view tool, const json& args = json::object()) {
        return call_mcp_tool(store, tool, args, env);
    }
    // The value of a call that must succeed.
    json ok(std::string_view tool, const json& args = json::object()) {
        auto value = call(tool, args);
        EXPECT_TRUE(value) << tool << ": " << value.error().long_form();
        return value ? *value : json();
    }
    // The long form of the error of a call that must fail.
    std::string error(std::string_view tool, const json& args = json::object()) {
        auto value = call(tool, args);
        EXPECT_FALSE(value) << tool << " succeeded: " << (value ? value->dump() : "");
        return value ? std::string() : value.error().long_form();
    }

    // A stored draft with all times at the clock.
    Draft put(const std::string& content, std::vector<std::string> tags = {}, Folder folder = Folder::Inbox,
              bool flagged = false) {
        Draft d = new_draft(content);
        d.tags = std::move(tags);
        d.folder = folder;
        d.flagged = flagged;
        d.created_at = d.modified_at = d.accessed_at = clock;
        auto saved = save_draft(*store, d);
        EXPECT_TRUE(saved) << saved.error().long_form();
        return d;
    }
    Draft stored(const std::string& uuid) {
        auto d = load_draft(*store, uuid);
        EXPECT_TRUE(d && *d) << "no draft " << uuid;
        return d && *d ? **d : Draft{};
    }

    Action store_action(std::string name, std::vector<Step> steps) {
        Action a;
        a.uuid = new_uuid();
        a.name = std::move(name);
        a.steps = std::move(steps);
        auto saved = save_action(*store, a);
        EXPECT_TRUE(saved) << saved.error().long_form();
        return a;
    }

    // The audit file's lines as {label, detail}; the time field is checked
    // by the audit log's own tests.
    std::vector<std::pair<std::string, json>> audit() const {
        std::vector<std::pair<std::string, json>> out;
        std::ifstream in(dir.path() / "mcp-audit.log");
        for (std::string line; std::getline(in, line);) {
            const auto first = line.find(' ');
            const auto second = line.find(' ', first + 1);
            out.emplace_back(line.substr(first + 1, second - first - 1), json::parse(line.substr(second + 1)));
        }
        return out;
    }

    TempDir dir;
    EnvScope data_dir{"QUILLERY_DATA_DIR", dir.path().string()};
    TzScope tz{"UTC"};
    std::int64_t clock = 1'700'000'000'000;
    std::shared_ptr<Store> store;
    std::shared_ptr<MemoryPasteboard> pasteboard = std::make_shared<MemoryPasteboard>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    McpToolEnv env;
    int launches = 0;

private:
    std::shared_ptr<Pasteboard> previous_pasteboard_;
};

}  // namespace quillery::testing
