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
    if (auto ok = check_words(args); !ok) return ok;
    const NewArgs parsed = parse_new_args(args);
    const auto text = text_from_args_or_stdin(parsed.text_words);
    if (!text) return fail(text.error());
    if (is_blank(*text)) return fail("nothing to capture");

    Draft draft = new_draft(trim_end(*text));
    if (parsed.tags) {
        add_tags_unique(draft, split_tags(*parsed.tags));
    }
    draft.flagged = parsed.flagged;
    if (auto saved = save_draft(store, draft); !saved) return fail(saved.error());

    print_out(draft.uuid);
    print_out("\n");
    return {};
}

Result<void> append_command(Store& store, std::string_view word, const Args& args) {
    const std::string target = args.empty() ? std::string() : args.front();
    const Args rest(args.empty() ? args.end() : args.begin() + 1, args.end());
    if (auto ok = check_words(args); !ok) return ok;
    const auto text = text_from_args_or_stdin(rest);
    if (!text) return fail(text.error());

    const auto draft = find_named_draft(store, target);
    if (!draft) return fail(draft.error());
    DraftChange change;
    change.added = AddedText{*text, command_line_add_text(word == "prepend")};
    auto changed = change_draft(store, draft->uuid, change);
    if (!changed) return fail(changed.error());

    print_out(changed->uuid);
    print_out("\n");
    return {};
}

Result<void> get_command(Store& store, std::string_view, const Args& args) {
    if (auto ok = check_words(args); !ok) return ok;
    const std::string target = join_words(args);
    const auto draft = find_named_draft(store, target);
    if (!draft) return fail(draft.error());
    print_out(draft->content);
    return {};
}

}  // namespace quillery::cli
