#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "cli/args.hpp"

using namespace quillery;

TEST(Args, NewArgumentsSplitIntoTextTagsAndFlag) {
    using V = std::vector<std::string>;
    struct Case {
        V args;
        V text;
        std::optional<std::string> tags;
        bool flagged;
    };
    const Case cases[] = {
        {{"--tag", "work,home", "Buy", "milk"}, {"Buy", "milk"}, "work,home", false},
        {{"Buy", "--flag", "milk"}, {"Buy", "milk"}, std::nullopt, true},
        // a second --tag value is neither text nor tags
        {{"--tag", "a", "x", "--tag", "b"}, {"x"}, "a", false},
        // single-dash words, empty words and unknown options
        {{"-n", "", "--verbose", "y"}, {"-n", "", "y"}, std::nullopt, false},
        // a trailing --tag has no value
        {{"x", "--tag"}, {"x"}, std::nullopt, false},
        {{"--tag", "t"}, {}, "t", false},
        // "--flag" flags wherever it stands, also as the value of --tag
        {{"--tag", "--flag", "x"}, {"x"}, "--flag", true},
    };
    for (const auto& c : cases) {
        const auto got = parse_new_args(c.args);
        EXPECT_EQ(got.text_words, c.text);
        EXPECT_EQ(got.tags, c.tags);
        EXPECT_EQ(got.flagged, c.flagged);
    }
}

TEST(Args, NonOptionWordsAndJoin) {
    const std::vector<std::string> words{"My", "--x", "-y", "", "Note"};
    EXPECT_EQ(non_option_words(words), (std::vector<std::string>{"My", "-y", "", "Note"}));
    EXPECT_EQ(join_words(non_option_words(words)), "My -y  Note");
    EXPECT_EQ(join_words({}), "");
}

TEST(Args, ReadAllTextKeepsEveryByte) {
    struct Case {
        std::string input, expected;
    };
    const Case cases[] = {
        {std::string("a\0b\n", 4), std::string("a\0b\n", 4)},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"bad \xFF byte", "bad \xFF byte"},
        {std::string(200000, 'x'), std::string(200000, 'x')},
    };
    for (const auto& c : cases) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // Write from a child so that input larger than the pipe's buffer does not block.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            std::size_t done = 0;
            while (done < c.input.size()) {
                const ssize_t n = write(fds[1], c.input.data() + done, c.input.size() - done);
                if (n <= 0) _exit(1);
                done += static_cast<std::size_t>(n);
            }
            _exit(0);
        }
        close(fds[1]);
        EXPECT_EQ(read_all_text(fds[0]), c.expected);
        close(fds[0]);
        waitpid(pid, nullptr, 0);
    }
}
