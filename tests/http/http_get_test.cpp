/*
 * Runs http_get against a loopback server and checks redirects, the body cap, the deadline and the
 * refusal of plain http. The fixture's plain() builds a request the server can answer, and chain()
 * supplies a countdown of redirects whose length is set by the starting path. The checks keep
 * three results apart: no reply at all, a reply with a body error, and a complete reply.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "http/http_get.hpp"
#include "http/loopback_server.hpp"
#include "support/env_scope.hpp"

using namespace quillery;
using quillery::testing::closed_port;
using quillery::testing::EnvScope;
using quillery::testing::LoopbackServer;
using quillery::testing::ReceivedRequest;

namespace {

// googletest makes a new fixture object for each test, so the environment setting is in place
// before the test body sends anything.
class HttpGetTest : public ::testing::Test {
protected:
    EnvScope no_proxy{"no_proxy", "*"};

    // A GET over plain http (the loopback server speaks no TLS).
    HttpGet plain(const std::string& url) {
        HttpGet get{.url = url, .user_agent = "Test/1"};
        get.https_only = false;
        return get;
    }
};

// /hop/N redirects to /hop/N-1 until /hop/0, which answers "landed".
LoopbackServer::Handler chain() {
    // Cuts off the five characters of "/hop/" and counts down, so "/hop/3" sends the client to
    // "/hop/2". The Location is a bare path, which the client has to resolve against the server's
    // address. A target without a number there would make std::stoi throw.
    return [](const ReceivedRequest& r) {
        if (r.target == "/hop/0") return LoopbackServer::response(200, "landed");
        const int n = std::stoi(r.target.substr(5));
        return LoopbackServer::response(302, "moving", {{"Location", "/hop/" + std::to_string(n - 1)}});
    };
}

TEST_F(HttpGetTest, RedirectsAreFollowedOnlyAsTheCallerSaysAndAtMostItsLimit) {
    LoopbackServer server(chain());
    struct Case {
        int start, max_redirects;
        bool follow;
        long status;
        std::string body;
        int redirects;
    };
    // With start 4 and limit 3 the client goes from 4 to 3, 2 and 1; the answer of /hop/1 is
    // itself a redirect and comes back as the reply, with status 302 and body "moving".
    const Case cases[] = {
        {3, 3, true, 200, "landed", 3},  // exactly the limit
        {4, 3, true, 302, "moving", 3},  // the fourth is the final response
        {2, 3, false, 302, "moving", 0},  // the caller declines: final at once
        {2, 0, true, 302, "moving", 0},  // no redirects allowed
    };
    for (const Case& c : cases) {
        // Makes a distinct number for each case: 33, 43, 23 and 20.
        SCOPED_TRACE(c.start * 10 + c.max_redirects);
        HttpGet get = plain(server.base() + "/hop/" + std::to_string(c.start));
        get.max_redirects = c.max_redirects;
        std::vector<std::string> asked;
        get.follow = [&](std::string_view target) {
            // Copies the target into a string, since the view need not outlive the callback.
            asked.emplace_back(target);
            return c.follow;
        };
        auto reply = http_get(get);
        ASSERT_TRUE(reply) << reply.error().long_form();
        EXPECT_EQ(reply->status, c.status);
        EXPECT_EQ(reply->body, c.body);
        EXPECT_EQ(reply->redirects, c.redirects);
        EXPECT_FALSE(reply->body_error);
        // Leaves open whether the callback is asked when no redirects are allowed. If it was
        // asked, the first target must be the full address, not the bare path from the Location
        // header.
        if (!asked.empty()) {
            EXPECT_EQ(asked[0], server.base() + "/hop/" + std::to_string(c.start - 1));
        }
    }
    // The server is shared by the cases, so its first request is the first one of the first case.
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].header("user-agent"), "Test/1");
}

TEST_F(HttpGetTest, ABodyPastTheCapIsABodyErrorAndOneAtTheCapIsNot) {
    LoopbackServer server([](const ReceivedRequest& r) {
        return LoopbackServer::response(200, std::string(r.target == "/big" ? 70000 : 65536, 'x'));
    });
    HttpGet get = plain(server.base() + "/big");
    get.max_body = 65536;
    auto big = http_get(get);
    ASSERT_TRUE(big) << big.error().long_form();
    EXPECT_EQ(big->status, 200);
    // Going past the cap leaves the reply itself valid with its status; just the body carries the
    // error. This must be an ASSERT because the next line dereferences it.
    ASSERT_TRUE(big->body_error);
    EXPECT_EQ(big->body_error->message(), "the body is larger than 65536 bytes");

    // Keeps the cap of 65536 and asks for exactly that many bytes, which shows that the limit is
    // inclusive.
    get.url = server.base() + "/fits";
    auto fits = http_get(get);
    ASSERT_TRUE(fits);
    EXPECT_FALSE(fits->body_error);
    EXPECT_EQ(fits->body.size(), 65536u);
}

TEST_F(HttpGetTest, OneDeadlineBoundsEveryHop) {
    // Each hop takes 150 ms; three of them cannot fit in 400 ms.
    LoopbackServer server([](const ReceivedRequest& r) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return chain()(r);
    });
    // The whole chain needs four requests, or 600 ms, while each alone stays below 400 ms. A
    // deadline counted afresh for each request would therefore let it succeed. Three redirects are
    // just enough for /hop/3, so the redirect limit cannot be what ends it.
    HttpGet get = plain(server.base() + "/hop/3");
    get.deadline = std::chrono::milliseconds(400);
    get.max_redirects = 3;
    get.follow = [](std::string_view) { return true; };
    const auto start = std::chrono::steady_clock::now();
    auto reply = http_get(get);
    EXPECT_FALSE(reply);
    EXPECT_TRUE(reply.error().is(ErrorKind::Io));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(HttpGetTest, NothingArrivingIsAnErrorAndHttpsOnlyRefusesHttp) {
    auto refused = http_get(plain("http://127.0.0.1:" + std::to_string(closed_port()) + "/"));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(ErrorKind::Io));
    // Leaves out the first letter so that both "Connect" and "connect" match.
    EXPECT_NE(refused.error().message().find("onnect"), std::string::npos) << refused.error().message();

    LoopbackServer server(chain());
    // This address would answer 200 at once, so the refusal must come from https_only, and the
    // empty request list shows that it comes before anything is sent.
    HttpGet get = plain(server.base() + "/hop/0");
    get.https_only = true;
    EXPECT_FALSE(http_get(get));
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpReasonPhrase, StandardPhrasesAndNone) {
    EXPECT_EQ(http_reason_phrase(301), "Moved Permanently");
    EXPECT_EQ(http_reason_phrase(503), "Service Unavailable");
    // A code without a standard phrase gives an empty string.
    EXPECT_EQ(http_reason_phrase(599), "");
}

}  // namespace
