#pragma once
// The search language: search text read into full-text groups and filters, and
// the SQL conditions they become. User text only ever travels as parameters.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "query/sql_params.hpp"

namespace quillery {

inline constexpr std::uint8_t kNoFolder = 254;         // the query names no folder
inline constexpr std::uint8_t kAllButTrash = 255;      // "in:all" and unknown folder names

struct DateFilter {
    std::string column;      // "created_at", "modified_at" or "accessed_at"
    std::string comparison;  // ">=", "<=", ">" or "<"
    std::int64_t ms = 0;

    friend bool operator==(const DateFilter&, const DateFilter&) = default;
};

struct ParsedQuery {
    std::vector<std::vector<std::string>> groups;  // every group must match, any term within one
    std::vector<std::string> not_terms;
    std::vector<std::pair<std::string, bool>> tags;     // lower-cased value, negated
    std::vector<std::pair<std::string, bool>> regexes;  // pattern as written, negated
    std::vector<DateFilter> dates;
    std::optional<std::string> syntax;
    std::optional<bool> tagged;
    std::optional<bool> flagged;
    std::optional<bool> pinned;
    std::uint8_t folder = kNoFolder;  // kNoFolder, kAllButTrash, or a Folder code

    friend bool operator==(const ParsedQuery&, const ParsedQuery&) = default;
};

// Reads search text; never fails (what it cannot use it drops).
ParsedQuery parse_query(std::string_view text);

// The number of tokens parse_query reads in search text (words, phrases,
// key:value filters, patterns, OR), counted up to one past `limit`: a
// caller can refuse a search too long to run before it is read.
std::size_t count_query_tokens(std::string_view text, std::size_t limit);

// An FTS5 term made only of quoted words: "word"*, "two words"*, "a phrase",
// optionally preceded by "column : ". Nothing when the text holds no word.
std::optional<std::string> fts_term(std::string_view text, std::optional<std::string_view> column = std::nullopt);

// Places a full-text term: negated terms go to not_terms, otherwise into the
// last group when an OR is pending, else into a new group. Clears pending_or.
void push_term(ParsedQuery& query, std::string term, bool negated, bool& pending_or);

// Where a list statement finds the drafts that the full-text groups match:
// the full-text index, the rows of SAVED_MATCHES, filled beforehand from the
// index with the query's match_expression (in the same transaction), or the
// rows of a MatchSet (store/match_set.hpp) read the same way, tested row by
// row: for a walk in list order only.
enum class MatchSource { Index, Saved, Set };
inline constexpr std::string_view SAVED_MATCHES = "temp.list_matches";

// The full-text expression of the query's groups and NOT terms; empty when
// the query has no group.
std::string match_expression(const ParsedQuery& query);

// Appends the query's conditions and their parameters, in the same order.
// With `walk_order`, the full-text condition is written so that the planner
// cannot drive the statement from it and walks the ORDER BY's index instead.
void query_clauses(const ParsedQuery& query, std::vector<std::string>& conditions, SqlParams& params,
                   bool walk_order = false, MatchSource source = MatchSource::Index);

// The condition of one tag filter (the tag and tags nested under it, or a
// "prefix::" filter); appends its parameters.
std::string tag_clause(std::string_view tag, bool negated, SqlParams& params);

}  // namespace quillery
