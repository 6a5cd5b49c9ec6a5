/*
 * Looks members up in a tool's JSON arguments and tests their type before reading them, so a wrong
 * shape becomes an absent value rather than an exception from a typed getter. The single-value
 * readers and the JSON route for tag lists go through arg_member. A tag list can also come
 * ready-made from PreparedArguments, which is tried first when given.
 */
#include "mcp/tool_args.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "domain/draft.hpp"
#include "domain/tags.hpp"

namespace quillery {

using nlohmann::json;

// The pointer refers into `args`, so it is good only while that value lives unchanged.
const json* arg_member(const json& args, std::string_view name) {
    if (!args.is_object()) return nullptr;
    const auto it = args.find(name);
    return it == args.end() ? nullptr : &*it;
}

std::optional<std::string> string_arg(const json& args, std::string_view name) {
    const json* m = arg_member(args, name);
    if (m == nullptr || !m->is_string()) return std::nullopt;
    return m->get<std::string>();
}

std::optional<std::string> given_text(const json& args, std::string_view name) {
    const json* m = arg_member(args, name);
    if (m == nullptr || !m->is_string()) return std::nullopt;
    // `trimmed` is a view into the JSON string, hence the copy on return.
    const std::string_view trimmed = trim(m->get_ref<const std::string&>());
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::optional<bool> flag_arg(const json& args, std::string_view name) {
    const json* m = arg_member(args, name);
    if (m == nullptr || !m->is_boolean()) return std::nullopt;
    return m->get<bool>();
}

std::optional<std::uint64_t> count_arg(const json& args, std::string_view name) {
    const json* m = arg_member(args, name);
    if (m == nullptr) return std::nullopt;
    if (m->is_number_unsigned()) return m->get<std::uint64_t>();
    // A JSON value built in code from a signed 5 is stored as signed, so the unsigned test misses
    // it; 5.0 is a float and gives none.
    if (m->is_number_integer() && m->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(m->get<std::int64_t>());
    return std::nullopt;
}

std::vector<std::string> tag_list_arg(const json& args, std::string_view name) {
    const json* m = arg_member(args, name);
    if (m == nullptr) return {};
    if (m->is_string()) return split_tags(m->get_ref<const std::string&>());
    std::vector<std::string> tags;
    if (!m->is_array()) return tags;
    for (const auto& item : *m) {
        if (!item.is_string()) continue;
        std::string tag = normalize_tag(item.get_ref<const std::string&>());
        if (!tag.empty()) tags.push_back(std::move(tag));
    }
    return tags;
}

std::string too_many_tags_text(std::string_view name) {
    return std::string(name) + " holds more than " + std::to_string(MCP_TAG_LIMIT) + " different tags";
}

std::optional<std::string> tag_list_refusal(const json& args, std::span<const std::string_view> names) {
    for (const std::string_view name : names) {
        auto tags = tag_list_arg(args, name);
        // Different tags can't outnumber the items, so the sort is paid for only by long lists.
        // 100001 copies of one tag get past this line, shrink to 1 below and are accepted.
        if (tags.size() <= MCP_TAG_LIMIT) continue;
        std::sort(tags.begin(), tags.end());
        if (std::unique(tags.begin(), tags.end()) - tags.begin() > static_cast<std::ptrdiff_t>(MCP_TAG_LIMIT)) {
            return too_many_tags_text(name);
        }
    }
    return std::nullopt;
}

std::vector<std::string> tag_list_arg(const json& args, std::string_view name, PreparedArguments* prepared) {
    if (prepared != nullptr) {
        for (auto& [list_name, tags] : prepared->tag_lists) {
            // The entry stays behind with an empty list, so asking again for the same name gives
            // no tags and does not fall back to `args`.
            if (list_name == name) return std::exchange(tags, {});
        }
    }
    return tag_list_arg(args, name);
}

}  // namespace quillery
