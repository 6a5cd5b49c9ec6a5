#include "store/links.hpp"

#include <algorithm>
#include <optional>

#include "store/schema.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

char ascii_lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool uuid_shaped(std::string_view s) {
    if (s.size() < 36) return false;
    for (std::size_t i = 0; i < 36; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !is_hex(s[i])) return false;
    }
    return true;
}

// The key of a link starting right after a "[[" of lowered text: the text up to
// the first "]]", cut to LINK_KEY_MAX bytes at a character boundary; nothing
// when no "]]" follows (no link can start there). Stored with a leading "[[",
// which no uuid entry has.
std::optional<std::string> key_after(std::string_view after) {
    const auto end = after.find("]]");
    if (end == std::string_view::npos) return std::nullopt;
    std::size_t n = std::min(end, LINK_KEY_MAX);
    if (n < end) {
        while (n > 0 && (static_cast<unsigned char>(after[n]) & 0xC0) == 0x80) --n;
    }
    std::string key = "[[";
    key.append(after.substr(0, n));
    return key;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower_char(c);
    return out;
}

Result<bool> has_links_table(Store& store) {
    auto stmt = TRY(store.prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'draft_links'"));
    return stmt.step();
}

}  // namespace

bool is_indexed_uuid(std::string_view uuid) { return uuid.size() == 36 && uuid_shaped(uuid); }

std::vector<std::string> link_targets(std::string_view content) {
    std::vector<std::string> out;
    const std::string low = lowered(content);
    for (auto at = low.find("[["); at != std::string::npos; at = low.find("[[", at + 1)) {
        if (auto key = key_after(std::string_view(low).substr(at + 2))) out.push_back(std::move(*key));
    }
    // A uuid has a dash at its ninth byte: look only around dashes.
    for (auto dash = content.find('-'); dash != std::string_view::npos; dash = content.find('-', dash + 1)) {
        if (dash < 8) continue;
        const std::size_t start = dash - 8;
        if (uuid_shaped(content.substr(start))) out.emplace_back(content.substr(start, 36));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<std::string> title_link_keys(std::string_view title) {
    const std::string low = lowered(title);
    std::vector<std::string> out;
    for (const std::string& after : {low + "]]", "d:" + low + "]]"}) out.push_back(*key_after(after));
    return out;
}

Result<void> write_link_targets(Store& store, std::string_view uuid, std::string_view content) {
    TRY(store.run("DELETE FROM draft_links WHERE draft_uuid = ?", uuid));
    const auto targets = link_targets(content);
    if (targets.empty()) return {};
    auto insert = TRY(store.prepare("INSERT INTO draft_links(target, draft_uuid) VALUES (?, ?)"));
    for (const auto& target : targets) {
        insert.bind(1, target).bind(2, uuid);
        TRY(insert.run());
        insert.reset();
    }
    return {};
}

Result<void> ensure_link_index(Store& store) {
    if (TRY(has_links_table(store))) return {};
    auto sp = TRY(Savepoint::begin(store));
    // Another connection may have built it while this one waited for the lock.
    const auto present = has_links_table(store);
    if (!present) return sp.rollback(present.error());
    if (*present) return sp.release();
    if (auto r = store.exec(LINKS_SCHEMA); !r) return sp.rollback(r.error());
    auto drafts = store.prepare("SELECT uuid, content FROM drafts");
    if (!drafts) return sp.rollback(drafts.error());
    auto insert = store.prepare("INSERT INTO draft_links(target, draft_uuid) VALUES (?, ?)");
    if (!insert) return sp.rollback(insert.error());
    while (true) {
        auto more = drafts->step();
        if (!more) return sp.rollback(more.error());
        if (!*more) break;
        auto uuid = drafts->row().get<std::string>(0);
        auto content = drafts->row().get<std::string>(1);
        if (!uuid || !content) continue;  // a row that cannot be read is read by nothing else either
        for (const auto& target : link_targets(*content)) {
            insert->bind(1, target).bind(2, *uuid);
            if (auto r = insert->run(); !r) return sp.rollback(r.error());
            insert->reset();
        }
    }
    return sp.release();
}

}  // namespace quillery
