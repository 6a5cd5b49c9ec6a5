// Expected values below were checked against Node's URL and URLSearchParams.

#include "url/scheme_url.hpp"

#include <gtest/gtest.h>

namespace quillery {
namespace {

using Params = std::map<std::string, std::string, std::less<>>;

TEST(ParseSchemeUrl, FindsTheActionWordAndTheParameters) {
    struct Case {
        std::string url;
        std::string action;
        Params params;
    };
    // The action is the host, or the path when the host is exactly x-callback-url; other spellings
    // of that host are actions themselves. Dot segments are resolved first, also when written as
    // %2E, so a/./b/../c gives a/c. Broken escapes stay as they are, the last of repeated
    // parameters wins, and a fragment ends the query.
    const Case cases[] = {
        {" quillery://open?uuid=A ", "open", {{"uuid", "A"}}},
        {"\u3000\u00a0quillery://open?uuid=A\u2028", "open", {{"uuid", "A"}}},
        {"quillery://x-callback-url/create?text=a+b%2Bc", "create", {{"text", "a b+c"}}},
        {"quillery://create?text=100%", "create", {{"text", "100%"}}},
        {"quillery://create?text=%zz%4", "create", {{"text", "%zz%4"}}},
        {"quillery://X-Callback-URL/create", "X-Callback-URL", {}},
        {"quillery://open/extra?uuid=A", "open", {{"uuid", "A"}}},
        {"quillery:open?uuid=A", "open", {{"uuid", "A"}}},
        {"quillery:///open?uuid=A", "open", {{"uuid", "A"}}},
        {"quillery:/open/", "open", {}},
        {"quillery://x-callback-url", "", {}},
        {"quillery://x-callback-url/", "", {}},
        {"quillery://x-callback-url//a/b//", "a/b", {}},
        {"quillery://x-callback-url/a/./b/../c", "a/c", {}},
        {"quillery://x-callback-url/a/%2E%2e", "", {}},
        {"quillery://x-callback-url/\u00e9 \"<>`{}", "%C3%A9%20%22%3C%3E%60%7B%7D", {}},
        {"quillery://open?uuid=1&uuid=2", "open", {{"uuid", "2"}}},
        {"QUILLERY://Open", "Open", {}},
        {"quillery://caf\u00e9?x=\u00e9", "caf%C3%A9", {{"x", "\u00e9"}}},
        {"quillery://op\ten\n?te\rxt=a", "open", {{"text", "a"}}},
        {"quillery://user:pw@open:80?x=1", "open", {{"x", "1"}}},
        {"quillery://[1:0:0:0:0:0:0:1]", "[1::1]", {}},
        {"quillery://[::ffff:1.2.3.4]/x", "[::ffff:102:304]", {}},
        {"quillery://a%zz", "a%zz", {}},
        {"quillery:open ?x=1", "open ", {{"x", "1"}}},
        {"quillery://open#frag?uuid=A", "open", {}},
        {"quillery://open?a=%E2%82A&b=%FF&c=%C3%A9", "open", {{"a", "\uFFFDA"}, {"b", "\uFFFD"}, {"c", "\u00e9"}}},
        {"quillery://open?=v&n&&x=1=2&+a+=+b+", "open", {{"", "v"}, {"n", ""}, {"x", "1=2"}, {" a ", " b "}}},
        {"quillery://open?UUID=A", "open", {{"UUID", "A"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto cmd = parse_scheme_url(c.url);
        // Stops before the result is dereferenced.
        ASSERT_TRUE(cmd);
        EXPECT_EQ(cmd->action, c.action);
        EXPECT_EQ(cmd->params, c.params);
        EXPECT_TRUE(cmd->tags.empty());
    }
}

TEST(ParseSchemeUrl, RejectsOtherSchemesAndInvalidUrls) {
    // Among these are a missing host after user information or before a port, a port above 65535
    // and malformed IPv6 addresses. A space is refused in a host, though the table above accepts
    // one in quillery:open ?x=1, where there is no host.
    const std::string rejected[] = {
        "mailto:x",         "file:///open",         "quillery",          "1quillery://open",
        "",                 "   ",                  "quillery://user@",  "quillery://:80/open",
        "quillery://open:99999", "quillery://open:8a", "quillery://[1::", "quillery://a b/",
        "quillery://a<b",   "quillery://[::1::2]",  "quillery://x[::1]",
    };
    for (const auto& url : rejected) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(parse_scheme_url(url));
    }
}

TEST(ParseSchemeUrl, CollectsTagsFromEveryTagParameter) {
    // Values are split at commas, trimmed, and dropped when empty, so "a, b,,c" gives a, b and c.
    // t%61g decodes to tag, so names are decoded before they are compared. Order and duplicates
    // are kept, and tags do not appear among the parameters.
    auto cmd = parse_scheme_url("quillery://create?tag=a,%20b,,c&tag=d&t%61g=a&text=x");
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->tags, (std::vector<std::string>{"a", "b", "c", "d", "a"}));
    EXPECT_EQ(cmd->params, (Params{{"text", "x"}}));
}

TEST(QueryHelpers, ReadParametersAndFlags) {
    // Flags ignore case in their values, while parameter names do not: UUID is not found. An empty
    // value counts as unset, like a missing one.
    auto cmd = parse_scheme_url("quillery://open?uuid=A&a=TRUE&b=Yes&c=1&d=on&e=2&f=&g=0");
    ASSERT_TRUE(cmd);
    EXPECT_EQ(query_param(*cmd, "uuid"), "A");
    EXPECT_EQ(query_param(*cmd, "UUID"), std::nullopt);
    for (auto name : {"a", "b", "c"}) EXPECT_TRUE(query_flag(*cmd, name)) << name;
    for (auto name : {"d", "e", "f", "g", "missing"}) EXPECT_FALSE(query_flag(*cmd, name)) << name;
}

TEST(TextParamOrClipboard, ReplacesEveryMarkerWithThePasteboardText) {
    int reads = 0;
    // Makes a pasteboard reader that returns the given text and counts its calls in reads.
    auto clip = [&](std::string text) {
        return [&reads, text] {
            ++reads;
            return text;
        };
    };
    // One marker is percent-encoded and one literal. Both are replaced, since the search runs on
    // the decoded text, and the pasteboard is read once for the two.
    auto cmd = parse_scheme_url("quillery://create?text=%7C%7Cclipboard%7C%7C+and+||clipboard||");
    ASSERT_TRUE(cmd);
    EXPECT_EQ(text_param_or_clipboard(*cmd, clip("x")), "x and x");
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(text_param_or_clipboard(*cmd, clip("")), " and ");

    auto plain = parse_scheme_url("quillery://create?text=|clipboard|");
    // The calls above have counted too, so the counter starts again to show that text without a
    // marker does not touch the pasteboard.
    reads = 0;
    EXPECT_EQ(text_param_or_clipboard(*plain, clip("x")), "|clipboard|");
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(text_param_or_clipboard(*parse_scheme_url("quillery://create"), clip("x")), std::nullopt);
}

TEST(BuildCallbackUrl, FormEncodesThePairsInOrder) {
    const std::vector<std::pair<std::string, std::string>> pairs{{"uuid", "A B"}, {"search", "x&y"}};
    EXPECT_EQ(build_callback_url("open", pairs), "quillery://x-callback-url/open?uuid=A+B&search=x%26y");
    EXPECT_EQ(build_callback_url("open", {}), "quillery://x-callback-url/open");
    // Form encoding leaves the characters * - . _ alone but escapes ~, and writes é as its two
    // UTF-8 bytes.
    const std::vector<std::pair<std::string, std::string>> odd{{"q", "a*-._~+=\u00e9/"}};
    EXPECT_EQ(build_callback_url("search", odd), "quillery://x-callback-url/search?q=a*-._%7E%2B%3D%C3%A9%2F");

    // What is built reads back as it was.
    const std::vector<std::pair<std::string, std::string>> round{{"text", "1 + 1 = 2 & 100% \u00e9\n"}, {"tag", "a"}};
    // A space is written as + and a real plus as %2B, so the two stay apart when read back. The
    // tag pair returns in tags, not as a parameter.
    auto cmd = parse_scheme_url(build_callback_url("create", round));
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->action, "create");
    EXPECT_EQ(query_param(*cmd, "text"), round[0].second);
    EXPECT_EQ(cmd->tags, std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace quillery
