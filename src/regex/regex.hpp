#pragma once
// User patterns on RE2: the one dialect that the library's REGEXP search and
// the editor's find and replace both read, compiled within one budget, with
// the match iteration and the "$1" replacements RE2 does not have itself.
//
//     auto re = compile_user_pattern("(\\w+)=(\\w+)", LetterCase::Ignore);
//     if (!re) return {};                       // invalid, or over the budget
//     std::string out;
//     for_each_match(*re, text, [&](std::span<const std::string_view> groups) {
//         append_expansion(out, "$2=$1", *re, groups);
//         return true;                          // go on to the next match
//     });
//
// Everything here works on bytes of UTF-8 text and never fails: a pattern
// that cannot be used compiles to null, and null matches nothing. RE2 runs in
// time linear in the text, so no pattern can stall a caller (no lookaround,
// no back-references: such patterns do not compile).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace quillery {

// Compiled programs larger than this many bytes are refused (the pattern
// matches nothing).
inline constexpr std::int64_t REGEX_MAX_PROGRAM_BYTES = 1 << 20;
// RE2 reports a program's size in instructions. An instruction takes 8 bytes;
// measured on whole compiled patterns with large programs (instructions, parse
// tree and bookkeeping together) the heap grows by 8.1 to 8.3 bytes per
// instruction, so 9 bytes per instruction errs on the large side.
inline constexpr std::int64_t REGEX_BYTES_PER_INSTRUCTION = 9;
inline constexpr std::int64_t REGEX_MAX_INSTRUCTIONS = REGEX_MAX_PROGRAM_BYTES / REGEX_BYTES_PER_INSTRUCTION;
// RE2's whole memory budget for one pattern (its default). RE2 lets the
// forward program take at most a quarter of two thirds of it (the rest goes to
// the reverse program and the DFA caches): about 1.4 MB of program here, so
// REGEX_MAX_INSTRUCTIONS is the limit that applies.
inline constexpr std::int64_t REGEX_ENGINE_MEMORY = 8 << 20;

enum class LetterCase : std::uint8_t { Sensitive, Ignore };

// Rewrites the Perl-like dialect users write into RE2 syntax: \d \w \s (and
// their negations) become Unicode classes, \Z becomes (?:\n?\z), \C (a
// byte in RE2) any one character, and (?<name> becomes (?P<name>.
std::string to_re2_syntax(std::string_view pattern);

// Compiles a user pattern (translated by to_re2_syntax): multi-line, letter
// case as asked (a pattern may still say (?i) itself), Unicode classes, a
// program of at most REGEX_MAX_PROGRAM_BYTES. Null when it cannot be compiled
// or its program is larger.
std::unique_ptr<re2::RE2> compile_user_pattern(std::string_view pattern,
                                               LetterCase letter_case = LetterCase::Sensitive);
// The same for a text matched literally: every character with a meaning in
// the syntax is escaped, nothing is translated.
std::unique_ptr<re2::RE2> compile_literal(std::string_view text, LetterCase letter_case = LetterCase::Sensitive);

// The groups of one match: [0] the whole match, then each capture group; a
// group that took no part is an empty view with a null data pointer.
using MatchGroups = std::span<const std::string_view>;

// Calls `visit` with each successive match of `re` in `text`, left to right,
// until it returns false. Each search starts where the previous match ended;
// after an empty match it starts one character later, and an empty match
// right where the previous match ended is not reported. Views point into
// `text`, so text.data() gives each match's byte offset. With `whole_only`
// only the whole match is reported (groups[0]); RE2 then tracks no capture
// groups (10,000 matches of "(nee)(d)le" in 400 KB: a quarter less time).
void for_each_match(const re2::RE2& re, std::string_view text, const std::function<bool(MatchGroups)>& visit,
                    bool whole_only = false);

// Appends `replacement` with its group references filled from `groups` (the
// match of `re`): "$$" is "$"; "$" and the longest run of digits after it,
// "${N}" and "${name}" name a group, and a group that does not exist or took
// no part gives nothing; any other "$" is itself.
void append_expansion(std::string& out, std::string_view replacement, const re2::RE2& re, MatchGroups groups);

}  // namespace quillery
