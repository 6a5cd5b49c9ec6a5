#pragma once
// The closed sets of values that records hold, with their one-byte codes (the
// position in declaration order), and the lenient parsers of folder and
// list-view names typed by people or passed by other programs. Their JSON
// names are in records/enums_json.hpp; records accept only the exact name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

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
// The layout the preview button and its shortcut switch to: edit, split,
// preview, then edit again.
constexpr EditorView next_view(EditorView view) {
    switch (view) {
        case EditorView::Edit: return EditorView::Split;
        case EditorView::Split: return EditorView::Preview;
        case EditorView::Preview: break;
    }
    return EditorView::Edit;
}

// The one-byte code of an optional value where it is stored as a byte: 255 for none.
inline constexpr std::uint8_t NO_CODE = 255;
template <class E>
    requires std::is_enum_v<E>
constexpr std::uint8_t code_of(std::optional<E> value) {
    return value ? static_cast<std::uint8_t>(*value) : NO_CODE;
}

inline constexpr std::size_t STEP_OUTPUT_COUNT = static_cast<std::size_t>(StepOutput::Message) + 1;
// What a person reads for each StepOutput, in value order ("Only the template
// tag", "Insert at cursor", ...).
std::string_view step_output_label(StepOutput value);

// Lenient folder name: trims Unicode white space, folds ASCII case; "0"/"inbox",
// "1"/"archive"/"archived", "2"/"trash"/"trashed"/"deleted"; anything else none.
std::optional<Folder> parse_folder(std::string_view text);
// Lenient list-view name: trims Unicode white space; "inbox", "flagged",
// "archive", "all", "trash" ignoring ASCII case; anything else none.
std::optional<Tab> parse_tab(std::string_view text);

}  // namespace quillery
