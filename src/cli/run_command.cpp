// run: an action on a draft (or on standard input) without a window.

#include <cstdio>
#include <memory>

#include "actions/host.hpp"
#include "actions/run.hpp"
#include "cli/args.hpp"
#include "cli/command_table.hpp"
#include "cli/output.hpp"
#include "operations/find_draft.hpp"
#include "script/script.hpp"
#include "shell/opener.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"

namespace quillery::cli {

// The first word names the action and an optional second word names a stored draft. The action is
// looked up before any input is read, so a wrong name fails without waiting for standard input.
Result<void> run_action_command(Store& store, std::string_view, const Args& args) {
    TRY(check_words(args));
    const std::string name = args.empty() ? std::string() : args[0];
    auto action = TRY(find_action_by_name(store, name));
    if (!action) return fail("no action \"" + name + "\"");

    Draft draft;
    if (args.size() >= 2) {
        draft = TRY(find_named_draft(store, args[1]));
    } else {
        draft = new_draft_owned(TRY(text_from_args_or_stdin({})));
    }

    HeadlessHost host;
    const ActionServices services{.opener = std::make_shared<XdgOpener>(), .run_script = script_runner()};
    const RunOutcome outcome = run_action_on_draft(
        store, host, RunRequest{.draft = std::move(draft), .action = std::move(*action)}, services);

    // Messages go to stderr, so that stdout carries only the resulting content and can be piped.
    // They are written before the error check, so a failed run still shows what the action
    // reported.
    for (const auto& line : host.messages()) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    // An error ends the command here, so no content is printed for a failed run.
    if (outcome.error) return fail(*outcome.error);
    print_out(outcome.draft.content);
    return {};
}

}  // namespace quillery::cli
