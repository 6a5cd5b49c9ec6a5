#pragma once
// One step of an action: one of eighteen kinds, each with its own fields.
//
// A Step is a std::variant over the kinds, in their fixed order, so
// step.index() is the kind's index and std::visit works on it directly:
//
//     Step s = Step::InsertText{.template_text = "[[date]]", .position = InsertPosition::End};
//     if (auto* c = std::get_if<Step::Clipboard>(&s)) ...
//
// As JSON a step is one object whose "type" holds the kind's name; in record
// text "type" comes first, in a value tree it takes its place in byte order.
// Readers accept "type" anywhere in the object, and the array form
// ["kind", field, field, ...].

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "records/enums.hpp"
#include "domain/draft.hpp"

namespace quillery {

namespace steps {

// Puts text on the clipboard.
struct Clipboard {
    std::string template_text;
    friend bool operator==(const Clipboard&, const Clipboard&) = default;
};
// Inserts text into the draft.
struct InsertText {
    std::string template_text;
    InsertPosition position = InsertPosition::Cursor;
    friend bool operator==(const InsertText&, const InsertText&) = default;
};
// Makes a new draft.
struct CreateDraft {
    std::string template_text;
    std::string tags;  // comma-separated
    bool flagged = false;
    bool archive = false;
    bool open = false;
    friend bool operator==(const CreateDraft&, const CreateDraft&) = default;
};
// Adds text to another draft, found by title or UUID.
struct AppendToDraft {
    std::string target;
    std::string template_text;
    bool prepend = false;
    std::string separator = "\n";
    bool create_if_missing = true;
    friend bool operator==(const AppendToDraft&, const AppendToDraft&) = default;
};
// Writes a file.
struct File {
    std::string folder;
    std::string name;
    std::string template_text;
    FileMode mode = FileMode::Create;
    bool reveal = false;
    friend bool operator==(const File&, const File&) = default;
};
// Opens a URL.
struct OpenUrl {
    std::string template_text;
    bool encode = true;  // URL-encode the values that tags insert
    friend bool operator==(const OpenUrl&, const OpenUrl&) = default;
};
// Opens a mail.
struct Mail {
    std::string to;
    std::string cc;
    std::string bcc;
    std::string subject;
    std::string body;
    friend bool operator==(const Mail&, const Mail&) = default;
};
// Shows a message.
struct Message {
    std::string template_text;
    friend bool operator==(const Message&, const Message&) = default;
};
// Asks the user with a dialog.
struct Prompt {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    bool text_field = false;
    std::string default_text;
    friend bool operator==(const Prompt&, const Prompt&) = default;
};
// Defines a template tag for the rest of the run.
struct DefineTag {
    std::string name;
    std::string template_text;
    friend bool operator==(const DefineTag&, const DefineTag&) = default;
};
// Changes the draft's flag, folder and tags.
struct SetDraft {
    FlagChange flag = FlagChange::Keep;
    std::optional<Folder> folder;  // none leaves the folder unchanged
    std::string add_tags;          // comma-separated
    std::string remove_tags;       // comma-separated
    friend bool operator==(const SetDraft&, const SetDraft&) = default;
};
// Runs JavaScript.
struct Script {
    std::string code;
    friend bool operator==(const Script&, const Script&) = default;
};
// Runs a shell command.
struct Shell {
    std::string command;
    StepOutput output = StepOutput::Nothing;
    friend bool operator==(const Shell&, const Shell&) = default;
};
// Sends an HTTP request.
struct Http {
    std::string method;
    std::string url;
    std::string headers;  // one "Name: value" per line
    std::string body;
    StepOutput output = StepOutput::Nothing;
    friend bool operator==(const Http&, const Http&) = default;
};
// Asks the Kova assistant.
struct Kova {
    std::string prompt;
    StepOutput output = StepOutput::Nothing;
    friend bool operator==(const Kova&, const Kova&) = default;
};
// Runs another action, by name, as part of this one.
struct IncludeAction {
    std::string name;
    friend bool operator==(const IncludeAction&, const IncludeAction&) = default;
};
// Loads a workspace by name.
struct LoadWorkspace {
    std::string name;
    friend bool operator==(const LoadWorkspace&, const LoadWorkspace&) = default;
};
// Opens a draft, by title or UUID.
struct OpenDraft {
    std::string target;
    friend bool operator==(const OpenDraft&, const OpenDraft&) = default;
};

}  // namespace steps

using StepVariant =
    std::variant<steps::Clipboard, steps::InsertText, steps::CreateDraft, steps::AppendToDraft, steps::File,
                 steps::OpenUrl, steps::Mail, steps::Message, steps::Prompt, steps::DefineTag, steps::SetDraft,
                 steps::Script, steps::Shell, steps::Http, steps::Kova, steps::IncludeAction,
                 steps::LoadWorkspace, steps::OpenDraft>;

struct Step : StepVariant {
    using Clipboard = steps::Clipboard;
    using InsertText = steps::InsertText;
    using CreateDraft = steps::CreateDraft;
    using AppendToDraft = steps::AppendToDraft;
    using File = steps::File;
    using OpenUrl = steps::OpenUrl;
    using Mail = steps::Mail;
    using Message = steps::Message;
    using Prompt = steps::Prompt;
    using DefineTag = steps::DefineTag;
    using SetDraft = steps::SetDraft;
    using Script = steps::Script;
    using Shell = steps::Shell;
    using Http = steps::Http;
    using Kova = steps::Kova;
    using IncludeAction = steps::IncludeAction;
    using LoadWorkspace = steps::LoadWorkspace;
    using OpenDraft = steps::OpenDraft;

    using StepVariant::StepVariant;
    Step() = default;
};

inline constexpr std::size_t STEP_KIND_COUNT = std::variant_size_v<StepVariant>;

// The kinds' JSON names and labels, by kind index.
inline constexpr std::array<std::string_view, STEP_KIND_COUNT> STEP_KINDS{
    "clipboard", "insert_text", "create_draft", "append_to_draft", "file",           "open_url",
    "mail",      "message",     "prompt",       "define_tag",      "set_draft",      "script",
    "shell",     "http",        "kova",         "include_action",  "load_workspace", "open_draft",
};
inline constexpr std::array<std::string_view, STEP_KIND_COUNT> STEP_LABELS{
    "Copy to clipboard", "Insert text",   "Create draft", "Append to draft",     "Save file",
    "Open URL",          "Mail",          "Message",      "Prompt",              "Define template tag",
    "Set draft properties", "Script",     "Shell command", "HTTP request",       "Send to Kova",
    "Include action",    "Load workspace", "Open draft",
};

// The kind index of a JSON name (exact, case-sensitive); an unknown name
// fails with the unknown-variant error listing every kind.
Result<std::size_t> step_type_from_str(std::string_view name);
// "Copy to clipboard", "Insert text", ...
std::string_view step_kind_label(const Step& step);
// The kind's JSON name.
std::string_view step_type_name(const Step& step);

// Appends the step as one object, "type" first, every field in order.
void write_step_json(const Step& step, std::string& out);
// One step from JSON text (object or array form, only white space around it).
Result<Step> step_from_json(std::string_view text);

#undef QUILLERY_STEP_KIND

// A step inside a record (an action's "steps"): the tagged object.
}  // namespace quillery
