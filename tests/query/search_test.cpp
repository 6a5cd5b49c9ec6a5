/*
 * Checks how search text turns into SQL conditions and bound parameters, without opening a
 * database. Most tests run parse_query and hand the result to query_clauses, which fills a list of
 * conditions and a list of parameters; others call fts_term, tag_clause, read_date_value or
 * count_query_tokens directly. Each question mark in the conditions takes the next parameter, so
 * the order of the two lists matters as much as their content. Expected SQL is compared as exact
 * text, so a change in spacing or wording fails here even if its meaning is the same.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <re2/re2.h>

#include "base/time.hpp"
#include "query/date_value.hpp"
#include "query/search.hpp"
#include "support/tz_scope.hpp"

using namespace quillery;
using Strings = std::vector<std::string>;

namespace {

// The two lists belong together: parameters stand in the order in which the conditions use them,
// and one condition may take several or none.
struct Built {
    Strings conditions;
    SqlParams params;
};

Built clauses_of(std::string_view text) {
    Built b;
    query_clauses(parse_query(text), b.conditions, b.params);
    return b;
}

// Throws std::bad_variant_access if the parameter holds something other than text, such as the
// integer of a date condition.
std::string text_param(const SqlParam& p) { return std::get<std::string>(p); }

using TzGuard = quillery::testing::TzScope;

// Milliseconds in 24 hours. A local day on which the clocks change is longer or shorter than this.
constexpr std::int64_t kDay = 86'400'000;

}  // namespace

// Characters outside words become spaces, so "foo-bar" turns into one phrase of two words. A star,
// meaning prefix search, follows unless the text was a properly closed quote; an unclosed quote
// counts as plain text. Text without a word gives no term at all, since an empty phrase would have
// nothing to search for.
TEST(FtsTerm, BuildsQuotedWordTerms) {
    struct Case {
        std::string text;
        std::optional<std::string> column;
        std::optional<std::string> term;
    } cases[] = {
        {"apple", {}, "\"apple\"*"},
        {"foo-bar", {}, "\"foo bar\"*"},
        {"\"big apple\"", {}, "\"big apple\""},
        {"\"Big Apple\"", "title", "title : \"Big Apple\""},
        {"  ", {}, std::nullopt},
        {"\"--\"", {}, std::nullopt},
        {"\"", {}, std::nullopt},
        {"\"foo bar", {}, "\"foo bar\"*"},
        {"x\"); DROP", {}, "\"x DROP\"*"},
        {"naïve_café 42", {}, "\"naïve_café 42\"*"},
        {"apple|banana", {}, "\"apple banana\"*"},
    };
    for (const auto& c : cases) {
        // The view points into the string held by the cases table, which outlives the call.
        const auto column = c.column ? std::optional<std::string_view>(*c.column) : std::nullopt;
        EXPECT_EQ(fts_term(c.text, column), c.term) << c.text;
    }
}

// All full-text terms share one MATCH parameter: groups joined by AND first, then the negated
// terms after NOT. In "a OR -b c" the negated term takes no part in the OR, which leaves a AND c
// NOT b. A filter in between does not break an OR, so "a OR tag:x b" still groups a with b. With
// negated terms alone the SQL switches to NOT IN, because NOT in FTS5 needs a left side.
// Lower-case "or" and "and" are ordinary words.
TEST(ParseQuery, FullTextGroupsAndMatchText) {
    struct Case {
        std::string query;
        Strings conditions;
        Strings params;
    } cases[] = {
        {"", {}, {}},
        {" \t\u3000 ", {}, {}},
        {"apple banana", {"d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)"},
         {"\"apple\"* AND \"banana\"*"}},
        {"apple OR banana", {"d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)"},
         {"(\"apple\"* OR \"banana\"*)"}},
        {"apple | banana", {"d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)"},
         {"(\"apple\"* OR \"banana\"*)"}},
        {"or and", {"d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)"},
         {"\"or\"* AND \"and\"*"}},
        {"-cherry", {"d.rowid NOT IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)"}, {"\"cherry\"*"}},
        {"apple -cherry", {"d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)"},
         {"\"apple\"* NOT \"cherry\"*"}},
        {"a OR -b c", {"d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)"},
         {"\"a\"* AND \"c\"* NOT \"b\"*"}},
        {"a OR tag:x b",
         {"d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)",
          "EXISTS (SELECT 1 FROM tags x WHERE x.draft_uuid = d.uuid AND (x.tag = ? OR x.tag LIKE ? ESCAPE '\\'))"},
         {"(\"a\"* OR \"b\"*)", "x", "x/%"}},
        {"- | OR", {}, {}},
        {"AND", {}, {}},
        {"\"foo bar", {"d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)"}, {"\"foo bar\"*"}},
        {"/foo bar", {"d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)"}, {"\"foo bar\"*"}},
        {"\"big apple\" pie", {"d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)"},
         {"\"big apple\" AND \"pie\"*"}},
        {"#work", {"d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)"}, {"\"work\"*"}},
        {"-title:\"Big Apple\"", {"d.rowid NOT IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)"},
         {"title : \"Big Apple\""}},
        {"foo:bar", {"d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)"}, {"\"foo bar\"*"}},
    };
    for (const auto& c : cases) {
        const auto b = clauses_of(c.query);
        EXPECT_EQ(b.conditions, c.conditions) << c.query;
        Strings params;
        for (const auto& p : b.params) params.push_back(text_param(p));
        EXPECT_EQ(params, c.params) << c.query;
    }
}

TEST(ParseQuery, RegexesTagsFlagsFoldersSyntax) {
    // The bool of each pair says whether the term was negated. An empty pattern "//" is kept as a
    // regex rather than dropped.
    auto q = parse_query("/Foo.*bar/ -/draft/ //");
    EXPECT_EQ(q.regexes, (std::vector<std::pair<std::string, bool>>{{"Foo.*bar", false}, {"draft", true}, {"", false}}));

    // Field names are read in any case, "#:" and "tags:" stand for "tag:", and tag names are
    // lower-cased. The bare word "tagged" sets a separate flag instead of adding a tag.
    q = parse_query("TAG:Work #:home -tags:Old tagged");
    EXPECT_EQ(q.tags, (std::vector<std::pair<std::string, bool>>{{"work", false}, {"home", false}, {"old", true}}));
    EXPECT_EQ(q.tagged, true);
    // Negation flips the value, so "-untagged" means the same as "tagged".
    EXPECT_EQ(parse_query("-untagged").tagged, true);
    EXPECT_EQ(parse_query("is:untagged").tagged, false);

    q = parse_query("is:flagged -is:pinned");
    EXPECT_EQ(q.flagged, true);
    EXPECT_EQ(q.pinned, false);
    EXPECT_EQ(parse_query("is:any").flagged, true);
    EXPECT_EQ(parse_query("is:none").flagged, false);
    EXPECT_EQ(parse_query("-flag:yes").flagged, false);
    // An unknown word after "is:" leaves the query empty; it does not turn into search text.
    EXPECT_EQ(parse_query("is:weird"), ParsedQuery{});

    // Negation has no effect on a folder: "-in:archive" still gives 1. An unknown or empty folder
    // name falls back to all but the trash, whereas a query without a folder term gives kNoFolder,
    // which is a different value.
    struct FolderCase {
        std::string query;
        std::uint8_t folder;
    } folders[] = {
        {"in:archive", 1}, {"in:ALL", kAllButTrash}, {"in:nowhere", kAllButTrash}, {"-in:archive", 1},
        {"folder:2", 2},   {"is:trashed", 2},        {"-is:archived", 1},           {"in:", kAllButTrash},
        {"plain", kNoFolder},
    };
    for (const auto& f : folders) EXPECT_EQ(parse_query(f.query).folder, f.folder) << f.query;

    // A draft has one syntax, so the last term wins and a single condition comes out, with its
    // value in lower case.
    const auto b = clauses_of("syntax:Markdown syntax:TaskPaper");
    EXPECT_EQ(b.conditions, Strings{"d.syntax = ?"});
    EXPECT_EQ(text_param(b.params.at(0)), "taskpaper");
}

// A plain tag binds two parameters, one for itself and one for its children: "Work" gives "work"
// and "work/%". A tag ending in two or more colons is a prefix filter with one parameter, and
// surplus colons, spaces or a slash are cut, so "a::: " gives "a::%". Percent and underscore are
// escaped in the LIKE pattern but not in the value compared with =, where a backslash would be
// taken literally.
TEST(TagClause, ChildrenAndPrefixFilters) {
    struct Case {
        std::string tag;
        bool negated;
        std::string condition;
        Strings params;
    } cases[] = {
        {"Work", false,
         "EXISTS (SELECT 1 FROM tags x WHERE x.draft_uuid = d.uuid AND (x.tag = ? OR x.tag LIKE ? ESCAPE '\\'))",
         {"work", "work/%"}},
        {"status::", false, "EXISTS (SELECT 1 FROM tags x WHERE x.draft_uuid = d.uuid AND x.tag LIKE ? ESCAPE '\\')",
         {"status::%"}},
        {"a::: ", true, "NOT EXISTS (SELECT 1 FROM tags x WHERE x.draft_uuid = d.uuid AND x.tag LIKE ? ESCAPE '\\')",
         {"a::%"}},
        {"s::/", false, "EXISTS (SELECT 1 FROM tags x WHERE x.draft_uuid = d.uuid AND x.tag LIKE ? ESCAPE '\\')",
         {"s::%"}},
        {"50%_off", false,
         "EXISTS (SELECT 1 FROM tags x WHERE x.draft_uuid = d.uuid AND (x.tag = ? OR x.tag LIKE ? ESCAPE '\\'))",
         {"50%_off", "50\\%\\_off/%"}},
    };
    for (const auto& c : cases) {
        SqlParams params;
        EXPECT_EQ(tag_clause(c.tag, c.negated, params), c.condition) << c.tag;
        Strings got;
        for (const auto& p : params) got.push_back(text_param(p));
        EXPECT_EQ(got, c.params) << c.tag;
    }
}

TEST(ParseQuery, TheDocumentedExampleInOrder) {
    // parse_query takes no time argument, so the clock is read on both sides of the call and the
    // bound date must fall between the two readings.
    const auto before = now_ms();
    const auto b = clauses_of("meeting notes -draft tag:work is:flagged created:<7d");
    const auto after = now_ms();
    ASSERT_EQ(b.conditions.size(), 4u);
    EXPECT_EQ(b.conditions[0], "d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?)");
    EXPECT_EQ(b.conditions[1],
              "EXISTS (SELECT 1 FROM tags x WHERE x.draft_uuid = d.uuid AND (x.tag = ? OR x.tag LIKE ? ESCAPE '\\'))");
    EXPECT_EQ(b.conditions[2], "d.flagged = 1");
    // An age below seven days means a creation date above the cutoff, hence the reversed sign.
    EXPECT_EQ(b.conditions[3], "d.created_at > ?");
    // Four conditions and four parameters match by chance: the text takes one, the tag two, the
    // flag none and the date one.
    ASSERT_EQ(b.params.size(), 4u);
    EXPECT_EQ(text_param(b.params[0]), "\"meeting\"* AND \"notes\"* NOT \"draft\"*");
    EXPECT_EQ(text_param(b.params[1]), "work");
    EXPECT_EQ(text_param(b.params[2]), "work/%");
    const auto ms = std::get<std::int64_t>(b.params[3]);
    EXPECT_GE(ms, before - 7 * kDay);
    EXPECT_LE(ms, after - 7 * kDay);
}

// Relative amounts are ages, so the comparison is turned round: "<7d" asks for dates later than
// seven days ago. A bare amount works like "<=". A month counts as 30 days, so "3m" is 90 days,
// and a negative amount points into the future. Units and words must be lower case.
TEST(DateValue, ComparisonsAndRelativeAmounts) {
    const std::int64_t now = 1'700'000'000'000;
    struct Case {
        std::string value;
        std::optional<std::string> comparison;
        std::int64_t ms;
    } cases[] = {
        {"7d", ">=", now - 7 * kDay},
        {"<7d", ">", now - 7 * kDay},
        {">7d", "<", now - 7 * kDay},
        {">=7d", "<=", now - 7 * kDay},
        {"<=7d", ">=", now - 7 * kDay},
        {"<2h", ">", now - 2 * 3'600'000},
        {"3m", ">=", now - 90 * kDay},
        {"1w", ">=", now - 7 * kDay},
        {"+1d", ">=", now - kDay},
        {"-1d", ">=", now + kDay},
        {"7D", std::nullopt, 0},
        {"TODAY", std::nullopt, 0},
        {"d", std::nullopt, 0},
        {"", std::nullopt, 0},
        {"2024-13-01", std::nullopt, 0},
        {"20240-01-01", std::nullopt, 0},
        {"2024-1-1x", std::nullopt, 0},
        // Overflow anywhere gives no filter.
        {"99999999999999999999d", std::nullopt, 0},
        {"9223372036854775807d", std::nullopt, 0},
        {"-9223372036854775808h", std::nullopt, 0},
        {"106751991168d", std::nullopt, 0},  // the first amount of days whose milliseconds overflow
    };
    for (const auto& c : cases) {
        // A fixed now makes the expected milliseconds exact.
        const auto f = read_date_value("created_at", c.value, now);
        if (!c.comparison) {
            EXPECT_FALSE(f) << c.value;
            continue;
        }
        ASSERT_TRUE(f) << c.value;
        EXPECT_EQ(f->comparison, *c.comparison) << c.value;
        EXPECT_EQ(f->ms, c.ms) << c.value;
    }
}

// A calendar date is a point in time rather than an age, so "<" stays "<". It is read as midnight
// in the local zone, which is why the tests set the zone.
TEST(DateValue, LocalMidnights) {
    TzGuard tz("Europe/Berlin");
    // 2024-01-01 00:00 in Berlin is 2023-12-31T23:00:00Z.
    const auto f = read_date_value("created_at", "<2024-01-01", 0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->comparison, "<");
    EXPECT_EQ(f->ms, 1'704'063'600'000);

    // now = 2024-07-10T12:00:00Z, 14:00 in Berlin.
    const std::int64_t now = 1'720'612'800'000;
    EXPECT_EQ(read_date_value("x", "today", now)->ms, 1'720'562'400'000);  // 2024-07-09T22:00Z
    EXPECT_EQ(read_date_value("x", "yesterday", now)->ms, 1'720'562'400'000 - kDay);
    // Spaces around the date and single-digit months and days are accepted. The result is the same
    // midnight as "yesterday" above.
    EXPECT_EQ(read_date_value("x", " 2024-7-9 ", now)->ms, 1'720'476'000'000);
}

TEST(DateValue, MidnightThatDoesNotExistDropsTheTerm) {
    // Havana changes its clocks at midnight: 2024-03-10 00:00 does not exist,
    // and on 2024-11-03 the clocks go back from 01:00 to 00:00, so that
    // midnight occurs twice.
    TzGuard tz("America/Havana");
    EXPECT_FALSE(read_date_value("created_at", "2024-03-10", 0));
    EXPECT_FALSE(read_date_value("created_at", "2024-11-03", 0));
    // The next day has exactly one midnight, so it is read as usual.
    EXPECT_TRUE(read_date_value("created_at", "2024-03-11", 0));
    // The term vanishes without becoming a filter, so the query runs as if it had not been typed.
    EXPECT_FALSE(parse_query("created:2024-03-10").dates.size());
}

// The text bound to MATCH: quoted words (prefix terms starred), optionally
// for the title column, grouped with OR in parentheses, joined with AND, and
// NOT terms at the end; or a single term on its own. Nothing a user typed
// reaches it as FTS5 syntax.
bool is_match_text(std::string text) {
    // Non-ASCII bytes are letters of words here (RE2's \w is ASCII only).
    for (char& c : text) {
        // Works on its own copy of the text and swaps byte for byte, so the two bytes of "ï" in
        // "naïve" give "nauuve".
        if (static_cast<unsigned char>(c) >= 0x80) c = 'u';
    }
    // One or more words in quotes with single spaces between them, such as "foo bar"* or title :
    // "Big Apple". The three statics are built once, each from the one before.
    static const std::string term = R"((?:title : )?"\w+(?: \w+)*"\*?)";
    // Parentheses must hold at least two terms joined with OR; a lone term stands without them.
    static const std::string group = "(?:" + term + "|\\(" + term + "(?: OR " + term + ")+\\))";
    static const re2::RE2 shape("(?:" + group + "(?: AND " + group + ")*(?: NOT " + term + ")*)|" + term);
    // FullMatch has to cover the whole text, so a stray quote, bracket or operator anywhere makes
    // it fail.
    return re2::RE2::FullMatch(text, shape);
}

TEST(ParseQuery, HostileInputNeverBreaks) {
    std::string many;
    // Each third item is a negated term with a dangling OR, so the text starts "-x OR w1 w2 -x OR
    // w4 ".
    for (int i = 0; i < 10000; ++i) many += (i % 3 ? "w" + std::to_string(i) + " " : "-x OR ");
    const auto q = parse_query(many);
    EXPECT_FALSE(q.groups.empty());
    for (const char* text :
         {"\"\"\"", "////", "\x01\x02\x7f", "\xff\xfe:\xc3", "tag:\"", "created:<", "/[/", "\"unbalanced /slash", "-",
          "-\"", "title:", "title:\"\"", "(", ")", "*", "^", ":", "a(b", "x) OR (y", "NEAR(a b)", "NEAR(a b, 2)",
          "^start", "pre* OR *post", "col:value", "title:(a OR b)", "\"a\" NOT \"b\"", "-(a) -b*", "a OR OR b",
          "OR", "AND NOT", "title:x:y^z", "caf\xc3\xa9 (na\xc3\xafve) \xe2\x80\x9cquoted\xe2\x80\x9d", "a \"b c\" OR d -e"}) {
        Built b;
        EXPECT_NO_THROW(query_clauses(parse_query(text), b.conditions, b.params)) << text;
        std::size_t next = 0;  // parameters in the order of the conditions that bind them
        for (const auto& condition : b.conditions) {
            // Counting question marks works because they appear in the SQL as placeholders alone;
            // a literal one in a condition would shift every later parameter. A tag condition, for
            // example, counts 2.
            const auto uses = static_cast<std::size_t>(std::count(condition.begin(), condition.end(), '?'));
            if (condition.find("MATCH") != std::string::npos) {
                // Fatal, since the next line indexes the list without a check of its own.
                ASSERT_LT(next, b.params.size()) << text;
                const auto* match = std::get_if<std::string>(&b.params[next]);
                ASSERT_NE(match, nullptr) << text;
                EXPECT_TRUE(is_match_text(*match)) << text << " gave " << *match;
            }
            next += uses;
        }
        // Catches surplus parameters that no condition uses, as well as placeholders left without
        // a value.
        EXPECT_EQ(next, b.params.size()) << text;
    }
}

// The count sees the tokens parse_query reads: a quoted phrase or a pattern
// with spaces is one, OR and AND count, and counting stops one past the limit.
TEST(ParseQuery, CountsTokensUpToOnePastTheLimit) {
    struct Case {
        const char* text;
        std::size_t limit;
        std::size_t count;
    };
    // With limit 3, "a b c" gives 3 and "a b c d e f" gives 4, so a caller can tell a full query
    // from one that is too long. An unclosed quote runs to the end of the text as one token, and
    // the wide space U+3000 separates tokens like an ordinary one.
    const Case cases[] = {
        {"", 10, 0},
        {"  \t ", 10, 0},
        {"apple pie", 10, 2},
        {"\"apple pie\" tag:\"a b\" -/x y/", 10, 3},
        {"a OR b AND c", 10, 5},
        {"a\u3000b", 10, 2},
        {"\"never closed phrase", 10, 1},
        {"a b c d e f", 3, 4},
        {"a b c", 3, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(count_query_tokens(c.text, c.limit), c.count) << c.text;
}
