#pragma once
// Texts checked against a pattern, for expected texts with parts that vary
// (times, uuids). RE2 rather than <regex>: the standard library's regular
// expressions cost every test batch that uses them seconds of compiling.

#include <re2/re2.h>

#include <string_view>

namespace quillery::testing {

// The whole of `text` matches `pattern`; a pattern that does not compile matches nothing.
inline bool matches_whole(std::string_view text, std::string_view pattern) {
    const re2::RE2 re(pattern, re2::RE2::Quiet);
    return re.ok() && re2::RE2::FullMatch(text, re);
}

// Some part of `text` matches `pattern`.
inline bool matches_part(std::string_view text, std::string_view pattern) {
    const re2::RE2 re(pattern, re2::RE2::Quiet);
    return re.ok() && re2::RE2::PartialMatch(text, re);
}

}  // namespace quillery::testing
