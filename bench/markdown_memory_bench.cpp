// Peak memory of markdown_to_html per byte of Markdown, for the shapes of text
// that cost the parser the most: one-byte nodes, deep nesting, many short
// blocks. Each shape runs in a forked child: the text is built, the child's
// peak resident size is reset, the text is converted, and the rise of the peak
// over the size before the call is divided by the text's size.
//
// Usage: markdown_memory_bench [bytes] [shape-substring]
// (bytes defaults to MARKDOWN_TEXT_LIMIT, the longest text converted; past it
// nothing is converted and the figures say nothing)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "template/markdown.hpp"

using quillery::MARKDOWN_TEXT_LIMIT;

namespace {

struct Shape {
    const char* name;
    std::string head;  // written once, then `unit` repeated up to the size
    std::string unit;
};

std::vector<Shape> shapes() {
    std::string wide_header = "|";
    std::string wide_rule = "|";
    for (int i = 0; i < 1000; ++i) {
        wide_header += "a|";
        wide_rule += "-|";
    }
    return {
        {"tight list items", "", "- lorem *ipsum*\n"},
        {"tight list, one letter", "", "- a\n"},
        {"empty list items", "", "-\n"},
        {"loose list items", "", "- a\n\n"},
        {"task list items", "", "- [ ] a\n"},
        {"ordered list items", "", "1. a\n"},
        {"nested lists on one line", "", "- + "},
        {"nested ordered lists on one line", "", "1. "},
        {"lists in block quotes on one line", "", "> - "},
        {"nested lists over lines", "", "- a\n  "},
        {"block quotes on one line", "", ">"},
        {"block quotes over lines", "", "> a\n>"},
        {"block quote lines", "", "> a\n"},
        {"emphasis runs", "", "*a* "},
        {"alternating delimiters", "", "*_"},
        {"strikethrough runs", "", "~a~ "},
        {"open brackets", "", "["},
        {"close brackets", "", "]"},
        {"exclamation marks", "", "!"},
        {"escapes", "", "\\*"},
        {"entities", "", "&amp;"},
        {"code spans", "", "`a`"},
        {"inline html", "", "<a>"},
        {"soft breaks", "", "a\n"},
        {"links", "", "[a](b) "},
        {"reference definitions", "", "[a]: b\n"},
        {"distinct reference definitions", "", "[a"},  // filled below
        {"footnote references", "[^1]: x\n\n", "[^1]"},
        {"footnote definitions", "", "[^a"},  // filled below
        {"table rows", "|a|b|\n|-|-|\n", "|a|b|\n"},
        {"table cells in a row", "|a|b|\n|-|-|\n", "|a"},
        {"wide table, short rows", wide_header + "\n" + wide_rule + "\n", "a\n"},
        {"two-column table, short rows", "|a|b|\n|-|-|\n", "a\n"},
        {"headings", "", "# a\n"},
        {"empty headings", "", "#\n"},
        {"headings with attributes", "", "# a {#b}\n"},
        {"thematic breaks", "", "***\n"},
        {"plain paragraphs", "", "lorem ipsum\n\n"},
        {"long single line", "", "lorem ipsum "},
    };
}

// The text of `shape` up to `bytes`. Reference and footnote definitions need
// distinct labels; those shapes number their units.
std::string build(const Shape& shape, std::size_t bytes) {
    std::string text = shape.head;
    text.reserve(bytes);
    const std::string name = shape.name;
    for (std::size_t i = 0;; ++i) {
        std::string unit = shape.unit;
        if (name == "distinct reference definitions") unit = "[a" + std::to_string(i) + "]: b\n";
        if (name == "footnote definitions") unit = "[^a" + std::to_string(i) + "]: x\n";
        if (text.size() + unit.size() > bytes) break;
        text += unit;
    }
    return text;
}

long status_kib(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    }
    return -1;
}

struct Figure {
    double rise_mib = 0;
    double seconds = 0;
    double html_mib = 0;
    bool converted = false;
};

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::size_t bytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : MARKDOWN_TEXT_LIMIT;
    const std::string only = argc > 2 ? argv[2] : "";
    std::printf("text of %zu bytes (%.2f MiB)\n", bytes, static_cast<double>(bytes) / (1 << 20));
    std::printf("%-34s %9s %9s %8s %8s\n", "shape", "rise MiB", "per byte", "html MiB", "seconds");
    double worst = 0;
    for (const Shape& shape : shapes()) {
        if (std::string(shape.name).find(only) == std::string::npos) continue;
        int out[2];
        if (::pipe(out) != 0) return 1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(out[0]);
            ::alarm(120);
            // A shape that would take the machine's memory fails here instead.
            const rlimit cap{3ul << 30, 3ul << 30};
            ::setrlimit(RLIMIT_AS, &cap);
            const std::string text = build(shape, bytes);
            {
                std::ofstream("/proc/self/clear_refs") << "5";
            }
            const long before = status_kib("VmRSS");
            const auto start = std::chrono::steady_clock::now();
            const auto html = quillery::markdown_to_html(text);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            Figure f;
            f.rise_mib = static_cast<double>(status_kib("VmHWM") - before) / 1024.0;
            f.seconds = took.count();
            f.converted = html.has_value();
            f.html_mib = html ? static_cast<double>(html->size()) / (1 << 20) : 0;
            if (::write(out[1], &f, sizeof f) != sizeof f) ::_exit(1);
            ::_exit(0);
        }
        ::close(out[1]);
        Figure f;
        const bool got = ::read(out[0], &f, sizeof f) == sizeof f;
        ::close(out[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!got) {
            std::printf("%-34s (no figure: status %d)\n", shape.name, status);
            continue;
        }
        const double per_byte = f.rise_mib * (1 << 20) / static_cast<double>(bytes);
        if (per_byte > worst) worst = per_byte;
        std::printf("%-34s %9.1f %9.1f %8.1f %8.2f%s\n", shape.name, f.rise_mib, per_byte, f.html_mib, f.seconds,
                    f.converted ? "" : "  not converted");
    }
    std::printf("\nworst: %.1f bytes per byte of Markdown\n", worst);
    return 0;
}
