#pragma once
// The closed sets of values that records hold, with their one-byte codes (the
// position in declaration order) and JSON names (JsonEnum), and the lenient
// parsers of folder and list-view names typed by people or passed by other
// programs. Records accept only the exact JSON name.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "records/json_record.hpp"
#include "domain/draft.hpp"

namespace quillery {

// Sort key of a list.
enum class SortBy : std::uint8_t { Modified, Created, Accessed, Title, Size };
// Which drafts a workspace lists by their flag.
enum class FlagFilter : std::uint8_t { Any, Flagged, Unflagged };
// How a list's tag filters combine.
enum class TagMode : std::uint8_t { All, Any };
// The folder view of the draft list.
enum class Tab : std::uint8_t { Inbox, Flagged, Archive, All, Trash };
// Where the draft goes after a fully successful action run.
enum class AfterSuccess : std::uint8_t { Nothing, Archive, Trash };
// Where an insert_text step puts its text.
enum class InsertPosition : std::uint8_t { Cursor, Start, End, ReplaceSelection, ReplaceDraft };
// How a file step writes its file.
enum class FileMode : std::uint8_t { Create, Replace, Append, Prepend };
// What a set_draft step does to the flag.
enum class FlagChange : std::uint8_t { Keep, On, Off, Toggle };
// Where the result of a shell, http or kova step goes.
enum class StepOutput : std::uint8_t {
    Nothing, InsertAtCursor, ReplaceSelection, ReplaceDraft, AppendToDraft, NewDraft, Clipboard, Message
};
// The layout of the editor area.
enum class EditorView : std::uint8_t { Edit, Split, Preview };

template <> struct JsonEnum<Folder> {
    static constexpr std::array<std::string_view, 3> names{"inbox", "archive", "trash"};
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

// The one-byte code of an optional value where it is stored as a byte: 255 for none.
inline constexpr std::uint8_t NO_CODE = 255;
template <JsonEnumType E>
constexpr std::uint8_t code_of(std::optional<E> value) {
    return value ? static_cast<std::uint8_t>(*value) : NO_CODE;
}

// Lenient folder name: trims Unicode white space, folds ASCII case; "0"/"inbox",
// "1"/"archive"/"archived", "2"/"trash"/"trashed"/"deleted"; anything else none.
std::optional<Folder> parse_folder(std::string_view text);
// Lenient list-view name: trims Unicode white space; "inbox", "flagged",
// "archive", "all", "trash" ignoring ASCII case; anything else none.
std::optional<Tab> parse_tab(std::string_view text);

}  // namespace quillery
