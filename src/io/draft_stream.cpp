/*
 * Runs the list query of one view and completes each row into a draft before handing it on.
 */
#include "io/draft_stream.hpp"

#include "query/list.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"

namespace quillery {

Result<void> for_each_full_draft(Store& store, Tab view, const std::function<Result<void>(const Draft&)>& each) {
    ListRequest request;
    request.tab = view;
    const ListSql built = build_list_sql(request, "d.*");
    Statement stmt = TRY(store.prepare(built.sql));
    stmt.bind_values(built.params);
    for (;;) {
        if (!TRY(stmt.step())) return {};
        auto draft = map_draft_row(stmt.row());
        if (!draft) continue;
        // The selected row lacks the tags, so each draft takes a further query while the list
        // statement is still open.
        draft->tags = TRY(draft_tags(store, draft->uuid));
        TRY(each(*draft));
    }
}

}  // namespace quillery
