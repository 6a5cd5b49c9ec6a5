// The placeholders of the template language: reading "name|args|filter",
// the built-in tags, custom tags, filters, the `line` selection and template
// files.

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "base/text.hpp"
#include "base/uuid.hpp"
#include "paths/paths.hpp"
#include "template/dates.hpp"
#include "template/file_budget.hpp"
#include "template/testing.hpp"
#include "template/markdown.hpp"
#include "template/template.hpp"
#include "template/text_helpers.hpp"

namespace quillery {

namespace {

using Args = std::span<const std::string_view>;

// ---- numbers --------------------------------------------------------------

// An optionally signed ASCII decimal number that fits 64 bits.
std::optional<std::int64_t> parse_signed(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    if (negative) {
        if (magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1) return std::nullopt;
        return static_cast<std::int64_t>(0 - magnitude);
    }
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::optional<std::uint64_t> parse_unsigned(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '-') return std::nullopt;
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return n;
}

// ---- lines ----------------------------------------------------------------

std::size_t count_line_feeds(std::string_view s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

// Lines as `select_lines` counts them: every "\n" starts another line.
std::int64_t line_total(std::string_view s) { return static_cast<std::int64_t>(count_line_feeds(s)) + 1; }

// Byte offset where line `n` (1-based) starts; the text's end when it has
// fewer lines. Reads only the lines before it.
std::size_t line_start(std::string_view s, std::int64_t n) {
    std::size_t pos = 0;
    for (std::int64_t k = 1; k < n; ++k) {
        const std::size_t nl = s.find('\n', pos);
        if (nl == std::string_view::npos) return s.size();
        pos = nl + 1;
    }
    return pos;
}

// The smaller of the text's line total and `n`, reading only the lines up to `n`.
std::int64_t lines_at_most(std::string_view s, std::int64_t n) {
    std::int64_t lines = 1;
    std::size_t pos = 0;
    while (lines < n) {
        const std::size_t nl = s.find('\n', pos);
        if (nl == std::string_view::npos) break;
        ++lines;
        pos = nl + 1;
    }
    return lines;
}

// The lines `first` to `last` (1-based, inclusive, already known to exist).
std::string_view line_range(std::string_view s, std::int64_t first, std::int64_t last) {
    const std::size_t start = line_start(s, first);
    std::size_t end = start;
    for (std::int64_t k = first; k <= last; ++k) {
        const std::size_t nl = s.find('\n', end);
        if (nl == std::string_view::npos) return s.substr(start);
        end = k == last ? nl : nl + 1;
    }
    return s.substr(start, end - start);
}

// Lines of the counting tags: "\r\n" is one break, a final break starts no
// line, an empty text has none.
std::vector<std::string_view> counted_lines(std::string_view s) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t nl = s.find('\n', pos);
        const std::size_t end = nl == std::string_view::npos ? s.size() : nl;
        std::string_view line = s.substr(pos, end - pos);
        if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return lines;
}

std::size_t counted_line_total(std::string_view s) {
    if (s.empty()) return 0;
    return count_line_feeds(s) + (s.back() == '\n' ? 0 : 1);
}

std::size_t word_total(std::string_view s) {
    std::size_t words = 0;
    bool in_word = false;
    std::size_t pos = 0;
    while (pos < s.size()) {
        const bool space = is_white_space(decode_utf8(s, pos));
        if (!space && !in_word) ++words;
        in_word = !space;
    }
    return words;
}

// ---- selection ------------------------------------------------------------

std::string_view selected_text(const TemplateContext& ctx) {
    const std::string_view content = ctx.draft.content;
    const std::size_t start = char_to_byte(content, ctx.selection_start);
    const std::string_view rest = content.substr(start);
    return rest.substr(0, char_to_byte(rest, ctx.selection_length));
}

// ---- template files -------------------------------------------------------

// A template file may include others and itself; nesting deeper than this
// leaves the innermost placeholder literal instead of exhausting the stack,
// and one outermost rendering reads at most FILE_BUDGET files in all, so that
// a file including itself several times cannot take exponential time, and a
// template with many such includes cannot multiply it either.
constexpr int MAX_TEMPLATE_DEPTH = 16;
constexpr int FILE_BUDGET = 1024;
thread_local int template_depth = 0;
thread_local int files_left = FILE_BUDGET;
// Each name's text (or none) as first read in this rendering: a file that
// includes itself three times spends the whole budget on one file, and
// reading it from disk each time cost about a second under the sanitizers.
// Values keep their addresses while the map grows, so a text can render
// while files it includes are added.
thread_local std::unordered_map<std::string, std::optional<std::string>> files_read;
thread_local std::size_t file_reads = 0;

bool inside(const std::filesystem::path& folder, const std::filesystem::path& path) {
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return f == folder.end() && p != path.end();
}

// The text of a file named inside the Templates folder; no value for a name
// that is absolute, steps up with "..", or resolves (through symbolic links)
// to a place outside the folder, and for a file that cannot be read as UTF-8.
std::optional<std::string> read_template_file(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    const std::filesystem::path relative(name);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return std::nullopt;
    for (const auto& part : relative) {
        if (part == "..") return std::nullopt;
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::canonical(app_data_dir() / "Templates", ec);
    if (ec) return std::nullopt;
    const std::filesystem::path real = std::filesystem::canonical(folder / relative, ec);
    if (ec || !inside(folder, real) || !std::filesystem::is_regular_file(real, ec)) return std::nullopt;
    std::ifstream in(real, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !is_valid_utf8(text)) return std::nullopt;
    return text;
}

std::optional<std::string> template_tag(TemplateContext& ctx, Args args) {
    if (args.empty()) return std::nullopt;
    if (template_depth >= MAX_TEMPLATE_DEPTH) return std::nullopt;
    if (files_left <= 0) return std::nullopt;
    const std::string name(trim(args[0]));
    auto found = files_read.find(name);
    if (found == files_read.end()) {
        ++file_reads;
        found = files_read.emplace(name, read_template_file(name)).first;
    }
    const std::optional<std::string>& text = found->second;
    if (!text) return std::nullopt;
    --files_left;
    ++template_depth;
    struct Leave {
        ~Leave() { --template_depth; }
    } leave;
    return expand_template(*text, ctx);
}

// ---- dates ----------------------------------------------------------------

std::string date_tag(LocalDateTime time, std::string_view format, Args args) {
    for (const std::string_view raw : args) {
        const std::string_view arg = trim(raw);
        if (arg.empty()) continue;
        if (arg.front() == '+' || arg.front() == '-') {
            if (auto moved = apply_date_offset(time, arg)) {
                time = *moved;
                continue;
            }
        }
        format = arg;
    }
    return format_date(time, format);
}

// ---- the built-in tags ----------------------------------------------------

std::string coordinate(std::optional<double> value) {
    if (!value) return "0";
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *value, std::chars_format::fixed, 6);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

std::string join_tags(const std::vector<std::string>& tags, bool hash) {
    std::string out;
    for (const auto& tag : tags) {
        if (!out.empty()) out += hash ? " " : ",";
        if (hash) {
            out += '#';
            std::string t = tag;
            std::replace(t.begin(), t.end(), ' ', '-');
            out += t;
        } else {
            out += tag;
        }
    }
    return out;
}

using BuiltIn = std::optional<std::string> (*)(TemplateContext&, Args);

const std::unordered_map<std::string_view, BuiltIn>& built_ins() {
    using R = std::optional<std::string>;
    static const std::unordered_map<std::string_view, BuiltIn> table = [] {
        std::unordered_map<std::string_view, BuiltIn> t;
        auto content = [](TemplateContext& c, Args) -> R { return c.draft.content; };
        auto title = [](TemplateContext& c, Args) -> R { return derive_title(c.draft.content); };
        auto newline = [](TemplateContext&, Args) -> R { return "\n"; };
        auto permalink = [](TemplateContext& c, Args) -> R { return "quillery://open?uuid=" + c.draft.uuid; };
        auto latitude = [](TemplateContext& c, Args) -> R { return coordinate(c.draft.created_lat); };
        auto longitude = [](TemplateContext& c, Args) -> R { return coordinate(c.draft.created_lng); };
        t["nl"] = newline;
        t["newline"] = newline;
        t["tab"] = [](TemplateContext&, Args) -> R { return "\t"; };
        t["draft"] = content;
        t["content"] = content;
        t["title"] = title;
        t["display_title"] = title;
        t["body"] = [](TemplateContext& c, Args) -> R { return std::string(draft_body_view(c.draft.content)); };
        t["trimmed_body"] = [](TemplateContext& c, Args) -> R {
            return std::string(trim(draft_body_view(c.draft.content)));
        };
        t["body_preview"] = [](TemplateContext& c, Args a) -> R {
            std::uint64_t n = 200;
            if (!a.empty()) n = parse_unsigned(trim(a[0])).value_or(200);
            return std::string(take_chars(draft_body_view(c.draft.content), n));
        };
        t["safe_title"] = [](TemplateContext& c, Args) -> R { return make_safe_title(derive_title(c.draft.content)); };
        t["uuid"] = [](TemplateContext& c, Args) -> R { return c.draft.uuid; };
        t["uuid_new"] = [](TemplateContext&, Args) -> R { return new_uuid(); };
        t["permalink"] = permalink;
        t["draft_open_url"] = permalink;
        t["tags"] = [](TemplateContext& c, Args) -> R { return join_tags(c.draft.tags, false); };
        t["hashtags"] = [](TemplateContext& c, Args) -> R { return join_tags(c.draft.tags, true); };
        t["syntax"] = [](TemplateContext& c, Args) -> R { return c.draft.syntax; };
        t["folder"] = [](TemplateContext& c, Args) -> R { return std::string(folder_name(c.draft.folder)); };
        t["flagged"] = [](TemplateContext& c, Args) -> R { return c.draft.flagged ? "true" : "false"; };
        t["date"] = [](TemplateContext&, Args a) -> R { return date_tag(local_date_time_now(), "%Y-%m-%d", a); };
        t["time"] = [](TemplateContext&, Args a) -> R { return date_tag(local_date_time_now(), "%H:%M", a); };
        t["created"] = [](TemplateContext& c, Args a) -> R {
            return date_tag(local_date_time_from_ms(c.draft.created_at), "%Y-%m-%d %H:%M", a);
        };
        t["modified"] = [](TemplateContext& c, Args a) -> R {
            return date_tag(local_date_time_from_ms(c.draft.modified_at), "%Y-%m-%d %H:%M", a);
        };
        t["line"] = [](TemplateContext& c, Args a) -> R {
            return select_lines(c, a.empty() ? std::nullopt : std::optional<std::string_view>(a[0]));
        };
        t["selection"] = [](TemplateContext& c, Args) -> R {
            return c.selection_length > 0 ? std::string(selected_text(c)) : c.draft.content;
        };
        t["selection_only"] = [](TemplateContext& c, Args) -> R {
            return c.selection_length > 0 ? std::string(selected_text(c)) : std::string();
        };
        t["selection_start"] = [](TemplateContext& c, Args) -> R { return std::to_string(c.selection_start); };
        t["selection_length"] = [](TemplateContext& c, Args) -> R { return std::to_string(c.selection_length); };
        t["word_count"] = [](TemplateContext& c, Args) -> R { return std::to_string(word_total(c.draft.content)); };
        t["char_count"] = [](TemplateContext& c, Args) -> R { return std::to_string(char_count(c.draft.content)); };
        t["line_count"] = [](TemplateContext& c, Args) -> R {
            return std::to_string(counted_line_total(c.draft.content));
        };
        t["clipboard"] = [](TemplateContext& c, Args) -> R { return get_clipboard_text(c); };
        // One location is kept, taken at creation: every name with "lat" gives its latitude.
        t["latitude"] = latitude;
        t["created_latitude"] = latitude;
        t["modified_latitude"] = latitude;
        t["longitude"] = longitude;
        t["created_longitude"] = longitude;
        t["modified_longitude"] = longitude;
        t["template"] = template_tag;
        return t;
    }();
    return table;
}

// ---- filters --------------------------------------------------------------

using FilterFn = std::string (*)(std::string&&);

std::string lines_trimmed(std::string&& v) {
    std::string out;
    bool first = true;
    for (const std::string_view line : counted_lines(v)) {
        if (!first) out += '\n';
        first = false;
        out += trim(line);
    }
    return out;
}

// A value too large to convert stays as it is.
std::string markdown_filter(std::string&& v) {
    auto html = markdown_to_html(v);
    return html ? std::move(*html) : std::move(v);
}

FilterFn find_filter(std::string_view name) {
    static const std::unordered_map<std::string_view, FilterFn> table = {
        {"md", markdown_filter},
        {"markdown", markdown_filter},
        {"url", [](std::string&& v) { return url_encode_component(v); }},
        {"trim", [](std::string&& v) { return std::string(trim(v)); }},
        {"json",
         [](std::string&& v) {
             std::string quoted = json_string_literal(v);
             return quoted.substr(1, quoted.size() - 2);
         }},
        {"html", [](std::string&& v) { return escape_html(v); }},
        {"slug", [](std::string&& v) { return slugify(v); }},
        {"upper", [](std::string&& v) { return to_upper(v); }},
        {"lower", [](std::string&& v) { return to_lower(v); }},
        {"shell", [](std::string&& v) { return shell_quote(v); }},
        {"first_line",
         [](std::string&& v) {
             const std::size_t nl = v.find('\n');
             if (nl == std::string::npos) return std::move(v);
             v.resize(nl > 0 && v[nl - 1] == '\r' ? nl - 1 : nl);
             return std::move(v);
         }},
        {"lines_trim", lines_trimmed},
    };
    const auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

std::string lower_name(std::string_view name) {
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? ascii_lower(name) : to_lower(name);
}

}  // namespace

std::optional<std::string> eval_template_tag(std::string_view tag_text, TemplateContext& ctx) {
    // Split at every "|"; empty parts count.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = tag_text.find('|', start);
        if (bar == std::string_view::npos) {
            parts.push_back(tag_text.substr(start));
            break;
        }
        parts.push_back(tag_text.substr(start, bar - start));
        start = bar + 1;
    }
    const std::string_view name = trim(parts.front());
    FilterFn filter = nullptr;
    if (parts.size() >= 2) {
        filter = find_filter(trim(parts.back()));
        if (filter != nullptr) parts.pop_back();
    }
    const Args args = Args(parts).subspan(1);

    std::optional<std::string> value;
    const std::string lower = lower_name(name);
    const auto& table = built_ins();
    if (const auto it = table.find(lower); it != table.end()) {
        value = it->second(ctx, args);
    } else if (auto found = ctx.custom_tags.find(std::string(name)); found != ctx.custom_tags.end()) {
        value = found->second;
    } else if (auto folded = ctx.custom_tags.find(lower); folded != ctx.custom_tags.end()) {
        value = folded->second;
    }
    if (value && filter != nullptr) value = filter(std::move(*value));
    return value;
}

std::string select_lines(const TemplateContext& ctx, std::optional<std::string_view> argument) {
    const std::string_view content = ctx.draft.content;
    std::int64_t first = 1;
    std::int64_t last = 1;
    // The line total is read only when a number counts from the end or a
    // range is open at its end; otherwise only the lines up to the last one
    // asked for are read.
    std::optional<std::int64_t> total;
    auto count = [&] {
        if (!total) total = line_total(content);
        return *total;
    };
    auto resolve = [&](std::int64_t n) { return n < 0 ? n + count() + 1 : n; };

    if (!argument) {
        const std::size_t start = char_to_byte(content, ctx.selection_start);
        first = 1 + static_cast<std::int64_t>(count_line_feeds(content.substr(0, start)));
        std::string_view selected = selected_text(ctx);
        while (selected.ends_with('\n')) selected.remove_suffix(1);
        last = first + static_cast<std::int64_t>(count_line_feeds(selected));
    } else if (const std::size_t dots = argument->find(".."); dots != std::string_view::npos) {
        const auto from = parse_signed(trim(argument->substr(0, dots)));
        const auto to = parse_signed(trim(argument->substr(dots + 2)));
        first = from ? resolve(*from) : 1;
        last = to ? resolve(*to) : count();
    } else if (const auto n = parse_signed(trim(*argument))) {
        first = last = resolve(*n);
    }

    // Clamp to 1..total; min(total, n) needs only the first n lines.
    const std::int64_t wanted = std::max<std::int64_t>(1, std::max(first, last));
    const std::int64_t limit = total ? *total : lines_at_most(content, wanted);
    first = std::clamp<std::int64_t>(first, 1, limit);
    last = std::clamp<std::int64_t>(last, 1, limit);
    if (last < first) return {};
    return std::string(line_range(content, first, last));
}

}  // namespace quillery

namespace quillery::template_internal {

void start_file_budget() {
    files_left = FILE_BUDGET;
    files_read.clear();
    file_reads = 0;
}

void end_file_budget() { files_read.clear(); }

}  // namespace quillery::template_internal

namespace quillery {

std::size_t test_template_file_reads() { return file_reads; }

}  // namespace quillery::template_internal
