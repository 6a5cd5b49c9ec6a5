#include "io/draft_stream.hpp"

#include "query/list.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"

namespace quillery {

Result<void> for_each_full_draft(Store& store, Tab view, const std::function<Result<void>(const Draft&)>& each) {
    ListRequest request;
    request.tab = view;
    const ListSql built = build_list_sql(request, "d.*");
    auto stmt = store.prepare(built.sql);
    if (!stmt) return fail(stmt.error());
    stmt->bind_values(built.params);
    for (;;) {
        auto more = stmt->step();
        if (!more) return fail(more.error());
        if (!*more) return {};
        auto draft = map_draft_row(stmt->row());
        if (!draft) continue;
        auto tags = draft_tags(store, draft->uuid);
        if (!tags) return fail(tags.error());
        draft->tags = std::move(*tags);
        if (auto done = each(*draft); !done) return done;
    }
}

}  // namespace quillery
