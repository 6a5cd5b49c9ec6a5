/*
 * Compiles search patterns with RE2, walks their matches and expands replacement text. A user
 * pattern is first rewritten by to_re2_syntax, so that its classes cover Unicode and its named
 * groups have RE2's spelling; literal text is only quoted. for_each_match hands the groups of each
 * match to a visitor, and append_expansion can then fill a replacement from those groups and the
 * same compiled expression. A pattern that does not compile, or grows too large, gives a null
 * pointer, which callers must check before matching.
 */
#include "regex/regex.hpp"

#include <limits>
#include <map>
#include <vector>

#include <re2/re2.h>

#include "base/text.hpp"

namespace quillery {

namespace {

// The Unicode White_Space characters, as the inside of a character class.
constexpr std::string_view WHITE_SPACE_CLASS =
    "\\t\\n\\x0B\\f\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}";
// Letters, marks, decimal digits and connectors such as the underscore. It has no brackets of its
// own, so it can also go inside a class.
constexpr std::string_view WORD_CLASS = "\\p{L}\\p{M}\\p{Nd}\\p{Pc}";

}  // namespace

// Copies the pattern while tracking whether it is inside a character class, since the same escape
// needs another form there. For example, \d(?<y>\w) becomes \p{Nd}(?P<y>[\p{L}\p{M}\p{Nd}\p{Pc}]).
std::string to_re2_syntax(std::string_view p) {
    std::string out;
    out.reserve(p.size() + 16);
    bool in_class = false;
    std::size_t i = 0;
    while (i < p.size()) {
        const char c = p[i];
        // A lone backslash at the very end is copied unchanged, and RE2 then rejects the pattern.
        if (c == '\\' && i + 1 < p.size()) {
            const char e = p[i + 1];
            // Copied whole, so that a \d or [ in the literal is neither rewritten nor taken as the
            // start of a class. Without \E it runs to the end of the pattern.
            if (e == 'Q') {  // literal text up to \E
                const auto end = p.find("\\E", i + 2);
                const auto stop = end == std::string_view::npos ? p.size() : end + 2;
                out.append(p.substr(i, stop - i));
                i = stop;
                continue;
            }
            i += 2;
            switch (e) {
                case 'd': out += "\\p{Nd}"; continue;
                case 'D': out += "\\P{Nd}"; continue;
                case 'w':
                    // Inside a class a further [ would be one more literal member, so only the
                    // bare ranges are added.
                    if (in_class) {
                        out += WORD_CLASS;
                    } else {
                        out += '[';
                        out += WORD_CLASS;
                        out += ']';
                    }
                    continue;
                case 's':
                    if (in_class) {
                        out += WHITE_SPACE_CLASS;
                    } else {
                        out += '[';
                        out += WHITE_SPACE_CLASS;
                        out += ']';
                    }
                    continue;
                case 'C':
                    // RE2's single byte would cut a character in two, and a
                    // replacement there would leave the text broken: any one
                    // character instead.
                    out += in_class ? "\\C" : "(?s:.)";
                    continue;
                case 'Z':
                    // End of text, or before a line feed that ends it; RE2
                    // only knows \z.
                    out += in_class ? "\\Z" : "(?:\\n?\\z)";
                    continue;
                case 'W':
                case 'S':
                    // A negated class cannot be nested inside another class;
                    // there the ASCII meaning stays.
                    if (in_class) {
                        out += '\\';
                        out += e;
                    } else {
                        out += "[^";
                        out += e == 'W' ? WORD_CLASS : WHITE_SPACE_CLASS;
                        out += ']';
                    }
                    continue;
                // Both characters are copied together, so an escaped \[ or \] does not change
                // in_class.
                default:
                    out += c;
                    out += e;
                    continue;
            }
        }
        if (in_class) {
            // Copied as a unit, because the ] of [:alpha:] would otherwise seem to end the outer
            // class.
            if (c == '[' && i + 1 < p.size() && p[i + 1] == ':') {  // [:alpha:]
                const auto end = p.find(":]", i + 2);
                if (end != std::string_view::npos) {
                    out.append(p.substr(i, end + 2 - i));
                    i = end + 2;
                    continue;
                }
            }
            if (c == ']') in_class = false;
            out += c;
            ++i;
            continue;
        }
        if (c == '[') {
            in_class = true;
            out += c;
            ++i;
            // Both can occur: in [^]a] the first ] is a member and the second ends the class.
            if (i < p.size() && p[i] == '^') out += p[i++];
            if (i < p.size() && p[i] == ']') out += p[i++];  // a leading ] is literal
            continue;
        }
        // Only a named group is rewritten. The lookbehinds (?<= and (?<! pass through unchanged,
        // and RE2 refuses them.
        if (c == '(' && p.substr(i).starts_with("(?<") && i + 3 < p.size() && p[i + 3] != '=' &&
            p[i + 3] != '!') {
            out += "(?P<";
            i += 3;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

namespace {

std::unique_ptr<re2::RE2> compile(const std::string& re2_pattern, LetterCase letter_case) {
    RE2::Options options;
    options.set_max_mem(REGEX_ENGINE_MEMORY);
    options.set_log_errors(false);
    options.set_encoding(RE2::Options::EncodingUTF8);
    options.set_case_sensitive(letter_case == LetterCase::Sensitive);
    auto re = std::make_unique<re2::RE2>(re2_pattern, options);
    // RE2 reports a bad pattern through ok() instead of throwing. The size check comes after
    // compiling, as a short pattern with counted repeats can expand to a very large program.
    if (!re->ok() || re->ProgramSize() > REGEX_MAX_INSTRUCTIONS) return nullptr;
    return re;
}

}  // namespace

std::unique_ptr<re2::RE2> compile_user_pattern(std::string_view pattern, LetterCase letter_case) {
    // With (?m), ^ and $ match at every line, not just at the ends of the text. The prefix
    // captures nothing, so group numbers stay as the user counts them.
    return compile("(?m)" + to_re2_syntax(pattern), letter_case);
}

std::unique_ptr<re2::RE2> compile_literal(std::string_view text, LetterCase letter_case) {
    // Quoting makes "a.b" match just those three characters.
    return compile(RE2::QuoteMeta(re2::StringPiece(text.data(), text.size())), letter_case);
}

// Visits matches from left to right without overlap until the visitor returns false. The group
// list is refilled for each match, and its views point into text. With a* on "baac" the visits are
// an empty match at 0, "aa", and an empty match at 4; the one at 3 is dropped because it touches
// the end of "aa".
void for_each_match(const re2::RE2& re, std::string_view text, const std::function<bool(MatchGroups)>& visit,
                    bool whole_only) {
    // RE2 does less work when fewer groups are asked for; group 0 is the whole match.
    const int group_count = whole_only ? 1 : 1 + re.NumberOfCapturingGroups();
    std::vector<re2::StringPiece> pieces(static_cast<std::size_t>(group_count));
    std::vector<std::string_view> groups(pieces.size());
    const re2::StringPiece subject(text.data(), text.size());
    std::size_t pos = 0;
    // No start can equal this value, so an empty match at 0 is still reported.
    std::size_t last_end = std::numeric_limits<std::size_t>::max();  // none yet
    // The end itself is searched too, so an empty text can have an empty match.
    while (pos <= text.size()) {
        // The whole text is passed with a start position, not a cut-off tail, so that ^ and \b
        // still see what comes before pos.
        if (!re.Match(subject, pos, text.size(), RE2::UNANCHORED, pieces.data(), group_count)) return;
        const std::size_t start = static_cast<std::size_t>(pieces[0].data() - text.data());
        const std::size_t end = start + pieces[0].size();
        if (start == end) {
            const bool reported = start != last_end;
            if (reported) {
                // A group that took no part in the match has an empty piece and becomes an empty
                // view.
                for (std::size_t i = 0; i < pieces.size(); ++i) groups[i] = {pieces[i].data(), pieces[i].size()};
                if (!visit(groups)) return;
                last_end = end;
            }
            // An empty match would be found again at the same place: go on one
            // character later.
            if (end >= text.size()) return;
            // Steps over a whole UTF-8 character, so the next search does not begin in the middle
            // of one.
            std::size_t next = end;
            decode_utf8(text, next);
            pos = next;
            continue;
        }
        for (std::size_t i = 0; i < pieces.size(); ++i) groups[i] = {pieces[i].data(), pieces[i].size()};
        if (!visit(groups)) return;
        last_end = end;
        pos = end;
    }
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The group with this number, or nothing when it does not exist.
std::string_view group_by_number(std::string_view digits, MatchGroups groups) {
    std::size_t n = 0;
    for (char c : digits) {
        n = n * 10 + static_cast<std::size_t>(c - '0');
        // With two groups in the list, "12" goes from 1 to 12 and gives nothing; it does not fall
        // back to group 1.
        if (n >= groups.size()) return {};  // also stops an overflowing run of digits
    }
    return groups[n];
}

}  // namespace

// With the groups "ab", "a" and "b", the replacement "$$5 ${2}0 $1" appends "$5 b0 a".
void append_expansion(std::string& out, std::string_view replacement, const re2::RE2& re, MatchGroups groups) {
    std::size_t i = 0;
    while (i < replacement.size()) {
        const auto dollar = replacement.find('$', i);
        // No dollar is left, or it is the last character: the rest is literal, that dollar
        // included.
        if (dollar == std::string_view::npos || dollar + 1 >= replacement.size()) {
            out.append(replacement.substr(i));
            return;
        }
        out.append(replacement.substr(i, dollar - i));
        const char next = replacement[dollar + 1];
        if (next == '$') {
            out += '$';
            i = dollar + 2;
        } else if (is_digit(next)) {
            // Takes all digits that follow, so $10 means group 10; ${1}0 is the way to put a zero
            // after group 1.
            std::size_t end = dollar + 1;
            while (end < replacement.size() && is_digit(replacement[end])) ++end;
            out.append(group_by_number(replacement.substr(dollar + 1, end - dollar - 1), groups));
            i = end;
        } else if (const auto close = next == '{' ? replacement.find('}', dollar + 2) : std::string_view::npos;
                   close != std::string_view::npos && close > dollar + 2) {
            const std::string_view name = replacement.substr(dollar + 2, close - dollar - 2);
            bool all_digits = true;
            for (char c : name) all_digits = all_digits && is_digit(c);
            if (all_digits) {
                out.append(group_by_number(name, groups));
            } else {
                const auto& names = re.NamedCapturingGroups();
                const auto found = names.find(std::string(name));
                // An unknown name adds nothing. The size check covers a list that holds only the
                // whole match, where the named group has no entry.
                if (found != names.end() && static_cast<std::size_t>(found->second) < groups.size())
                    out.append(groups[static_cast<std::size_t>(found->second)]);
            }
            i = close + 1;
        } else {
            // Only the dollar is written here and the next round copies what follows, so $x, ${}
            // and an unclosed ${a stay as they are.
            out += '$';
            i = dollar + 1;
        }
    }
}

}  // namespace quillery
