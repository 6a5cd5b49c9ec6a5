// new (create, capture), append and prepend, get (show).

#include "base/text.hpp"
#include "cli/args.hpp"
#include "cli/command_table.hpp"
#include "cli/output.hpp"
#include "domain/tags.hpp"
#include "domain/draft.hpp"
#include "store/draft_store.hpp"

namespace quillery::cli {

namespace {

Error no_draft(std::string_view target) { return Error("no draft \"" + std::string(target) + "\""); }

}  // namespace

Result<void> new_command(Store& store, std::string_view, const Args& args) {
    const NewArgs parsed = parse_new_args(args);
    const std::string text = text_from_args_or_stdin(parsed.text_words);
    if (is_blank(text)) return fail("nothing to capture");

    Draft draft = new_draft(trim_end(text));
    if (parsed.tags) {
        for (const auto& tag : split_tags(*parsed.tags)) add_tag_unique(draft, tag);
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
    const std::string text = text_from_args_or_stdin(rest);

    const auto draft = resolve_draft(store, target);
    if (!draft) return fail(no_draft(target));
    auto changed = modify_draft_append_text(store, draft->uuid, word, text);
    if (!changed) return fail(changed.error());

    print_out(changed->uuid);
    print_out("\n");
    return {};
}

Result<void> get_command(Store& store, std::string_view, const Args& args) {
    const std::string target = join_words(args);
    const auto draft = resolve_draft(store, target);
    if (!draft) return fail(no_draft(target));
    print_out(draft->content);
    return {};
}

}  // namespace quillery::cli
