#pragma once
// Gathering text and options from the command line's arguments.

#include <optional>
#include <string>
#include <vector>

namespace quillery {

// The words that do not begin with "--", in order.
std::vector<std::string> non_option_words(const std::vector<std::string>& words);
// The words joined with single spaces.
std::string join_words(const std::vector<std::string>& words);
// Everything readable from the file descriptor. A read error ends the text
// there; text that is not valid UTF-8 gives the empty text.
std::string read_all_text(int fd);
// The non-option words joined with spaces; standard input when none is left.
std::string text_from_args_or_stdin(const std::vector<std::string>& words);

// The arguments of `new`: "--tag" takes the next argument as its value, "--flag"
// flags the draft, other option words are dropped, everything else is text.
struct NewArgs {
    std::vector<std::string> text_words;
    std::optional<std::string> tags;  // the value of the first "--tag" only
    bool flagged = false;
};
NewArgs parse_new_args(const std::vector<std::string>& args);

}  // namespace quillery
