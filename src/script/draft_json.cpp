/*
 * Carries a draft and the editor's selection between the host and a script's JSON, and trusts no
 * member's type on the way back. apply_script_result applies the "draft" member first, lets a
 * dirty editor text override its content, and converts the selection last, because positions only
 * make sense in that editor text. The two UTF-16 functions walk the text from its start on each
 * call, so their cost grows with the position.
 */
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
    // The upper test is >= because 2^63 itself does not fit, the lower one is < because -2^63
    // does. 1e300 gives the maximum, -2.9 gives -2.
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(value));
}

std::optional<std::size_t> non_negative_integer(const nlohmann::json& value) {
    if (value.is_number_unsigned()) return value.get<std::size_t>();
    // Also true for unsigned values, so those are taken out first; one above the int64 range would
    // read as negative here.
    if (value.is_number_integer()) {
        auto n = value.get<std::int64_t>();
        if (n >= 0) return static_cast<std::size_t>(n);
        return std::nullopt;
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        // Whole floats count as integers: 3.0 gives 3, 3.5 gives none. The bound lies below 2^64,
        // which keeps the cast defined for a 64-bit size_t.
        if (d >= 0 && d == std::trunc(d) && d < 1.8e19) return static_cast<std::size_t>(d);
    }
    return std::nullopt;
}

}  // namespace

void apply_script_result(std::string_view result_text, TemplateContext& context) {
    auto result = nlohmann::json::parse(result_text, nullptr, false);
    if (result.is_discarded() || !result.is_object()) return;
    // Null stands for a missing member and for a parent that is not an object, so lookups can be
    // chained without checks.
    auto member = [](const nlohmann::json& object, const char* key) -> nlohmann::json {
        if (!object.is_object()) return nullptr;
        auto it = object.find(key);
        return it == object.end() ? nlohmann::json() : *it;
    };
    Draft draft = apply_script_draft_json(member(result, "draft"), context.draft);
    nlohmann::json editor = member(result, "ed");
    nlohmann::json text = member(editor, "text");
    // Compared with the content after the draft member was applied, so the editor text wins over
    // it. Only a JSON true counts as dirty, not 1.
    if (member(editor, "dirty") == true && text.is_string() && text.get_ref<const std::string&>() != draft.content) {
        draft.content = text.get<std::string>();
        draft.modified_at = now_ms();
    }
    context.draft = std::move(draft);
    // Positions count UTF-16 units of the editor text; without that text they
    // cannot be converted and the selection stays.
    if (!text.is_string()) return;
    const auto& editor_text = text.get_ref<const std::string&>();
    auto start = non_negative_integer(member(editor, "start"));
    if (start) context.selection_start = utf16_to_chars(editor_text, *start);
    if (auto length = non_negative_integer(member(editor, "len"))) {
        // The length is counted from the start in units, or from the current selection when
        // "start" is unusable. In "a", U+1F600, "b", start 1 and len 2 end at unit 3, which is
        // character 2, so the selection is one character long.
        std::size_t units_start = start ? *start : chars_to_utf16(editor_text, context.selection_start);
        std::size_t first = utf16_to_chars(editor_text, units_start);
        std::size_t last = utf16_to_chars(editor_text, units_start + *length);
        context.selection_length = last - first;
    }
}

// "title", "modified_at" and "accessed_at" are for reading only: apply_script_draft_json does not
// take them back.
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
        // The array replaces the old tags as a whole, so an empty one removes them all.
        draft.tags.clear();
        std::vector<std::string> texts;
        for (const auto& tag : *tags) {
            if (tag.is_string()) texts.push_back(tag.get_ref<const std::string&>());
        }
        add_tags_unique(draft, texts);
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
        // A character counts only if all its units fit. For "a", U+1F600, "b", 2 units give 1
        // character and 3 units give 2.
        if (used + width > units) break;
        used += width;
        ++chars;
    }
    return chars;
}

}  // namespace quillery
