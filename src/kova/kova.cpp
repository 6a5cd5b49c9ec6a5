#include "kova/kova.hpp"

#include <system_error>
#include <vector>

#include "base/text.hpp"
#include "paths/paths.hpp"
#include "records/settings.hpp"
#include "shell/child_process.hpp"
#include "shell/shell.hpp"
#include "store/settings_store.hpp"

namespace quillery {

namespace {

constexpr const char* NOT_INSTALLED = "Kova isn't installed (set its path in Settings ▸ Kova)";

bool something_at(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The setting's value; a setting that cannot be read counts as not set,
// deliberately: the call then goes on with the defaults.
std::optional<std::string> setting_or_unset(Store& store, std::string_view key) {
    auto value = get_setting(store, key);
    if (!value) return std::nullopt;
    return std::move(*value);
}

// The setting's value trimmed, when it is set and not blank.
std::optional<std::string> trimmed_setting(Store& store, std::string_view key) {
    auto value = setting_or_unset(store, key);
    if (!value || is_blank(*value)) return std::nullopt;
    return std::string(trim(*value));
}

std::string permission_mode(Store& store) {
    const auto stored = setting_or_unset(store, SETTING_KOVA_PERMISSIONS);
    if (stored && (*stored == "auto" || *stored == "full" || *stored == "ask")) return *stored;
    return "ask";
}

}  // namespace

std::optional<std::filesystem::path> find_kova_executable(Store& store) {
    if (auto configured = trimmed_setting(store, SETTING_KOVA_PATH)) {
        std::filesystem::path path = expand_tilde(*configured);
        if (something_at(path)) return path;
        return std::nullopt;
    }
    const std::string home = home_folder();
    for (const std::string& candidate :
         {home + "/.kova/bin/kova", home + "/.kova/bin/kova.exe", std::string("/usr/local/bin/kova"),
          std::string("/opt/homebrew/bin/kova")}) {
        if (something_at(candidate)) return std::filesystem::path(candidate);
    }
    return std::nullopt;
}

Result<std::string> ask_kova(Store& store, std::string_view prompt) {
    const auto tool = find_kova_executable(store);
    if (!tool) return fail(NOT_INSTALLED);

    const std::filesystem::path work = app_data_dir() / "kova-work";
    std::error_code ignored;
    std::filesystem::create_directories(work, ignored);

    std::vector<std::string> argv{tool->string(), "-p", std::string(prompt), "--format", "text",
                                  "--permissions", permission_mode(store), "-d", work.string()};
    if (auto model = trimmed_setting(store, SETTING_KOVA_MODEL)) {
        argv.push_back("-m");
        argv.push_back(*model);
    }

    // A tool path without a slash would be looked up in PATH; the found path
    // always has one unless kova_path names a bare file in the working folder.
    if (argv[0].find('/') == std::string::npos) argv[0] = "./" + argv[0];

    auto run = run_child(argv, {});
    if (!run) return fail(run.error().context("couldn't start Kova"));

    std::string answer(trim(to_valid_utf8(run->out)));
    if (!answer.empty() || run->status == 0) return answer;
    return fail(std::string(trim(to_valid_utf8(run->err))));
}

}  // namespace quillery
