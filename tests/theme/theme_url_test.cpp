/*
 * Tests the two layers that turn pasted text into a gallery address. The general parser is checked
 * against the WHATWG URL rules, which repair much of what people paste; the theme parser then
 * accepts only gallery pages and gives either one canonical https address or a message for the
 * user. The last test checks the segment rule and the opposite direction, from a theme back to its
 * page address.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "theme/theme_url.hpp"
#include "theme/web_url.hpp"

using namespace quillery;

namespace {

TEST(WebUrl, TheWhatwgRulesAPastedAddressMeets) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        const char* path;
    };
    // Dot segments are resolved even when escaped: in "/a b/%2e%2E/c d" the middle part means
    // "..", which removes "a b" and leaves "/c%20d". Tabs and newlines vanish inside the text,
    // backslashes count as slashes, and missing or surplus slashes after https: are forgiven. A
    // mailto address has no host, so all after the colon is its path.
    const Case parsed[] = {
        {"HTTPS://Example.ORG/a/./b/../c?q#f", "https", "example.org", "/a/c"},
        {"  https://example.org  ", "https", "example.org", "/"},
        {"https:example.org/x", "https", "example.org", "/x"},
        {"https:\\\\example.org\\a\\b", "https", "example.org", "/a/b"},
        {"https://ex\tam\nple.org/p", "https", "example.org", "/p"},
        {"https://user:pw@example.org:443/p", "https", "example.org", "/p"},
        {"https://example.org/a b/%2e%2E/c d", "https", "example.org", "/c%20d"},
        {"https://example.org/..", "https", "example.org", "/"},
        {"https:///x", "https", "x", "/"},
        {"https://ex%41mple.org/", "https", "example.org", "/"},
        {"ftp://example.org/x", "ftp", "example.org", "/x"},
        {"mailto:someone@example.org", "mailto", "", "someone@example.org"},
        {"https://[::1]:8080/", "https", "[::1]", "/"},
    };
    for (const Case& c : parsed) {
        SCOPED_TRACE(c.text);
        const auto url = parse_web_url(c.text);
        // Asserted, because the lines below read through the result.
        ASSERT_TRUE(url);
        EXPECT_EQ(url->scheme, c.scheme);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->path, c.path);
    }
    EXPECT_EQ(parse_web_url("https://example.org:8443/")->port, 8443);
    // 443 is the default for https and so is reported as no port at all.
    EXPECT_EQ(parse_web_url("https://example.org:443/")->port, std::nullopt);
    EXPECT_EQ(parse_web_url("https://example.org/p?a b#c")->query, "a%20b");

    // A host is checked after its escapes are decoded, so %00 fails although %41 is fine. Ports
    // end at 65535, and a scheme has to begin with a letter.
    for (const char* bad : {"", "https://", "https:///", "://example.org", "1http://x", "https://exa mple.org/",
                            "https://example.org:99999/", "https://example.org:8x/", "https://user@/x",
                            "https://[zz]/", "https://exa%00mple.org/", "https://a<b.org/"}) {
        EXPECT_FALSE(parse_web_url(bad)) << bad;
    }
}

class ThemeUrl : public ::testing::Test {
protected:
    // Both the accepted host and the wording of the messages come from this setting.
    void SetUp() override { test_set_theme_site(ThemeSiteForTests{.host = "themes.test"}); }
    void TearDown() override { test_set_theme_site(std::nullopt); }
};

TEST_F(ThemeUrl, CanonicalAddressesAndTheMessageForEachMistake) {
    const std::string open_theme = "Open the theme on themes.test and paste its address (it contains /e/\u2026)";
    struct Case {
        const char* text;
        std::string result;  // the address, or the message
    };
    const Case cases[] = {
        {"", "Paste the address of a theme's page on themes.test"},
        {" \t\n", "Paste the address of a theme's page on themes.test"},
        {"themes.test/e/pub.ext/dark-plus", "https://themes.test/e/pub.ext/dark-plus"},
        {"WWW.www.THEMES.test/e/pub.ext", "https://themes.test/e/pub.ext"},
        {"http://themes.test/e/a_b-c.d/t?tab=x#top", "https://themes.test/e/a_b-c.d/t"},
        {"https://themes.test:8443/e/pub.ext/theme/extra", "https://themes.test/e/pub.ext/theme"},
        {"ftp://themes.test/e/x", "Only themes from themes.test can be added"},
        {"https://other.test/e/pub.ext", "Only themes from themes.test can be added"},
        {"https://wwwthemes.test/e/pub.ext", "Only themes from themes.test can be added"},
        {"https://", "That doesn't look like a web address"},
        {"themes.test/e", open_theme},
        {"themes.test/x/pub.ext", open_theme},
        {"themes.test/e/pub%20ext", open_theme},
        {"themes.test/e/pub ext", open_theme},
        {"themes.test/e/..", open_theme},
        {"themes.test", open_theme},
        {"themes.test/e/pub.ext/", "That isn't a theme page address"},
        {"themes.test/e/pub.ext/%7Et", "That isn't a theme page address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = parse_theme_url(c.text);
        // One column holds both outcomes: an address on success, else the message.
        EXPECT_EQ(r ? *r : r.error().message(), c.result);
        if (!r) {
            EXPECT_TRUE(r.error().is(ErrorKind::InvalidInput));
        }
    }
}

TEST_F(ThemeUrl, SegmentsAndPageAddresses) {
    EXPECT_TRUE(is_valid_segment("pub.ext"));
    EXPECT_TRUE(is_valid_segment("a_b-c.d"));
    // 200 characters is the longest segment allowed; 201 is in the failing list below.
    EXPECT_TRUE(is_valid_segment(std::string(200, 'a')));
    // The accented letter is given as raw UTF-8 bytes: only ASCII is valid here.
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "a b", "a%20b", "caf\xC3\xA9", std::string(201, 'a')}) {
        EXPECT_FALSE(is_valid_segment(bad)) << bad;
    }
    VscTheme t{.slug = "pub.ext", .theme = "dark"};
    EXPECT_EQ(theme_page_address(t), "https://themes.test/e/pub.ext/dark");
    // A slash would let the name change the path, so no address is made at all.
    t.theme = "../x";
    EXPECT_EQ(theme_page_address(t), std::nullopt);
}

}  // namespace
