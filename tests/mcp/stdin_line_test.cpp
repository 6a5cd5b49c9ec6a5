/*
 * Checks how read_stdin_line cuts a stream into lines and which result each input gives: an error,
 * an empty optional at the end, or a line that holds text or is marked too long. read_all feeds a
 * string through an in-memory stream and turns each result into a string, so a test compares the
 * whole sequence at once. The last test reads a folder instead, to force a real read failure.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "mcp/stdin_line.hpp"

using namespace quillery;

namespace {

// Every outcome of reading `input` to its end: a line, "<too long>",
// "<error>" or "<end>".
std::vector<std::string> read_all(const std::string& input, std::size_t limit = MCP_LINE_LIMIT) {
    std::FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    std::vector<std::string> out;
    // An error does not end the loop, because the line after it must still be read. The cap of 20
    // ends the test if the stream never reports its end.
    for (int guard = 0; guard < 20; ++guard) {
        auto line = read_stdin_line(in, limit);
        if (!line) {
            out.push_back("<error>");
            continue;
        }
        if (!*line) {
            out.push_back("<end>");
            break;
        }
        out.push_back((*line)->too_long ? "<too long>" : (*line)->text);
    }
    std::fclose(in);
    return out;
}

using Lines = std::vector<std::string>;

TEST(ReadStdinLine, LineEndsAndTheEnd) {
    EXPECT_EQ(read_all("a\r\nb\n\nlast\r"), (Lines{"a", "b", "", "last\r", "<end>"}));
    EXPECT_EQ(read_all(""), (Lines{"<end>"}));
    EXPECT_EQ(read_all("\n"), (Lines{"", "<end>"}));
    // Only the one CR right before the line feed is dropped; a CR elsewhere is text.
    EXPECT_EQ(read_all("x\r\r\n\ry\n"), (Lines{"x\r", "\ry", "<end>"}));
    EXPECT_EQ(read_all(std::string("a\0b\n", 4)), (Lines{std::string("a\0b", 3), "<end>"}));
}

TEST(ReadStdinLine, BadUtf8IsAnErrorAndTheNextLineStillReads) {
    EXPECT_EQ(read_all("ok\nbad \xff here\nnext\n"), (Lines{"ok", "<error>", "next", "<end>"}));
    // A sequence cut by the line feed is not valid either.
    EXPECT_EQ(read_all("\xc3\n\xc3\xa9\n"), (Lines{"<error>", "\xc3\xa9", "<end>"}));
}

// Length is reported ahead of encoding: the five invalid bytes here give "<too long>", not
// "<error>".
TEST(ReadStdinLine, ALineOverTheLimitIsSkippedToItsEnd) {
    // The limit counts the text, not the line ending it loses.
    EXPECT_EQ(read_all("abcd\r\nabcde\nabc\r\n\xff\xfe\xfd\xfc\xfb\nok", 4),
              (Lines{"abcd", "<too long>", "abc", "<too long>", "ok", "<end>"}));
    // With no line feed after it the CR is text, which makes five bytes against a limit of 4.
    EXPECT_EQ(read_all("abcd\r", 4), (Lines{"<too long>", "<end>"}));
    EXPECT_EQ(read_all(std::string(100000, 'x') + "\n\n", 4), (Lines{"<too long>", "", "<end>"}));
    EXPECT_EQ(read_all("", 0), (Lines{"<end>"}));
    EXPECT_EQ(read_all("\n\r\nx\n", 0), (Lines{"", "", "<too long>", "<end>"}));
}

TEST(ReadStdinLine, AReadFailureIsAnError) {
    std::FILE* dir = std::fopen("/", "r");  // reading a folder fails with EISDIR
    ASSERT_NE(dir, nullptr);
    auto line = read_stdin_line(dir);
    ASSERT_FALSE(line);
    EXPECT_NE(line.error().message().find("reading standard input"), std::string::npos);
    std::fclose(dir);
}

}  // namespace
