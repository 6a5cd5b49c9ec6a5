/*
 * Drives perform_http_request, which takes a JSON request and returns a JSON response, against
 * loopback servers that record what reached them. The tests look at both sides: the fields of the
 * response and the method, target, headers and body that were sent. A statusCode of 0 marks a
 * request that got no usable response, while an HTTP error status still arrives with its body and
 * headers. Requests run one after another, so a server's recorded list can be matched to the test
 * cases by position.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "http/http.hpp"
#include "http/loopback_server.hpp"
#include "support/env_scope.hpp"

using namespace quillery;
using quillery::testing::closed_port;
using quillery::testing::EnvScope;
using quillery::testing::LoopbackServer;
using quillery::testing::ReceivedRequest;
using json = nlohmann::json;

namespace {

class Http : public ::testing::Test {
protected:
    // Requests to the test's own server never go through a proxy of the machine.
    EnvScope no_proxy{"no_proxy", "*"};
};

// Answers every request with 200 and the body "ok".
LoopbackServer::Handler answer_ok() {
    return [](const ReceivedRequest&) { return LoopbackServer::response(200, "ok"); };
}

TEST_F(Http, BadMethodIsReportedBeforeTheAddressAndSendsNothing) {
    LoopbackServer server(answer_ok());
    // The second request also has an empty address, yet the method is what gets reported, which
    // fixes the order of the two checks. Comparing the dumped text works because nlohmann::json
    // keeps object keys sorted by default.
    for (const json& request : {json{{"url", server.base() + "/"}, {"method", "a b"}},
                                json{{"url", ""}, {"method", "a b"}}}) {
        EXPECT_EQ(perform_http_request(request).dump(),
                  R"({"error":"bad method","responseText":"","statusCode":0,"success":false})");
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Http, RequestsThatCannotBeBuiltSendNothing) {
    LoopbackServer server(answer_ok());
    // Covers a missing address, a request that is not an object, an address of the wrong type, one
    // that does not parse, a scheme other than http, a header value with a line break and a header
    // name with a space.
    const json cases[] = {
        json::object(),
        json::array({"http://127.0.0.1/"}),
        {{"url", 5}},
        {{"url", "not an address"}},
        {{"url", "file:///etc/passwd"}},
        {{"url", server.base() + "/"}, {"headers", {{"X-Test", "a\r\nInjected: 1"}}}},
        {{"url", server.base() + "/"}, {"headers", {{"bad name", "v"}}}},
    };
    for (const json& request : cases) {
        SCOPED_TRACE(request.dump());
        const json response = perform_http_request(request);
        EXPECT_EQ(response["success"], false);
        EXPECT_EQ(response["statusCode"], 0);
        EXPECT_EQ(response["responseText"], "");
        // A request that was never sent has no headers entry at all, not an empty one.
        EXPECT_FALSE(response.contains("headers"));
        EXPECT_TRUE(response["error"].get<std::string>().starts_with("builder error")) << response["error"];
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Http, AGetWithOnlyAnAddressAndTheResponseItGets) {
    LoopbackServer server([](const ReceivedRequest&) {
        return LoopbackServer::response(200, "caf\xC3\xA9 \xFF",
                                        {{"X-Repeated", "first"}, {"x-repeated", "last"}, {"X-Latin", "caf\xC3\xA9"}});
    });
    const json response = perform_http_request({{"url", server.base() + "/get"}});

    EXPECT_EQ(response["success"], true);
    EXPECT_EQ(response["statusCode"], 200);
    EXPECT_EQ(response["error"], "");
    // The byte that is not valid UTF-8 becomes the replacement character, three bytes long, while
    // the valid two-byte character is kept.
    EXPECT_EQ(response["responseText"], "caf\xC3\xA9 \xEF\xBF\xBD");
    // Header names come back in lower case, so the two spellings fall on one key and the later
    // value wins.
    EXPECT_EQ(response["headers"]["x-repeated"], "last");
    // A header value with bytes outside ASCII is reported as an empty string, but its key stays.
    EXPECT_EQ(response["headers"]["x-latin"], "");
    // Counts the bytes on the wire: 3 + 2 + 1 + 1 = 7. The returned text has 9, because the
    // replacement character takes three bytes in place of one.
    EXPECT_EQ(response["headers"]["content-length"], "7");

    ASSERT_EQ(server.requests().size(), 1u);
    const ReceivedRequest sent = server.requests()[0];
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, "/get");
    EXPECT_EQ(sent.header("user-agent"), "Quillery/1.0.0");
    // Without data no content type is sent.
    EXPECT_EQ(sent.header("content-type"), std::nullopt);
    EXPECT_EQ(sent.body, "");
}

TEST_F(Http, ParametersAreAppendedToTheQueryInKeyOrder) {
    LoopbackServer server(answer_ok());
    // Parameters follow any query already there, sorted by key because the JSON object is sorted:
    // b and a go out as a=x+y&b=2. Spaces become plus signs, reserved and non-ASCII bytes are
    // percent-encoded, and null and true are written as words. An existing %2F is not encoded a
    // second time, the fragment is not sent, and an empty query loses its question mark.
    const struct {
        const char* path;
        json parameters;
        const char* target;
    } cases[] = {
        {"/p?z=1", {{"b", 2}, {"a", "x y"}}, "/p?z=1&a=x+y&b=2"},
        {"/p", {{"k", "&=+/é"}, {"t", true}, {"n", nullptr}}, "/p?k=%26%3D%2B%2F%C3%A9&n=null&t=true"},
        {"/p?z=%2F#part", {{"a", "1"}}, "/p?z=%2F&a=1"},
        {"/p?", json::object(), "/p"},
    };
    for (const auto& c : cases) {
        perform_http_request({{"url", server.base() + c.path}, {"parameters", c.parameters}});
    }
    const auto requests = server.requests();
    // The sizes must agree before requests and cases are paired by index.
    ASSERT_EQ(requests.size(), std::size(cases));
    for (std::size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(requests[i].target, cases[i].target);
}

TEST_F(Http, EachEncodingMakesItsBodyAndContentType) {
    LoopbackServer server(answer_ok());
    const std::optional<std::string> none;
    // Data without an encoding goes out as JSON, and a content type given by the caller wins
    // whatever the case of its name. Encoding names ignore case, and methods are sent in upper
    // case. Text and raw set no content type. Form data that is not an object gives an empty body
    // but still sets the form type, whereas null data gives neither body nor type.
    const struct {
        json extra;
        const char* method;
        const char* body;
        std::optional<std::string> content_type;
    } cases[] = {
        {{{"method", "post"}, {"data", {{"k", "v"}}}}, "POST", R"({"k":"v"})", "application/json"},
        {{{"method", "post"}, {"data", {{"k", "v"}}}, {"headers", {{"content-type", "text/plain"}}}},
         "POST", R"({"k":"v"})", "text/plain"},
        {{{"method", "put"}, {"data", {1, "a"}}, {"encoding", "JSON"}}, "PUT", R"([1,"a"])", "application/json"},
        {{{"method", "post"}, {"data", 5}, {"encoding", "text"}}, "POST", "5", none},
        {{{"method", "patch"}, {"data", "a&b \xC3\xA9"}, {"encoding", "raw"}}, "PATCH", "a&b \xC3\xA9", none},
        {{{"method", "post"}, {"data", {{"n", 1}, {"a b", "c&d"}}}, {"encoding", "form"}},
         "POST", "a+b=c%26d&n=1", "application/x-www-form-urlencoded"},
        {{{"method", "post"}, {"data", "not pairs"}, {"encoding", "form"}},
         "POST", "", "application/x-www-form-urlencoded"},
        {{{"method", "post"}, {"data", nullptr}}, "POST", "", none},
        {{{"method", "delete"}}, "DELETE", "", none},
    };
    for (const auto& c : cases) {
        // Works on a copy, as the cases are const and are read again below for the comparison.
        json request = c.extra;
        request["url"] = server.base() + "/";
        perform_http_request(request);
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(cases[i].extra.dump());
        EXPECT_EQ(requests[i].method, cases[i].method);
        EXPECT_EQ(requests[i].body, cases[i].body);
        EXPECT_EQ(requests[i].header("content-type"), cases[i].content_type);
    }
}

TEST_F(Http, AnErrorStatusIsAResponseNotAFailure) {
    LoopbackServer server(
        [](const ReceivedRequest&) { return LoopbackServer::response(404, "no such page", {{"X-Why", "gone"}}); });
    const json response = perform_http_request({{"url", server.base() + "/missing"}});
    // Success is false, as in a request that failed, but the status is not 0 and the error is
    // empty. A caller needs those two fields to tell the cases apart.
    EXPECT_EQ(response["success"], false);
    EXPECT_EQ(response["statusCode"], 404);
    EXPECT_EQ(response["responseText"], "no such page");
    EXPECT_EQ(response["headers"]["x-why"], "gone");
    EXPECT_EQ(response["error"], "");
}

TEST_F(Http, ABodyCutShortIsAnEmptyTextOfAResponse) {
    LoopbackServer server([](const ReceivedRequest&) {
        // Written by hand to promise 100 bytes, send 5 and close the connection. The status line
        // and headers did arrive, so the result still counts as a success; the partial "short" is
        // dropped, not returned.
        return std::string("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nshort");
    });
    const json response = perform_http_request({{"url", server.base() + "/"}});
    EXPECT_EQ(response["success"], true);
    EXPECT_EQ(response["statusCode"], 200);
    EXPECT_EQ(response["responseText"], "");
    EXPECT_EQ(response["error"], "");
}

TEST_F(Http, FollowsTenRedirectsButNotEleven) {
    // "/r/N" sends the client on to "/r/N-1"; "/r/0" answers.
    LoopbackServer server([](const ReceivedRequest& r) {
        // Cuts off the three characters of "/r/", so "/r/10" gives 10 and takes ten redirects to
        // reach "/r/0".
        const int left = std::stoi(r.target.substr(3));
        if (left == 0) return LoopbackServer::response(200, "arrived");
        return LoopbackServer::response(302, "", {{"Location", "/r/" + std::to_string(left - 1)}, {"X-Hop", "yes"}});
    });

    const json ten = perform_http_request({{"url", server.base() + "/r/10"}});
    EXPECT_EQ(ten["success"], true);
    EXPECT_EQ(ten["responseText"], "arrived");
    EXPECT_FALSE(ten["headers"].contains("x-hop"));  // the final response's headers only

    // After ten redirects the client stands at "/r/1", which redirects once more, and the whole
    // request fails. The error names the address first asked for, not the hop where it stopped.
    const json eleven = perform_http_request({{"url", server.base() + "/r/11"}});
    EXPECT_EQ(eleven["success"], false);
    EXPECT_EQ(eleven["statusCode"], 0);
    EXPECT_TRUE(eleven["error"].get<std::string>().starts_with("error sending request for url (" + server.base() +
                                                                "/r/11)"))
        << eleven["error"];
}

TEST_F(Http, CredentialsStayWithTheOriginAcrossRedirects) {
    // Has to exist before the origin server, whose handler refers to its address. Both run on the
    // same machine, so it is the port that makes them different origins.
    LoopbackServer elsewhere(answer_ok());
    const std::string elsewhere_url = elsewhere.base() + "/landed";
    LoopbackServer origin([&](const ReceivedRequest& r) {
        if (r.target == "/same") return LoopbackServer::response(302, "", {{"Location", "/landed"}});
        if (r.target == "/away") return LoopbackServer::response(307, "", {{"Location", elsewhere_url}});
        return LoopbackServer::response(200, "ok");
    });
    const json credentials[] = {
        {{"username", "user"}, {"password", "secret"}},
        {{"headers", {{"Authorization", "Bearer token"}}}},
    };
    for (const json& given : credentials) {
        for (const char* path : {"/same", "/away"}) {
            json request = given;
            request["url"] = origin.base() + path;
            EXPECT_EQ(perform_http_request(request)["success"], true);
        }
    }
    const auto at_origin = origin.requests();
    // The order is /same, /landed, /away for the user name and password, then the same three for
    // the header. Index 1 and index 4 are thus the requests to /landed that followed a redirect
    // within the origin, and they must still carry the credentials.
    ASSERT_EQ(at_origin.size(), 6u);  // per credential: /same, /landed, /away
    EXPECT_EQ(at_origin[0].header("authorization"), "Basic dXNlcjpzZWNyZXQ=");
    EXPECT_EQ(at_origin[1].header("authorization"), "Basic dXNlcjpzZWNyZXQ=");
    EXPECT_EQ(at_origin[4].header("authorization"), "Bearer token");
    const auto at_elsewhere = elsewhere.requests();
    ASSERT_EQ(at_elsewhere.size(), 2u);
    // Both the Authorization made from the user name and password and the one given as a plain
    // header must be dropped when the redirect leaves the origin.
    for (const auto& r : at_elsewhere) EXPECT_EQ(r.header("authorization"), std::nullopt);
}

TEST_F(Http, ErrorTextsNeverCarryTheAddressUserInformation) {
    // Nothing listens on this port, so the request fails and produces an error text that quotes
    // the address.
    const std::string host = "127.0.0.1:" + std::to_string(closed_port());
    const json response = perform_http_request({{"url", "http://user:secret@" + host + "/x?q=1"}});
    const std::string error = response["error"];
    EXPECT_TRUE(error.starts_with("error sending request for url (http://" + host + "/x?q=1)")) << error;
    // Searches the whole text, since the cause that follows the address could repeat it. The path
    // and query stay in the message.
    EXPECT_EQ(error.find("secret"), std::string::npos) << error;
    EXPECT_EQ(error.find("user"), std::string::npos) << error;
    EXPECT_EQ(response["statusCode"], 0);
}

TEST_F(Http, GzipBodiesArriveDecoded) {
    static const char GZIPPED[] =  // "hello, gzip"
        "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb\x48\xcd\xc9\xc9\xd7\x51\x48\xaf\xca\x2c\x00\x00\x4a\x9b\xb1"
        "\x5c\x0b\x00\x00\x00";
    LoopbackServer server([](const ReceivedRequest& r) -> std::optional<std::string> {
        // Answers 406 unless the client offers gzip, so the status of 200 checked below also
        // proves that the request carried the offer.
        if (r.header("accept-encoding").value_or("").find("gzip") == std::string::npos) {
            return LoopbackServer::response(406, "");
        }
        // The length is given explicitly because the data contains zero bytes, at which a plain C
        // string would end. The 1 taken off is the terminator that the compiler adds to the
        // literal.
        return LoopbackServer::response(200, std::string(GZIPPED, sizeof GZIPPED - 1), {{"Content-Encoding", "gzip"}});
    });
    const json response = perform_http_request({{"url", server.base() + "/"}});
    EXPECT_EQ(response["statusCode"], 200);
    EXPECT_EQ(response["responseText"], "hello, gzip");
}

TEST_F(Http, ATimeoutBelowOneSecondWaitsOneSecondForASilentServer) {
    // The handler returns no response, so just the client's own timeout can end the request.
    LoopbackServer server([](const ReceivedRequest&) { return std::nullopt; });
    const auto start = std::chrono::steady_clock::now();
    const json response = perform_http_request({{"url", server.base() + "/"}, {"timeout", 0.2}});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(response["success"], false);
    EXPECT_EQ(response["statusCode"], 0);
    EXPECT_FALSE(response["error"].get<std::string>().empty());
    // Had the requested 0.2 seconds been used as given, this would fail. The limit is a little
    // under one second to allow for timer inaccuracy, and the upper one leaves room for a slow
    // machine.
    EXPECT_GE(took.count(), 0.9);
    EXPECT_LT(took.count(), 5.0);
}

}  // namespace
