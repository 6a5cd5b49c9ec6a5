/*
 * Works out from environment variables where the program's files live and creates the folders on
 * the way. The backups folder is built on the data folder, so asking for it creates both. Nothing
 * is cached: each call reads the environment and tries the creation again. The home and tilde
 * helpers handle text and create nothing.
 */
#include "paths/paths.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "base/text.hpp"

namespace quillery {

namespace {

const char* env(const char* name) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset, so an empty HOME cannot turn into a relative data path.
    return v && *v ? v : nullptr;
}

std::filesystem::path resolve_data_dir() {
    if (const char* dir = env("QUILLERY_DATA_DIR")) return dir;
    if (const char* xdg = env("XDG_DATA_HOME")) {
        std::filesystem::path p(xdg);
        if (p.is_absolute()) return p / "Quillery";
    }
    const char* home = env("HOME");
    if (!home) {
        std::fputs("no home directory\n", stderr);
        std::exit(1);
    }
    return std::filesystem::path(home) / ".local" / "share" / "Quillery";
}

// Creates `dir` readable by its owner only (its missing parents as usual);
// a folder already there is left as it is.
void create_private_folder(std::filesystem::path dir) {
    if (!dir.has_filename()) dir = dir.parent_path();  // "/data/" names "/data"
    std::error_code ec;
    // Parents get the default permissions; the 0700 applies to the last folder alone. Passing ec
    // keeps a filesystem error from being thrown.
    if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
    (void)::mkdir(dir.c_str(), 0700);
}

}  // namespace

std::filesystem::path app_data_dir() {
    auto dir = resolve_data_dir();
    create_private_folder(dir);
    return dir;
}

std::string home_folder() {
    for (const char* name : {"HOME", "USERPROFILE"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && is_valid_utf8(v)) return v;
    }
    return {};
}

std::string expand_tilde(std::string_view path) {
    if (!path.starts_with('~')) return std::string(path);
    return home_folder() + std::string(path.substr(1));
}

std::filesystem::path backups_dir() {
    auto dir = app_data_dir() / "Backups";
    create_private_folder(dir);
    return dir;
}

}  // namespace quillery
