#include "app/navigate.hpp"

#include "domain/draft.hpp"
#include "store/draft_store.hpp"

namespace quillery {

std::vector<OutlineDraft> recent_drafts(Store& store, const std::vector<std::string>& back) {
    std::vector<OutlineDraft> out;
    for (const std::string& uuid : recent_uuids(back)) {
        auto loaded = load_draft(store, uuid);
        if (loaded && *loaded) out.push_back({uuid, derive_title((*loaded)->content)});
    }
    return out;
}

std::vector<OutlineDraft> outline_drafts(const std::vector<DraftSummary>& summaries) {
    std::vector<OutlineDraft> out;
    out.reserve(summaries.size());
    for (const DraftSummary& d : summaries) out.push_back({d.uuid, d.title});
    return out;
}

}  // namespace quillery
