// new (create, capture), append and prepend, get (show).

#include "base/text.hpp"
#include "cli/args.hpp"
#include "cli/command_table.hpp"
#include "cli/output.hpp"
#include "domain/tags.hpp"
#include "domain/draft.hpp"
#include "operations/change_draft.hpp"
#include "operations/find_draft.hpp"
#include "store/draft_store.hpp"

namespace quillery::cli {

Result<void> new_command(Store& store, std::string_view, const Args& args) {
    // Checks the raw arguments, tag value included, since the later text check sees only the text
    // words. It also fails before waiting on standard input.
    TRY(check_words(args));
    const NewArgs parsed = parse_new_args(args);
    // With no text words left, as in "new --flag", this reads standard input.
    const std::string text = TRY(text_from_args_or_stdin(parsed.text_words));
    if (is_blank(text)) return fail("nothing to capture");

    Draft draft = new_draft(trim_end(text));
    if (parsed.tags) {
        add_tags_unique(draft, split_tags(*parsed.tags));
    }
    draft.flagged = parsed.flagged;
    TRY(save_draft(store, draft));

    print_out(draft.uuid);
    print_out("\n");
    return {};
}

Result<void> append_command(Store& store, std::string_view word, const Args& args) {
    const std::string target = args.empty() ? std::string() : args.front();
    // An empty list has no element to skip, so begin() + 1 would be out of range; both ends are
    // then end() and rest is empty.
    const Args rest(args.empty() ? args.end() : args.begin() + 1, args.end());
    TRY(check_words(args));
    // The text is read and checked before the draft is looked up, so standard input is consumed
    // even when the target turns out not to exist.
    const std::string text = TRY(text_from_args_or_stdin(rest));

    const Draft draft = TRY(find_named_draft(store, target));
    DraftChange change;
    // Both words reach this handler; only the word tells whether the text is to be prepended.
    change.added = AddedText{text, command_line_add_text(word == "prepend")};
    const auto changed = TRY(change_draft(store, draft.uuid, change));

    print_out(changed.uuid);
    print_out("\n");
    return {};
}

Result<void> get_command(Store& store, std::string_view, const Args& args) {
    TRY(check_words(args));
    // All words form the target, so a title with spaces needs no quotes here, unlike in
    // append_command, where only the first argument names the draft.
    const std::string target = join_words(args);
    const Draft draft = TRY(find_named_draft(store, target));
    print_out(draft.content);
    return {};
}

}  // namespace quillery::cli
