#pragma once
// Addresses of the theme gallery site: its host, the canonical address of a
// theme page made from pasted text, and the page address of a listed theme.
//
//     auto address = parse_theme_url("www.{host}/e/pub.ext/dark?x=1");
//     // "https://{host}/e/pub.ext/dark", or an error whose message says what is wrong

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "theme/vsc_theme.hpp"

namespace quillery {

// The theme gallery site's host name: lower case, without "www.".
inline constexpr std::string_view THEME_GALLERY_HOST = "vscodethemes.com";

// The gallery host in effect: THEME_GALLERY_HOST unless a test replaced it.
std::string theme_gallery_host();

// Test hook: a stand-in for the gallery site. `host` replaces the gallery
// host everywhere (addresses, redirects, messages); the fetch trusts the PEM
// file `ca_file` instead of the system's authorities and connects as the
// libcurl CONNECT_TO entries in `connect_to` say
// ("host:443:127.0.0.1:PORT"). Certificates are verified all the same.
// Absent: the real site again. Any thread.
struct ThemeSiteForTests {
    std::string host;
    std::string ca_file;
    std::vector<std::string> connect_to;
};
void test_set_theme_site(std::optional<ThemeSiteForTests> site);
// The stand-in in effect, if any.
std::optional<ThemeSiteForTests> test_theme_site();

// Whether a URL's host (ASCII lower case) is the gallery host once every
// leading "www." is taken off.
bool is_gallery_host(std::string_view host);

// 1 to 200 ASCII letters, digits, "-", "." and "_", and neither "." nor "..":
// a piece of a theme page address and of a theme's id.
bool is_valid_segment(std::string_view text);

// The canonical page address of pasted text: "https://{host}/e/{extension}"
// and "/{theme}" when the text has a theme segment. The text may lack the
// scheme; the host may carry "www." (any number) and capitals; query and
// fragment are ignored, pieces after the theme dropped. The error's message
// says what is wrong (kind InvalidInput).
Result<std::string> parse_theme_url(std::string_view text);

// The page address of a listed theme, "https://{host}/e/{slug}/{theme}";
// none when the slug or the theme is not a valid segment.
std::optional<std::string> theme_page_address(const VscTheme& theme);

}  // namespace quillery
