// `quillery mcp` as an agent starts it: the real executable, its own data folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/catalogue.hpp"
#include "store/store.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

using namespace quillery;
using nlohmann::json;
using quillery::testing::ProcessResult;
using quillery::testing::RunOptions;

namespace {

class McpExecutable : public ::testing::Test {
protected:
    ProcessResult serve(const std::string& input) {
        RunOptions options;
        options.input = input;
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
        std::string line = c.head;
        // "@" in an element stands for a distinct short tag: the element's
        // number in base 36.
        const char* at = std::strchr(c.element, '@');
        const std::size_t limit = LINE - std::strlen(c.tail);
        line.reserve(LINE + 64);
        std::string separator = std::string_view(c.head).ends_with("\"") ? " " : ",";
        if (std::string_view(c.element).ends_with("\\n")) separator.clear();
        std::size_t elements = 0;
        for (std::string piece;; ++elements) {
            piece = elements > 0 ? separator : std::string();
            if (at == nullptr) {
                piece += c.element;
            } else {
                std::string tag;
                for (std::size_t n = elements; n > 0 || tag.empty(); n /= 36) {
                    tag.insert(tag.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
                }
                piece.append(c.element, at).append(tag).append(at + 1);
            }
            if (line.size() + piece.size() > limit) break;
            line += piece;
        }
        line += c.tail;
        ASSERT_LE(line.size(), LINE);
        const auto r = serve(line + "\n{\"id\":2,\"method\":\"ping\"}\n");
        EXPECT_EQ(r.status, 0) << c.head;
        const auto first = r.out.find('\n');
        ASSERT_NE(first, std::string::npos) << c.head;
        const auto reply = json::parse(r.out.substr(0, first));
        EXPECT_TRUE(reply.contains("result")) << c.head;
        if (reply["id"].is_array()) EXPECT_EQ(reply["id"].size(), elements);
        else EXPECT_EQ(reply["id"], 1) << c.head;
        EXPECT_EQ(r.out.substr(first + 1), "{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{}}\n") << c.head;
#ifndef __SANITIZE_ADDRESS__  // the sanitizers' own bookkeeping is many times the line
        EXPECT_LT(r.peak_kib * 1024.0, 10.0 * static_cast<double>(line.size()))
            << c.head << c.element << ": " << r.peak_kib * 1024.0 / static_cast<double>(line.size()) << " times";
#endif
    }
}

}  // namespace
