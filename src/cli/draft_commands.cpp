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

// A draft named on the command line: the error when the lookup failed,
// "no draft" when it found none.
Result<Draft> find_target(Store& store, const std::string& target) {
    auto draft = resolve_draft(store, target);
    if (!draft) return fail(draft.error());
    if (!*draft) return fail(no_draft(target));
    return std::move(**draft);
}

}  // namespace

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

    const auto draft = find_target(store, target);
    if (!draft) return fail(draft.error());
    auto changed = modify_draft_append_text(store, draft->uuid, word, *text);
    if (!changed) return fail(changed.error());

    print_out(changed->uuid);
    print_out("\n");
    return {};
}

Result<void> get_command(Store& store, std::string_view, const Args& args) {
    if (auto ok = check_words(args); !ok) return ok;
    const std::string target = join_words(args);
    const auto draft = find_target(store, target);
    if (!draft) return fail(draft.error());
    print_out(draft->content);
    return {};
}

}  // namespace quillery::cli
