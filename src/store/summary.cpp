/*
 * Turns a list row selected with SUMMARY_COLUMNS into a DraftSummary: column names are first
 * resolved to positions, the values are then read by position, and a lookup or read that fails
 * ends the mapping with its error.
 */
#include "store/summary.hpp"

#include "base/text.hpp"

namespace quillery {

namespace {

// Positions of the SUMMARY_COLUMNS in a statement, resolved once per statement.
struct SummaryLayout {
    int uuid, title, head, tagl, folder, flagged, pinned, created_at, modified_at, accessed_at, len;
};

Result<SummaryLayout> resolve_summary_layout(const Row& row) {
    SummaryLayout c{};
    // Pairs each column name with the field that receives its position. The layout starts zeroed,
    // so a field left out here would silently read column 0.
    for (auto [name, field] :
         {std::pair{"uuid", &c.uuid}, std::pair{"title", &c.title}, std::pair{"head", &c.head},
          std::pair{"tagl", &c.tagl}, std::pair{"folder", &c.folder}, std::pair{"flagged", &c.flagged},
          std::pair{"pinned", &c.pinned}, std::pair{"created_at", &c.created_at},
          std::pair{"modified_at", &c.modified_at}, std::pair{"accessed_at", &c.accessed_at},
          std::pair{"len", &c.len}}) {
        *field = TRY(row.position(name));
    }
    return c;
}

}  // namespace

Result<DraftSummary> map_summary_row(const Row& row) { return map_summary_row_with(row, SummaryPreview::Snippet); }

Result<DraftSummary> map_summary_row_with(const Row& row, SummaryPreview preview) {
    const SummaryLayout c = TRY(row.layout(resolve_summary_layout));
    DraftSummary s;
    s.uuid = TRY(row.get<std::string>(c.uuid));
    s.title = TRY(row.get<std::string>(c.title));
    std::string head = TRY(row.get<std::string>(c.head));
    s.preview = preview == SummaryPreview::Head ? std::move(head) : body_snippet(head, 160);
    // group_concat gives NULL when a draft has no tags, so the column is read as optional and the
    // tags then stay empty.
    if (const auto tagl = TRY(row.get<std::optional<std::string>>(c.tagl))) s.tags = split_tag_list(*tagl);
    s.folder = folder_from_code(TRY(row.get<std::int64_t>(c.folder)));
    s.flagged = TRY(row.get<bool>(c.flagged));
    s.pinned = TRY(row.get<bool>(c.pinned));
    for (auto [index, field] : {std::pair{c.created_at, &s.created_at}, std::pair{c.modified_at, &s.modified_at},
                                std::pair{c.accessed_at, &s.accessed_at}, std::pair{c.len, &s.len}}) {
        *field = TRY(row.get<std::int64_t>(index));
    }
    return s;
}

}  // namespace quillery
