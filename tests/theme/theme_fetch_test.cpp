/*
 * Tests the way from a gallery address to a theme: first the page reader on its own with built
 * pages, then text cleaning, then the whole fetch over TLS against a loopback server. The fetch is
 * pointed at that server by a site override which names the host, the certificate authority to
 * accept and where connections really go. The override outlives a single test, so each fixture
 * resets it in TearDown. The last test runs the worker, which reports through a channel and wakes
 * the window.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "support/counting_waker.hpp"
#include "support/env_scope.hpp"
#include "support/temp_dir.hpp"
#include "theme/theme_fetch.hpp"
#include "theme/tls_site.hpp"

using namespace quillery;
using namespace quillery::testing;
using json = nlohmann::json;

namespace {

// The .test domain is reserved, so no public site answers to this name. The certificates, the
// override and the expected messages all rely on it.
constexpr const char* HOST = "themes.test";

// A valid extension with dirt in it on purpose: control characters and outer blanks in the names,
// upper-case hex digits, and one colour that is not hex.
json extension() {
    return {{"publisherName", "pub"},
            {"name", "ext"},
            {"displayName", "  The\u0007 Extension "},
            {"publisherDisplayName", "Pub\nLisher"},
            {"theme",
             {{"name", "dark-plus"},
              {"displayName", "Dark+\t"},
              {"colors", {{"editorBackground", "#2E4A7D"}, {"editorForeground", "#fff"}, {"bad", "red"}}}}}};
}

// A page as the site sends it: the state for its scripts after the marker,
// and more script and page after the value.
std::string page(const json& ext) {
    // The a-root entry has no results and comes first in the dumped object, so the reader has to
    // search the routes rather than take the first.
    const json context = {{"state", {{"loaderData", {{"a-root", {{"user", nullptr}}}, {"routes/e", {{"results", {{"extensions", {ext}}}}}}}}}}};
    // The value is followed directly by more script, so reading must stop where the JSON value
    // ends.
    return "<html><head><script>window.__remixContext = " + context.dump() +
           ";__remixContext.p = function(v) { return v; };</script></head><body>{\"not\": \"this\"}</body></html>";
}

// A success gives a fixed text, so a comparison with an expected message fails readably instead of
// touching an absent error.
std::string message_of(const Result<VscTheme>& r) { return r ? "(a theme)" : r.error().long_form(); }

class ThemePage : public ::testing::Test {
protected:
    // Pages are read under the test host, because failure messages name the host in use.
    void SetUp() override { test_set_theme_site(ThemeSiteForTests{.host = HOST}); }
    void TearDown() override { test_set_theme_site(std::nullopt); }
};

TEST_F(ThemePage, TheThemeWithItsNamesCleanedAndItsColoursFiltered) {
    auto theme = read_theme_page(page(extension()));
    ASSERT_TRUE(theme) << theme.error().long_form();
    EXPECT_EQ(theme->slug, "pub.ext");
    EXPECT_EQ(theme->theme, "dark-plus");
    EXPECT_EQ(theme->name, "Dark+");
    EXPECT_EQ(theme->extension, "The Extension");
    // The newline is removed, not turned into a blank, so the two halves join.
    EXPECT_EQ(theme->publisher, "PubLisher");
    // Digits are lowered, the short form stays short, and "red" is left out without failing the
    // theme.
    EXPECT_EQ(theme->colors, (ColourMap{{"editorBackground", "#2e4a7d"}, {"editorForeground", "#fff"}}));

    json unnamed = extension();
    // This name is empty once cleaned, so the theme's own identifier takes its place.
    unnamed["theme"]["displayName"] = " \u0001 ";
    EXPECT_EQ(read_theme_page(page(unnamed))->name, "dark-plus");
}

TEST_F(ThemePage, EveryWayAPageCanFailToHoldATheme) {
    const std::string changed = "Couldn't find a theme on that page (themes.test may have changed)";
    const std::string no_background = "That theme doesn't say what its background colour is";
    // Builds a page that differs from the valid one in a single value, named by a JSON pointer, so
    // a failure can come from that value alone.
    auto with = [](const char* pointer, json value) {
        json ext = extension();
        ext[json::json_pointer(pointer)] = std::move(value);
        return page(ext);
    };
    struct Case {
        std::string page;
        std::string message;
    };
    // An empty message stands for success. The last page opens 100000 arrays and closes none; it
    // must give the ordinary message and not exhaust the stack.
    const Case cases[] = {
        {"<html>no state here</html>", changed},
        {"window.__remixContext = {\"state\": ", changed},
        {"window.__remixContext = [1, 2]", changed},
        {R"(window.__remixContext = {"state":{"loaderData":{}}})", changed},
        {R"(window.__remixContext = {"state":{"loaderData":{"a":{"results":{"extensions":[]}}}}})", changed},
        {R"(window.__remixContext = {"state":{"loaderData":{"a":{"results":{"extensions":[{"theme":"x"}]}}}}})", changed},
        {with("/publisherName", ""), changed},
        {with("/publisherName", 5), changed},
        {with("/name", "a b"), changed},
        {with("/publisherName", std::string(100, 'p')) , ""},  // 100 + "." + 3: still a valid slug
        {with("/theme/name", ".."), changed},
        {with("/theme/colors/editorBackground", "#12345"), no_background},
        {with("/theme/colors", "#fff"), no_background},
        {"window.__remixContext = " + std::string(100000, '['), changed},
    };
    for (const Case& c : cases) {
        // Cut short, since the deeply nested page would otherwise fill the log.
        SCOPED_TRACE(c.page.substr(0, 200));
        auto r = read_theme_page(c.page);
        EXPECT_EQ(r ? "" : r.error().message(), c.message);
    }
    // 100 + 100 characters make a slug of 201: not a valid segment.
    json long_ids = extension();
    long_ids["publisherName"] = std::string(100, 'p');
    long_ids["name"] = std::string(120, 'e');  // cut to 100
    EXPECT_EQ(message_of(read_theme_page(page(long_ids))), changed);
}

TEST(CleanText, DropsControlsThenCutsThenTrims) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the length, so the text goes on past the embedded zero byte. U+0085 and
    // U+009F are control characters of two bytes each in UTF-8.
    EXPECT_EQ(clean_text(" a\u0000b\u007f\u0085c\u009f "sv, 80), "abc");
    // The limit counts characters, not bytes: the five kept here take seven bytes.
    EXPECT_EQ(clean_text("\u00e9t\u00e9 long", 5), "\u00e9t\u00e9 l");
    // The cut leaves "ab " and the trim then removes the blank; trimming first would give the same
    // here, but not for a blank exposed by a cut.
    EXPECT_EQ(clean_text("ab   ", 3), "ab");
    EXPECT_EQ(clean_text("\u2003x\u2003", 80), "x");
}

// The loopback stand-in for the gallery site, and the fetch pointed at it.
class ThemeFetch : public ::testing::Test {
protected:
    // Run once for the whole suite, as each authority costs several runs of the openssl tool. Both
    // certify the same host names, so they differ only in who signed.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        ours_ = new TestAuthority(make_test_authority(dir_->path(), "ours", {HOST, std::string("www.") + HOST}));
        theirs_ = new TestAuthority(make_test_authority(dir_->path(), "theirs", {HOST, std::string("www.") + HOST}));
    }
    static void TearDownTestSuite() {
        delete theirs_;
        delete ours_;
        delete dir_;
    }
    void TearDown() override { test_set_theme_site(std::nullopt); }

    // Points the fetch at `port` on the loopback address, trusting our authority.
    void point_at(int port) {
        const std::string to = ":443:127.0.0.1:" + std::to_string(port);
        test_set_theme_site(ThemeSiteForTests{.host = HOST,
                                              .ca_file = ours_->ca_cert.string(),
                                              .connect_to = {HOST + to, std::string("www.") + HOST + to}});
    }

    // A proxy set in the environment would draw the requests away from the loopback server; the
    // star exempts every host.
    EnvScope no_proxy{"no_proxy", "*"};
    static TempDir* dir_;
    static TestAuthority* ours_;
    static TestAuthority* theirs_;
};
TempDir* ThemeFetch::dir_ = nullptr;
TestAuthority* ThemeFetch::ours_ = nullptr;
TestAuthority* ThemeFetch::theirs_ = nullptr;

TEST_F(ThemeFetch, APageGivesItsThemeAndTheSiteSeesOurUserAgent) {
    // The handler runs on the server's thread, so it builds its page afresh and shares nothing
    // with the test.
    TlsSite site(*ours_, [](const SiteRequest&) { return TlsSite::response(200, "OK", page(extension())); });
    point_at(site.port());
    auto theme = fetch_theme(std::string(HOST) + "/e/pub.ext/dark-plus");
    ASSERT_TRUE(theme) << theme.error().long_form();
    EXPECT_EQ(theme->id(), "pub.ext/dark-plus");
    EXPECT_EQ(theme->extension, "The Extension");
    // Asserted before the indexing below. The server records a request before answering it, so the
    // entry is there once the fetch has returned.
    ASSERT_EQ(site.requests().size(), 1u);
    EXPECT_EQ(site.requests()[0].target, "/e/pub.ext/dark-plus");
    EXPECT_EQ(site.requests()[0].host, HOST);
    EXPECT_EQ(site.requests()[0].user_agent, "Quillery/1.0.0");
}

TEST_F(ThemeFetch, StatusesThatAreNotAThemePage) {
    // The reason phrases are deliberately wrong: the messages must take their wording from the
    // status number, not from what the server sent.
    TlsSite site(*ours_, [](const SiteRequest& r) {
        if (r.target == "/e/gone.ext") return TlsSite::response(404, "Nope", "");
        if (r.target == "/e/busy.ext") return TlsSite::response(503, "Whatever", "");
        if (r.target == "/e/away.ext") return TlsSite::response(301, "M", "", {{"Location", "https://other.test/e/x.y"}});
        return TlsSite::response(301, "M", "", {{"Location", "http://themes.test/e/x.y"}});  // plain http
    });
    point_at(site.port());
    EXPECT_EQ(message_of(fetch_theme("themes.test/e/gone.ext")), "themes.test has no theme at that address");
    EXPECT_EQ(message_of(fetch_theme("themes.test/e/busy.ext")), "themes.test answered 503 Service Unavailable");
    EXPECT_EQ(message_of(fetch_theme("themes.test/e/away.ext")), "themes.test answered 301 Moved Permanently");
    EXPECT_EQ(message_of(fetch_theme("themes.test/e/plain.ext")), "themes.test answered 301 Moved Permanently");
    // One request for each of the four fetches.
    EXPECT_EQ(site.requests().size(), 4u) << "no redirect was followed";
}

TEST_F(ThemeFetch, RedirectsOnTheGalleryHostAreFollowedThreeTimesAtMost) {
    // /e/hopN.ext moves to www.…/e/hop(N-1).ext; hop0 is the page.
    TlsSite site(*ours_, [](const SiteRequest& r) {
        // In "/e/hop3.ext" the digit is at index 6, so hop numbers must stay below ten.
        const int n = r.target[6] - '0';
        if (n == 0) return TlsSite::response(200, "OK", page(extension()));
        return TlsSite::response(302, "Found", "",
                                 {{"Location", "https://www.themes.test/e/hop" + std::to_string(n - 1) + ".ext"}});
    });
    point_at(site.port());
    auto three = fetch_theme("themes.test/e/hop3.ext");
    ASSERT_TRUE(three) << three.error().long_form();
    // hop3, hop2, hop1 and hop0 make three moves, the last to the www host, which therefore needs
    // its own connection entry and certificate name.
    EXPECT_EQ(site.requests().back().host, "www.themes.test");
    // Starting at hop4, the limit is spent on reaching hop1, whose own redirect is then reported
    // as the answer.
    EXPECT_EQ(message_of(fetch_theme("themes.test/e/hop4.ext")), "themes.test answered 302 Found");
}

TEST_F(ThemeFetch, APageLargerThanSixteenMebibytesIsNotRead) {
    TlsSite site(*ours_, [](const SiteRequest&) {
        // The theme comes complete before 17 MiB of blanks, so size alone can be the reason for
        // refusal.
        return TlsSite::response(200, "OK", page(extension()) + std::string(17u << 20, ' '));
    });
    point_at(site.port());
    EXPECT_EQ(message_of(fetch_theme("themes.test/e/pub.ext")),
              "Couldn't read the theme page: the body is larger than 16 MiB");
}

TEST_F(ThemeFetch, NoConnectionOrAnotherAuthorityMeansTheSiteWasNotReached) {
    // A port nothing listens on.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the system picks a free one. The socket is closed without ever
    // listening, which makes a connection to that port fail.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    ::close(fd);
    point_at(ntohs(addr.sin_port));
    const std::string refused = message_of(fetch_theme("themes.test/e/pub.ext"));
    // Only the start is compared, since the rest is the wording of the failed connection.
    EXPECT_TRUE(refused.starts_with("Couldn't reach themes.test: ")) << refused;

    // The impostor offers a perfectly good page for the right host name; its signer is the sole
    // difference.
    TlsSite impostor(*theirs_, [](const SiteRequest&) { return TlsSite::response(200, "OK", page(extension())); });
    point_at(impostor.port());
    const std::string untrusted = message_of(fetch_theme("themes.test/e/pub.ext"));
    EXPECT_TRUE(untrusted.starts_with("Couldn't reach themes.test: ")) << untrusted;
    EXPECT_TRUE(impostor.requests().empty()) << "nothing was sent to a server we could not verify";
}

TEST_F(ThemeFetch, TheWorkerSendsOneLineAndWakesTheWindow) {
    TlsSite site(*ours_, [](const SiteRequest&) { return TlsSite::response(200, "OK", page(extension())); });
    point_at(site.port());
    auto waker = std::make_shared<CountingWaker>();

    auto [tx, rx] = make_channel<ThemeFetchResult>(1);
    ASSERT_TRUE(start_theme_fetch("themes.test/e/pub.ext", std::move(tx), waker));
    // The deadline keeps a worker that never sends from hanging the run.
    auto got = rx.receive_until(std::chrono::steady_clock::now() + std::chrono::seconds(30));
    ASSERT_TRUE(got.value);
    ASSERT_TRUE(std::holds_alternative<VscTheme>(*got.value));
    EXPECT_EQ(std::get<VscTheme>(*got.value).id(), "pub.ext/dark-plus");

    auto [tx2, rx2] = make_channel<ThemeFetchResult>(1);
    // Called directly on this thread, so the result is already in the channel when try_receive
    // looks without waiting.
    theme_fetch_thread("https://elsewhere.test/e/x.y", std::move(tx2), waker);
    auto error = rx2.try_receive();
    ASSERT_TRUE(error && std::holds_alternative<std::string>(*error));
    EXPECT_EQ(std::get<std::string>(*error), "Only themes from themes.test can be added");
    // The worker's wake may come just after its send.
    for (int i = 0; i < 100 && waker->count < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // One wake for each of the two runs, the failed one included. The loop above waits about a
    // second at most.
    EXPECT_EQ(waker->count, 2);
}

}  // namespace
