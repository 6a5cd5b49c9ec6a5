/*
 * Exercises the MCP server at three levels: whole streams through serve_mcp, single lines through
 * handle_mcp_line, and parsed requests through handle_mcp_request, with tool_result and title_arg
 * called directly as well. The early tests pin the exact JSON-RPC replies, parse errors and
 * version agreement. The later ones send the same request as a line and as a value and compare
 * replies, stored drafts and audit lines, because the two ways must not drift apart. Each test
 * gets a fresh library from the fixture, and what one request writes there is seen by the next
 * request of the same test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "mcp/server.hpp"
#include "mcp/stdin_line.hpp"
#include "mcp/tool_args.hpp"
#include "query/list.hpp"
#include "mcp_fixture.hpp"
#include "records/json_parse.hpp"
#include "store/draft_store.hpp"
#include "domain/draft.hpp"

using namespace quillery;
using nlohmann::json;

namespace {

// Gives the tests two views of one line: line() keeps "no reply" apart as an empty optional, while
// reply() is for requests that must be answered.
class Server : public quillery::testing::McpLibrary {
protected:
    std::optional<std::string> line(const std::string& text) { return handle_mcp_line(store, text); }
    // A missing reply fails the test but does not stop it: the caller gets a null value instead of
    // a dereferenced empty optional.
    json reply(const std::string& text) {
        auto out = line(text);
        EXPECT_TRUE(out) << text;
        return out ? json::parse(*out) : json();
    }
    // Serves the whole of `in` (then closed) and returns what was written, or
    // "status N" when the loop ended with another status than 0.
    std::string serve_and_read_replies(std::FILE* in) {
        // The output goes to a temporary file that is rewound before it is read back, as a stream
        // needs a repositioning between writing and reading. At most 4096 bytes are returned, so a
        // test that expects longer replies needs a bigger buffer. The input is closed here and
        // must not be used by the caller afterwards.
        std::FILE* out = std::tmpfile();
        const int status = serve_mcp(store, in, out);
        std::rewind(out);
        std::string written(4096, '\0');
        written.resize(std::fread(written.data(), 1, written.size(), out));
        std::fclose(in);
        std::fclose(out);
        return status == 0 ? written : "status " + std::to_string(status);
    }
};

TEST_F(Server, RepliesLineByLine) {
    // Replies are compared as exact text, so the rows also fix the order of the keys: they come
    // out sorted, even inside an echoed id, where b before a turns into a before b.
    struct Case {
        const char* in;
        const char* out;  // nullptr: no reply at all
    };
    // What decides on a reply is whether an id is present, not its value: a null id is answered, a
    // request without one is not, whatever its method. A method that is not a string is reported
    // as the empty name. In a batch, elements that are not objects are passed over, and a batch
    // left with no replies gives none at all. Columns count from 1: in the row with two objects
    // the first takes 24 characters and a space follows, so the fault is at column 26.
    const Case cases[] = {
        {"", nullptr},
        {" \t  ", nullptr},
        {"[]", nullptr},
        {"5", nullptr},
        {"\"ping\"", nullptr},
        {"true", nullptr},
        {R"({"jsonrpc":"2.0","method":"ping"})", nullptr},
        {R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"get_status"}})", nullptr},
        {R"([{"method":"ping"},{"method":"tools/list"}])", nullptr},
        {R"({"jsonrpc":"2.0","id":1,"method":"ping"})", R"({"id":1,"jsonrpc":"2.0","result":{}})"},
        {R"({"id":null,"method":"ping"})", R"({"id":null,"jsonrpc":"2.0","result":{}})"},
        {R"({"id":{"b":[1,"x"],"a":2.5},"method":"ping","params":7})",
         R"({"id":{"a":2.5,"b":[1,"x"]},"jsonrpc":"2.0","result":{}})"},
        {R"({"id":7})", R"({"error":{"code":-32601,"message":"method not found: "},"id":7,"jsonrpc":"2.0"})"},
        {R"({"id":"a","method":"Ping"})",
         R"({"error":{"code":-32601,"message":"method not found: Ping"},"id":"a","jsonrpc":"2.0"})"},
        {R"({"id":3,"method":5})", R"({"error":{"code":-32601,"message":"method not found: "},"id":3,"jsonrpc":"2.0"})"},
        {R"({"id":2,"method":"prompts/list"})", R"({"id":2,"jsonrpc":"2.0","result":{"prompts":[]}})"},
        {R"({"id":2,"method":"resources/list","params":[1]})", R"({"id":2,"jsonrpc":"2.0","result":{"resources":[]}})"},
        {"1 2",
         R"({"error":{"code":-32700,"message":"parse error: trailing characters at line 1 column 3"},"id":null,"jsonrpc":"2.0"})"},
        {R"({"id":1,"method":"ping"} {"id":2,"method":"ping"})",
         R"({"error":{"code":-32700,"message":"parse error: trailing characters at line 1 column 26"},"id":null,"jsonrpc":"2.0"})"},
        {R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","method":"ping"},5])",
         R"([{"id":1,"jsonrpc":"2.0","result":{}}])"},
        {R"([[{"id":1,"method":"ping"}],{"id":2,"method":"nope"}])",
         R"([{"error":{"code":-32601,"message":"method not found: nope"},"id":2,"jsonrpc":"2.0"}])"},
    };
    for (const auto& c : cases) {
        const auto out = line(c.in);
        if (c.out == nullptr) {
            // The message is evaluated only when the expectation fails, which is exactly when out
            // holds a value, so the dereference is valid.
            EXPECT_FALSE(out) << c.in << " -> " << *out;
        } else {
            // This has to be an ASSERT, since the next line dereferences out.
            ASSERT_TRUE(out) << c.in;
            EXPECT_EQ(*out, c.out) << c.in;
        }
    }
}

TEST_F(Server, ParseErrorsNameTheFaultAndItsPlace) {
    const std::string deepest_ok = std::string(127, '[') + std::string(127, ']');
    EXPECT_FALSE(line(deepest_ok));  // a batch of nothing but arrays: no request, no reply
    // One level more than the deepest accepted text, so the two together fix the limit: 127 nested
    // arrays are read and 128 are an error.
    const std::string too_deep = std::string(128, '[') + std::string(128, ']');
    const auto deep = reply(too_deep);
    EXPECT_EQ(deep["error"]["code"], -32700);
    EXPECT_TRUE(deep["error"]["message"].get<std::string>().starts_with("parse error: recursion limit exceeded at line 1"))
        << deep.dump();
    // The text stops where the value of the method should begin. The id was already complete by
    // then, yet the reply has a null id, because a line that does not parse has no request to take
    // it from.
    const auto cut = reply(R"({"id":1,"method":)");
    EXPECT_TRUE(cut["error"]["message"].get<std::string>().starts_with("parse error: EOF while parsing a value at line 1 column"))
        << cut.dump();
    EXPECT_TRUE(cut["id"].is_null());
}

TEST_F(Server, InitializeAgreesOnAVersionItSpeaks) {
    struct Case {
        const char* params;
        const char* version;
    };
    // A version the server speaks is returned as asked. An unknown one, one that is not a string,
    // and params that are missing, null or not an object all fall back to 2025-06-18 instead of
    // giving an error.
    const Case cases[] = {
        {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
        {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
        {R"({"protocolVersion":"2025-11-25"})", "2025-11-25"},
        {R"({"protocolVersion":"1999-01-01"})", "2025-06-18"},
        {R"({"protocolVersion":20250326})", "2025-06-18"},
        {R"({})", "2025-06-18"},
        {R"(["2025-03-26"])", "2025-06-18"},
        {"null", "2025-06-18"},
    };
    for (const auto& c : cases) {
        const auto r = reply(std::string(R"({"id":1,"method":"initialize","params":)") + c.params + "}");
        EXPECT_EQ(r["result"]["protocolVersion"], c.version) << c.params;
    }
    // Here params is absent altogether, where the table covers a null and an empty one.
    const auto bare = reply(R"({"id":1,"method":"initialize"})")["result"];
    EXPECT_EQ(bare["protocolVersion"], "2025-06-18");
    EXPECT_EQ(bare["capabilities"], json::parse(R"({"tools":{"listChanged":false}})"));
    EXPECT_EQ(bare["serverInfo"], json::parse(R"({"name":"quillery","title":"Quillery","version":"1.0.0"})"));
    // The conversion throws if the member is missing or not a string, which fails the test.
    const std::string instructions = bare["instructions"];
    EXPECT_EQ(char_count(instructions), 573u);
    EXPECT_TRUE(instructions.starts_with("Quillery is the user's quick-capture notes app (plain-text/Markdown"));
    EXPECT_NE(instructions.find(R"(words, "phrases", -exclude, tag:x, is:flagged, created:<7d, /regex/))"),
              std::string::npos);
    EXPECT_TRUE(instructions.ends_with("Drafts are never permanently deleted through this server."));
    // The four members are the version, capabilities, server info and instructions checked above,
    // so a fifth one added to the reply has to be added here too.
    EXPECT_EQ(bare.size(), 4u);
}

TEST_F(Server, ToolCallsComeBackAsToolResults) {
    // Without params the dispatcher gets the empty name, which names no tool.
    EXPECT_EQ(*line(R"({"id":4,"method":"tools/call"})"),
              R"({"id":4,"jsonrpc":"2.0","result":{"content":[{"text":"Error: unknown tool ","type":"text"}],"isError":true}})");
    // The arguments are an array, not an object, but the unknown name is what gets reported. It
    // comes back as a result with isError and not as a JSON-RPC error, and structuredContent is
    // left out because there is no value to put in it.
    const auto named = reply(R"({"id":5,"method":"tools/call","params":{"name":"nope","arguments":[1]}})");
    EXPECT_EQ(named["result"]["content"][0]["text"], "Error: unknown tool nope");
    EXPECT_FALSE(named["result"].contains("structuredContent"));
}

TEST_F(Server, ToolResultWrapsValuesAndErrors) {
    struct Case {
        const char* value;
        const char* structured;
        const char* text;
    };
    // An object is used as it is, while an array or a string is wrapped under "result", so that
    // structuredContent is an object in each case. The text is that same wrapped value, indented
    // by two spaces with sorted keys.
    const Case cases[] = {
        {R"({"b":[1,{}],"a":"x\ny"})", R"({"a":"x\ny","b":[1,{}]})",
         "{\n  \"a\": \"x\\ny\",\n  \"b\": [\n    1,\n    {}\n  ]\n}"},
        {R"([1,2])", R"({"result":[1,2]})", "{\n  \"result\": [\n    1,\n    2\n  ]\n}"},
        {R"("done")", R"({"result":"done"})", "{\n  \"result\": \"done\"\n}"},
        {R"({})", R"({})", "{}"},
    };
    for (const auto& c : cases) {
        const json result = tool_result(Result<json>(json::parse(c.value)));
        EXPECT_EQ(result["structuredContent"], json::parse(c.structured)) << c.value;
        // Comparing the whole array also makes sure that there is a single content item.
        EXPECT_EQ(result["content"], json::array({json{{"type", "text"}, {"text", c.text}}})) << c.value;
        EXPECT_FALSE(result.contains("isError")) << c.value;
    }
    // Context added later goes further to the front: "saving" is put before the cause and then "no
    // draft" before both.
    const Error failure = Error("no such thing").context("saving").context("no draft");
    const json failed = tool_result(Result<json>(std::unexpected(failure)));
    EXPECT_EQ(failed, json::parse(R"({"content":[{"text":"Error: no draft: saving: no such thing","type":"text"}],
                                     "isError":true})"));
}

TEST_F(Server, TitleArgument) {
    struct Case {
        const char* arguments;
        std::optional<std::string> title;
    };
    // Trimming covers Unicode spaces as well as ASCII ones: the no-break space after Groceries
    // goes, and an em space with a tab leaves nothing. A title that is empty after trimming, or is
    // not a string, counts as not given, and an array that merely contains the word has no such
    // member.
    const Case cases[] = {
        {R"({"title":"  Groceries\u00a0"})", "Groceries"},
        {R"({"title":"\u2003\t"})", std::nullopt},
        {R"({"title":""})", std::nullopt},
        {R"({"title":5})", std::nullopt},
        {R"({})", std::nullopt},
        {R"(["title"])", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(title_arg(json::parse(c.arguments)), c.title) << c.arguments;
}

// The loop over real streams: replies flushed per line, CR LF taken like LF,
// and a line that is not UTF-8 ends the run with status 0 and no reply.
TEST_F(Server, LoopEndsAtBadUtf8WithoutAReply) {
    // The blank line and the empty batch write nothing, so just ids 1 and 2 are answered. The
    // request with id 3 is valid but comes after the bad bytes, and its absence from the output
    // shows that the loop stopped there.
    const std::string input =
        "{\"id\":1,\"method\":\"ping\"}\r\n\n[]\n{\"id\":2,\"method\":\"ping\"}\n\xff\xfe\n{\"id\":3,\"method\":\"ping\"}\n";
    // The stream reads straight from the string's buffer, so input must stay alive until the
    // helper has closed it. It is opened for reading, which is why casting away const does no
    // harm.
    std::FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    ASSERT_TRUE(in);
    EXPECT_EQ(serve_and_read_replies(in), "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

TEST_F(Server, ALineOverTheLimitGetsAnInvalidRequestReplyAndTheNextLineIsServed) {
    std::FILE* in = std::tmpfile();
    ASSERT_TRUE(in);
    // A request that would be valid but for its length.
    const std::string head = "{\"id\":1,\"method\":\"ping\",\"params\":{\"pad\":\"";
    const std::string tail = "\"}}\n";
    // The newline in tail is not part of the line's length, hence the second + 1: head, pad and
    // tail make MCP_LINE_LIMIT + 2 bytes, and without the newline the line is one byte over the
    // limit.
    std::string pad(MCP_LINE_LIMIT + 1 - head.size() - tail.size() + 1, 'x');
    for (const std::string& part : {head, pad, tail, std::string("{\"id\":2,\"method\":\"ping\"}\n")})
        ASSERT_EQ(std::fwrite(part.data(), 1, part.size(), in), part.size());
    // Takes the stream back to the start and makes it legal to read after the writes.
    std::rewind(in);
    // The id is null although the line has one, since an overlong line is refused without being
    // taken as a request. The reply to id 2 shows that the rest of the long line was skipped and
    // not read as a line of its own.
    EXPECT_EQ(serve_and_read_replies(in),
              "{\"error\":{\"code\":-32600,\"message\":\"invalid request: the line is longer than 32 MiB\"},"
              "\"id\":null,\"jsonrpc\":\"2.0\"}\n"
              "{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

// A line is read only as far as the method and the tool use it; the reply
// must be the one the whole value gives, whatever the order of the members,
// repeated keys (the last counts), members nobody reads, or arguments that
// are not an object. Tag lists are read straight from the text, an id that
// is an array or an object is echoed from its text, and update_draft's audit
// line is written from the text: each the same as from the whole value.
TEST_F(Server, ALineGetsTheReplyOfItsWholeValue) {
    // After the loop this holds the uuid of the last draft, the one beginning with "Gamma". It
    // takes the place of @U in the lines below, so the updates all work on that draft.
    std::string uuid;
    for (const char* content : {"Alpha notes\nabout tea", "Beta notes\ntagged", "Gamma\nalpha again"}) {
        Draft draft = new_draft_owned(content);
        draft.tags = {"work", "home"};
        ASSERT_TRUE(save_draft(*store, draft));
        uuid = draft.uuid;
    }
    // Every update below gives the same draft when it runs twice in a row.
    const char* lines[] = {
        R"({"id":1,"method":"tools/call","params":{"name":"search_drafts","arguments":{"query":"alpha","limit":1}}})",
        R"({"params":{"arguments":{"limit":1,"junk":[1,{"a":[]}],"query":"alpha"},"name":"search_drafts"},"method":"tools/call","id":1})",
        R"({"id":1,"method":"tools/call","params":{"name":"search_drafts","arguments":{"query":"beta"},"arguments":{"query":"alpha","query":"notes","tags":["work",5]}}})",
        R"({"id":1,"method":"tools/call","params":{"name":"nope","arguments":{"query":"alpha"},"name":"list_drafts"}})",
        R"({"id":1,"params":{"name":"list_drafts","arguments":[{"folder":"all"}]},"extra":{"x":[1,2]},"method":"tools/call"})",
        R"({"id":1,"method":"tools/call","params":[{"name":"list_drafts"}]})",
        R"({"id":1,"method":"tools/call","params":{"name":"list_drafts","arguments":"folder=all"}})",
        R"({"id":1,"method":"tools/call","params":{"name":"update_draft","arguments":{"title":"nope","anything":[1]}}})",
        R"({"id":1,"method":"tools/call","params":{"name":"get_status"},"params":{"name":"list_tags","arguments":{"x":1}}})",
        R"({"id":"a","id":[2,{"b":1}],"method":"ping","method":"initialize","params":{"protocolVersion":"2024-11-05","x":[]}})",
        R"({"method":"initialize","params":{"protocolVersion":"2025-03-26","protocolVersion":7},"id":3})",
        R"({"id":4,"method":"tools/list","params":{"cursor":[1,2,3]}})",
        R"({"method":"tools/call","params":{"name":"create_draft","arguments":{"content":"never made"}}})",
        R"([{"id":5,"params":{"arguments":{"folder":"all","x":{}},"name":"list_drafts"},"method":"tools/call"},{"method":"ping","params":[1]},{"id":6,"method":"ping","params":[1]}])",
        // Tag lists: items of other types, nested ones, repeats, blanks, the
        // comma-separated form, a repeated key, another type.
        R"({"id":7,"method":"tools/call","params":{"name":"search_drafts","arguments":{"tags":["Work","work","#work",5,["home"],{"a":"home"},""," ","work"]}}})",
        R"({"id":7,"method":"tools/call","params":{"name":"list_drafts","arguments":{"folder":"all","tags":" home, Work,,home "}}})",
        R"({"id":7,"method":"tools/call","params":{"name":"search_drafts","arguments":{"tags":["nope"],"tags":["home"],"tags":7}}})",
        R"({"id":8,"method":"tools/call","params":{"name":"update_draft","arguments":{"uuid":"@U","tags":["Work","work",null,"x::a","x::b","x::b","x::a"],"flagged":true}}})",
        R"({"id":8,"method":"tools/call","params":{"name":"update_draft","arguments":{"add_tags":["home","home",[]],"remove_tags":["x::a","x::a",3],"tags":{"a":["z"]},"uuid":"@U","x":[1,{"b":2,"a":1.50}]}}})",
        R"({"id":8,"method":"tools/call","params":{"name":"update_draft","arguments":{"uuid":"@U","content":["not","text"],"pinned":{"a":true},"syntax":"taskpaper","tags":["a"],"tags":"b, c"}}})",
        R"({"id":9,"method":"tools/call","params":{"name":"append_to_draft","arguments":{"uuid":"@U","text":"","separator":"","tags":["d","d",{},"e"]}}})",
        R"({"id":9,"method":"tools/call","params":{"name":"create_draft","arguments":{"content":["never","made"],"tags":["a"]}}})",
        // Ids that are arrays or objects, the last of a repeated "id" counting.
        R"({"id":[1,{"b":[],"a":2.50}],"method":"ping"})",
        R"({"id":{"z":1,"a":[true,null]},"id":2,"method":"ping"})",
        R"({"id":3,"id":{"z":1,"z":{"y":0,"x":""}},"method":"nope"})",
        R"({"id":{},"method":"tools/call","params":{"name":"search_drafts","arguments":{"tags":["home"]}}})",
        R"([{"id":[1],"method":"ping"},{"id":{"a":1},"method":"tools/call","params":{"name":"list_tags"}},{"id":[],"method":"x"}])",
    };
    // The replies alone would not show a difference in what was logged, so the log is compared
    // too.
    const auto audit_file = dir.path() / "mcp-audit.log";
    // The audit lines written since `from`, each without its time.
    auto audit_since = [&](std::size_t& from) {
        std::string text;
        // A log that does not exist yet reads as empty text, which is the right start for the
        // first requests.
        if (std::FILE* f = std::fopen(audit_file.c_str(), "rb")) {
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
            std::fclose(f);
        }
        std::string lines;
        // The time is what comes before the first space of a line. The slice starts at that space
        // and runs through the newline, so the kept lines begin with a space, which the search for
        // " update_draft" below relies on. Each log line has to contain a space and end with a
        // newline for the positions to hold.
        for (std::size_t at = from; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            lines += text.substr(text.find(' ', at), end - text.find(' ', at) + 1);
            at = end + 1;
        }
        // Moving the mark to the end means that the next call returns only what was logged in
        // between.
        from = text.size();
        return lines;
    };
    std::size_t audited = 0;
    // Taken by value because the placeholder is replaced in it.
    for (std::string text : lines) {
        // The search starts over from the front after each replacement. It ends because a uuid
        // contains no "@U".
        for (std::size_t at; (at = text.find("@U")) != std::string::npos;) text.replace(at, 2, uuid);
        const auto whole = parse_json(text);
        ASSERT_TRUE(whole) << text;
        std::optional<std::string> expected;
        // Builds the expected batch reply from its elements by the rule for lines: requests
        // without a reply are left out, and if none is left there is no reply, not an empty array.
        if (whole->is_array()) {
            json replies = json::array();
            for (const auto& element : *whole) {
                if (auto r = handle_mcp_request(store, element)) replies.push_back(*r);
            }
            if (!replies.empty()) expected = replies.dump();
        } else if (auto r = handle_mcp_request(store, *whole)) {
            expected = r->dump();
        }
        // Has to be read before the line is run below. It takes in the entries of the first run
        // and moves the mark past them, so that the later call sees those of the second run alone.
        const std::string expected_audit = audit_since(audited);
        // Comparing two empty logs would pass as well. For the updates whose arguments begin with
        // the uuid, this makes sure that a change was really logged.
        if (text.find(R"("update_draft","arguments":{"uuid")") != std::string::npos) {
            EXPECT_NE(expected_audit.find(" update_draft {\"changes\":{"), std::string::npos) << expected_audit;
        }
        // Runs the same request a second time, against a library that the first run may already
        // have changed. A line added to the table therefore has to give the same result when
        // repeated, or the comparison fails for the wrong reason.
        const auto out = line(text);
        ASSERT_EQ(out.has_value(), expected.has_value()) << text;
        if (out) {
            EXPECT_EQ(*out, *expected) << text;
        }
        EXPECT_EQ(audit_since(audited), expected_audit) << text;
    }
    // In this line the second arguments member replaces the first and its second query replaces
    // "alpha", so the search is for "notes". The 5 in the tag list is not a string and is passed
    // over.
    const auto search = reply(lines[2]);
    EXPECT_EQ(search["result"]["structuredContent"]["total"], 2) << search.dump();  // "notes" tagged work: Alpha, Beta
    // The updates ran: each kept the tags and flags of the whole value.
    const auto draft = reply(R"({"id":1,"method":"tools/call","params":{"name":"get_draft","arguments":{"uuid":")" +
                             uuid + R"("}}})")["result"]["structuredContent"];
    // The last update to set tags has the list ["a"] followed by the string "b, c"; the later
    // member counts, giving b and c. The append then adds d and e, dropping the repeated d and the
    // object. The flag is from an earlier update and has to survive those that do not mention it
    // validly.
    EXPECT_EQ(draft["tags"], json({"b", "c", "d", "e"})) << draft.dump();
    EXPECT_EQ(draft["flagged"], true);
    EXPECT_EQ(draft["syntax"], "taskpaper");
    // An id is echoed as it was given, in the writer's form.
    EXPECT_EQ(*line(lines[22]), R"({"id":[1,{"a":2.5,"b":[]}],"jsonrpc":"2.0","result":{}})");
}

}  // namespace

namespace {

// `count` elements element(0), element(1), ... as a JSON array.
std::string json_list(std::size_t count, const std::function<std::string(std::size_t)>& element) {
    // A count of 0 gives "[]", as the comma goes before each element but the first.
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) out += (i > 0 ? "," : "") + element(i);
    return out + "]";
}

// Both parts are pasted in as they are: the name must need no escaping, and the arguments are the
// members of the object without the braces around them.
std::string tool_line(const std::string& name, const std::string& arguments) {
    return R"({"id":1,"method":"tools/call","params":{"name":")" + name + R"(","arguments":{)" + arguments + "}}}";
}

// The text of a tool result, "Error: ..." for a refusal.
std::string result_text(const json& reply) { return reply["result"]["content"][0]["text"]; }

}  // namespace

// A tag list of millions of repeats holds its few tags; one of more than
// MCP_TAG_LIMIT different tags, and a search of more than
// MCP_SEARCH_TERM_LIMIT terms and tags, are refused before the tool runs,
// read from a line or given as a value.
TEST_F(Server, LongTagListsAndSearchesAreReadOrRefusedWhole) {
    // A draft with a known tag, there to show that a refused update leaves it untouched.
    Draft kept = new_draft_owned("Kept");
    kept.tags = {"old"};
    ASSERT_TRUE(save_draft(*store, kept));
    auto quoted = [](std::size_t i) { return "\"t" + std::to_string(i) + "\""; };
    std::string over_text;
    // Runs up to and including the limit, which makes one tag too many. The comma at the end
    // leaves a blank item, not a further tag.
    for (std::size_t i = 0; i <= MCP_TAG_LIMIT; ++i) over_text += "t" + std::to_string(i) + ",";
    // Exactly as many terms as a search may have. They are all the same word, and one tag more is
    // refused below, so repeated terms count one by one, unlike repeated tags.
    const std::string words = [] {
        std::string text;
        for (std::size_t i = 0; i < MCP_SEARCH_TERM_LIMIT; ++i) text += "w ";
        return text;
    }();
    struct Case {
        std::string line;
        std::string refusal;  // empty: answered
        // Left empty for an answered create_draft, it means that the draft must have MCP_TAG_LIMIT
        // tags; for the searches it is not looked at.
        std::vector<std::string> tags;  // of the draft named "Kept" or made, when answered
    };
    const std::string limit = std::to_string(MCP_TAG_LIMIT);
    // The limits are tested from both sides: as many different tags as allowed pass and one more
    // is refused, as a list or as comma-separated text. The refused update also has a short, valid
    // tags member, which must not be applied on its own.
    const Case cases[] = {
        {tool_line("create_draft", R"("content":"Made","tags":)" + json_list(3 * MCP_TAG_LIMIT, [](std::size_t i) {
             // The items go a::x, a::y, b and round again. Three times the limit in length, the
             // list still has three different tags and is accepted. Of the two tags that share the
             // a:: prefix the later one replaces the earlier, so a::y and b remain.
             return std::string(i % 3 == 0 ? "\"a::x\"" : i % 3 == 1 ? "\"a::y\"" : "\"b\"");
         })),
         "",
         {"a::y", "b"}},
        {tool_line("create_draft", R"("content":"Made","tags":)" + json_list(MCP_TAG_LIMIT, quoted)), "", {}},
        {tool_line("create_draft", R"("content":"Made","tags":)" + json_list(MCP_TAG_LIMIT + 1, quoted)),
         "Error: tags holds more than " + limit + " different tags"},
        {tool_line("create_draft", R"("content":"Made","tags":")" + over_text + "\""),
         "Error: tags holds more than " + limit + " different tags"},
        {tool_line("update_draft", R"("title":"Kept","tags":["new"],"add_tags":)" + json_list(MCP_TAG_LIMIT + 1, quoted)),
         "Error: add_tags holds more than " + limit + " different tags"},
        {tool_line("search_drafts", R"("query":")" + words + R"(")"), ""},
        {tool_line("search_drafts", R"("query":")" + words + R"(","tags":["x"])"),
         "Error: the search has more than " + std::to_string(MCP_SEARCH_TERM_LIMIT) + " terms and tags"},
        {tool_line("list_drafts", R"("tags":)" + json_list(MCP_SEARCH_TERM_LIMIT + 1, quoted)),
         "Error: the search has more than " + std::to_string(MCP_SEARCH_TERM_LIMIT) + " terms and tags"},
    };
    for (const auto& c : cases) {
        // Keeps failure messages short, as a whole line can hold thousands of tags.
        const std::string head = c.line.substr(0, 80);
        // Counted before the request, so that a refusal can be shown to have made no draft.
        const auto before = *count_list(*store, ListRequest{.tab = Tab::All});
        const json answer = reply(c.line);
        ASSERT_TRUE(answer.contains("result")) << head;
        if (!c.refusal.empty()) {
            EXPECT_EQ(result_text(answer), c.refusal) << head;
            EXPECT_EQ(answer["result"]["isError"], true) << head;
            EXPECT_EQ(*count_list(*store, ListRequest{.tab = Tab::All}), before) << head;
            auto unchanged = load_draft(*store, kept.uuid);
            ASSERT_TRUE(unchanged && *unchanged) << head;
            EXPECT_EQ((**unchanged).tags, std::vector<std::string>{"old"}) << head;
            // The same request given as a value is refused alike.
            const auto as_value = handle_mcp_request(store, json::parse(c.line));
            ASSERT_TRUE(as_value) << head;
            // Compares the whole reply, so the wording and the id must agree too, not just the
            // fact of a refusal.
            EXPECT_EQ(*as_value, answer) << head;
            continue;
        }
        EXPECT_FALSE(answer["result"].contains("isError")) << head << result_text(answer);
        // The searches end here: for them it is enough that they were answered without an error.
        if (c.line.find("create_draft") == std::string::npos) continue;
        auto made = load_draft(*store, answer["result"]["structuredContent"]["uuid"].get<std::string>());
        ASSERT_TRUE(made && *made) << head;
        if (c.tags.empty()) EXPECT_EQ((**made).tags.size(), MCP_TAG_LIMIT) << head;
        else EXPECT_EQ((**made).tags, c.tags) << head;
    }
}

// A tag list read from a line leaves out repeats: the draft gets the tags the
// whole list gives as a value, whatever tags it had.
TEST_F(Server, TagListsReadFromALineGiveWhatTheirValueGives) {
    // Builds 15000 items out of three different tags, with the comma left out before the first.
    std::string pairs;
    for (int i = 0; i < 5000; ++i) pairs += i == 0 ? R"("p::1","p::2","q")" : R"(,"p::1","p::2","q")";
    // The last two lists have the same different tags in the same first places, but one ends with
    // p::2 among the p:: tags and the other with p::1. A reader that kept just the first of each
    // repeat could not tell them apart, while the order decides which tag of a prefix stays. Other
    // lists mix upper and lower case, also beyond ASCII.
    const std::string lists[] = {
        R"(["b","a::x","b","a::y","B","a::x","c","a::y","a::x"])",
        R"(["a::y","d::1","a::y","d::2","d::1"," #d::2 "])",
        R"(["e::1","a::z","e::2","e::1","a::z","e::2","zed","Zed"])",
        R"(["x","X::1","x::1","x::2","x::1","\u00e9::1","\u00c9::1","a::q"])",
        "[" + pairs + "]",
        "[" + pairs + R"(,"p::1"])",
    };
    // The second start has tags that meet those of the lists: the same prefix with another ending,
    // as p::3 with p::1, or the same tag in other case, as A::x with a::x.
    const std::vector<std::string> starts[] = {{}, {"A::x", "a::q", "b", "Zed", "\u00c9::2", "p::3"}};
    for (const auto& start : starts) {
        for (const auto& list : lists) {
            // Replacing, adding and removing each treat the list differently, so leaving out
            // repeats has to be right for all three.
            for (const char* member : {"tags", "add_tags", "remove_tags"}) {
                std::vector<std::string> tags[2];
                for (int by_line = 0; by_line < 2; ++by_line) {
                    // Each run gets a draft of its own with the same starting tags; on a shared
                    // one the second run would start from the result of the first. The titles are
                    // alike, so the update goes by uuid.
                    Draft draft = new_draft_owned("Tagged");
                    draft.tags = start;
                    ASSERT_TRUE(save_draft(*store, draft));
                    const std::string text = tool_line("update_draft", R"("uuid":")" + draft.uuid + R"(",")" + member +
                                                                           R"(":)" + list);
                    // This checks just that there was a reply. What the update did is read from
                    // the stored draft below.
                    if (by_line == 1) ASSERT_TRUE(line(text)) << text;
                    else ASSERT_TRUE(handle_mcp_request(store, json::parse(text))) << text;
                    auto updated = load_draft(*store, draft.uuid);
                    ASSERT_TRUE(updated && *updated);
                    tags[by_line] = (**updated).tags;
                }
                // Index 1 is the result by line and index 0 the one by value, so the value's
                // result is the reference and no expected tags are written out.
                EXPECT_EQ(tags[1], tags[0]) << member << " " << list.substr(0, 80) << " on " << start.size();
            }
        }
    }
}
