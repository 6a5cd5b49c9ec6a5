#pragma once
// Gathering text and options from the command line's arguments.

#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace quillery {

// The words that do not begin with "--", in order.
std::vector<std::string> non_option_words(const std::vector<std::string>& words);
// The words joined with single spaces.
std::string join_words(const std::vector<std::string>& words);
// Everything readable from the file descriptor, as read. A read error ends
// the text there.
std::string read_all_text(int fd);

// Draft text, titles, tags and queries from the command line must be UTF-8:
// anything else would be stored as given and break every pattern search
// that reaches it. Fails with "the text is not valid UTF-8".
Result<void> check_text(std::string_view text);
Result<void> check_words(const std::vector<std::string>& words);

// The non-option words joined with spaces; standard input when none is left.
// Either fails check_text when it is not UTF-8.
Result<std::string> text_from_args_or_stdin(const std::vector<std::string>& words);

// The arguments of `new`: "--tag" takes the next argument as its value, "--flag"
// flags the draft, other option words are dropped, everything else is text.
struct NewArgs {
    std::vector<std::string> text_words;
    std::optional<std::string> tags;  // the value of the first "--tag" only
    bool flagged = false;
};
NewArgs parse_new_args(const std::vector<std::string>& args);

}  // namespace quillery
