#pragma once
// The lists the Navigate window shows, kept between frames: the open draft's
// headings and links are found again only when its text changed (a long text
// on a thread of its own, the last finished outline of the same draft
// showing meanwhile), and the drafts linking to it and the recent drafts are
// read off the main thread (app/store_worker.hpp), the last finished lists
// showing meanwhile. The rows built from the four lists are kept until one
// of them changes.
//
//     const NavigateLists lists = navigate_lists(app);   // every frame the window is open
//     navigate_window_ui(..., lists.headings, lists.links, lists.backlinks, lists.recent, ...);

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/clock.hpp"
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
    // outline_rows of the four lists, when the cache kept them; else the
    // window builds them.
    const std::vector<OutlineRow>* rows = nullptr;
};

// Texts longer than this (bytes) are outlined on a thread of their own.
inline constexpr std::size_t OUTLINE_BYTES_IN_FRAME = 64 * 1024;
// How long such a text must stay as it is, once its draft's outline shows,
// before it is outlined again: a keystroke a frame would otherwise keep a
// thread busy outlining texts outdated by the next one.
inline constexpr std::chrono::milliseconds OUTLINE_TYPING_PAUSE{600};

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

    // Whether an outline is still being found on its thread, or a changed
    // long text waits for a pause in typing to be outlined.
    bool outlining() const;

    // How often each list was computed or asked for; for tests.
    int test_outline_runs() const { return outline_runs_; }
    int test_row_builds() const { return row_builds_; }
    int test_backlink_posts() const { return backlinks_.test_posts(); }
    int test_recent_posts() const { return recent_.test_posts(); }

private:
    struct OutlineJob {
        NavigateTextKey key;
        std::string text;
        std::vector<Heading> headings;
        std::vector<LinkSpan> links;
        std::atomic<bool> done{false};
    };
    void outline(App& app);

    std::optional<NavigateTextKey> text_key_;  // the text last outlined or being outlined
    std::string outlined_uuid_;                // the draft of headings_ and links_
    std::vector<Heading> headings_;
    std::vector<LinkSpan> links_;
    std::uint64_t outline_generation_ = 0;
    std::shared_ptr<OutlineJob> running_;
    std::optional<NavigateTextKey> waiting_;  // a newer text to outline once running_ is done
    std::optional<NavigateTextKey> typed_;    // a long text waiting for a pause in typing
    MonoTime typed_since_{};
    int outline_runs_ = 0;
    struct RowsKey {
        std::uint64_t outline = 0, backlinks = 0, recent = 0;
        bool linked = false, any_recent = false;
        friend bool operator==(const RowsKey&, const RowsKey&) = default;
    };
    std::optional<RowsKey> rows_key_;
    std::vector<OutlineRow> rows_;
    int row_builds_ = 0;
    WorkerValue<NavigateBacklinksKey, std::vector<OutlineDraft>> backlinks_;
    WorkerValue<NavigateRecentKey, std::vector<OutlineDraft>> recent_;
    const std::vector<OutlineDraft> none_{};
    const std::vector<Heading> no_headings_{};
    const std::vector<LinkSpan> no_links_{};
};

// The App's cache (made on first use) asked for this frame's lists.
NavigateLists navigate_lists(App& app);

}  // namespace quillery
