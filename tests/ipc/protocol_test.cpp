/*
 * Pins down the text the client and server exchange: the request line with its token, the
 * connection details in the rendezvous file, and how a reply is judged. Writers and readers are
 * tested against literal text and then against each other, so a line from request_line must
 * survive parse_envelope, and text from serialize_info must survive deserialize_info. Most tests
 * are tables of inputs run through a single function. No socket is opened here; the rendezvous
 * tests write real files, in a temporary folder.
 */
#include "ipc/protocol.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ipc/client.hpp"
#include "ipc_fixture.hpp"

namespace quillery {
namespace {

namespace fs = std::filesystem;

std::string nested_arrays(int depth) {
    // The arrays sit inside the one object, so the line nests depth + 1 containers. A depth of 126
    // makes 127 levels, which the parser takes; 127 makes 128 levels, which it refuses.
    return "{\"token\":\"T\",\"cmd\":\"focus\",\"x\":" + std::string(depth, '[') + std::string(depth, ']') +
           "}";
}

TEST(ParseEnvelope, AcceptsTheRequestsInAnyMemberOrder) {
    struct Case {
        std::string line;
        std::size_t kind;
        std::string arg;  // url or uuid
    };
    // The kind is the index of the alternative held by the parsed request. A command may be given
    // by name or by that same index, so "ping" and 5 both lead to 5. Members are checked only for
    // the kind that uses them: a numeric url doesn't disturb a capture.
    const Case cases[] = {
        {R"({"cmd":"focus","token":"T"})", 1, ""},
        {R"({"token":"T","cmd":2})", 2, ""},
        {R"({"token":"T","cmd":0,"url":"quillery://open?uuid=A"})", 0, "quillery://open?uuid=A"},
        {R"({"uuid":"U","cmd":"open","token":"T"})", 3, "U"},
        {R"({"token":"T","cmd":"capture","url":5,"extra":{"a":[1,2]}})", 4, ""},
        {R"({"token":"T","cmd":"ping"})", 5, ""},
        {R"({"token":"T","cmd":5})", 5, ""},
        // A member that belongs to another kind is ignored, even twice.
        {R"({"token":"T","cmd":"focus","uuid":"U","uuid":7})", 1, ""},
        {"  {\"token\":\"T\",\"cmd\":\"focus\"}   \r\n", 1, ""},
        {nested_arrays(126), 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 80));
        auto env = parse_envelope(c.line);
        ASSERT_TRUE(env) << env.error().long_form();
        EXPECT_EQ(env->req.index(), c.kind);
        EXPECT_EQ(env->token, "T");
        // get_if yields null for the other kinds, so the argument is compared only for the two
        // requests that carry one.
        if (auto* u = std::get_if<req::Url>(&env->req)) {
            EXPECT_EQ(u->url, c.arg);
        }
        if (auto* o = std::get_if<req::Open>(&env->req)) {
            EXPECT_EQ(o->uuid, c.arg);
        }
    }
}

TEST(ParseEnvelope, RejectsEverythingElse) {
    // Near misses of the accepted table. The number 2 is a command but 2.0 is not, names are case
    // sensitive, and a repeated member is refused when the request uses it. Nothing but white
    // space may follow the object. The last two lines are nested too deeply and must end in an
    // error, not in an exhausted stack.
    const std::string rejected[] = {
        R"({"token":"T","cmd":2.0})",
        R"({"token":"T","cmd":6})",
        R"({"token":"T","cmd":-1})",
        R"({"token":"T","cmd":"Focus"})",
        R"({"token":"T","cmd":"quit"})",
        R"({"token":"T","cmd":"Ping"})",
        R"({"token":"T","cmd":true})",
        R"({"token":"T","cmd":null})",
        R"({"token":"T","cmd":["focus"]})",
        R"({"token":"T","cmd":"focus","cmd":"focus"})",
        R"({"token":"T","token":"T","cmd":"focus"})",
        R"({"token":5,"cmd":"focus"})",
        R"({"cmd":"focus"})",
        R"({"token":"T"})",
        R"({"token":"T","cmd":"open"})",
        R"({"token":"T","cmd":"open","uuid":"A","uuid":"A"})",
        R"({"token":"T","cmd":"open","uuid":null})",
        R"({"token":"T","cmd":"url","url":5})",
        R"(["T","focus"])",
        R"({"token":"T","cmd":"focus"}x)",
        R"({"token":"T","cmd":"focus"} {})",
        "",
        "\n",
        nested_arrays(127),
        std::string(100000, '['),
    };
    for (const auto& line : rejected) {
        // Cut to 80 characters because one of the lines is 100000 characters long.
        SCOPED_TRACE(line.substr(0, 80));
        EXPECT_FALSE(parse_envelope(line));
    }
}

TEST(RequestLine, IsCompactInMemberOrderAndReadsBack) {
    EXPECT_EQ(request_line("T", req::Focus{}), "{\"token\":\"T\",\"cmd\":\"focus\"}\n");
    EXPECT_EQ(request_line("T", req::Current{}), "{\"token\":\"T\",\"cmd\":\"current\"}\n");
    EXPECT_EQ(request_line("T", req::Capture{}), "{\"token\":\"T\",\"cmd\":\"capture\"}\n");
    EXPECT_EQ(request_line("T", req::Ping{}), "{\"token\":\"T\",\"cmd\":\"ping\"}\n");
    EXPECT_EQ(request_line("T", req::Open{"A\"B"}), "{\"token\":\"T\",\"cmd\":\"open\",\"uuid\":\"A\\\"B\"}\n");

    // Holds what JSON has to escape (a backslash, a control byte, a line feed) next to characters
    // of two and four UTF-8 bytes.
    const std::string url = "quillery://create?text=\\ \x01\n\xC3\xA9\xF0\x9F\x98\x80";
    const std::string line = request_line("T", req::Url{url});
    // find returns the first line feed, so equality with the last position means there is no
    // other. A raw one inside the url would end the request early for a reader that takes one
    // line.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    auto env = parse_envelope(line);
    ASSERT_TRUE(env);
    EXPECT_EQ(std::get<req::Url>(env->req).url, url);
}

TEST(DeserializeInfo, ReadsTheObjectOrTheArrayForm) {
    struct Case {
        std::string text;
        bool ok;
    };
    // The upper bounds are those of 16 and 32 bit unsigned numbers: port 65535 and pid 4294967295
    // pass, while 70000 and 4294967296 fail. Unknown members are ignored in the object form, but
    // the array form needs exactly three elements.
    const Case cases[] = {
        {R"({"port":8080,"token":"t","pid":1})", true},
        {" \n[8080,\"t\",1]\r\n", true},
        {R"({"pid":4294967295,"extra":[{}],"token":"t","port":65535})", true},
        {R"({"port":70000,"token":"t","pid":1})", false},
        {R"({"port":-1,"token":"t","pid":1})", false},
        {R"({"port":80,"token":"t","pid":4294967296})", false},
        {R"({"port":80,"token":"t"})", false},
        {R"({"port":80,"port":80,"token":"t","pid":1})", false},
        {R"({"port":80.0,"token":"t","pid":1})", false},
        {R"({"port":80,"token":"t","pid":1}x)", false},
        {R"([8080,"t"])", false},
        {R"([8080,"t",1,2])", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(deserialize_info(c.text).has_value(), c.ok);
    }
    auto info = deserialize_info("[8080,\"t\",1]");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->port, 8080);
    EXPECT_EQ(info->token, "t");
    EXPECT_EQ(info->pid, 1u);

    // Valid JSON of the wrong type must give an error that names the expected structure.
    auto wrong = deserialize_info("\"x\"");
    ASSERT_FALSE(wrong);
    EXPECT_NE(wrong.error().message().find("struct Info"), std::string::npos) << wrong.error().message();
}

TEST(SerializeInfo, WritesCompactTextInMemberOrder) {
    // Both numbers are the largest their fields hold, so a narrower or signed conversion on the
    // way out or back would show.
    const Info info{65535, "abc", 4294967295u};
    EXPECT_EQ(serialize_info(info), R"({"port":65535,"token":"abc","pid":4294967295})");
    auto back = deserialize_info(serialize_info(info));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->port, info.port);
    EXPECT_EQ(back->token, info.token);
    EXPECT_EQ(back->pid, info.pid);
}

TEST(MakeToken, IsFortyEightLowerHexDigitsWithTheVersionDigits) {
    const std::string a = make_token();
    const std::string b = make_token();
    for (const auto& t : {a, b}) {
        // The fixed digits fit version 4 UUIDs written without dashes: 12 is the version digit and
        // 16 the variant digit of the first 32 digits, and 44 = 32 + 12 is the version digit of a
        // second UUID cut after 16 digits.
        ASSERT_EQ(t.size(), 48u);
        EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
        EXPECT_EQ(t[12], '4');
        EXPECT_NE(std::string("89ab").find(t[16]), std::string::npos) << t;
        EXPECT_EQ(t[44], '4');
    }
    EXPECT_NE(a, b);
}

TEST(TokenMatches, NeedsEveryByteAndTheLength) {
    const std::string t = make_token();
    EXPECT_TRUE(token_matches(t, t));
    std::string first = t, last = t;
    // Picks a digit that differs from the present one whatever it was, so the changed copy can't
    // equal the token by chance.
    first[0] = first[0] == 'a' ? 'b' : 'a';
    last[47] = last[47] == 'a' ? 'b' : 'a';
    EXPECT_FALSE(token_matches(first, t));
    EXPECT_FALSE(token_matches(last, t));
    EXPECT_FALSE(token_matches(t.substr(0, 47), t));
    EXPECT_FALSE(token_matches(t + "0", t));
    EXPECT_FALSE(token_matches("", t));
}

TEST(WriteRendezvous, ReplacesAWiderFileWithAPrivateOne) {
    testing::TempDir dir;
    const fs::path path = dir.path() / "ipc.json";
    {
        std::ofstream(path) << "old content that is longer than the new one, by far";
    }
    // Starts from mode 0777, so the 0600 checked below can't have been inherited from the old
    // file.
    fs::permissions(path, fs::perms::all);
    // With an empty mask nothing strips permission bits on the writer's behalf. The mask belongs
    // to the whole process, so it is put back before the first ASSERT can leave the test.
    const mode_t old_mask = ::umask(0);
    auto w = write_rendezvous(path, Info{1234, "tok", 99});
    ::umask(old_mask);
    ASSERT_TRUE(w) << w.error().long_form();

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The exact comparison also proves that no tail of the longer old content is left.
    EXPECT_EQ(text, R"({"port":1234,"token":"tok","pid":99})");
    // The temporary file is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(WriteRendezvous, FailsInAMissingFolder) {
    testing::TempDir dir;
    // The parent folder is not created on demand; the write reports an error instead.
    auto w = write_rendezvous(dir.path() / "missing" / "ipc.json", Info{1, "t", 1});
    EXPECT_FALSE(w);
}

TEST(JudgeReply, FailsOnlyWhenOkIsFalse) {
    struct Case {
        std::string reply;
        std::optional<std::string> error;
    };
    // Only the boolean false is a refusal. The string "false", a missing member and a reply that
    // isn't an object pass through unchanged. An error member that isn't a string is replaced by
    // the general text.
    const Case cases[] = {
        {R"({"ok":false})", "the app refused"},
        {R"({"ok":false,"error":5})", "the app refused"},
        {R"({"ok":false,"error":"no such draft"})", "no such draft"},
        {R"({"ok":"false"})", std::nullopt},
        {R"({"ok":true,"uuid":"A"})", std::nullopt},
        {R"({})", std::nullopt},
        {R"([])", std::nullopt},
        {R"(false)", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const auto value = nlohmann::json::parse(c.reply);
        auto r = judge_reply(value);
        if (c.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().long_form(), *c.error);
        } else {
            ASSERT_TRUE(r);
            EXPECT_EQ(*r, value);
        }
    }
}

}  // namespace
}  // namespace quillery
