#pragma once
// How every MCP tool reads its arguments. The agent's arguments are one JSON
// value; when it is not an object every member counts as absent. A member of
// the wrong JSON type counts as absent too, never as an error of its own:
// each tool decides what a missing member means.
//
//     if (auto query = given_text(args, "query")) ...          // trimmed, not blank
//     const bool prepend = flag_arg(args, "prepend").value_or(false);
//     const auto tags = tag_list_arg(args, "tags");

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quillery {

// The member itself, or nullptr when the arguments are not an object or lack it.
const nlohmann::json* arg_member(const nlohmann::json& args, std::string_view name);

// The member when it is a JSON string, exactly as given (untrimmed, may be empty).
std::optional<std::string> string_arg(const nlohmann::json& args, std::string_view name);

// A given text: a JSON string that is not empty once Unicode white space is
// trimmed from both ends; the trimmed text. Absent, null, another type or
// blank: none.
std::optional<std::string> given_text(const nlohmann::json& args, std::string_view name);

// JSON true or false; anything else none.
std::optional<bool> flag_arg(const nlohmann::json& args, std::string_view name);

// A non-negative JSON integer; negative numbers, fractions and strings of
// digits give none.
std::optional<std::uint64_t> count_arg(const nlohmann::json& args, std::string_view name);

// A tag list: a JSON array, of which only the string items count, each in
// normal form and dropped when that leaves it empty, in the given order with
// duplicates kept; or a string split at commas into a sorted list without
// duplicates. Any other type (or absence) gives no tags.
std::vector<std::string> tag_list_arg(const nlohmann::json& args, std::string_view name);

// The most different tags one tag list argument read from a request's text
// may hold: a tool call with more is refused before the tool runs. Each
// different tag costs a few hundred bytes on its way to a draft or a search,
// so a line of millions of them would cost many times its size; repeats cost
// nothing.
inline constexpr std::size_t MCP_TAG_LIMIT = 100'000;

// The most terms (words, phrases, filters) and tags one search_drafts or
// list_drafts call may give together: a search with more is refused. Each
// costs about a kilobyte to run, and a line of millions of them took minutes
// and many times its size.
inline constexpr std::size_t MCP_SEARCH_TERM_LIMIT = 10'000;

// What the server reads from a request's text beside the arguments' values
// (mcp/server.hpp): as values, a list of millions of short items costs many
// times its text.
struct PreparedArguments {
    // Each tag list argument, as tag_list_arg gives it but without repeats
    // that change nothing: a later repeat of a tag without "::", and an
    // earlier one of a tag with "::" (whose last mention decides which tag
    // of its prefix stays). Adding, removing or searching for the list gives
    // what the whole list gives. The arguments' value then holds null under
    // that name.
    std::vector<std::pair<std::string, std::vector<std::string>>> tag_lists;
    // The arguments as write_json_value writes them, for a tool that audits
    // them whole.
    std::optional<std::string> compact_text;
    // Set when a tag list holds more than MCP_TAG_LIMIT different tags: the
    // call is answered with this error and the tool does not run.
    std::optional<std::string> refusal;
};

// The refusal of a call whose tag list `name` holds more than MCP_TAG_LIMIT
// different tags: "{name} holds more than 100000 different tags".
std::string too_many_tags_text(std::string_view name);
// That refusal for the first tag list among `names` in the arguments that
// holds more than MCP_TAG_LIMIT different tags; none when none does.
std::optional<std::string> tag_list_refusal(const nlohmann::json& args, std::span<const std::string_view> names);

// The prepared list when `prepared` holds one under `name` (taken out of
// it: ask once), else tag_list_arg(args, name).
std::vector<std::string> tag_list_arg(const nlohmann::json& args, std::string_view name,
                                      PreparedArguments* prepared);

}  // namespace quillery
