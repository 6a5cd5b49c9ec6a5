#pragma once
// Adding a theme from its page on the theme gallery site: the pasted address
// checked and made canonical, the page fetched on a worker thread, and the
// theme dug out of the state the page embeds for its own scripts.
//
//     auto address = parse_theme_url(pasted);        // on the main thread: a message at once
//     if (!address) show(address.error().message());
//     auto [tx, rx] = make_channel<ThemeFetchResult>(1);
//     if (!start_theme_fetch(pasted, std::move(tx), waker)) show("Couldn't start the theme fetch");
//     ... each frame: if (auto r = rx.try_receive()) use(*r);  // a VscTheme or one line of error
//
// Every failure is a message for the user, with the gallery host in place of
// {host}: "Paste the address of a theme's page on {host}", "Only themes from
// {host} can be added", "Couldn't reach {host}: <the HTTP client's reason>",
// "{host} answered 503 Service Unavailable", "Couldn't find a theme on that
// page ({host} may have changed)" and the rest below.
//
// The fetch holds no store connection: it shares nothing with the window but
// its channel and the Waker that asks for a repaint.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/channel.hpp"
#include "base/error.hpp"
#include "theme/theme_url.hpp"
#include "theme/vsc_theme.hpp"

namespace quillery {

class Waker;

// The user agent of the fetch.
inline constexpr std::string_view THEME_FETCH_USER_AGENT = "Quillery/1.0.0";
// The whole fetch, every redirect included, ends after this long.
inline constexpr int THEME_FETCH_SECONDS = 30;
// At most this many redirects, and only to https on the gallery host.
inline constexpr int THEME_FETCH_MAX_REDIRECTS = 3;
// A longer page is refused ("Couldn't read the theme page").
inline constexpr std::size_t THEME_PAGE_MAX_BYTES = std::size_t{16} << 20;

// The text without control characters (U+0000 to U+001F, U+007F to U+009F),
// cut to `max_chars` characters, then without white space at either end.
std::string clean_text(std::string_view text, std::size_t max_chars);

// The theme in a theme page's text: the JSON value after the marker
// "window.__remixContext = ", its state.loaderData walked in key order to the
// first extension with a theme, the names cleaned, the ids checked, and the
// colour map filtered; it must say what the background is. Errors are the
// user's messages.
Result<VscTheme> read_theme_page(std::string_view page);

// Checks the pasted text, fetches the page (blocking, at most 30 seconds)
// and reads the theme from it. Never on the main thread.
Result<VscTheme> fetch_theme(std::string_view text);

// What a fetch sends: the theme, or its error as one line ("message: cause: cause").
using ThemeFetchResult = std::variant<VscTheme, std::string>;

// The body of the fetch worker: fetch_theme, its result sent on `results`
// (a failed send, the window gone, is ignored), then a wake for the window.
void theme_fetch_thread(std::string text, Sender<ThemeFetchResult> results, std::shared_ptr<Waker> waker);

// Starts theme_fetch_thread on a detached thread of its own; false when the
// thread could not be started (the sender is then dropped).
bool start_theme_fetch(std::string text, Sender<ThemeFetchResult> results, std::shared_ptr<Waker> waker);

}  // namespace quillery
