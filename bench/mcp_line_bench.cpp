// `quillery mcp` given one line at the cap (MCP_LINE_LIMIT) of each shape an
// agent, or anything else writing to its input, can send: huge arrays of
// tags, numbers or nested arrays in arguments a tool reads, in an id and in a
// batch, and one huge text. Each shape runs in a fresh server on a fresh data
// folder, after an "initialize" line and a small draft titled "Kept" for the
// tools that change one. Prints the peak resident memory of the server per
// shape, its ratio to the line, and the head of the reply.
// Target: every shape under 10 times the line.
//
// Usage: mcp_line_bench [shape-substring]   (QUILLERY_BIN names the executable;
// default: the quillery beside the bench folder)

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "mcp/stdin_line.hpp"
#include "mcp/tool_args.hpp"
#include "template/markdown.hpp"

namespace fs = std::filesystem;
using quillery::MCP_LINE_LIMIT;

namespace {

// Builds one JSON-RPC line per shape, feeds it to a newly started server and compares the server's
// peak memory with the length of the line. A shape holds only a recipe for its line: main calls
// it, hands the text to `serve`, and gets back the peak, the exit status and the reply. `serve`
// passes input and output through files in a temporary folder, which it removes before returning.
// The exit status is 0 only if each shape that ran stayed under the ratio and its server exited
// with 0.
fs::path quillery_binary() {
    if (const char* bin = std::getenv("QUILLERY_BIN")) return bin;
    // Going up twice drops the program's name and its folder: /b/bench/mcp_line_bench leads to
    // /b/quillery.
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "quillery";
}

// A short distinct tag for each number: its digits in base 36.
std::string base36(std::size_t n) {
    std::string out;
    do {
        // The lowest digit comes out first, so each one goes in at the front: 35 gives "z", 36
        // gives "10". The do loop runs once even for 0, which gives "0" and not an empty tag.
        out.insert(out.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
        n /= 36;
    } while (n > 0);
    return out;
}

// `head`, then element(i) for i = 0, 1, ... separated by `separator` for
// as long as the line stays within the cap with `tail`, then `tail`.
std::string fill(const std::string& head, const std::function<std::string(std::size_t)>& element,
                 const std::string& tail, const std::string& separator = ",") {
    std::string line = head;
    line.reserve(MCP_LINE_LIMIT + 1);
    for (std::size_t i = 0;; ++i) {
        const std::string next = (i > 0 ? separator : std::string()) + element(i);
        // The separator is counted with its element and room is kept for the tail, so the closing
        // brackets always follow a whole element. With "0" and a comma, the first element costs
        // one byte and each later one two. Filling stops at the first element that does not fit.
        // The head and tail are written whatever their size, so they must fit within the cap by
        // themselves.
        if (line.size() + next.size() + tail.size() > MCP_LINE_LIMIT) break;
        line += next;
    }
    return line + tail;
}

// Leaves three objects open: the arguments, the params and the request. The tail given to `fill`
// must therefore end in "}}}", after closing any array or string that `arguments_head` opened, as
// "]}}}" does for a list of tags.
std::string call(const std::string& tool, const std::string& arguments_head) {
    return R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" + tool + R"(","arguments":{)" +
           arguments_head;
}

// Gives `depth` arrays inside each other, the innermost empty: nested(2) is "[[]]", so an element
// takes twice `depth` bytes.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct Shape {
    const char* name;
    // Makes the text when called, so the long lines do not all exist at once.
    std::function<std::string()> line;
};

// The recipes run after this function has returned, so they capture its locals by copy; references
// would dangle. Inside raw strings, and where the backslash is doubled, "\n" stays two characters,
// the JSON escape for a newline. A real newline there would split the request into two lines.
std::vector<Shape> shapes() {
    // The returned function ignores the index and owns its copy of the text, so it can outlive the
    // call that made it.
    auto same = [](std::string text) { return [text](std::size_t) { return text; }; };
    auto distinct = [](std::size_t i) { return "\"" + base36(i) + "\""; };
    const std::string create = call("create_draft", R"("content":"Note","tags":[)");
    return {
        {"create_draft tags: one letter repeated", [=] { return fill(create, same(R"("a")"), "]}}}"); }},
        {"create_draft tags: two letters in turn",
         [=] { return fill(create, [](std::size_t i) { return i % 2 ? R"("b")" : R"("a")"; }, "]}}}"); }},
        {"create_draft tags: distinct short tags", [=] { return fill(create, distinct, "]}}}"); }},
        {"create_draft tags: one text of distinct tags",
         [=] { return fill(call("create_draft", R"("content":"Note","tags":")"), base36, R"("}}})"); }},
        {"create_draft tags: numbers", [=] { return fill(create, same("0"), "]}}}"); }},
        {"create_draft tags: nested arrays", [=] { return fill(create, same(nested(100)), "]}}}"); }},
        {"create_draft content: numbers",
         [=] { return fill(call("create_draft", R"("content":[)"), same("0"), "]}}}"); }},
        {"create_draft content: one huge text",
         [=] { return fill(call("create_draft", R"("content":"Huge\n)"), same("lorem ipsum\\n"), R"("}}})", ""); }},
        {"list_drafts limit: numbers", [=] { return fill(call("list_drafts", R"("limit":[)"), same("0"), "]}}}"); }},
        {"search_drafts tags: distinct short tags",
         [=] { return fill(call("search_drafts", R"("tags":[)"), distinct, "]}}}"); }},
        {"search_drafts query: millions of words",
         [=] { return fill(call("search_drafts", R"("query":")"), same("a"), R"("}}})", " "); }},
        {"append_to_draft text: one huge text",
         [=] { return fill(call("append_to_draft", R"("title":"Kept","text":")"), same("lorem ipsum\\n"), R"("}}})", ""); }},
        {"update_draft content: one huge text",
         [=] { return fill(call("update_draft", R"("title":"Kept","content":")"), same("lorem ipsum\\n"), R"("}}})", ""); }},
        {"update_draft add_tags: one letter repeated",
         [=] { return fill(call("update_draft", R"("title":"Kept","add_tags":[)"), same(R"("a")"), "]}}}"); }},
        {"update_draft add_tags: distinct short tags",
         [=] { return fill(call("update_draft", R"("title":"Kept","add_tags":[)"), distinct, "]}}}"); }},
        {"update_draft: the most tags and a huge text",
         [=] {
             std::string tags;
             // These tags form a fixed prefix of exactly MCP_TAG_LIMIT entries; `fill` then spends
             // the rest of the line on the content.
             for (std::size_t i = 0; i < quillery::MCP_TAG_LIMIT; ++i) tags += (i > 0 ? "," : "") + distinct(i);
             return fill(call("update_draft", R"("title":"Kept","add_tags":[)" + tags + R"(],"content":")"),
                         same("lorem ipsum\\n"), R"("}}})", "");
         }},
        {"search_drafts: the most terms and a huge member",
         [=] {
             std::string query;
             // The terms are joined by spaces, giving "0 1 2" and so on up to
             // MCP_SEARCH_TERM_LIMIT words; the member "x" takes up the rest of the line.
             for (std::size_t i = 0; i < quillery::MCP_SEARCH_TERM_LIMIT; ++i) query += (i > 0 ? " " : "") + base36(i);
             return fill(call("search_drafts", R"("query":")" + query + R"(","x":")"), same("x"), R"("}}})", "");
         }},
        {"update_draft unread member: strings",
         [=] { return fill(call("update_draft", R"("title":"Kept","x":[)"), same(R"("")"), "]}}}"); }},
        {"process_template template: one huge text",
         [=] { return fill(call("process_template", R"("title":"Kept","template":")"), same("lorem ipsum\\n"), R"("}}})", ""); }},
        {"process_template template: millions of tags",
         [=] { return fill(call("process_template", R"("title":"Kept","template":")"), same("[[title]]"), R"("}}})", ""); }},
        {"run_action Duplicate: one huge text",
         [=] { return fill(call("run_action", R"("action":"Duplicate","content":")"), same("lorem ipsum\\n"), R"("}}})", ""); }},
        {"run_action Copy as HTML: one huge text",
         [=] { return fill(call("run_action", R"("action":"Copy as HTML","content":")"), same("- lorem *ipsum*\\n"), R"("}}})", ""); }},
        {"run_action Copy as HTML: a wide table",
         [=] {
             // One-letter rows under a header of 1,000 columns, each filled up
             // with 999 empty cells, as long as Markdown is converted; the
             // rest of the line is a member nobody reads.
             std::string head = "|";
             std::string rule = "|";
             for (int i = 0; i < 1000; ++i) {
                 head += "h|";
                 rule += "-|";
             }
             std::string content = head + "\\n" + rule + "\\n";
             // Counts the Markdown as it is after JSON decoding, where each "\\n" is one byte.
             // Head and rule have 2001 bytes each, so the count starts at 4004 with their two
             // newlines. A row then adds 2 here, though it takes 3 bytes in the line.
             std::size_t text_bytes = head.size() + rule.size() + 2;
             for (; text_bytes + 2 <= quillery::MARKDOWN_TEXT_LIMIT; text_bytes += 2) content += "b\\n";
             return fill(call("run_action", R"("action":"Copy as HTML","content":")" + content + R"(","x":")"), same("x"),
                         R"("}}})", "");
         }},
        {"id: numbers", [=] { return fill(R"({"jsonrpc":"2.0","method":"ping","id":[)", same("0"), "]}"); }},
        {"id: strings", [=] { return fill(R"({"jsonrpc":"2.0","method":"ping","id":[)", distinct, "]}"); }},
        {"id: nested arrays", [=] { return fill(R"({"jsonrpc":"2.0","method":"ping","id":[)", same(nested(120)), "]}"); }},
        {"nesting past the limit", [=] { return std::string(MCP_LINE_LIMIT, '['); }},
        {"batch: pings", [=] { return fill("[", [](std::size_t i) {
             // Each ping carries its own id, from 0 up; the next shape leaves the id out, which in
             // JSON-RPC makes a request a notification.
             return R"({"jsonrpc":"2.0","id":)" + std::to_string(i) + R"(,"method":"ping"})"; }, "]"); }},
        {"batch: notifications", [=] { return fill("[", same(R"({"jsonrpc":"2.0","method":"ping"})"), "]"); }},
        {"batch: one huge create_draft",
         [=] { return fill("[" + call("create_draft", R"("content":"Huge\n)"), same("lorem ipsum\\n"), R"("}}}])", ""); }},
    };
}

struct Run {
    long peak_kib = 0;
    // Stays -1 for a server that did not exit by itself, such as one ended by a signal.
    int status = -1;
    std::string reply;  // the reply line to the shape's line
};

Run serve(const fs::path& bin, const std::string& line) {
    // The process id keeps two benchmarks running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("quillery-mcp-line-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    {
        // The inner block closes the stream, which flushes the input to disk before the child
        // opens it. The input then ends after the last ping, so the server meets end of file with
        // no pipe to close.
        std::ofstream in(dir / "in", std::ios::binary);
        in << R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})" "\n"
           << R"({"jsonrpc":"2.0","id":0,"method":"tools/call","params":{"name":"create_draft","arguments":{"content":"Kept"}}})" "\n"
           << line << "\n"
           << R"({"jsonrpc":"2.0","id":2,"method":"ping"})" "\n";
    }
    Run run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("QUILLERY_DATA_DIR", (dir / "data").c_str(), 1);
        const int in = ::open((dir / "in").c_str(), O_RDONLY);
        // With output going to a file, the parent can wait for the exit first and read afterwards;
        // a long reply cannot fill a pipe and stall the server.
        const int out = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Status 127 marks a child that never became the server, here or when execl returns.
        if (in < 0 || out < 0) ::_exit(127);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::execl(bin.c_str(), bin.c_str(), "mcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // wait4 fills this for the one child it waits for, so a costly earlier shape does not carry
    // over into later figures.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // Linux gives ru_maxrss in KiB.
    run.peak_kib = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream out(dir / "out", std::ios::binary);
    std::string reply;
    // Each read replaces the one before, so the third line remains, after the replies to
    // "initialize" and to the draft "Kept". The test of `i` comes first and stops a fourth read
    // from overwriting it. If a line draws no reply, the third is the answer to the closing ping,
    // with id 2.
    for (int i = 0; i < 3 && std::getline(out, reply); ++i) {
    }
    run.reply = std::move(reply);
    fs::remove_all(dir);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const fs::path bin = quillery_binary();
    const std::string only = argc > 1 ? argv[1] : "";
    std::printf("%-45s %9s %9s %6s  %s\n", "shape", "line MiB", "peak MiB", "ratio", "reply");
    bool all_under = true;
    for (const auto& shape : shapes()) {
        // An empty `only` is found in every name, so without an argument all shapes run.
        if (std::string(shape.name).find(only) == std::string::npos) continue;
        std::string line = shape.line();
        const double line_mib = static_cast<double>(line.size()) / (1 << 20);
        const Run run = serve(bin, line);
        // Swapping with an empty string gives the buffer back at once, where clear() could keep
        // it.
        std::string().swap(line);
        const double peak_mib = static_cast<double>(run.peak_kib) / 1024.0;
        const double ratio = peak_mib / line_mib;
        // Once false this stays false: a ratio of exactly 10 or a status other than 0 is enough,
        // even if later shapes pass.
        all_under = all_under && ratio < 10.0 && run.status == 0;
        std::string head = run.reply.substr(0, 100);
        // The size is the whole reply's, in KiB rounded down: 5000 bytes print as 4 KiB.
        if (run.reply.size() > 100) head += "... (" + std::to_string(run.reply.size() >> 10) + " KiB)";
        std::printf("%-45s %9.1f %9.1f %6.2f  %s%s\n", shape.name, line_mib, peak_mib, ratio, head.c_str(),
                    run.status == 0 ? "" : ("  [status " + std::to_string(run.status) + "]").c_str());
    }
    std::printf("\n%s\n", all_under ? "every shape under 10 times its line" : "SOME SHAPE AT OR OVER 10 TIMES ITS LINE");
    return all_under ? 0 : 1;
}
