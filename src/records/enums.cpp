/*
 * Supplies the display labels of step outputs and the lenient parsers that turn typed folder and
 * tab names into enum values.
 */
#include "records/enums.hpp"

#include "records/enums_json.hpp"

#include <array>
#include <cstddef>

#include "base/text.hpp"

namespace quillery {

namespace {

// Indexed by the enumerator's value, so the order must follow the declaration of StepOutput.
constexpr std::array<std::string_view, STEP_OUTPUT_COUNT> STEP_OUTPUT_LABELS = {
    "Only the template tag", "Insert at cursor", "Replace selection", "Replace draft",
    "Append to draft",       "New draft",        "Clipboard",         "Show message",
};

}  // namespace

std::string_view step_output_label(StepOutput value) { return STEP_OUTPUT_LABELS[static_cast<std::size_t>(value)]; }

std::optional<Folder> parse_folder(std::string_view text) {
    std::string name = ascii_lower(trim(text));
    if (name == "0" || name == "inbox") return Folder::Inbox;
    if (name == "1" || name == "archive" || name == "archived") return Folder::Archive;
    if (name == "2" || name == "trash" || name == "trashed" || name == "deleted") return Folder::Trash;
    return std::nullopt;
}

std::optional<Tab> parse_tab(std::string_view text) {
    std::string_view name = trim(text);
    const auto& names = JsonEnum<Tab>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The index becomes the enum value, which relies on the names standing in Tab's
        // declaration order: a match at index 2 gives Tab::Archive.
        if (ascii_iequals(name, names[i])) return static_cast<Tab>(i);
    }
    return std::nullopt;
}

}  // namespace quillery
