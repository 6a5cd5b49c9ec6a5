/*
 * Drives the per-frame hook app_logic and the exit hook app_on_exit on the fixture's app. The
 * first group queues IPC requests on a channel, runs a frame and reads the replies without
 * waiting, so a request has to be queued before the frame that should answer it. The second group
 * changes the open draft, the settings or a capture, runs the exit, then looks at the library
 * through the separate store other() and at the files beside it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "app/capture.hpp"
#include "app/hooks.hpp"
#include "app/url_command.hpp"
#include "app_fixture.hpp"
#include "ipc/server.hpp"
#include "store/draft_store.hpp"
#include "store/settings_store.hpp"
#include "store/versions.hpp"
#include "app/open_draft.hpp"

using namespace quillery;
using namespace quillery::testing;
using nlohmann::json;

namespace {

class LogicHookTest : public AppTest {
protected:
    // Queues a request as the IPC server would; the reply arrives on the returned end.
    Receiver<json> queue(Req request) {
        // The channel is made on the first request and its receiving end moves into the app. Later
        // calls reuse the sender: a new channel would replace the app's receiver, and with it any
        // requests still queued.
        if (!requests_) {
            auto [tx, rx] = make_channel<IpcRequest>();
            requests_ = std::move(tx);
            app().ipc_requests = std::move(rx);
        }
        // The test reads a reply only after the frame has returned, on the same thread, so the
        // reply has to be able to sit in the channel until then.
        auto [reply_tx, reply_rx] = make_channel<json>(1);
        requests_->send(IpcRequest{std::move(request), std::move(reply_tx)});
        // A structured binding is not moved implicitly on return, hence the explicit move.
        return std::move(reply_rx);
    }
    // Doesn't wait: a reply that the frames run so far have not sent is a test failure, and a null
    // value is returned instead of reading an empty optional.
    static json reply(Receiver<json>& end) {
        auto value = end.try_receive();
        EXPECT_TRUE(value) << "no reply in this frame";
        return value.value_or(json());
    }

private:
    // Empty until the first queue(), then kept for the whole test so that one channel serves all
    // its frames.
    std::optional<Sender<IpcRequest>> requests_;
};

TEST_F(LogicHookTest, RequestsQueuedBeforeAFrameAreAllAnsweredInOrder) {
    auto first = queue(req::Focus{});
    auto second = queue(req::Focus{});
    window.minimised = true;
    window.visible = false;
    app_logic(app());
    EXPECT_EQ(reply(first), json({{"ok", true}}));
    EXPECT_EQ(reply(second), json({{"ok", true}}));
    EXPECT_EQ(window.focus_requests, 2);
    EXPECT_TRUE(window.visible);
    EXPECT_FALSE(window.minimised);
}

TEST_F(LogicHookTest, OpenAnswersOkAlsoForAMissingDraft) {
    const std::string uuid = stored_draft("Somewhere");
    // The missing draft is asked for first, so the last check also shows that it doesn't keep the
    // next request from opening its draft.
    auto missing = queue(req::Open{"00000000-0000-4000-8000-000000000000"});
    auto present = queue(req::Open{uuid});
    app_logic(app());
    EXPECT_EQ(reply(missing), json({{"ok", true}}));
    EXPECT_EQ(reply(present), json({{"ok", true}}));
    EXPECT_EQ(app().draft.uuid, uuid);
}

TEST_F(LogicHookTest, CaptureKeepsAnOpenCaptureAndAReleaseNeverOpensIt) {
    auto opened = queue(req::Capture{});
    app_logic(app());
    EXPECT_EQ(reply(opened), json({{"ok", true}}));
    ASSERT_TRUE(app().capture);
    // Marks this capture: a fresh one put in its place would lose the text.
    app().capture->text = "half a thought";

    auto again = queue(req::Capture{});
    // The flag is shared with the registration, so the test can see the frame clear it. Press and
    // IPC request meet in the same frame, with the capture already open.
    auto pressed = std::make_shared<std::atomic<bool>>(true);
    app().hotkey = HotkeyRegistration{nullptr, pressed};
    app_logic(app());
    EXPECT_EQ(app().capture->text, "half a thought");
    EXPECT_FALSE(pressed->load()) << "the press is taken once";

    app().capture.reset();
    app_logic(app());  // nothing pressed since
    EXPECT_FALSE(app().capture);
}

TEST_F(LogicHookTest, UrlCommands) {
    app().draft.content = "Title\nbody";
    // The title comes from the first line, so "Title\nbody" gives "Title". A missing key would
    // read as "" and fail the comparison.
    auto report = queue(req::Url{"quillery://getCurrentDraft"});
    auto unknown = queue(req::Url{"quillery://GET"});
    auto foreign = queue(req::Url{"https://example.com/"});
    app_logic(app());
    EXPECT_EQ(reply(report).value("title", ""), "Title");
    EXPECT_EQ(reply(unknown), json({{"ok", false}, {"error", "unknown action GET"}}));
    EXPECT_EQ(reply(foreign), json({{"ok", false}, {"error", "not a quillery:// URL"}}));
}

TEST_F(LogicHookTest, AReplyNobodyWaitsForIsDropped) {
    {
        // The receiver dies at the end of this block, so the frame answers into a channel with no
        // one at the other end.
        auto gone = queue(req::Current{});
    }
    app_logic(app());  // must not fail or block
    SUCCEED();
}

class ExitHookTest : public AppTest {
protected:
    std::filesystem::path rendezvous() const { return library().parent_path() / "ipc.json"; }
    // The long default budget leaves room for a slow machine; the tests that hold the library
    // locked pass a short one, as their lock outlasts the exit whatever the budget.
    void exit_app(std::chrono::milliseconds budget = std::chrono::milliseconds(30'000)) {
        app_on_exit(app(), {.rendezvous = rendezvous(), .save_budget = budget,
                            .report = [this](const std::string& line) { reported.push_back(line); }});
    }
    std::vector<std::string> reported;
};

TEST_F(ExitHookTest, AStoredDraftClearedToWhiteSpaceIsDeleted) {
    const std::string uuid = stored_draft("Soon gone");
    open_draft_by_uuid(app(), uuid);
    app().draft.content = "  \n ";
    // The content is assigned directly, so the unsaved change has to be marked by hand.
    app().dirty = true;
    exit_app();
    EXPECT_FALSE(stored(uuid));
}

TEST_F(ExitHookTest, AStoredDraftHasItsNewestVersionSealedWithTheCurrentText) {
    const std::string uuid = stored_draft("First");
    open_draft_by_uuid(app(), uuid);
    app().draft.content = "First, then more";
    app().dirty = true;
    exit_app();
    auto versions = ok(draft_versions(other(), uuid));
    ASSERT_FALSE(versions.empty());
    // Versions come newest first, so front() is the one the exit sealed.
    EXPECT_EQ(versions.front().content, "First, then more");
    EXPECT_EQ(stored(uuid)->content, "First, then more");
}

TEST_F(ExitHookTest, LastSeenSettingsAndTheRendezvousFile) {
    app().settings.zoom = 1.4f;
    { std::ofstream(rendezvous()) << "{}"; }
    exit_app();
    const auto last_seen = ok(get_setting(other(), "last_seen"));
    ASSERT_TRUE(last_seen);
    // Checked apart from the digits, because all_of is true for an empty string.
    EXPECT_FALSE(last_seen->empty());
    EXPECT_TRUE(std::all_of(last_seen->begin(), last_seen->end(), [](char c) { return c >= '0' && c <= '9'; }));
    EXPECT_FLOAT_EQ(load_settings(other()).zoom, 1.4f);
    EXPECT_FALSE(std::filesystem::exists(rendezvous()));
    // Without a rendezvous file (the server never started) the exit still ends well.
    exit_app();
    EXPECT_FALSE(std::filesystem::exists(rendezvous()));
}

TEST_F(ExitHookTest, WithTheLibraryLockedThroughoutTheTextLandsInAFile) {
    app().draft.content = "Typed while another process held the library";
    app().dirty = true;
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so the app's own store can't write until
    // the ROLLBACK after the exit.
    ASSERT_TRUE(other().exec("BEGIN IMMEDIATE"));
    exit_app(std::chrono::milliseconds(300));
    ASSERT_TRUE(other().exec("ROLLBACK"));
    const auto file = library().parent_path() / ("unsaved-" + app().draft.uuid + ".txt");
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Typed while another process held the library");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find(file.string()), std::string::npos);
    // The mask keeps the nine permission bits, which must be exactly 0600: a read bit for group or
    // others fails the test.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ExitHookTest, AQuickCaptureStillNotStoredLandsInAFile) {
    app().test_capture_lock_wait = std::chrono::milliseconds(300);
    // Locked before the save starts, so the capture's write can't finish ahead of the exit.
    ASSERT_TRUE(other().exec("BEGIN IMMEDIATE"));
    app().capture = CaptureState{};
    app().capture->text = "Captured while the library was held";
    finish_capture_frame(app(), {.save = true});
    ASSERT_TRUE(app().capture_write);
    exit_app(std::chrono::milliseconds(300));  // the write is still in flight
    ASSERT_TRUE(other().exec("ROLLBACK"));
    // The capture must still be there after the exit, since its uuid names the file looked for
    // next.
    ASSERT_TRUE(app().capture);
    const auto file = library().parent_path() / ("unsaved-capture-" + app().capture->draft_uuid + ".txt");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Captured while the library was held");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find(file.string()), std::string::npos);
}

}  // namespace
