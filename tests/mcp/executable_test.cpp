// `quillery mcp` as an agent starts it: the real executable, its own data folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/json_text.hpp"
#include "store/catalogue.hpp"
#include "store/store.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

using namespace quillery;
using nlohmann::json;
using quillery::testing::ProcessResult;
using quillery::testing::RunOptions;

namespace {

// `piece` `count` times over, in doubling copies.
std::string repeated(std::string_view piece, std::size_t count) {
    const std::size_t size = piece.size() * count;
    std::string out;
    out.reserve(size);
    if (count > 0) out.append(piece);
    while (out.size() < size) out.append(out.data(), std::min(out.size(), size - out.size()));
    return out;
}

class McpExecutable : public ::testing::Test {
protected:
    ProcessResult serve(std::string input) {
        RunOptions options;
        options.input = std::move(input);
        options.env = {{"QUILLERY_DATA_DIR", dir.path().string()}};
        return quillery::testing::run_process({"mcp"}, options);
    }
    quillery::testing::TempDir dir;
};

TEST_F(McpExecutable, AnswersEachLineAndEndsWithItsInput) {
    const auto r = serve(
        "\n  \n[]\n"
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n"
        "{\"id\":7}\r\n"
        "1 2\n"
        "[{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"},{\"jsonrpc\":\"2.0\",\"method\":\"ping\"},5]\n"
        "{\"id\":2,\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"2025-03-26\"}}\n"
        "{\"id\":3,\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"1999-01-01\"}}\n"
        "{\"id\":4,\"method\":\"tools/list\"}\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < r.out.size();) {
        const auto end = r.out.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "every reply ends with a line feed";
        lines.push_back(r.out.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 7u) << r.out;
    EXPECT_EQ(lines[0], R"({"id":1,"jsonrpc":"2.0","result":{}})");
    EXPECT_EQ(lines[1], R"({"error":{"code":-32601,"message":"method not found: "},"id":7,"jsonrpc":"2.0"})");
    EXPECT_EQ(lines[2],
              R"({"error":{"code":-32700,"message":"parse error: trailing characters at line 1 column 3"},"id":null,"jsonrpc":"2.0"})");
    EXPECT_EQ(lines[3], R"([{"id":1,"jsonrpc":"2.0","result":{}}])");
    EXPECT_EQ(json::parse(lines[4])["result"]["protocolVersion"], "2025-03-26");
    EXPECT_EQ(json::parse(lines[5])["result"]["protocolVersion"], "2025-06-18");
    const json tools = json::parse(lines[6])["result"]["tools"];
    ASSERT_EQ(tools.size(), 15u);
    EXPECT_EQ(tools.front()["name"], "get_status");
    EXPECT_EQ(tools.back()["name"], "get_current_draft");
    EXPECT_EQ(std::count_if(tools.begin(), tools.end(), [](const json& t) { return t.contains("annotations"); }), 10);
}

TEST_F(McpExecutable, ALineThatIsNotUtf8EndsTheRunQuietly) {
    const auto r = serve("{\"id\":1,\"method\":\"ping\"}\n\xc0\xaf\n{\"id\":2,\"method\":\"ping\"}\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(McpExecutable, ALibraryThatCannotBeOpenedIsStatusOne) {
    RunOptions options;
    options.input = "{\"id\":1,\"method\":\"ping\"}\n";
    // A file where the data folder should be.
    const auto blocker = dir.path() / "not-a-folder";
    std::FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    options.env = {{"QUILLERY_DATA_DIR", blocker.string()}};
    const auto r = quillery::testing::run_process({"mcp"}, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("quillery mcp: can't open the library: ")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(McpExecutable, InstallsTheBuiltInActionsBeforeTheFirstMessage) {
    const auto r = serve("");
    EXPECT_EQ(r.status, 0);
    auto store = open_store_at(dir.path() / "drafts.sqlite");
    ASSERT_TRUE(store) << store.error().long_form();
    auto actions = load_actions(*store);
    ASSERT_TRUE(actions) << actions.error().long_form();
    EXPECT_EQ(actions->size(), 32u);
}

// A line at the cap holding one array of millions of short elements: in a
// member nobody reads, in tool arguments that are read (tags, a text given as
// an array), in an id (echoed), and in update_draft's arguments on a draft
// that exists (written whole to the audit). The server answers it and the
// next line, and peaks under ten times the line.
TEST_F(McpExecutable, ALineAtTheCapPeaksUnderTenTimesItsSize) {
    {
        auto store = open_store_at(dir.path() / "drafts.sqlite");
        ASSERT_TRUE(store) << store.error().long_form();
    }
    const auto created = serve(
        R"({"id":1,"method":"tools/call","params":{"name":"create_draft","arguments":{"content":"Kept"}}})"
        "\n");
    const std::string uuid = json::parse(created.out)["result"]["structuredContent"]["uuid"];
    const std::string tool_call = R"({"id":1,"method":"tools/call","params":{"name":)";
    struct Case {
        std::string head;
        const char* element;
        const char* tail;
    };
    const Case cases[] = {
        {tool_call + R"("get_status","arguments":{"x":[)", "0", "]}}}"},
        {tool_call + R"("create_draft","arguments":{"content":"x","tags":[)", "0", "]}}}"},
        {tool_call + R"("create_draft","arguments":{"content":"x","tags":[)", R"("")", "]}}}"},
        {tool_call + R"("create_draft","arguments":{"content":"x","tags":[)", "[]", "]}}}"},
        {tool_call + R"("create_draft","arguments":{"content":"x","tags":[)", R"("a")", "]}}}"},
        {tool_call + R"("create_draft","arguments":{"tags":"a","content":[)", R"("")", "]}}}"},
        {tool_call + R"("create_draft","arguments":{"content":"x","tags":"a)", ",a", R"("}}})"},
        {R"({"method":"ping","id":[)", "0", "]}"},
        {tool_call + R"("update_draft","arguments":{"uuid":")" + uuid + R"(","x":[)", R"("")", "]}}}"},
        {tool_call + R"("update_draft","arguments":{"uuid":")" + uuid + R"(","add_tags":[)", R"("b")", "]}}}"},
        // Different tags (refused past the limit), two tags in turn, one
        // text as long as the line (answered with the whole draft), words of
        // a search (refused past the limit).
        {tool_call + R"("create_draft","arguments":{"content":"x","tags":[)", R"("@")", "]}}}"},
        {tool_call + R"("create_draft","arguments":{"content":"x","tags":"a)", ",@", R"("}}})"},
        {tool_call + R"("create_draft","arguments":{"content":"x","tags":[)", R"("a::x","a::y")", "]}}}"},
        {tool_call + R"("update_draft","arguments":{"uuid":")" + uuid + R"(","content":")", R"(a\n)", R"("}}})"},
        {tool_call + R"("search_drafts","arguments":{"query":")", "a", R"("}}})"},
    };
#ifdef __SANITIZE_ADDRESS__
    // The peak is not checked there, and a sanitized server takes about a
    // minute per line at the cap: smaller lines still take every path.
    constexpr std::size_t LINE = 4u << 20;
#else
    constexpr std::size_t LINE = 32u << 20;
#endif
    for (const auto& c : cases) {
        // The head, then elements joined by the separator until the next one
        // would pass the cap, then the tail, and the next line. Written
        // straight into the bytes, which go to the server as they are: this
        // folder's code is not optimised, and a line holds millions of
        // elements.
        const std::string_view element = c.element;
        const std::size_t at = element.find('@');
        const std::size_t limit = LINE - std::strlen(c.tail);
        std::string separator = c.head.ends_with('"') ? " " : ",";
        if (element.ends_with("\\n")) separator.clear();
        constexpr std::string_view NEXT = "\n{\"id\":2,\"method\":\"ping\"}\n";
        std::string input(LINE + NEXT.size(), '\0');
        char* out = input.data();
        const auto put = [&out](std::string_view text) {
            std::memcpy(out, text.data(), text.size());
            out += text.size();
        };
        put(c.head);
        std::size_t elements = 0;
        if (at == std::string_view::npos) {
            put(element);
            const std::string piece = separator + std::string(element);
            elements = 1 + (limit - static_cast<std::size_t>(out - input.data())) / piece.size();
            put(repeated(piece, elements - 1));
        } else {
            // "@" stands for a distinct short tag: the element's number in
            // base 36, counted up in place.
            static constexpr std::string_view DIGITS = "0123456789abcdefghijklmnopqrstuvwxyz";
            const std::string_view before = element.substr(0, at), after = element.substr(at + 1);
            std::string tag = "0";
            for (;; ++elements) {
                const std::size_t size = (elements > 0 ? separator.size() : 0) + element.size() - 1 + tag.size();
                if (static_cast<std::size_t>(out - input.data()) + size > limit) break;
                if (elements > 0) put(separator);
                put(before);
                put(tag);
                put(after);
                std::size_t i = tag.size();
                while (i > 0 && tag[i - 1] == 'z') tag[--i] = '0';
                if (i == 0) tag.insert(tag.begin(), '1');
                else tag[i - 1] = DIGITS[DIGITS.find(tag[i - 1]) + 1];
            }
        }
        put(c.tail);
        const std::size_t line_size = static_cast<std::size_t>(out - input.data());
        ASSERT_LE(line_size, LINE);
        put(NEXT);
        input.resize(static_cast<std::size_t>(out - input.data()));
        const auto r = serve(std::move(input));
        EXPECT_EQ(r.status, 0) << c.head;
        const auto first = r.out.find('\n');
        ASSERT_NE(first, std::string::npos) << c.head;
        // Checked with the library's cursor and as text: the JSON library,
        // unoptimised here, takes seconds over a reply of 32 MiB.
        const std::string_view reply = std::string_view(r.out).substr(0, first);
        JsonCursor cursor(reply);
        EXPECT_TRUE(cursor.skip() && cursor.at_end()) << c.head;
        const std::string id =
            c.head.starts_with(R"({"method":"ping","id":[)") ? "[0" + repeated(",0", elements - 1) + "]" : "1";
        EXPECT_TRUE(reply.starts_with("{\"id\":" + id + ",\"jsonrpc\":\"2.0\",\"result\":"))
            << c.head << c.element << ": " << reply.substr(0, 200);
        EXPECT_EQ(r.out.substr(first + 1), "{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{}}\n") << c.head;
#ifndef __SANITIZE_ADDRESS__  // the sanitizers' own bookkeeping is many times the line
        EXPECT_LT(r.peak_kib * 1024.0, 10.0 * static_cast<double>(line_size))
            << c.head << c.element << ": " << r.peak_kib * 1024.0 / static_cast<double>(line_size) << " times";
#endif
    }
}

}  // namespace
