#pragma once
// URLs of the program's own scheme: "quillery://{action}?{query}", the
// callback form "quillery://x-callback-url/{action}?{query}", and
// "quillery:{action}" / "quillery:///{action}" without a host.
//
//   auto cmd = parse_scheme_url(" quillery://x-callback-url/create?text=a+b&tag=x,y ");
//   // cmd->action == "create", query_param(*cmd, "text") == "a b", cmd->tags == {"x", "y"}
//   build_callback_url("open", {{"uuid", "A B"}})  // "quillery://x-callback-url/open?uuid=A+B"
//
// The text is read by the URL standard's rules for schemes that are not
// special (as browsers and Node's URL read them) and its query by the
// application/x-www-form-urlencoded rules (as URLSearchParams reads it).

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillery {

struct UrlCommand {
    // The action word, not percent-decoded; its users compare it exactly.
    std::string action;
    // Every query parameter but "tag", by exact name; a repeated name keeps its last value.
    std::map<std::string, std::string, std::less<>> params;
    // Every "tag" value split at commas, pieces trimmed, empty ones dropped, in order.
    std::vector<std::string> tags;
};

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// The command of a URL of an accepted scheme (letter case of the scheme does
// not matter); nothing when the text is no URL or one of another scheme.
// White space around the text is ignored; a fragment is ignored.
std::optional<UrlCommand> parse_scheme_url(std::string_view text);

// The value of the parameter with exactly this name.
std::optional<std::string> query_param(const UrlCommand& cmd, std::string_view name);

// True when the parameter is "1", "yes" or "true" in any ASCII letter case.
bool query_flag(const UrlCommand& cmd, std::string_view name);

// The "text" parameter with every "||clipboard||" replaced by the pasteboard's
// text (`read_clipboard` is called only when the marker occurs, and once).
std::optional<std::string> text_param_or_clipboard(const UrlCommand& cmd,
                                                   const std::function<std::string()>& read_clipboard);

// "quillery://x-callback-url/{action}?{pairs form-encoded}", without the "?"
// when there are no pairs. The action word goes in unchanged.
std::string build_callback_url(std::string_view action, std::span<const std::pair<std::string, std::string>> pairs);

// application/x-www-form-urlencoded: pairs split at "&" (empty pieces
// skipped), name and value at the first "=", "+" a space, "%XX" a byte (a "%"
// without two hex digits stays), then bytes that are not UTF-8 become U+FFFD.
FormPairs parse_form(std::string_view query);
// ASCII letters, digits and "*-._" as they are, a space as "+", every other
// byte as "%XX" (upper-case hex); "name=value" pairs joined by "&".
std::string serialize_form(std::span<const std::pair<std::string, std::string>> pairs);

}  // namespace quillery
