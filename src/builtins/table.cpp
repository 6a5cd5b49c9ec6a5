// The built-in table: names, icons, colour indexes, descriptions and steps,
// group by group, in the order the actions panel shows them.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "builtins/builtins.hpp"

namespace quillery {

// The scripts, embedded at build time from builtins/scripts/*.js.
extern const std::string_view BUILTIN_JS_SPLIT_AT_CURSOR;
// A const at namespace scope is private to its source file unless declared extern. These
// declarations must also stay outside the unnamed namespace below, or they would name different
// objects from the embedded ones.
extern const std::string_view BUILTIN_JS_NEW_DRAFT_FROM_SELECTION;
extern const std::string_view BUILTIN_JS_LINES;
extern const std::string_view BUILTIN_JS_SORT_LINES;
extern const std::string_view BUILTIN_JS_REMOVE_DUPLICATE_LINES;
extern const std::string_view BUILTIN_JS_REMOVE_BLANK_LINES;
extern const std::string_view BUILTIN_JS_MAKE_TASK_LIST;
extern const std::string_view BUILTIN_JS_COMPLETE_TASKS;
extern const std::string_view BUILTIN_JS_RESET_TASKS;
extern const std::string_view BUILTIN_JS_CHANGE_CASE;
extern const std::string_view BUILTIN_JS_UPPER_CASE;
extern const std::string_view BUILTIN_JS_LOWER_CASE;
extern const std::string_view BUILTIN_JS_TITLE_CASE;
extern const std::string_view BUILTIN_JS_WORD_COUNT;
extern const std::string_view BUILTIN_JS_LINK_FROM_CLIPBOARD;
extern const std::string_view BUILTIN_JS_OPEN_EXPORTED_FILE;
extern const std::string_view BUILTIN_JS_SEARCH_WEB;
extern const std::string_view BUILTIN_JS_OPEN_LINKS;
extern const std::string_view BUILTIN_JS_REVEAL_EXPORT_FOLDER;
extern const std::string_view BUILTIN_JS_PROOFREAD_WITH_KOVA;

namespace {

// The step owns a copy of the code, so the view passed in need only live until this returns.
Step script(std::string_view code) { return Step::Script{.code = std::string(code)}; }

// A script made of a frame and the operation it calls: the operation's
// declarations come first, the frame (which calls them) after.
Step framed_script(std::string_view operation, std::string_view frame) {
    // The newline keeps the two parts apart: if the operation ended in a // comment without a line
    // break, the frame's first line would become part of that comment. The reserved size counts it
    // as the extra 1.
    std::string code;
    code.reserve(operation.size() + 1 + frame.size());
    code += operation;
    code += '\n';
    code += frame;
    return script(code);
}

// Six of the text actions share this one frame and differ only in the operation placed before it,
// so a change to the frame reaches all six.
Step line_operation(std::string_view operation) { return framed_script(operation, BUILTIN_JS_LINES); }

// The HTML document that "Export as HTML" writes.
constexpr std::string_view HTML_DOCUMENT =
    "<!doctype html><meta charset=utf-8><title>[[title|html]]</title><style>body{font:16px/1.6 "
    "-apple-system,Segoe UI,sans-serif;max-width:46em;margin:3em auto;padding:0 1em}pre,code{background:#f4f4f6;"
    "border-radius:4px}pre{padding:1em;overflow:auto}</style>\n%%[[draft]]%%";

// The request stands above the --- line and the draft below it. The reply is appended to the draft
// as it comes, which is why the prompt asks for the bullets and nothing else.
constexpr std::string_view SUMMARIZE_PROMPT =
    "Summarize the following note in 3-5 concise bullet points. Reply with the bullets only.\n\n---\n[[draft]]";
// The reply fills [[kova_response]] in a new draft that has its own heading and closing line, so
// any extra words from the model would end up between them.
constexpr std::string_view EXTRACT_TASKS_PROMPT =
    "List every action item or to-do in the note below as a Markdown task list (\"- [ ] ...\"). Reply with the "
    "list only.\n\n---\n[[draft]]";
constexpr std::string_view CONTINUE_PROMPT =
    "Continue this text with one natural next paragraph in the same voice. Reply with the new paragraph "
    "only.\n\n---\n[[draft]]";

// The path is stored with its ~ as written; nothing here expands it. Both file actions use this
// constant, but the description of "Save to Documents" spells the folder out by hand and must be
// changed with it. The reveal action's script is not passed this value either.
constexpr std::string_view EXPORT_FOLDER = "~/Documents/Quillery";

// The journal action is built ahead of the list because build_default_action sets after_success to
// Nothing, and the field has to be changed before the action is stored in the vector.
std::vector<Action> basics() {
    Action journal = build_default_action(
        "Append to Journal", "notebook_text", 2,
        "Adds this draft, timestamped, to a draft titled \"Journal\" (created when missing), then trashes this one.",
        {Step::AppendToDraft{.target = "Journal",
                             .template_text = "**[[date|%Y-%m-%d %H:%M]]**\n[[draft]]\n",
                             .prepend = false,
                             .separator = "\n",
                             .create_if_missing = true}});
    // This is the only built-in that changes what happens after success. The draft's text has by
    // then been added to the Journal draft, so trashing the source does not lose it.
    journal.after_success = AfterSuccess::Trash;

    std::vector<Action> out;
    out.push_back(build_default_action("Copy", "copy", 0, "Copy the draft to the clipboard.",
                                       {Step::Clipboard{.template_text = "[[draft]]"}}));
    // The %% marks around a tag ask for its Markdown as HTML, and HTML_DOCUMENT uses the same form
    // for the body of an exported page.
    out.push_back(build_default_action("Copy as HTML", "code", 0, "Markdown \u2192 HTML, to the clipboard.",
                                       {Step::Clipboard{.template_text = "%%[[draft]]%%"}}));
    out.push_back(build_default_action("Copy link to draft", "link", 0, "A quillery:// link that opens this draft.",
                                       {Step::Clipboard{.template_text = "[[permalink]]"}}));
    // C++ reads the doubled backslash as one, so the stored template is \[[[[title]]]]. The inner
    // [[title]] is the tag, and the outer brackets are meant to come out literally: a draft titled
    // Plan gives [[Plan]].
    out.push_back(build_default_action("Copy wiki link", "link_2", 0, "[[Title]] for linking from other drafts.",
                                       {Step::Clipboard{.template_text = "\\[[[[title]]]]"}}));
    // The tags field is a template as well, so the copy takes the tags the draft has when the
    // action runs. The flagged and archive values are fixed, so a flagged draft gives an unflagged
    // copy.
    out.push_back(build_default_action("Duplicate", "copy_plus", 1, "A copy of this draft, with its tags.",
                                       {Step::CreateDraft{.template_text = "[[draft]]",
                                                          .tags = "[[tags]]",
                                                          .flagged = false,
                                                          .archive = false,
                                                          .open = true}}));
    out.push_back(build_default_action(
        "Insert date", "calendar", 1, "Today's date at the cursor.",
        {Step::InsertText{.template_text = "[[date]]", .position = InsertPosition::Cursor}}));
    // The part after the bar is a format with strftime codes: year, month and day, then hour and
    // minute. The journal template uses the same one, so entries and inserted stamps look alike.
    out.push_back(build_default_action(
        "Insert timestamp", "clock", 1, "Date and time at the cursor.",
        {Step::InsertText{.template_text = "[[date|%Y-%m-%d %H:%M]]", .position = InsertPosition::Cursor}}));
    // The position of this line sets the action's place, eighth in the group, although it was
    // built first.
    out.push_back(std::move(journal));
    out.push_back(build_default_action("Split at cursor", "split", 2,
                                       "Everything after the cursor becomes a new draft.",
                                       {script(BUILTIN_JS_SPLIT_AT_CURSOR)}));
    out.push_back(build_default_action("New draft from selection", "file_plus_2", 2,
                                       "Moves the selected text into a new draft.",
                                       {script(BUILTIN_JS_NEW_DRAFT_FROM_SELECTION)}));
    return out;
}

std::vector<Action> text() {
    std::vector<Action> out;
    out.push_back(build_default_action("Sort lines", "arrow_up_down", 3,
                                       "Sorts the selected lines, or the whole draft.",
                                       {line_operation(BUILTIN_JS_SORT_LINES)}));
    out.push_back(build_default_action("Remove duplicate lines", "list", 3, "Keeps the first of each repeated line.",
                                       {line_operation(BUILTIN_JS_REMOVE_DUPLICATE_LINES)}));
    out.push_back(build_default_action("Remove blank lines", "pilcrow", 3, "",
                                       {line_operation(BUILTIN_JS_REMOVE_BLANK_LINES)}));
    out.push_back(build_default_action("Make task list", "list_checks", 4, "Turns lines into - [ ] tasks (and back).",
                                       {line_operation(BUILTIN_JS_MAKE_TASK_LIST)}));
    out.push_back(build_default_action("Complete all tasks", "check_check", 4, "",
                                       {line_operation(BUILTIN_JS_COMPLETE_TASKS)}));
    out.push_back(build_default_action("Reset all tasks", "rotate_ccw", 4, "",
                                       {line_operation(BUILTIN_JS_RESET_TASKS)}));
    // The two case actions use the BUILTIN_JS_CHANGE_CASE frame, not the one for lines, and differ
    // only in the operation put before it.
    out.push_back(build_default_action("UPPERCASE", "type", 5, "",
                                       {framed_script(BUILTIN_JS_UPPER_CASE, BUILTIN_JS_CHANGE_CASE)}));
    out.push_back(build_default_action("lowercase", "type", 5, "",
                                       {framed_script(BUILTIN_JS_LOWER_CASE, BUILTIN_JS_CHANGE_CASE)}));
    // Title Case is a complete script with no frame, so edits to the frame of the two actions
    // above do not reach it.
    out.push_back(build_default_action("Title Case", "heading", 5, "", {script(BUILTIN_JS_TITLE_CASE)}));
    out.push_back(build_default_action("Word count", "hash", 3, "Words, characters, lines and reading time.",
                                       {script(BUILTIN_JS_WORD_COUNT)}));
    out.push_back(build_default_action("Link from clipboard", "link", 0,
                                       "Wraps the selection in a Markdown link to the URL on the clipboard.",
                                       {script(BUILTIN_JS_LINK_FROM_CLIPBOARD)}));
    return out;
}

std::vector<Action> share_and_export() {
    std::vector<Action> out;
    // The subject takes [[title]] and the text takes [[body]], where the copying actions use
    // [[draft]], so the title is not sent as part of the text again.
    out.push_back(build_default_action(
        "Email", "mail", 0, "Opens a new message: title as subject, body as text.",
        {Step::Mail{.to = "", .cc = "", .bcc = "", .subject = "[[title]]", .body = "[[body]]"}}));
    // The message must follow the file step, because [[file_path]] names the file that step wrote.
    // The name depends only on the title and the mode is Replace, so saving again overwrites the
    // earlier file, and two drafts with the same [[safe_title]] share one.
    out.push_back(build_default_action("Save to Documents", "save", 1, "Saves a Markdown file to ~/Documents/Quillery.",
                                       {Step::File{.folder = std::string(EXPORT_FOLDER),
                                                   .name = "[[safe_title]].md",
                                                   .template_text = "[[draft]]",
                                                   .mode = FileMode::Replace,
                                                   .reveal = false},
                                        Step::Message{.template_text = "Saved [[file_path]]"}}));
    // The file has to exist before the script can open it, so the order of the two steps matters.
    // The .html ending keeps this export from replacing the .md file that "Save to Documents"
    // writes to the same folder under the same title.
    out.push_back(build_default_action("Export as HTML", "file_down", 1,
                                       "Renders the Markdown to an HTML file and opens it.",
                                       {Step::File{.folder = std::string(EXPORT_FOLDER),
                                                   .name = "[[safe_title]].html",
                                                   .template_text = std::string(HTML_DOCUMENT),
                                                   .mode = FileMode::Replace,
                                                   .reveal = false},
                                        script(BUILTIN_JS_OPEN_EXPORTED_FILE)}));
    out.push_back(build_default_action("Search web", "globe", 2, "Searches for the selection (or title).",
                                       {script(BUILTIN_JS_SEARCH_WEB)}));
    out.push_back(build_default_action("Open links", "external_link", 2, "Opens every URL in the draft.",
                                       {script(BUILTIN_JS_OPEN_LINKS)}));
    out.push_back(build_default_action("Reveal in Finder", "folder_open", 2, "Shows the Documents export folder.",
                                       {script(BUILTIN_JS_REVEAL_EXPORT_FOLDER)}));
    return out;
}

std::vector<Action> kova() {
    std::vector<Action> out;
    // With the output set to Nothing the answer does not go into the current draft; the next step
    // picks it up through [[kova_response]]. Swapping the steps would create the draft before
    // there was an answer. The description counts on [[selection]] standing for the whole draft
    // when nothing is selected.
    out.push_back(build_default_action(
        "Ask Kova", "bot", 3,
        "Sends the draft (or selection) to Kova as a prompt; the answer opens in a new draft.",
        {Step::Kova{.prompt = "[[selection]]", .output = StepOutput::Nothing},
         Step::CreateDraft{.template_text = "# Kova: [[title]]\n\n[[kova_response]]",
                           .tags = "kova",
                           .flagged = false,
                           .archive = false,
                           .open = true}}));
    // One step is enough here, since the output setting itself puts the reply at the end of the
    // draft.
    out.push_back(build_default_action(
        "Summarize with Kova", "sparkles", 3, "Appends a short summary to the end of the draft.",
        {Step::Kova{.prompt = std::string(SUMMARIZE_PROMPT), .output = StepOutput::AppendToDraft}}));
    out.push_back(build_default_action(
        "Proofread with Kova", "wand_2", 3,
        "Fixes spelling and grammar in the selection (or draft). Version history keeps the original.",
        {script(BUILTIN_JS_PROOFREAD_WITH_KOVA)}));
    // As in "Ask Kova", the reply reaches the new draft through [[kova_response]]. The last line
    // of the template uses the escaped brackets of "Copy wiki link", so the task list links back
    // to the draft it came from. The tags are one string split by a comma, and this is the only
    // built-in that creates a flagged draft.
    out.push_back(build_default_action(
        "Extract tasks with Kova", "list_todo", 4, "Pulls action items into a new task-list draft.",
        {Step::Kova{.prompt = std::string(EXTRACT_TASKS_PROMPT), .output = StepOutput::Nothing},
         Step::CreateDraft{.template_text = "Tasks: [[title]]\n\n[[kova_response]]\n\nFrom \\[[[[title]]]]",
                           .tags = "tasks, kova",
                           .flagged = true,
                           .archive = false,
                           .open = true}}));
    // The prompt sends the whole draft, including any text after the cursor, while the reply goes
    // in at the cursor.
    out.push_back(build_default_action(
        "Continue writing with Kova", "feather", 3, "Drafts the next paragraph at the cursor.",
        {Step::Kova{.prompt = std::string(CONTINUE_PROMPT), .output = StepOutput::InsertAtCursor}}));
    return out;
}

// The group must be made before the actions are moved into the result, since it reads their uuids.
// Moving them first would leave it an empty list.
BuiltinGroup group_of(std::string name, std::string icon, std::vector<Action> actions) {
    ActionGroup group = make_action_group(std::move(name), std::move(icon), actions);
    return BuiltinGroup{.group = std::move(group), .actions = std::move(actions)};
}

}  // namespace

// The order of these calls is the order in which the installer stores the groups. They hold 10,
// 11, 6 and 5 actions, which make up the 32 that the header states, so adding or removing one
// means changing that number too.
std::vector<BuiltinGroup> default_action_groups() {
    std::vector<BuiltinGroup> table;
    table.push_back(group_of("Basics", "zap", basics()));
    table.push_back(group_of("Text", "type", text()));
    table.push_back(group_of("Share & Export", "share_2", share_and_export()));
    table.push_back(group_of("Kova", "bot", kova()));
    return table;
}

}  // namespace quillery
