#pragma once
// The draft as scripts see it, and positions in the units scripts count.
//
// Scripts exchange drafts with the host as JSON objects:
//   {"accessed_at","content","created_at","flagged","folder","modified_at",
//    "pinned","syntax","tags","title","uuid"}   (times in epoch milliseconds)
// and index text in UTF-16 code units, where the rest of the program counts
// characters (code points).
//
//     nlohmann::json j = draft_to_script_json(draft);
//     Draft changed = apply_script_draft_json(j_from_script, draft);

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "domain/draft.hpp"
#include "template/template.hpp"

namespace quillery {

// Every field but the location, plus the derived "title".
nlohmann::json draft_to_script_json(const Draft& draft);

// `base` (or, without one, a new blank draft) with each member of `json` that
// is present with the right type applied: "uuid" unchecked; "content" (a
// change also sets modified_at to now); "tags" rebuilt with add_tag_unique
// from the string elements; "folder" when parse_folder knows it; "flagged",
// "pinned"; "syntax" unchecked; "created_at" truncated towards zero and
// saturated. Everything else is ignored, so null changes nothing.
Draft apply_script_draft_json(const nlohmann::json& json, std::optional<Draft> base);

// Reads a script's final JSON text {"draft": draft JSON, "ed": {"text",
// "start", "len", "dirty"}} back into the run's context: the draft member is
// applied to the context's draft; a dirty editor text that differs from the
// content replaces it (and sets modified_at); "start" and "len", when they
// are non-negative integers, become the selection in characters of the editor
// text (rounded down inside a surrogate pair, clamped to its end). Text that
// is not JSON changes nothing.
void apply_script_result(std::string_view result_text, TemplateContext& context);

// UTF-16 code units taken by the first `chars` characters of `text`
// (characters past the end count as nothing).
std::size_t chars_to_utf16(std::string_view text, std::size_t chars);
// Characters of `text` covered by its first `units` UTF-16 code units: a
// position that splits a surrogate pair rounds down, one past the end is the
// end.
std::size_t utf16_to_chars(std::string_view text, std::size_t units);

}  // namespace quillery
