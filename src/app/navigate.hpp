#pragma once
// The lists the Navigate window shows, kept between frames: the open draft's
// headings and links are found again only when its text changed, and the
// drafts linking to it and the recent drafts are read off the main thread
// (app/store_worker.hpp), the last finished lists showing meanwhile.
//
//     const NavigateLists lists = navigate_lists(app);   // every frame the window is open
//     navigate_window_ui(..., lists.headings, lists.links, lists.backlinks, lists.recent, ...);

#include <cstdint>
#include <string>
#include <vector>

#include "app/store_worker.hpp"
#include "domain/summary.hpp"
#include "text/outline.hpp"
#include "text/structure.hpp"

namespace quillery {

class Store;
struct App;

// The last 8 entries of the back history, newest first, each loaded for its
// title; an entry that cannot be loaded (deleted, a store error) is left out
// and not replaced by an older one.
std::vector<OutlineDraft> recent_drafts(Store& store, const std::vector<std::string>& back);

// Uuid and title of each backlink.
std::vector<OutlineDraft> outline_drafts(const std::vector<DraftSummary>& summaries);

struct NavigateLists {
    const std::vector<Heading>& headings;
    const std::vector<LinkSpan>& links;
    // Empty for a draft that is not stored, and until the open draft's own
    // list arrived (another draft's is never shown).
    const std::vector<OutlineDraft>& backlinks;
    const std::vector<OutlineDraft>& recent;
};

// What the cached lists were computed for.
struct NavigateTextKey {
    std::string uuid;
    std::uint64_t revision = 0, edits = 0;
    std::size_t size = 0;
    std::string syntax;
    friend bool operator==(const NavigateTextKey&, const NavigateTextKey&) = default;
};
// What the library's answers depend on besides the question: a change
// another process made, or a list rebuilt after one of ours.
struct LibraryMoment {
    std::int64_t data_version = 0;
    std::uint64_t list_generation = 0;
    friend bool operator==(const LibraryMoment&, const LibraryMoment&) = default;
};
struct NavigateBacklinksKey {
    std::string uuid, title;
    LibraryMoment library;
    friend bool operator==(const NavigateBacklinksKey&, const NavigateBacklinksKey&) = default;
};
struct NavigateRecentKey {
    std::vector<std::string> uuids;
    LibraryMoment library;
    friend bool operator==(const NavigateRecentKey&, const NavigateRecentKey&) = default;
};

class NavigateCache {
public:
    NavigateLists lists(App& app);

    // How often each list was computed or asked for; for tests.
    int test_outline_runs() const { return outline_runs_; }
    int test_backlink_posts() const { return backlinks_.test_posts(); }
    int test_recent_posts() const { return recent_.test_posts(); }

private:
    std::optional<NavigateTextKey> text_key_;
    std::vector<Heading> headings_;
    std::vector<LinkSpan> links_;
    int outline_runs_ = 0;
    WorkerValue<NavigateBacklinksKey, std::vector<OutlineDraft>> backlinks_;
    WorkerValue<NavigateRecentKey, std::vector<OutlineDraft>> recent_;
    const std::vector<OutlineDraft> none_{};
};

// The App's cache (made on first use) asked for this frame's lists.
NavigateLists navigate_lists(App& app);

}  // namespace quillery
