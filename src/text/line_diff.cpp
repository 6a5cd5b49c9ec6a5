#include "text/line_diff.hpp"

#include <algorithm>
#include <unordered_map>

namespace quillery {

namespace {

// The furthest x reached on each diagonal k after d edits, for k in -d … d.
// Row d has 2d + 1 entries, k at index k + d.
using Row = std::vector<std::int32_t>;

struct Sequences {
    std::vector<std::uint32_t> a, b;  // line ids: equal lines, equal ids
    std::int64_t n = 0, m = 0;
};

// One step of the greedy search: row d from row d - 1 (d >= 1), following
// equal lines along each diagonal. Returns true when (n, m) was reached.
bool advance(const Sequences& s, const Row& prev, Row& row, std::int64_t d) {
    row.resize(static_cast<std::size_t>(2 * d + 1));
    // p[k] is row d - 1 at diagonal k (valid for k in -(d - 1) … d - 1).
    const std::int32_t* p = prev.data() + (d - 1);
    std::int32_t* out = row.data() + d;
    const std::uint32_t* a = s.a.data();
    const std::uint32_t* b = s.b.data();
    for (std::int64_t k = -d; k <= d; k += 2) {
        std::int64_t x;
        if (k == -d || (k != d && p[k - 1] < p[k + 1]))
            x = p[k + 1];  // from k + 1: an added line
        else
            x = p[k - 1] + 1;  // from k - 1: a removed line
        std::int64_t y = x - k;
        while (x < s.n && y < s.m && a[x] == b[y]) {
            ++x;
            ++y;
        }
        out[k] = static_cast<std::int32_t>(x);
        if (x >= s.n && y >= s.m) return true;
    }
    return false;
}

std::int64_t row0(const Sequences& s) {
    std::int64_t x = 0;
    while (x < s.n && x < s.m && s.a[static_cast<std::size_t>(x)] == s.b[static_cast<std::size_t>(x)]) ++x;
    return x;
}

std::int64_t isqrt(std::int64_t v) {
    std::int64_t r = 0;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

}  // namespace

std::vector<std::string_view> split_diff_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::vector<DiffLine> line_diff(std::string_view old_text, std::string_view new_text) {
    const std::vector<std::string_view> old_lines = split_diff_lines(old_text);
    const std::vector<std::string_view> new_lines = split_diff_lines(new_text);

    // Each distinct line gets a number once (a hash look-up), so the search
    // compares numbers rather than bytes.
    Sequences s;
    std::unordered_map<std::string_view, std::uint32_t> ids;
    const auto id_of = [&](std::string_view line) {
        return ids.try_emplace(line, static_cast<std::uint32_t>(ids.size())).first->second;
    };
    for (std::string_view line : old_lines) s.a.push_back(id_of(line));
    for (std::string_view line : new_lines) s.b.push_back(id_of(line));
    s.n = static_cast<std::int64_t>(s.a.size());
    s.m = static_cast<std::int64_t>(s.b.size());

    // Forward search. Keeping every row would take (edits)^2 memory, so only
    // some rows are kept (every ~sqrt(d)-th); the walk back recomputes the
    // rows between two kept ones from the earlier.
    std::vector<std::pair<std::int64_t, Row>> kept{{0, Row{static_cast<std::int32_t>(row0(s))}}};
    std::int64_t last_d = 0;
    if (!(kept[0].second[0] >= s.n && kept[0].second[0] >= s.m)) {
        Row prev = kept[0].second, row;
        for (std::int64_t d = 1;; ++d) {
            const bool done = advance(s, prev, row, d);
            if (done) {
                last_d = d;
                break;
            }
            if (d - kept.back().first >= std::max<std::int64_t>(64, isqrt(d))) kept.emplace_back(d, row);
            std::swap(prev, row);
        }
    }

    // Walk back from (n, m), one block of recomputed rows at a time.
    std::vector<DiffLine> out;
    const auto same = [&](std::int64_t y) { out.push_back({DiffKind::Same, std::string(new_lines[static_cast<std::size_t>(y)])}); };
    std::int64_t x = s.n, y = s.m;
    std::int64_t d = last_d;
    std::vector<Row> block;
    while (d > 0) {
        // The kept row at or below d - 1, and the rows after it up to d - 1.
        auto it = std::upper_bound(kept.begin(), kept.end(), d - 1,
                                   [](std::int64_t v, const auto& entry) { return v < entry.first; });
        --it;
        const std::int64_t base = it->first;
        // The block's rows keep their buffers from one block to the next.
        const std::size_t count = static_cast<std::size_t>(d - base);
        if (block.size() < count) block.resize(count);
        block[0] = it->second;
        for (std::size_t i = 1; i < count; ++i)
            advance(s, block[i - 1], block[i], base + static_cast<std::int64_t>(i));
        for (; d > base; --d) {
            const Row& prev = block[static_cast<std::size_t>(d - 1 - base)];
            const auto at = [&](std::int64_t kk) { return prev[static_cast<std::size_t>(kk + d - 1)]; };
            const std::int64_t k = x - y;
            const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
            const std::int64_t prev_k = down ? k + 1 : k - 1;
            const std::int64_t prev_x = at(prev_k);
            const std::int64_t prev_y = prev_x - prev_k;
            const std::int64_t start_x = down ? prev_x : prev_x + 1;
            while (x > start_x) {
                --x;
                --y;
                same(y);
            }
            if (down)
                out.push_back({DiffKind::Added, std::string(new_lines[static_cast<std::size_t>(prev_y)])});
            else
                out.push_back({DiffKind::Removed, std::string(old_lines[static_cast<std::size_t>(prev_x)])});
            x = prev_x;
            y = prev_y;
        }
    }
    while (x > 0) {
        --x;
        --y;
        same(y);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::string_view diff_marker(DiffKind kind) {
    switch (kind) {
        case DiffKind::Removed: return "\u2212";
        case DiffKind::Added: return "+";
        case DiffKind::Same: break;
    }
    return " ";
}

std::string diff_row_text(const DiffLine& line) {
    std::string_view text = line.text;
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    std::string row(diff_marker(line.kind));
    row += ' ';
    row += text;
    return row;
}

}  // namespace quillery
