/*
 * Joins a draft's content and a new text: both are trimmed as asked, then empty content is
 * settled, and only then does the chosen place decide the order of the parts.
 */
#include "domain/add_text.hpp"

#include "base/text.hpp"

namespace quillery {

std::string add_text(std::string_view content, std::string_view text, const AddText& how) {
    const std::string_view added = how.trim_text_end ? trim_end(text) : text;
    const std::string_view old =
        how.place == TextPlace::End && how.trim_content_end ? trim_end(content) : content;
    // Tested after trimming, so at End content of white space alone can count as empty too.
    if (old.empty() && how.alone_when_empty) return std::string(added);

    std::string out;
    // The extra byte is for the line feed after the title.
    out.reserve(old.size() + how.separator.size() + added.size() + 1);
    switch (how.place) {
        case TextPlace::End:
            out.append(old).append(how.separator).append(added);
            break;
        case TextPlace::Start:
            out.append(added).append(how.separator).append(old);
            break;
        case TextPlace::BelowTitle: {
            const auto nl = old.find('\n');
            if (nl == std::string_view::npos) {
                out.append(old).append("\n").append(added);
                if (how.separator_after_one_line) out.append(how.separator);
            } else {
                // "T\nbody" with "x" and the separator "\n" gives "T\nx\nbody".
                out.append(old.substr(0, nl)).append("\n").append(added).append(how.separator).append(old.substr(nl + 1));
            }
            break;
        }
    }
    return out;
}

}  // namespace quillery
