#pragma once
// How text is added to a draft's content: one rule for appending,
// prepending and inserting below the title, with the line-feed handling each
// caller needs as parameters, and the rules of the callers as named values.
// Pure text: the store's modify_draft applies it to a stored draft in one
// transaction (operations/change_draft.hpp for the front ends).
//
//     std::string content = add_text(draft.content, text, agent_add_text(prepend, separator));

#include <cstdint>
#include <string>
#include <string_view>

namespace quillery {

enum class TextPlace : std::uint8_t {
    End,         // after the content
    Start,       // before the content
    BelowTitle,  // after the content's first line (the bytes before its first line feed)
};

struct AddText {
    TextPlace place = TextPlace::End;
    // Between the content and the text; at BelowTitle, between the text and
    // the rest of the content (the title line is always followed by one line feed).
    std::string_view separator = "\n";
    // An empty content becomes the text alone, without a separator.
    bool alone_when_empty = true;
    // At End: the content's trailing white space goes before the separator.
    bool trim_content_end = false;
    // The text's trailing white space goes before it is added.
    bool trim_text_end = false;
    // At BelowTitle, for a content without a line feed: the separator still
    // follows the text (else the content, a line feed and the text).
    bool separator_after_one_line = false;
};

// The content with `text` added as `how` says. Trimming removes Unicode white space.
std::string add_text(std::string_view content, std::string_view text, const AddText& how);

// The command line's append and prepend: the text without its trailing white
// space; prepend puts it and a line feed before the content, append puts the
// content without its trailing white space, a line feed and the text after.
constexpr AddText command_line_add_text(bool prepend) {
    if (prepend) return {.place = TextPlace::Start, .alone_when_empty = false, .trim_text_end = true};
    return {.place = TextPlace::End, .alone_when_empty = false, .trim_content_end = true, .trim_text_end = true};
}

// The window's URL commands: the text and a line feed before the content
// (also an empty one), or the content, a line feed and the text (the text
// alone for an empty content).
constexpr AddText url_add_text(bool prepend) {
    if (prepend) return {.place = TextPlace::Start, .alone_when_empty = false};
    return {.place = TextPlace::End};
}

// The append_to_draft step on another draft: below the title line followed
// by the separator, or after the content and the separator (the text alone
// for an empty content).
constexpr AddText step_add_text(bool prepend, std::string_view separator) {
    if (prepend) {
        return {.place = TextPlace::BelowTitle,
                .separator = separator,
                .alone_when_empty = false,
                .separator_after_one_line = true};
    }
    return {.place = TextPlace::End, .separator = separator};
}

// The append_to_draft step on the run's own draft: the text, the separator
// and the content, or the content, the separator and the text, always joined.
constexpr AddText step_own_draft_add_text(bool prepend, std::string_view separator) {
    return {.place = prepend ? TextPlace::Start : TextPlace::End, .separator = separator, .alone_when_empty = false};
}

// The window's quick capture into a draft: below the title line with a line
// feed after it, or after the content without its trailing white space and a line feed.
constexpr AddText window_add_text(bool prepend) {
    if (prepend) return {.place = TextPlace::BelowTitle, .alone_when_empty = false};
    return {.place = TextPlace::End, .alone_when_empty = false, .trim_content_end = true};
}

// The MCP append_to_draft tool (and the URL commands carried out without a
// window): the text alone for an empty content; below the title line followed
// by the separator, or after the content and the separator.
constexpr AddText agent_add_text(bool prepend, std::string_view separator) {
    return {.place = prepend ? TextPlace::BelowTitle : TextPlace::End, .separator = separator};
}

}  // namespace quillery
