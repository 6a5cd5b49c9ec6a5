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

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "records/enums.hpp"
#include "records/json_record.hpp"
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
std::string_view step_label(const Step& step);
// The kind's JSON name.
std::string_view step_type_name(const Step& step);

// Appends the step as one object, "type" first, every field in order.
void write_step_json(const Step& step, std::string& out);
// The value tree (keys in byte order, "type" among them).
nlohmann::json step_to_value(const Step& step);
// One step from JSON text (object or array form, only white space around it).
Result<Step> step_from_json(std::string_view text);
// One step from a parsed value.
Result<Step> step_from_value(const nlohmann::json& value);

// ---- Field tables ----

#define QUILLERY_STEP_KIND(Kind, expected_text, array_text) \
    static constexpr std::string_view expected = "struct variant Step::" expected_text; \
    static constexpr std::string_view array_expected = array_text; \
    static steps::Kind initial() { return {}; }

template <>
struct JsonRecord<steps::Clipboard> {
    QUILLERY_STEP_KIND(Clipboard, "Clipboard", "struct variant Step::Clipboard with 1 element")
    static constexpr std::array fields{required_field<&steps::Clipboard::template_text>("template")};
};
template <>
struct JsonRecord<steps::InsertText> {
    QUILLERY_STEP_KIND(InsertText, "InsertText", "struct variant Step::InsertText with 2 elements")
    static constexpr std::array fields{required_field<&steps::InsertText::template_text>("template"),
                                       field<&steps::InsertText::position>("position")};
};
template <>
struct JsonRecord<steps::CreateDraft> {
    QUILLERY_STEP_KIND(CreateDraft, "CreateDraft", "struct variant Step::CreateDraft with 5 elements")
    static constexpr std::array fields{
        required_field<&steps::CreateDraft::template_text>("template"),
        field<&steps::CreateDraft::tags>("tags"),
        field<&steps::CreateDraft::flagged>("flagged"),
        field<&steps::CreateDraft::archive>("archive"),
        field<&steps::CreateDraft::open>("open"),
    };
};
template <>
struct JsonRecord<steps::AppendToDraft> {
    QUILLERY_STEP_KIND(AppendToDraft, "AppendToDraft", "struct variant Step::AppendToDraft with 5 elements")
    static constexpr std::array fields{
        required_field<&steps::AppendToDraft::target>("target"),
        required_field<&steps::AppendToDraft::template_text>("template"),
        field<&steps::AppendToDraft::prepend>("prepend"),
        field<&steps::AppendToDraft::separator>("separator"),
        field<&steps::AppendToDraft::create_if_missing>("create_if_missing"),
    };
};
template <>
struct JsonRecord<steps::File> {
    QUILLERY_STEP_KIND(File, "File", "struct variant Step::File with 5 elements")
    static constexpr std::array fields{
        required_field<&steps::File::folder>("folder"),
        required_field<&steps::File::name>("name"),
        required_field<&steps::File::template_text>("template"),
        field<&steps::File::mode>("mode"),
        field<&steps::File::reveal>("reveal"),
    };
};
template <>
struct JsonRecord<steps::OpenUrl> {
    QUILLERY_STEP_KIND(OpenUrl, "OpenUrl", "struct variant Step::OpenUrl with 2 elements")
    static constexpr std::array fields{required_field<&steps::OpenUrl::template_text>("template"),
                                       field<&steps::OpenUrl::encode>("encode")};
};
template <>
struct JsonRecord<steps::Mail> {
    QUILLERY_STEP_KIND(Mail, "Mail", "struct variant Step::Mail with 5 elements")
    static constexpr std::array fields{
        required_field<&steps::Mail::to>("to"),
        field<&steps::Mail::cc>("cc"),
        field<&steps::Mail::bcc>("bcc"),
        required_field<&steps::Mail::subject>("subject"),
        required_field<&steps::Mail::body>("body"),
    };
};
template <>
struct JsonRecord<steps::Message> {
    QUILLERY_STEP_KIND(Message, "Message", "struct variant Step::Message with 1 element")
    static constexpr std::array fields{required_field<&steps::Message::template_text>("template")};
};
template <>
struct JsonRecord<steps::Prompt> {
    QUILLERY_STEP_KIND(Prompt, "Prompt", "struct variant Step::Prompt with 5 elements")
    static constexpr std::array fields{
        required_field<&steps::Prompt::title>("title"),
        field<&steps::Prompt::message>("message"),
        field<&steps::Prompt::buttons>("buttons"),
        field<&steps::Prompt::text_field>("text_field"),
        field<&steps::Prompt::default_text>("default_text"),
    };
};
template <>
struct JsonRecord<steps::DefineTag> {
    QUILLERY_STEP_KIND(DefineTag, "DefineTag", "struct variant Step::DefineTag with 2 elements")
    static constexpr std::array fields{required_field<&steps::DefineTag::name>("name"),
                                       required_field<&steps::DefineTag::template_text>("template")};
};
template <>
struct JsonRecord<steps::SetDraft> {
    QUILLERY_STEP_KIND(SetDraft, "SetDraft", "")
    static constexpr std::array fields{
        field<&steps::SetDraft::flag>("flag"),
        field<&steps::SetDraft::folder>("folder"),
        field<&steps::SetDraft::add_tags>("add_tags"),
        field<&steps::SetDraft::remove_tags>("remove_tags"),
    };
};
template <>
struct JsonRecord<steps::Script> {
    QUILLERY_STEP_KIND(Script, "Script", "struct variant Step::Script with 1 element")
    static constexpr std::array fields{required_field<&steps::Script::code>("code")};
};
template <>
struct JsonRecord<steps::Shell> {
    QUILLERY_STEP_KIND(Shell, "Shell", "struct variant Step::Shell with 2 elements")
    static constexpr std::array fields{required_field<&steps::Shell::command>("command"),
                                       field<&steps::Shell::output>("output")};
};
template <>
struct JsonRecord<steps::Http> {
    QUILLERY_STEP_KIND(Http, "Http", "struct variant Step::Http with 5 elements")
    static constexpr std::array fields{
        required_field<&steps::Http::method>("method"),
        required_field<&steps::Http::url>("url"),
        field<&steps::Http::headers>("headers"),
        field<&steps::Http::body>("body"),
        field<&steps::Http::output>("output"),
    };
};
template <>
struct JsonRecord<steps::Kova> {
    QUILLERY_STEP_KIND(Kova, "Kova", "struct variant Step::Kova with 2 elements")
    static constexpr std::array fields{required_field<&steps::Kova::prompt>("prompt"),
                                       field<&steps::Kova::output>("output")};
};
template <>
struct JsonRecord<steps::IncludeAction> {
    QUILLERY_STEP_KIND(IncludeAction, "IncludeAction", "struct variant Step::IncludeAction with 1 element")
    static constexpr std::array fields{required_field<&steps::IncludeAction::name>("name")};
};
template <>
struct JsonRecord<steps::LoadWorkspace> {
    QUILLERY_STEP_KIND(LoadWorkspace, "LoadWorkspace", "struct variant Step::LoadWorkspace with 1 element")
    static constexpr std::array fields{required_field<&steps::LoadWorkspace::name>("name")};
};
template <>
struct JsonRecord<steps::OpenDraft> {
    QUILLERY_STEP_KIND(OpenDraft, "OpenDraft", "struct variant Step::OpenDraft with 1 element")
    static constexpr std::array fields{required_field<&steps::OpenDraft::target>("target")};
};

#undef QUILLERY_STEP_KIND

// A step inside a record (an action's "steps"): the tagged object.
template <>
struct JsonCodec<Step> {
    static ReadResult<void> read(JsonIn& in, Step& v);
    static void write(std::string& out, const Step& v);
    static nlohmann::json to_value(const Step& v);
};

}  // namespace quillery
