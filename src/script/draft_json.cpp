#include "script/draft_json.hpp"

#include <cmath>
#include <limits>

#include "base/text.hpp"
#include "base/time.hpp"
#include "domain/tags.hpp"
#include "records/enums.hpp"
#include "records/enums_json.hpp"

namespace quillery {

namespace {

std::int64_t saturating_int64(double value) {
    if (std::isnan(value)) return 0;
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(value));
}

}  // namespace

nlohmann::json draft_to_script_json(const Draft& draft) {
    return nlohmann::json{
        {"uuid", draft.uuid},
        {"content", draft.content},
        {"tags", draft.tags},
        {"folder", JsonEnum<Folder>::names[static_cast<std::size_t>(draft.folder)]},
        {"flagged", draft.flagged},
        {"pinned", draft.pinned},
        {"syntax", draft.syntax},
        {"created_at", draft.created_at},
        {"modified_at", draft.modified_at},
        {"accessed_at", draft.accessed_at},
        {"title", derive_title(draft.content)},
    };
}

Draft apply_script_draft_json(const nlohmann::json& json, std::optional<Draft> base) {
    Draft draft = base ? std::move(*base) : new_draft("");
    if (!json.is_object()) return draft;
    auto member = [&](const char* key) -> const nlohmann::json* {
        auto it = json.find(key);
        return it == json.end() ? nullptr : &*it;
    };
    if (auto* uuid = member("uuid"); uuid && uuid->is_string()) draft.uuid = uuid->get<std::string>();
    if (auto* content = member("content"); content && content->is_string()) {
        const auto& text = content->get_ref<const std::string&>();
        if (text != draft.content) {
            draft.content = text;
            draft.modified_at = now_ms();
        }
    }
    if (auto* tags = member("tags"); tags && tags->is_array()) {
        draft.tags.clear();
        for (const auto& tag : *tags) {
            if (tag.is_string()) add_tag_unique(draft, tag.get_ref<const std::string&>());
        }
    }
    if (auto* folder = member("folder"); folder && folder->is_string()) {
        if (auto parsed = parse_folder(folder->get_ref<const std::string&>())) draft.folder = *parsed;
    }
    if (auto* flagged = member("flagged"); flagged && flagged->is_boolean()) draft.flagged = flagged->get<bool>();
    if (auto* pinned = member("pinned"); pinned && pinned->is_boolean()) draft.pinned = pinned->get<bool>();
    if (auto* syntax = member("syntax"); syntax && syntax->is_string()) draft.syntax = syntax->get<std::string>();
    if (auto* created = member("created_at"); created && created->is_number()) {
        // Read as a double, as a script's numbers are.
        draft.created_at = saturating_int64(created->get<double>());
    }
    return draft;
}

std::size_t chars_to_utf16(std::string_view text, std::size_t chars) {
    std::size_t units = 0;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < chars && pos < text.size(); ++i) {
        units += decode_utf8(text, pos) > 0xFFFF ? 2 : 1;
    }
    return units;
}

std::size_t utf16_to_chars(std::string_view text, std::size_t units) {
    std::size_t chars = 0;
    std::size_t used = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t width = decode_utf8(text, pos) > 0xFFFF ? 2 : 1;
        if (used + width > units) break;
        used += width;
        ++chars;
    }
    return chars;
}

}  // namespace quillery
