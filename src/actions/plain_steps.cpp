// run_step's dispatch and the kinds that work on drafts, URLs, mail, notices
// and template tags.

#include <algorithm>
#include <variant>

#include "actions/step_kinds.hpp"
#include "base/text.hpp"
#include "domain/add_text.hpp"
#include "domain/tags.hpp"
#include "pasteboard/pasteboard.hpp"
#include "shell/opener.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "template/text_helpers.hpp"

namespace quillery {

// Overload resolution picks the execute for the step's type, so a kind without one does not
// compile. The cast hands std::visit the variant itself rather than the Step around it.
StepFlow run_step(RunState& state, const Step& step, std::size_t depth) {
    return std::visit([&](const auto& kind) { return detail::execute(state, kind, depth); },
                      static_cast<const StepVariant&>(step));
}

namespace detail {

std::string render(RunState& state, std::string_view text) { return expand_template(text, state.context); }

// False both when the run has no opener and when the opener reports failure; OpenUrl and Mail turn
// it into a failed step.
bool open_with_system(RunState& state, std::string_view target) {
    return state.services->opener != nullptr && state.services->opener->open(target);
}

StepFlow execute(RunState& state, const steps::Clipboard& step, std::size_t) {
    set_clipboard_text(render(state, step.template_text));
    return StepFlow::go_on();
}

StepFlow execute(RunState& state, const steps::InsertText& step, std::size_t) {
    const std::string text = render(state, step.template_text);
    const std::size_t s = state.context.selection_start;
    const std::size_t l = state.context.selection_length;
    switch (step.position) {
        // Offsets count characters, and the cursor is the end of the selection: with start 3 and
        // length 4 the text goes in at 7 and the selected text stays.
        case InsertPosition::Cursor: replace_text_range(state, s + l, 0, text); break;
        case InsertPosition::Start: replace_text_range(state, 0, 0, text); break;
        case InsertPosition::End:
            replace_text_range(state, char_count(state.context.draft.content), 0, text);
            break;
        case InsertPosition::ReplaceSelection: replace_text_range(state, s, l, text); break;
        case InsertPosition::ReplaceDraft:
            replace_text_range(state, 0, char_count(state.context.draft.content), text);
            break;
    }
    return StepFlow::go_on();
}

StepFlow execute(RunState& state, const steps::CreateDraft& step, std::size_t) {
    Draft draft = new_draft_owned(render(state, step.template_text));
    add_tags_unique(draft, split_tags(render(state, step.tags)));
    draft.flagged = step.flagged;
    draft.syntax = state.context.draft.syntax;
    if (step.archive) draft.folder = Folder::Archive;
    // Saved before anything is recorded, so a failed save leaves no id of an unsaved draft in the
    // tag or the outcome.
    if (auto saved = save_draft(*state.store, draft); !saved) return StepFlow::failed(saved.error());

    state.context.custom_tags["new_draft_uuid"] = draft.uuid;
    state.outcome.created.push_back(draft.uuid);
    if (step.open) state.outcome.open_draft = draft.uuid;
    return StepFlow::go_on();
}

// Tries three targets in turn: the run's own draft, a stored draft, and a new one if the step
// allows it. The own draft is changed in the run's copy through replace_text_range, a stored one
// through modify_draft.
StepFlow execute(RunState& state, const steps::AppendToDraft& step, std::size_t) {
    const std::string target = render(state, step.target);
    const std::string text = render(state, step.template_text);
    const std::string_view t = trim(target);
    const Draft& own = state.context.draft;

    // The target matches the draft's id or its title, ignoring ASCII case. The test for empty text
    // keeps an empty target from matching a draft whose title is empty.
    if (ascii_iequals(t, own.uuid) || (!t.empty() && ascii_iequals(t, derive_title(own.content)))) {
        const std::string& old = own.content;
        // old refers into the draft being edited, so the joined text is built in full before
        // replace_text_range changes it.
        const std::string joined = add_text(old, text, step_own_draft_add_text(step.prepend, step.separator));
        replace_text_range(state, 0, char_count(old), joined);
        return StepFlow::go_on();
    }

    const auto found = resolve_draft(*state.store, target);
    if (!found) return StepFlow::failed(found.error());  // never create a second draft after a failed read
    if (*found) {
        const AddText how = step_add_text(step.prepend, step.separator);
        // The text is added to the content modify_draft passes in, not to the copy resolve_draft
        // returned, which serves only for its id.
        auto changed = modify_draft(*state.store, (*found)->uuid, [&](Draft& d) { d.content = add_text(d.content, text, how); });
        if (!changed) return StepFlow::failed(changed.error());
        note_run_saved(*changed);
        return StepFlow::go_on();
    }

    if (!step.create_if_missing) return StepFlow::failed("No draft called \"" + target + "\"");

    // The trimmed target becomes the first line: target "Groceries" with text "milk" gives
    // "Groceries", an empty line, then "milk". Prepend and separator play no part here.
    std::string content(t);
    content += "\n\n";
    content += text;
    Draft created = new_draft_owned(std::move(content));
    if (auto saved = save_draft(*state.store, created); !saved) return StepFlow::failed(saved.error());
    state.outcome.created.push_back(created.uuid);
    return StepFlow::go_on();
}

StepFlow execute(RunState& state, const steps::OpenUrl& step, std::size_t) {
    // The switch sits in the context shared by the run's steps, so it goes off again right after
    // this one rendering.
    state.context.url_encode_values = step.encode;
    const std::string url = render(state, step.template_text);
    state.context.url_encode_values = false;
    if (!open_with_system(state, trim(url))) return StepFlow::failed("opening " + url);
    return StepFlow::go_on();
}

StepFlow execute(RunState& state, const steps::Mail& step, std::size_t) {
    // Form encoding with every "+" then written as "%20" keeps exactly the
    // bytes url_encode_component keeps and writes a space as "%20", as it does.
    std::string pairs;
    const std::pair<std::string_view, const std::string*> fields[] = {
        {"cc", &step.cc}, {"bcc", &step.bcc}, {"subject", &step.subject}, {"body", &step.body}};
    // Empty fields leave no trace, not even a separator: with only the subject "Hi there" and the
    // body "x" set, pairs becomes subject=Hi%20there&body=x.
    for (const auto& [key, field] : fields) {
        const std::string value = render(state, *field);
        if (value.empty()) continue;
        if (!pairs.empty()) pairs += '&';
        pairs += key;
        pairs += '=';
        pairs += url_encode_component(value);
    }

    const std::string to = render(state, step.to);
    std::string addresses;
    std::size_t begin = 0;
    // Splits at commas and semicolons and drops empty parts: "a; b,," becomes "a,b". Capping the
    // end at the size matters, since npos + 1 is 0 and the loop would start over for ever.
    while (begin <= to.size()) {
        const std::size_t end = std::min(to.find_first_of(",;", begin), to.size());
        const std::string_view part = trim(std::string_view(to).substr(begin, end - begin));
        if (!part.empty()) {
            if (!addresses.empty()) addresses += ',';
            addresses += part;
        }
        begin = end + 1;
    }

    if (!open_with_system(state, "mailto:" + addresses + "?" + pairs)) {
        return StepFlow::failed("opening the mail app");
    }
    return StepFlow::go_on();
}

StepFlow execute(RunState& state, const steps::Message& step, std::size_t) {
    state.host->message("info", render(state, step.template_text));
    return StepFlow::go_on();
}

StepFlow execute(RunState& state, const steps::DefineTag& step, std::size_t) {
    // The template is rendered now, so the tag holds fixed text that later changes to the draft do
    // not alter. The name is trimmed but not rendered.
    std::string value = render(state, step.template_text);
    state.context.custom_tags[std::string(trim(step.name))] = std::move(value);
    return StepFlow::go_on();
}

StepFlow execute(RunState& state, const steps::SetDraft& step, std::size_t) {
    Draft& draft = state.context.draft;
    switch (step.flag) {
        case FlagChange::Keep: break;
        case FlagChange::On: draft.flagged = true; break;
        case FlagChange::Off: draft.flagged = false; break;
        case FlagChange::Toggle: draft.flagged = !draft.flagged; break;
    }
    if (step.folder) draft.folder = *step.folder;
    // Tags are added first and removed second, so a tag in both lists ends up off the draft.
    add_tags_unique(state.context.draft, split_tags(render(state, step.add_tags)));
    remove_tags(state.context.draft.tags, split_tags(render(state, step.remove_tags)));
    return StepFlow::go_on();
}

StepFlow execute(RunState& state, const steps::LoadWorkspace& step, std::size_t) {
    state.outcome.load_workspace = render(state, step.name);
    return StepFlow::go_on();
}

StepFlow execute(RunState& state, const steps::OpenDraft& step, std::size_t) {
    const std::string target = render(state, step.target);
    const auto found = resolve_draft(*state.store, target);
    if (!found) return StepFlow::failed(found.error());
    if (!*found) return StepFlow::failed("No draft \"" + target + "\"");
    // The step records the id rather than opening the draft; a later step or script that names
    // another draft replaces it.
    state.outcome.open_draft = (*found)->uuid;
    return StepFlow::go_on();
}

}  // namespace detail

}  // namespace quillery
