/*
 * Turns raw argument words into text and options for the subcommand handlers. Text comes from the
 * words left after option words are dropped, or from standard input when none remain, and passes
 * the UTF-8 check before it is returned. Options for a new draft are parsed separately, because
 * there an option can own the word after it.
 */
#include "cli/args.hpp"

#include <algorithm>

#include <cerrno>
#include <unistd.h>

#include "base/text.hpp"

namespace quillery {

std::vector<std::string> non_option_words(const std::vector<std::string>& words) {
    std::vector<std::string> kept;
    for (const auto& w : words) {
        if (!w.starts_with("--")) kept.push_back(w);
    }
    return kept;
}

std::string join_words(const std::vector<std::string>& words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += ' ';
        out += words[i];
    }
    return out;
}

std::string read_all_text(int fd) {
    std::string out;
    char buf[65536];
    for (;;) {
        // A pipe or terminal may deliver fewer bytes than asked for, so a short read is not the
        // end; only 0 or an error other than EINTR stops the loop.
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // end of input, or a read error: keep what came before
        }
    }
    return out;
}

Result<void> check_text(std::string_view text) {
    if (!is_valid_utf8(text)) return fail("the text is not valid UTF-8");
    return {};
}

Result<void> check_words(const std::vector<std::string>& words) {
    for (const auto& word : words) {
        TRY(check_text(word));
    }
    return {};
}

Result<std::string> text_from_args_or_stdin(const std::vector<std::string>& words) {
    const auto kept = non_option_words(words);
    std::string text = kept.empty() ? read_all_text(STDIN_FILENO) : join_words(kept);
    TRY(check_text(text));
    return text;
}

NewArgs parse_new_args(const std::vector<std::string>& args) {
    NewArgs parsed;
    bool tag_seen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--tag") {
            if (i + 1 < args.size()) {
                // Only the first value is kept, but each one is skipped: "--tag a buy --tag b
                // milk" gives tags "a" and the text words "buy" and "milk". A "--tag" standing
                // last has no value and leaves tags unset.
                if (!tag_seen) parsed.tags = args[i + 1];
                ++i;  // the value is never text
            }
            tag_seen = true;
        } else if (a.starts_with("--")) {
            // other options are ignored
        } else {
            parsed.text_words.push_back(a);
        }
    }
    // "--flag" anywhere flags the draft, even where it stands as a tag value.
    parsed.flagged = std::find(args.begin(), args.end(), "--flag") != args.end();
    return parsed;
}

}  // namespace quillery
