/*
 * Turns a script into one child-process run of the user's shell and maps the outcome, failed
 * starts included, to a plain result. A step with variables is first written out as one script and
 * then takes the same path.
 */
#include "shell/shell.hpp"

#include <cstdlib>

#include "base/text.hpp"
#include "shell/child_process.hpp"

namespace quillery {

namespace {

// The variable's value when it is set and valid UTF-8.
std::optional<std::string> utf8_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

std::string shell_program() {
    auto shell = utf8_env("SHELL");
    return shell && !shell->empty() ? *shell : std::string("/bin/sh");
}

}  // namespace

ShellResult run_shell(std::string_view script, const std::vector<std::string>& args,
                      std::optional<std::string> input) {
    std::vector<std::string> argv{shell_program(), "-lc", std::string(script), "quillery"};
    argv.insert(argv.end(), args.begin(), args.end());

    ChildOptions options;
    // With no value run_child would use the null device; an empty string gives a pipe closed at
    // once instead. Either way the shell reads end of file.
    options.input = input ? std::move(*input) : std::string();
    auto run = run_child(argv, std::move(options));
    if (!run) {
        if (run.error().is(ErrorKind::Refused)) return {"", "couldn't start the shell", -1};
        return {"", run.error().message(), -1};
    }
    return {to_valid_utf8(run->out), to_valid_utf8(run->err), run->status};
}

ShellResult run_shell_step(std::string_view command, std::string input, const std::vector<ShellVariable>& variables,
                           const ShellQuote& quote) {
    std::string script;
    for (const auto& [name, value] : variables) {
        script += "export ";
        script += name;
        script += '=';
        // Only the value is quoted. The newline after it ends the export, so the next one or the
        // command starts on its own line.
        script += quote(value);
        script += '\n';
    }
    script += command;
    return run_shell(script, {}, std::move(input));
}

}  // namespace quillery
