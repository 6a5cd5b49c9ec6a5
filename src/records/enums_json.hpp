/*
 * Ties each enumeration to the names it has in JSON, as constexpr arrays in specializations of
 * JsonEnum. A position in an array stands for an enumerator, and JsonIn::read_enum reports a match
 * as such a position, so names must not be reordered apart from the enumeration. An array given
 * more names than its size does not compile, but one given fewer does, and ends in empty names.
 */
#pragma once
// The JSON names of the enumerations in records/enums.hpp, in declaration order.

#include <array>
#include <string_view>

#include "records/enums.hpp"
#include "records/json_record.hpp"

namespace quillery {

// The names come from the FOLDERS table, so a renamed entry there changes the JSON name too. The
// three entries are spelled out, so a further folder needs the size and the list extended here.
template <> struct JsonEnum<Folder> {
    static constexpr std::array<std::string_view, 3> names{FOLDERS[0].name, FOLDERS[1].name, FOLDERS[2].name};
};
template <> struct JsonEnum<SortBy> {
    static constexpr std::array<std::string_view, 5> names{"modified", "created", "accessed", "title", "size"};
};
template <> struct JsonEnum<FlagFilter> {
    static constexpr std::array<std::string_view, 3> names{"any", "flagged", "unflagged"};
};
template <> struct JsonEnum<TagMode> {
    static constexpr std::array<std::string_view, 2> names{"all", "any"};
};
template <> struct JsonEnum<Tab> {
    static constexpr std::array<std::string_view, 5> names{"inbox", "flagged", "archive", "all", "trash"};
};
template <> struct JsonEnum<AfterSuccess> {
    static constexpr std::array<std::string_view, 3> names{"nothing", "archive", "trash"};
};
template <> struct JsonEnum<InsertPosition> {
    static constexpr std::array<std::string_view, 5> names{"cursor", "start", "end", "replace_selection",
                                                           "replace_draft"};
};
template <> struct JsonEnum<FileMode> {
    static constexpr std::array<std::string_view, 4> names{"create", "replace", "append", "prepend"};
};
template <> struct JsonEnum<FlagChange> {
    static constexpr std::array<std::string_view, 4> names{"keep", "on", "off", "toggle"};
};
template <> struct JsonEnum<StepOutput> {
    static constexpr std::array<std::string_view, 8> names{
        "nothing", "insert_at_cursor", "replace_selection", "replace_draft",
        "append_to_draft", "new_draft", "clipboard", "message"};
};
template <> struct JsonEnum<EditorView> {
    static constexpr std::array<std::string_view, 3> names{"edit", "split", "preview"};
};

}  // namespace quillery
