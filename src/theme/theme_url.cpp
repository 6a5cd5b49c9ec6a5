#include "theme/theme_url.hpp"

#include <algorithm>
#include <mutex>

#include "base/text.hpp"
#include "theme/web_url.hpp"

namespace quillery {

namespace {

std::mutex site_mutex;
std::optional<ThemeSiteForTests> site_for_tests;  // guarded by site_mutex

std::unexpected<Error> invalid(std::string message) { return fail(ErrorKind::InvalidInput, std::move(message)); }

}  // namespace

// Returns a copy, so the caller can use it after the lock is released. The mutex is not recursive:
// code holding it must not call this or theme_gallery_host.
std::optional<ThemeSiteForTests> test_theme_site() {
    std::lock_guard lock(site_mutex);
    return site_for_tests;
}

void test_set_theme_site(std::optional<ThemeSiteForTests> site) {
    std::lock_guard lock(site_mutex);
    site_for_tests = std::move(site);
}

std::string theme_gallery_host() {
    if (auto site = test_theme_site()) return site->host;
    return std::string(THEME_GALLERY_HOST);
}

bool is_gallery_host(std::string_view host) {
    while (host.starts_with("www.")) host.remove_prefix(4);
    return host == theme_gallery_host();
}

bool is_valid_segment(std::string_view text) {
    // Dot segments are refused because a URL parser resolves them away, and the address would then
    // name another page.
    if (text.empty() || text.size() > 200 || text == "." || text == "..") return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_';
    });
}

Result<std::string> parse_theme_url(std::string_view text) {
    const std::string host = theme_gallery_host();
    const std::string_view trimmed = trim(text);
    if (trimmed.empty()) return invalid("Paste the address of a theme's page on " + host);

    // Without the added scheme, "host:443/e/x" would have its host read as the scheme.
    const std::string address =
        trimmed.find("://") != std::string_view::npos ? std::string(trimmed) : "https://" + std::string(trimmed);
    const auto url = parse_web_url(address);
    if (!url) return invalid("That doesn't look like a web address");
    if ((url->scheme != "http" && url->scheme != "https") || !is_gallery_host(url->host)) {
        return invalid("Only themes from " + host + " can be added");
    }

    // The path's pieces between slashes; query and fragment do not count.
    std::vector<std::string_view> pieces;
    std::string_view path = url->path;
    if (path.starts_with('/')) path.remove_prefix(1);
    // Empty pieces are kept: a slash after the extension makes an empty third piece, refused
    // below; one after the theme makes a fourth, which is ignored.
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        pieces.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (pieces.size() < 2 || pieces[0] != "e" || !is_valid_segment(pieces[1])) {
        return invalid("Open the theme on " + host + " and paste its address (it contains /e/\u2026)");
    }
    // Built from the gallery host and the checked pieces, so "http", a port or a user name in the
    // pasted text drops out.
    std::string canonical = "https://" + host + "/e/" + std::string(pieces[1]);
    if (pieces.size() >= 3) {
        if (!is_valid_segment(pieces[2])) return invalid("That isn't a theme page address");
        canonical += "/" + std::string(pieces[2]);
    }
    return canonical;
}

std::optional<std::string> theme_page_address(const VscTheme& theme) {
    if (!is_valid_segment(theme.slug) || !is_valid_segment(theme.theme)) return std::nullopt;
    return "https://" + theme_gallery_host() + "/e/" + theme.slug + "/" + theme.theme;
}

}  // namespace quillery
