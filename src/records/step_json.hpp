/*
 * Ties the JSON keys of each step kind to the members of its struct, one JsonRecord specialisation
 * per kind, for the generic record code to walk. A table's order is the order in which fields are
 * written and the order of the values after the kind name in the array form, so moving an entry
 * changes both. JsonCodec<Step> sits above the tables: it picks one by the "type" name and hands
 * the held members to it.
 */
#pragma once
// The JSON field tables of the records in records/step.hpp and their value
// trees: included only by the files that read or write them as JSON (see
// records/json_record.hpp).

#include "records/enums_json.hpp"
#include "records/json_record.hpp"
#include "records/step.hpp"

namespace quillery {

// Supplies what the kinds' records share besides their tables. expected_text must be a string
// literal, since it is joined to the prefix by literal concatenation: "File" gives "struct variant
// Step::File". The element count in array_text is written by hand and has to follow the table when
// a field is added. initial() returns the kind with its member initialisers applied, so an
// AppendToDraft begins with a line feed as separator and create_if_missing true.
#define QUILLERY_STEP_KIND(Kind, expected_text, array_text) \
    static constexpr std::string_view expected = "struct variant Step::" expected_text; \
    static constexpr std::string_view array_expected = array_text; \
    static steps::Kind initial() { return {}; }

// The member is called template_text because template is a C++ keyword; the JSON key can be the
// plain word.
template <>
struct JsonRecord<steps::Clipboard> {
    QUILLERY_STEP_KIND(Clipboard, "Clipboard", "struct variant Step::Clipboard with 1 element")
    static constexpr std::array fields{required_field<&steps::Clipboard::template_text>("template")};
};

// The array's type is deduced from its entries, which works only because required and other fields
// yield the same entry type, whatever the member's type.
template <>
struct JsonRecord<steps::InsertText> {
    QUILLERY_STEP_KIND(InsertText, "InsertText", "struct variant Step::InsertText with 2 elements")
    static constexpr std::array fields{required_field<&steps::InsertText::template_text>("template"),
                                       field<&steps::InsertText::position>("position")};
};

// The tags are one comma-separated string in JSON too, not an array as in a Workspace.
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

// Both the target and the text are marked required; the other three have defaults in the struct,
// two of which are not empty or false.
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

// In array form the values run "file", folder, name, template, mode, reveal.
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

// Encoding is on by default, so turning it off takes an explicit false.
template <>
struct JsonRecord<steps::OpenUrl> {
    QUILLERY_STEP_KIND(OpenUrl, "OpenUrl", "struct variant Step::OpenUrl with 2 elements")
    static constexpr std::array fields{required_field<&steps::OpenUrl::template_text>("template"),
                                       field<&steps::OpenUrl::encode>("encode")};
};

// Here cc and bcc, which are not required, stand before two required fields. In array form they
// still take their places: subject is the fourth value after the kind name and body the fifth.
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

// Only the title is marked required. The buttons are a JSON array of strings, and their order is
// kept in the vector.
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

// Both members are required, as neither has a default of its own in the struct.
template <>
struct JsonRecord<steps::DefineTag> {
    QUILLERY_STEP_KIND(DefineTag, "DefineTag", "struct variant Step::DefineTag with 2 elements")
    static constexpr std::array fields{required_field<&steps::DefineTag::name>("name"),
                                       required_field<&steps::DefineTag::template_text>("template")};
};

// No member is marked required. The defaults, FlagChange::Keep, no folder and empty tag strings,
// together ask for no change, so each key adds one change on its own.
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

// The output field has the same key, type and default as in Http and Kova; StepOutput::Nothing is
// where all three begin.
template <>
struct JsonRecord<steps::Shell> {
    QUILLERY_STEP_KIND(Shell, "Shell", "struct variant Step::Shell with 2 elements")
    static constexpr std::array fields{required_field<&steps::Shell::command>("command"),
                                       field<&steps::Shell::output>("output")};
};

// The headers are one string with a header per line, so they take a single place in the table and
// in the array form.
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

// The other action is held by name only; reading the step does not look it up.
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

// The target is kept as text, title or UUID alike, and is not resolved while reading.
template <>
struct JsonRecord<steps::OpenDraft> {
    QUILLERY_STEP_KIND(OpenDraft, "OpenDraft", "struct variant Step::OpenDraft with 1 element")
    static constexpr std::array fields{required_field<&steps::OpenDraft::target>("target")};
};

// Step needs a codec of its own because its fields depend on the kind it holds, which one fixed
// table cannot express. This specialisation must be declared before any code that would
// instantiate the codec for Step, such as that for a list of steps.
template <>
struct JsonCodec<Step> {
    static ReadResult<void> read(JsonIn& in, Step& v);
    static void write(std::string& out, const Step& v);
    static nlohmann::json to_value(const Step& v);
};

// The value tree (keys in byte order, "type" among them).
nlohmann::json step_to_value(const Step& step);
// One step from a parsed value.
Result<Step> step_from_value(const nlohmann::json& value);

}  // namespace quillery
