// The server and the client over real loopback connections, with a fake main loop.

#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>

#include <gtest/gtest.h>

#include "ipc/client.hpp"
#include "ipc/launch.hpp"
#include "ipc/server.hpp"
#include "ipc/socket.hpp"
#include "ipc_fixture.hpp"

namespace quillery {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeLoop;
using testing::ok_reply;
using testing::raw_exchange;
using Clock = std::chrono::steady_clock;

// A file that can't be opened reads as empty text, which the caller then sees as a parse error.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the real server and client in one process, joined only by the rendezvous file at path_. A
// test that needs an app calls start, which fills info_ and loop_; a test about a missing or odd
// app leaves them alone and writes the file itself or not at all.
class IpcTest : public ::testing::Test {
protected:
    // Starts a server whose main loop answers with `answer`.
    void start(FakeLoop::Answer answer, std::chrono::milliseconds reply_wait = 5000ms) {
        // Short waits keep the tests of silent and slow clients quick. The reply wait stays long
        // unless a test is about late answers.
        IpcServerConfig config;
        config.rendezvous = path_;
        config.read_timeout = 300ms;
        config.send_timeout = 300ms;
        config.reply_wait = reply_wait;
        auto rx = start_ipc_server(waker_, config);
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_TRUE(rx) << rx.error().long_form();
        loop_.emplace(std::move(*rx), std::move(answer));
        // The file is read as soon as the server has started, without polling, so it must be
        // complete by the time start_ipc_server returns. The token and port used by the raw
        // connections come from here.
        auto info = deserialize_info(read_file(path_));
        ASSERT_TRUE(info);
        info_ = *info;
    }

    // The client waits longer than the server's own 300 ms limits and no less than its reply wait,
    // so in these tests the server's decision normally comes first.
    IpcClientConfig client() const {
        IpcClientConfig c;
        c.rendezvous = path_;
        c.read_timeout = 5000ms;
        c.launch_pause = 10ms;
        return c;
    }

    // Uses the token read by start, so it makes a valid request only after start has run.
    std::string line(const Req& req) const { return request_line(info_.token, req); }

    testing::TempDir dir_;
    // Built from dir_, which therefore has to be declared above it.
    fs::path path_ = dir_.path() / "ipc.json";
    std::shared_ptr<testing::CountingWaker> waker_ = std::make_shared<testing::CountingWaker>();
    Info info_;
    // Empty until start. Being the last member it is destroyed first, so the loop goes before the
    // waker and the temporary folder.
    std::optional<FakeLoop> loop_;
};

TEST_F(IpcTest, ARequestWithTheRightTokenReachesTheLoopAndIsAnswered) {
    // Echoes the uuid, so the reply proves that the argument arrived and not just the kind of
    // request.
    start([](const Req& r) -> std::optional<nlohmann::json> {
        if (auto* o = std::get_if<req::Open>(&r)) return nlohmann::json{{"ok", true}, {"uuid", o->uuid}};
        return ok_reply();
    });
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The server runs inside the test process, so the pid it publishes is our own.
    EXPECT_EQ(info_.pid, static_cast<std::uint32_t>(::getpid()));

    auto reply = ipc_send(req::Open{"ABC"}, client());
    ASSERT_TRUE(reply) << reply.error().long_form();
    EXPECT_EQ(*reply, (nlohmann::json{{"ok", true}, {"uuid", "ABC"}}));
    // The reply line is compact, keys in byte order, one line feed.
    EXPECT_EQ(raw_exchange(info_.port, line(req::Open{"é"})), "{\"ok\":true,\"uuid\":\"é\"}\n");
    ASSERT_EQ(loop_->seen().size(), 2u);
    EXPECT_EQ(std::get<req::Open>(loop_->seen()[0]).uuid, "ABC");
    // At least one wake for each of the two requests; extra wakes are allowed.
    EXPECT_GE(waker_->count.load(), 2);
}

TEST_F(IpcTest, APingIsAnsweredByTheServerWithoutReachingOrWakingTheLoop) {
    // The loop would answer with a refusal, so an ok reply can only have come from the server
    // itself.
    start([](const Req&) { return std::optional(nlohmann::json{{"ok", false}, {"error", "the loop was asked"}}); });
    EXPECT_EQ(raw_exchange(info_.port, line(req::Ping{})), "{\"ok\":true}\n");
    auto reply = ipc_send(req::Ping{}, client());
    ASSERT_TRUE(reply) << reply.error().long_form();
    EXPECT_EQ(*reply, ok_reply());
    EXPECT_TRUE(loop_->seen().empty());
    EXPECT_EQ(waker_->count.load(), 0);
}

TEST_F(IpcTest, TheLineLimitCountsTheLineFeed) {
    start([](const Req&) { return std::optional(ok_reply()); });
    // Builds a valid request of exactly `total` bytes, line feed included, by filling an unused
    // member with what the head and tail leave over.
    auto padded = [&](std::size_t total) {
        const std::string head = "{\"token\":\"" + info_.token + "\",\"cmd\":\"focus\",\"pad\":\"";
        const std::string tail = "\"}\n";
        return head + std::string(total - head.size() - tail.size(), 'x') + tail;
    };
    const std::string exact = padded(MAX_REQUEST_LINE);
    ASSERT_EQ(exact.size(), 1048576u);
    EXPECT_EQ(raw_exchange(info_.port, exact), "{\"ok\":true}\n");
    // One byte over the limit ends the connection without a reply, and the count below shows that
    // the loop never saw the request.
    EXPECT_EQ(raw_exchange(info_.port, padded(MAX_REQUEST_LINE + 1)), "");
    EXPECT_EQ(loop_->seen().size(), 1u);
}

TEST_F(IpcTest, RejectedLinesAllGetTheSameUnauthorizedReply) {
    start([](const Req&) { return std::optional(ok_reply()); });
    std::string wrong = info_.token;
    // Only the last of the 48 digits differs, so a comparison that stopped early would let this
    // token through.
    wrong[47] = wrong[47] == '0' ? '1' : '0';
    // Wrong tokens, a right token with an unknown command, text after the object, text that isn't
    // JSON and an empty stream share one reply, so the client can't tell which check failed.
    const std::string lines[] = {
        request_line(wrong, req::Focus{}),
        request_line(info_.token.substr(0, 47), req::Focus{}),
        "{\"token\":\"" + info_.token + "\",\"cmd\":\"quit\"}\n",
        "{\"token\":\"" + info_.token + "\",\"cmd\":\"focus\"} 1\n",
        "not json\n",
        "",  // the client closed its sending side without a byte
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l);
        EXPECT_EQ(raw_exchange(info_.port, l), UNAUTHORIZED_REPLY);
    }
    EXPECT_TRUE(loop_->seen().empty());
    // A line ended by the end of the stream instead of a line feed is read.
    std::string no_lf = line(req::Focus{});
    // Removes the line feed; the end of the sending side then has to end the line.
    no_lf.pop_back();
    EXPECT_EQ(raw_exchange(info_.port, no_lf), "{\"ok\":true}\n");
    // Bytes that are not UTF-8 get no reply at all.
    EXPECT_EQ(raw_exchange(info_.port, "{\"token\":\"\xff\"}\n"), "");
}

TEST_F(IpcTest, TheClientSeesARefusalButNeverTheToken) {
    start([](const Req&) { return std::optional(nlohmann::json{{"ok", false}, {"error", "no such draft"}}); });
    auto refused = ipc_send(req::Open{"X"}, client());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().long_form(), "no such draft");
    EXPECT_TRUE(refused.error().is(ErrorKind::Refused));

    // A rendezvous file whose token is wrong: the reply is "unauthorized".
    Info forged = info_;
    // As long as a real token, so it is the content that fails and not the length. Rewriting the
    // file changes what the client sends, while the running server keeps its own token.
    forged.token = std::string(48, 'a');
    ASSERT_TRUE(write_rendezvous(path_, forged));
    auto unauthorized = ipc_send(req::Focus{}, client());
    ASSERT_FALSE(unauthorized);
    EXPECT_EQ(unauthorized.error().long_form(), "unauthorized");
    EXPECT_TRUE(unauthorized.error().is(ErrorKind::Refused));
    // Neither the token that was sent nor the one the server expects may turn up in a message
    // shown to the user.
    EXPECT_EQ(unauthorized.error().long_form().find(forged.token), std::string::npos);
    EXPECT_EQ(unauthorized.error().long_form().find(info_.token), std::string::npos);
}

TEST_F(IpcTest, ASilentClientHoldsTheServerNoLongerThanTheReadTimeout) {
    start([](const Req&) { return std::optional(ok_reply()); });
    // Connects first and sends nothing, so the request below has to get past a connection that is
    // already open.
    const int silent = testing::raw_connect(info_.port);
    ASSERT_GE(silent, 0);
    const auto before = Clock::now();
    auto reply = ipc_send(req::Focus{}, client());
    const auto took = Clock::now() - before;
    ASSERT_TRUE(reply) << reply.error().long_form();
    // Well above the 300 ms read timeout and below the client's own 5 s, which leaves room for a
    // slow machine.
    EXPECT_LT(took, 3s);
    // The silent client was dropped without a reply.
    EXPECT_EQ(testing::raw_read_all(silent), "");
    ::close(silent);
}

TEST_F(IpcTest, ATrickleOfBytesDoesNotExtendTheReadTimeout) {
    start([](const Req&) { return std::optional(ok_reply()); });
    const int slow = testing::raw_connect(info_.port);
    ASSERT_GE(slow, 0);
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        // A byte every 50 ms comes well within the 300 ms timeout. If each byte restarted that
        // timeout, the connection could last the full 100 * 50 ms = 5 s and the 2 s limit below
        // would fail.
        for (int i = 0; i < 100 && !done; ++i) {  // up to 5 seconds of one byte every 50 ms
            testing::raw_send(slow, " ");
            std::this_thread::sleep_for(50ms);
        }
    });
    std::this_thread::sleep_for(20ms);
    const auto before = Clock::now();
    auto reply = ipc_send(req::Focus{}, client());
    EXPECT_LT(Clock::now() - before, 2s);
    // An EXPECT rather than an ASSERT: leaving the test here would destroy a thread that is still
    // joinable, which ends the process.
    EXPECT_TRUE(reply);
    // The thread has to be stopped and joined before the socket is closed, or it could send on a
    // descriptor that no longer belongs to it.
    done = true;
    trickle.join();
    ::close(slow);
}

TEST_F(IpcTest, ALateOrMissingAnswerIsReportedAndTheRequestStillRuns) {
    std::atomic<int> calls{0};
    start(
        [&](const Req& r) -> std::optional<nlohmann::json> {
            ++calls;
            if (std::holds_alternative<req::Capture>(r)) return std::nullopt;  // dropped unanswered
            // Twice the reply wait of 200 ms, so the server gives up while the loop is still busy
            // with the request.
            std::this_thread::sleep_for(400ms);
            return ok_reply();
        },
        200ms);
    EXPECT_EQ(raw_exchange(info_.port, line(req::Focus{})), NO_ANSWER_REPLY);
    // Reaches the loop only after the first request's 400 ms are over. Whether the wait runs out
    // or the loop drops the request first, the client gets the same line.
    EXPECT_EQ(raw_exchange(info_.port, line(req::Capture{})), NO_ANSWER_REPLY);
    auto r = ipc_send(req::Focus{}, client());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().long_form(), "the app didn't answer");
    // The last answer is still running when the client gives up. Roughly, the first request keeps
    // the loop busy from 0 to 400 ms and the third from 400 to 800 ms, with its error at 600 ms,
    // so 500 ms more covers the rest.
    std::this_thread::sleep_for(500ms);
    // Giving up on an answer doesn't cancel the request: the three that were sent have run.
    EXPECT_EQ(calls.load(), 3);
}

TEST_F(IpcTest, TheServerEndsWhenTheLoopDropsItsQueue) {
    start([](const Req&) { return std::optional(ok_reply()); });
    // Destroys the loop together with the receiving end of the queue that start moved into it.
    loop_.reset();
    const auto give_up = Clock::now() + 5s;
    // Requests that arrive meanwhile fail one way or another, then the port is closed.
    auto refused = [](const Result<nlohmann::json>& r) {
        return !r && r.error().message() == "the app isn't running";
    };
    Result<nlohmann::json> r = ipc_send(req::Focus{}, client());
    // The server may need a moment to end, and until then a request can fail in other ways. The
    // deadline keeps a server that never ends from hanging the test; the checks after the loop
    // then fail.
    while (!refused(r) && Clock::now() < give_up) {
        std::this_thread::sleep_for(20ms);
        r = ipc_send(req::Focus{}, client());
    }
    // Gone for good: the port refuses connections.
    for (int i = 0; i < 3; ++i) {
        r = ipc_send(req::Focus{}, client());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "the app isn't running");
    }
}

TEST_F(IpcTest, ClientErrorsWithoutAUsableApp) {
    // No rendezvous file.
    auto missing = ipc_send(req::Focus{}, client());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "the app isn't running");
    // Two links: the plain statement for the user and the cause beneath it.
    EXPECT_EQ(missing.error().chain().size(), 2u);
    // Every app that could not be reached reads as not found: the one case
    // in which starting the app is safe.
    EXPECT_TRUE(missing.error().is(ErrorKind::NotFound));

    // A garbled file: the reader's error, not "isn't running".
    std::ofstream(path_) << "{\"port\":";
    auto garbled = ipc_send(req::Focus{}, client());
    ASSERT_FALSE(garbled);
    EXPECT_NE(garbled.error().message(), "the app isn't running");
    // The text stops after the colon, so the reader runs out of input.
    EXPECT_NE(garbled.error().message().find("EOF"), std::string::npos) << garbled.error().message();
    EXPECT_TRUE(garbled.error().is(ErrorKind::NotFound));

    // A stale file naming a closed port.
    std::uint16_t port = 0;
    { auto l = ipc_detail::listen_loopback(port); ASSERT_TRUE(l); }
    // Port 0 above let the system pick a free port, and the listener was closed at the end of its
    // block. The file now names a port on which nobody listens.
    ASSERT_TRUE(write_rendezvous(path_, Info{port, make_token(), 1}));
    const auto before = Clock::now();
    auto stale = ipc_send(req::Focus{}, client());
    // A refused connection has to fail at once and not use up the 5 s read timeout.
    EXPECT_LT(Clock::now() - before, 800ms);
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().message(), "the app isn't running");
    EXPECT_TRUE(stale.error().is(ErrorKind::NotFound));
}

TEST_F(IpcTest, ClientErrorsFromAPeerThatMisbehaves) {
    std::uint16_t port = 0;
    // The test plays the app itself: it owns the listening socket and writes the rendezvous file
    // that leads the client there.
    auto listener = ipc_detail::listen_loopback(port);
    ASSERT_TRUE(listener);
    ASSERT_TRUE(write_rendezvous(path_, Info{port, make_token(), 1}));
    auto config = client();
    config.read_timeout = 200ms;

    // A peer that takes one connection, reads the request, then answers
    // `answer` (or, with nothing, waits until the client gives up).
    auto exchange_with = [&](std::optional<std::string> answer) {
        // The peer needs its own thread because ipc_send blocks until it has a reply or an error.
        // Joining before the return ends the use of the captured variables.
        std::thread peer([&] {
            ipc_detail::Fd conn(::accept(listener->get(), nullptr, nullptr));
            char buf[256];
            (void)::recv(conn.get(), buf, sizeof buf, 0);
            if (answer) {
                testing::raw_send(conn.get(), *answer);
            } else {
                (void)::recv(conn.get(), buf, sizeof buf, 0);
            }
        });
        auto r = ipc_send(req::Focus{}, config);
        peer.join();
        return r;
    };

    // Never answers: the read times out with the system's error.
    auto silent = exchange_with(std::nullopt);
    ASSERT_FALSE(silent);
    // long_form equals the system's text exactly, so no message of our own is wrapped around a
    // timeout.
    EXPECT_EQ(silent.error().long_form(), std::strerror(ETIMEDOUT));
    EXPECT_TRUE(silent.error().is(ErrorKind::Io));

    // Closes without a reply, or answers with something that is not JSON.
    for (std::string answer : {"", "nope\n"}) {
        // An empty answer sends nothing and closes the connection when the peer's descriptor goes
        // out of scope. Silence followed by a close and text that isn't JSON give the same outer
        // message.
        auto bad = exchange_with(answer);
        ASSERT_FALSE(bad);
        EXPECT_EQ(bad.error().message(), "bad reply from the app");
        EXPECT_EQ(bad.error().chain().size(), 2u);
        EXPECT_TRUE(bad.error().is(ErrorKind::InvalidInput));
    }
}

TEST_F(IpcTest, SendOrLaunchReturnsARefusalAtOnceWithoutLaunching) {
    start([](const Req&) { return std::optional(nlohmann::json{{"ok", false}}); });
    int launches = 0;
    auto r = ipc_send_or_launch(req::Url{"quillery://create?text=a"}, client(), [&]() -> Result<void> {
        ++launches;
        return {};
    });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().long_form(), "the app refused");
    // A refusal proves that the app is running, so a launch would be pointless. The single request
    // seen below shows that it isn't sent again either.
    EXPECT_EQ(launches, 0);
    EXPECT_EQ(loop_->seen().size(), 1u);
}

TEST_F(IpcTest, SendOrLaunchStartsAMissingAppOnceAndWaitsForIt) {
    int launches = 0;
    std::thread late_app;
    // The app comes 100 ms after the launch; on a loaded machine it can take
    // more than the 50 attempts of 10 ms the fixture's client waits.
    auto config = client();
    // Allows at least 1000 * 10 ms = 10 s; the loop ends as soon as the app answers.
    config.launch_attempts = 1000;
    auto r = ipc_send_or_launch(req::Focus{}, config, [&]() -> Result<void> {
        ++launches;
        // The launcher returns at once and the app appears later on another thread, like a real
        // program that is still starting up.
        late_app = std::thread([&] {
            std::this_thread::sleep_for(100ms);
            start([](const Req&) { return std::optional(ok_reply()); });
        });
        return {};
    });
    // start writes loop_ and info_ on that thread, so the join has to come before they are read.
    // It also has to come before the ASSERT, since leaving with a joinable thread would end the
    // process.
    late_app.join();
    ASSERT_TRUE(r) << r.error().long_form();
    EXPECT_EQ(launches, 1);
    // The failed attempts before the app was up left nothing behind: the request arrived once.
    EXPECT_EQ(loop_->seen().size(), 1u);
}

TEST_F(IpcTest, SendOrLaunchGivesUpAfterItsAttempts) {
    int launches = 0;
    auto config = client();
    const auto before = Clock::now();
    auto r = ipc_send_or_launch(req::Focus{}, config, [&]() -> Result<void> {
        ++launches;
        return {};
    });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().long_form(), "the app didn't start");
    EXPECT_EQ(launches, 1);
    // The pause is kept for each attempt, here 50 * 10 ms = 500 ms in all, while the launcher
    // itself is called once.
    EXPECT_GE(Clock::now() - before, config.launch_pause * config.launch_attempts);

    // A launch that fails is the answer, without attempts.
    auto failed = ipc_send_or_launch(req::Focus{}, config, [] { return Result<void>(fail("cannot start")); });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().long_form(), "cannot start");
}

TEST(RemoveRendezvous, IgnoresAMissingFile) {
    testing::TempDir dir;
    const auto path = dir.path() / "ipc.json";
    // The first call has nothing to delete and must not throw; the second one deletes the file.
    ipc_remove_rendezvous(path);
    std::ofstream(path) << "{}";
    ipc_remove_rendezvous(path);
    EXPECT_FALSE(fs::exists(path));
}

TEST(SpawnDetached, StartsAProgramInItsOwnSessionAndLeavesNoChild) {
    testing::TempDir dir;
    const auto out = dir.path() / "out";
    // The shell writes its pid, its session id (field 6 of its stat entry) and the target of its
    // standard output. $$ stays the pid of the main shell inside the substitutions, so readlink
    // sees that shell's output and not the pipe of the substitution. The move at the end makes the
    // file appear only when it is complete.
    auto r = spawn_detached({"/bin/sh", "-c",
                             "echo $$ $(cut -d' ' -f6 /proc/$$/stat) $(readlink /proc/$$/fd/1) > " +
                                 out.string() + ".tmp && mv " + out.string() + ".tmp " + out.string()});
    ASSERT_TRUE(r) << r.error().long_form();
    // The intermediate child was reaped; the program itself is not our child.
    errno = 0;
    // With no children at all waitpid fails with ECHILD; an unreaped child would give 0 or its pid
    // instead.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    const auto give_up = Clock::now() + 5s;
    while (!fs::exists(out) && Clock::now() < give_up) std::this_thread::sleep_for(10ms);
    std::ifstream in(out);
    pid_t pid = 0, sid = 0;
    std::string stdout_target;
    in >> pid >> sid >> stdout_target;
    // A session id other than ours shows that the program has left the session of the test.
    EXPECT_NE(sid, ::getsid(0));
    EXPECT_NE(pid, sid);  // not a session leader: it can never take a terminal
    EXPECT_EQ(stdout_target, "/dev/null");

    // A failure to start the program has to travel back to the caller even though the program
    // isn't its direct child.
    auto missing = spawn_detached({(dir.path() / "no-such-program").string()});
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().long_form().find(std::strerror(ENOENT)), std::string::npos);
}

}  // namespace
}  // namespace quillery
