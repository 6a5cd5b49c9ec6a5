/*
 * Runs the dialog's command line as a child and sorts its end into a path, an empty optional for a
 * cancel, or an error.
 */
#include "app/file_dialog.hpp"

#include <utility>

#include "shell/child_process.hpp"

namespace quillery {

Result<std::optional<std::string>> run_file_dialog(const std::vector<std::string>& arguments) {
    auto ran = run_child(arguments, {.discard_err = true});
    if (!ran) return fail(ran.error().context("couldn't show the file dialog"));
    if (ran->status == 1) return std::optional<std::string>();
    if (ran->status != 0) return fail("the file dialog failed with status " + std::to_string(ran->status));
    // The output can end in a line break that would otherwise become part of the name: "/a/b.md\n"
    // gives "/a/b.md".
    std::string path = std::move(ran->out);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (path.empty()) return std::optional<std::string>();
    return std::optional<std::string>(std::move(path));
}

}  // namespace quillery
