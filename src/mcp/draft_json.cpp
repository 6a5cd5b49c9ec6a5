#include "mcp/draft_json.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "domain/summary.hpp"
#include "domain/tags.hpp"
#include "mcp/tool_args.hpp"
#include "mcp/values.hpp"
#include "records/enums.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"

namespace quillery {

using nlohmann::json;

namespace {

std::string_view folder_name(Folder folder) {
    switch (folder) {
        case Folder::Archive: return "archive";
        case Folder::Trash: return "trash";
        case Folder::Inbox: break;
    }
    return "inbox";
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

std::string draft_link(std::string_view uuid) { return "quillery://open?uuid=" + std::string(uuid); }

Result<Draft> resolve_draft_arg(Store& store, const json& args) {
    if (auto uuid = given_text(args, "uuid")) {
        for (const std::string& candidate : {*uuid, ascii_upper(*uuid)}) {
            auto draft = load_draft(store, candidate);
            if (!draft) return fail(draft.error());  // a failed read is not a missing draft
            if (*draft) return std::move(**draft);
        }
        return fail("no draft with uuid " + *uuid);
    }
    if (auto title = given_text(args, "title")) {
        auto draft = resolve_draft(store, *title);
        if (!draft) return fail(draft.error());
        if (*draft) return std::move(**draft);
        return fail("no draft titled \"" + *title + "\"");
    }
    return fail("give uuid or title");
}

json draft_to_mcp_json(const Draft& draft) {
    return json{
        {"uuid", draft.uuid},
        {"title", derive_title(draft.content)},
        {"content", draft.content},
        {"tags", draft.tags},
        {"folder", folder_name(draft.folder)},
        {"flagged", draft.flagged},
        {"pinned", draft.pinned},
        {"syntax", draft.syntax},
        {"created", mcp_time_text(draft.created_at)},
        {"modified", mcp_time_text(draft.modified_at)},
        {"link", draft_link(draft.uuid)},
    };
}

json summary_to_mcp_json(const DraftSummary& row) {
    return json{
        {"uuid", row.uuid},
        {"title", row.title},
        {"preview", row.preview},
        {"tags", row.tags},
        {"folder", folder_name(row.folder)},
        {"flagged", row.flagged},
        {"pinned", row.pinned},
        {"created", mcp_time_text(row.created_at)},
        {"modified", mcp_time_text(row.modified_at)},
        {"chars", row.len},
    };
}

bool is_syntax_name(std::string_view text) {
    const std::string_view name = trim(text);
    return std::any_of(SYNTAXES.begin(), SYNTAXES.end(), [&](const SyntaxEntry& s) { return s.id == name; });
}

std::string insert_text_for_mcp(std::string_view old, std::string_view text, bool prepend,
                                std::string_view separator) {
    if (old.empty()) return std::string(text);
    std::string out;
    if (prepend) {
        const auto nl = old.find('\n');
        if (nl == std::string_view::npos) {
            out.append(old).append("\n").append(text);
        } else {
            out.append(old.substr(0, nl)).append("\n").append(text).append(separator).append(old.substr(nl + 1));
        }
        return out;
    }
    out.append(old).append(separator).append(text);
    return out;
}

Result<Draft> apply_mcp_update(Store& store, std::string_view uuid, const json& args) {
    auto loaded = load_draft(store, uuid);
    if (!loaded) return fail(loaded.error());
    if (!*loaded) return fail("no draft " + std::string(uuid));
    Draft draft = std::move(**loaded);
    const std::string before = draft.content;

    if (auto content = string_arg(args, "content")) draft.content = std::move(*content);
    if (auto flagged = flag_arg(args, "flagged")) draft.flagged = *flagged;
    if (auto pinned = flag_arg(args, "pinned")) draft.pinned = *pinned;
    if (auto folder = given_text(args, "folder")) {
        if (auto parsed = parse_folder(*folder)) draft.folder = *parsed;
    }
    if (arg_member(args, "tags") != nullptr) {
        draft.tags.clear();
        add_tags_unique(draft, tag_list_arg(args, "tags"));
    }
    add_tags_unique(draft, tag_list_arg(args, "add_tags"));
    for (const auto& tag : tag_list_arg(args, "remove_tags")) remove_tag(draft.tags, tag);
    if (auto syntax = given_text(args, "syntax"); syntax && is_syntax_name(*syntax)) draft.syntax = *syntax;

    if (draft.content != before) draft.modified_at = store.now();
    if (auto saved = save_draft(store, draft); !saved) return fail(saved.error());
    return draft;
}

}  // namespace quillery
