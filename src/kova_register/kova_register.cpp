#include "kova_register/kova_register.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/atomic_file.hpp"
#include "base/text.hpp"
#include "base/time.hpp"
#include "io/files.hpp"
#include "paths/paths.hpp"
#include "records/json_parse.hpp"
#include "records/json_write.hpp"

namespace quillery {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::string_view INSTALLED_APP_EXECUTABLE = "/Applications/Quillery.app/Contents/MacOS/quillery";
constexpr std::string_view SERVER_ID = "quillery";

json server_entry(const std::string& command) {
    return json{{"args", json::array({"mcp"})}, {"command", command}, {"enabled", true},
                {"id", SERVER_ID},              {"label", "Quillery"}, {"transport", "stdio"}};
}

std::string two(int n) {
    std::string out = std::to_string(n);
    if (out.size() < 2) out.insert(out.begin(), '0');
    return out;
}

// "%Y%m%d-%H%M%S" of the local time now.
std::string local_stamp() {
    const LocalTime now = local_datetime_from_ms(now_ms());
    const auto day = std::chrono::floor<std::chrono::days>(now);
    const std::chrono::year_month_day ymd{day};
    const std::chrono::hh_mm_ss hms{std::chrono::floor<std::chrono::seconds>(now - day)};
    std::string year = std::to_string(static_cast<int>(ymd.year()));
    while (year.size() < 4) year.insert(year.begin(), '0');
    return year + two(static_cast<int>(static_cast<unsigned>(ymd.month()))) +
           two(static_cast<int>(static_cast<unsigned>(ymd.day()))) + "-" + two(static_cast<int>(hms.hours().count())) +
           two(static_cast<int>(hms.minutes().count())) + two(static_cast<int>(hms.seconds().count()));
}

// Writes `bytes` to a new file at `path` that carries `mode` before the first
// byte reaches it. A file left at `path` (an earlier registration's temporary
// file) is replaced only when `replace` is set; otherwise an existing file is
// an error. On any failure the new file is removed again.
Result<void> write_new_file(const fs::path& path, std::string_view bytes, mode_t mode, bool replace) {
    if (replace && ::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(os_error(errno));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return fail(os_error(errno));
    auto undo = [&](int err) {
        ::close(fd);
        ::unlink(path.c_str());
        return fail(os_error(err));
    };
    // The creation mode was narrowed by the umask; set it exactly.
    if (::fchmod(fd, mode) != 0) return undo(errno);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return undo(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::fsync(fd) != 0) return undo(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(path.c_str());
        return fail(os_error(err));
    }
    return {};
}

fs::path side_file(const fs::path& settings, const std::string& extension) {
    fs::path out = settings;
    out.replace_extension(extension);
    return out;
}

// Copies the settings to a new backup file named by the local time and
// returns its path. Registrations within one second (the first adds the
// entry, the second brings it up to date) each keep their own copy: a taken
// name gets a counter, "-1", "-2", and so on.
Result<fs::path> write_backup(const fs::path& settings, std::string_view bytes, mode_t mode) {
    constexpr int MAX_BACKUPS_PER_SECOND = 1000;
    const std::string name = "json.bak.quillery-" + local_stamp();
    for (int counter = 0;; ++counter) {
        const fs::path backup = side_file(settings, counter == 0 ? name : name + "-" + std::to_string(counter));
        auto copied = write_new_file(backup, bytes, mode, false);
        if (copied) return backup;
        // A failed copy removes what it wrote: a name still there was taken.
        struct stat st {};
        const bool taken = ::lstat(backup.c_str(), &st) == 0;
        if (!taken || counter + 1 == MAX_BACKUPS_PER_SECOND) return fail(copied.error());
    }
}

}  // namespace

std::optional<fs::path> kova_settings_path() {
    const std::string home = home_folder();
    if (home.empty()) return std::nullopt;
    return fs::path(home) / ".kova" / "user-settings.json";
}

std::string kova_server_command() {
    struct stat st {};
    if (::stat(std::string(INSTALLED_APP_EXECUTABLE).c_str(), &st) == 0) return std::string(INSTALLED_APP_EXECUTABLE);
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return "quillery";
    return to_valid_utf8(self.native());
}

bool kova_registered_at(const fs::path& settings) {
    auto bytes = read_file(settings);
    if (!bytes) return false;
    auto document = parse_json(*bytes);
    if (!document || !document->is_object()) return false;
    const auto mcp = document->find("mcp");
    if (mcp == document->end() || !mcp->is_object()) return false;
    const auto servers = mcp->find("servers");
    if (servers == mcp->end() || !servers->is_array()) return false;
    for (const json& server : *servers) {
        if (!server.is_object()) continue;
        const auto id = server.find("id");
        if (id != server.end() && id->is_string() && id->get_ref<const std::string&>() == SERVER_ID) return true;
    }
    return false;
}

bool kova_registered() {
    const auto path = kova_settings_path();
    return path && kova_registered_at(*path);
}

Result<std::string> register_with_kova() {
    const auto path = kova_settings_path();
    if (!path) return fail("no home folder");
    return register_with_kova_at(*path, kova_server_command());
}

Result<std::string> register_with_kova_at(const fs::path& settings, const std::string& command) {
    struct stat st {};
    if (::stat(settings.c_str(), &st) != 0) {
        return fail("Kova settings not found at " + path_text(settings) + " (is Kova installed?)");
    }
    const mode_t mode = st.st_mode & 0777;
    auto bytes = read_file(settings);
    if (!bytes) return fail(bytes.error());
    if (!is_valid_utf8(*bytes)) return fail("reading " + path_text(settings) + ": the file is not valid UTF-8");
    // Numbers of other programs' settings come back with the digits they had.
    auto parsed = parse_json_keeping_number_text(*bytes);
    if (!parsed) return fail(parsed.error().context("Kova settings aren't valid JSON"));
    json document = std::move(*parsed);
    if (document.is_null()) document = json::object();
    // Anything else could only be replaced, losing the user's settings.
    if (!document.is_object()) return fail("Kova settings aren't a JSON object: nothing was changed");

    json& mcp = document["mcp"];
    if (!mcp.is_object()) mcp = json::object();
    json& servers = mcp["servers"];
    if (!servers.is_array()) servers = json::array();

    const json entry = server_entry(command);
    std::string_view outcome = "Registered";
    bool found = false;
    for (json& server : servers) {
        if (!server.is_object()) continue;
        const auto id = server.find("id");
        if (id == server.end() || !id->is_string() || id->get_ref<const std::string&>() != SERVER_ID) continue;
        if (server == entry) return std::string("Already registered with Kova");
        server = entry;
        outcome = "Updated";
        found = true;
        break;
    }
    if (!found) servers.push_back(entry);

    auto backup = write_backup(settings, *bytes, mode);
    if (!backup) return fail(backup.error().context("backing up Kova settings"));
    // A settings file that is a link (kept with the user's dotfiles) is
    // written where it leads and stays a link.
    if (auto written = write_file_atomic(settings, json_pretty_text(document), {.mode = mode}); !written) {
        return fail(written.error().context("replacing " + path_text(settings)));
    }
    return std::string(outcome) + " Quillery with Kova (backup: " + path_text(backup->filename()) +
           "). Restart Kova chats to pick it up.";
}

}  // namespace quillery
