#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "mcp/server.hpp"
#include "mcp/stdin_line.hpp"
#include "mcp_fixture.hpp"
#include "records/json_parse.hpp"
#include "store/draft_store.hpp"
#include "domain/draft.hpp"

using namespace quillery;
using nlohmann::json;

namespace {

class Server : public quillery::testing::McpLibrary {
protected:
    std::optional<std::string> line(const std::string& text) { return handle_mcp_line(store, text); }
    json reply(const std::string& text) {
        auto out = line(text);
        EXPECT_TRUE(out) << text;
        return out ? json::parse(*out) : json();
    }
    // Serves the whole of `in` (then closed) and returns what was written, or
    // "status N" when the loop ended with another status than 0.
    std::string serve_and_read_replies(std::FILE* in) {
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
    struct Case {
        const char* in;
        const char* out;  // nullptr: no reply at all
    };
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
            EXPECT_FALSE(out) << c.in << " -> " << *out;
        } else {
            ASSERT_TRUE(out) << c.in;
            EXPECT_EQ(*out, c.out) << c.in;
        }
    }
}

TEST_F(Server, ParseErrorsNameTheFaultAndItsPlace) {
    const std::string deepest_ok = std::string(127, '[') + std::string(127, ']');
    EXPECT_FALSE(line(deepest_ok));  // a batch of nothing but arrays: no request, no reply
    const std::string too_deep = std::string(128, '[') + std::string(128, ']');
    const auto deep = reply(too_deep);
    EXPECT_EQ(deep["error"]["code"], -32700);
    EXPECT_TRUE(deep["error"]["message"].get<std::string>().starts_with("parse error: recursion limit exceeded at line 1"))
        << deep.dump();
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
    const auto bare = reply(R"({"id":1,"method":"initialize"})")["result"];
    EXPECT_EQ(bare["protocolVersion"], "2025-06-18");
    EXPECT_EQ(bare["capabilities"], json::parse(R"({"tools":{"listChanged":false}})"));
    EXPECT_EQ(bare["serverInfo"], json::parse(R"({"name":"quillery","title":"Quillery","version":"1.0.0"})"));
    const std::string instructions = bare["instructions"];
    EXPECT_EQ(char_count(instructions), 573u);
    EXPECT_TRUE(instructions.starts_with("Quillery is the user's quick-capture notes app (plain-text/Markdown"));
    EXPECT_NE(instructions.find(R"(words, "phrases", -exclude, tag:x, is:flagged, created:<7d, /regex/))"),
              std::string::npos);
    EXPECT_TRUE(instructions.ends_with("Drafts are never permanently deleted through this server."));
    EXPECT_EQ(bare.size(), 4u);
}

TEST_F(Server, ToolCallsComeBackAsToolResults) {
    // Without params the dispatcher gets the empty name, which names no tool.
    EXPECT_EQ(*line(R"({"id":4,"method":"tools/call"})"),
              R"({"id":4,"jsonrpc":"2.0","result":{"content":[{"text":"Error: unknown tool ","type":"text"}],"isError":true}})");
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
        EXPECT_EQ(result["content"], json::array({json{{"type", "text"}, {"text", c.text}}})) << c.value;
        EXPECT_FALSE(result.contains("isError")) << c.value;
    }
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
    const std::string input =
        "{\"id\":1,\"method\":\"ping\"}\r\n\n[]\n{\"id\":2,\"method\":\"ping\"}\n\xff\xfe\n{\"id\":3,\"method\":\"ping\"}\n";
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
    std::string pad(MCP_LINE_LIMIT + 1 - head.size() - tail.size() + 1, 'x');
    for (const std::string& part : {head, pad, tail, std::string("{\"id\":2,\"method\":\"ping\"}\n")})
        ASSERT_EQ(std::fwrite(part.data(), 1, part.size(), in), part.size());
    std::rewind(in);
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
    const auto audit_file = dir.path() / "mcp-audit.log";
    // The audit lines written since `from`, each without its time.
    auto audit_since = [&](std::size_t& from) {
        std::string text;
        if (std::FILE* f = std::fopen(audit_file.c_str(), "rb")) {
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
            std::fclose(f);
        }
        std::string lines;
        for (std::size_t at = from; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            lines += text.substr(text.find(' ', at), end - text.find(' ', at) + 1);
            at = end + 1;
        }
        from = text.size();
        return lines;
    };
    std::size_t audited = 0;
    for (std::string text : lines) {
        for (std::size_t at; (at = text.find("@U")) != std::string::npos;) text.replace(at, 2, uuid);
        const auto whole = parse_json(text);
        ASSERT_TRUE(whole) << text;
        std::optional<std::string> expected;
        if (whole->is_array()) {
            json replies = json::array();
            for (const auto& element : *whole) {
                if (auto r = handle_mcp_request(store, element)) replies.push_back(*r);
            }
            if (!replies.empty()) expected = replies.dump();
        } else if (auto r = handle_mcp_request(store, *whole)) {
            expected = r->dump();
        }
        const std::string expected_audit = audit_since(audited);
        if (text.find(R"("update_draft","arguments":{"uuid")") != std::string::npos) {
            EXPECT_NE(expected_audit.find(" update_draft {\"changes\":{"), std::string::npos) << expected_audit;
        }
        const auto out = line(text);
        ASSERT_EQ(out.has_value(), expected.has_value()) << text;
        if (out) {
            EXPECT_EQ(*out, *expected) << text;
        }
        EXPECT_EQ(audit_since(audited), expected_audit) << text;
    }
    const auto search = reply(lines[2]);
    EXPECT_EQ(search["result"]["structuredContent"]["total"], 2) << search.dump();  // "notes" tagged work: Alpha, Beta
    // The updates ran: each kept the tags and flags of the whole value.
    const auto draft = reply(R"({"id":1,"method":"tools/call","params":{"name":"get_draft","arguments":{"uuid":")" +
                             uuid + R"("}}})")["result"]["structuredContent"];
    EXPECT_EQ(draft["tags"], json({"b", "c", "d", "e"})) << draft.dump();
    EXPECT_EQ(draft["flagged"], true);
    EXPECT_EQ(draft["syntax"], "taskpaper");
    // An id is echoed as it was given, in the writer's form.
    EXPECT_EQ(*line(lines[22]), R"({"id":[1,{"a":2.5,"b":[]}],"jsonrpc":"2.0","result":{}})");
}

}  // namespace
