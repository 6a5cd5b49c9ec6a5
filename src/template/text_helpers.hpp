#pragma once
// Small text helpers of the template language that other subsystems share:
// file names from titles, slugs, HTML, URL, JSON and shell quoting.
// All take and return UTF-8 and tolerate invalid bytes.

#include <string>
#include <string_view>

namespace quillery {

// The text without control characters (U+0000-U+001F, U+007F-U+009F), the
// double quote and # * / : < > ? \ |.
std::string filter_title_chars(std::string_view text);

// A text that can serve as a file name: filter_title_chars, trimmed, dots
// removed from both ends, at most 120 characters; "Untitled" when nothing is
// left.
std::string make_safe_title(std::string_view text);

// Lower case; each run of characters that are neither letters nor digits
// becomes one "-", with none at either end. "Hello, World!" -> "hello-world".
std::string slugify(std::string_view text);

// & < > and the double quote as entities; the single quote is kept.
std::string escape_html(std::string_view text);

// Every UTF-8 byte except A-Z a-z 0-9 * - . _ as "%XX" (upper-case hex); a
// space as "%20".
std::string url_encode_component(std::string_view text);

// The text as a JSON string literal, quotes included.
std::string json_string_literal(std::string_view text);

// The text as one word for a POSIX shell: in single quotes, each "'" written
// as '\''. "it's" -> 'it'\''s'.
std::string shell_quote(std::string_view text);

}  // namespace quillery
