#pragma once
// The open search's matches over the open draft, kept from frame to frame:
// the find panel and the highlighting read the same list.
//
// Another query, `regex` or `match_case` searches again. A change of the text
// moves the matches after the change by its length and drops those it
// touched (move_matches), then searches the whole text again: at once when
// the text is at most `at_once_bytes` long, else on a worker thread of its
// own. The worker's list takes the place of the moved one when it comes,
// itself moved by the edits made since it was asked for; a list asked for
// before the query changed is never shown. So typing into a long draft never
// searches it on the main thread; near the typing, matches may show a frame
// or two late.
//
//     if (!app.match_search) app.match_search = std::make_unique<MatchSearch>(app.waker);
//     const auto& matches = app.match_search->update(app.draft.content, *app.find);
//
// The worker wakes the window (the waker) when its list is ready; update()
// never waits for it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/job_worker.hpp"
#include "base/edit_span.hpp"
#include "base/waker.hpp"
#include "text/find.hpp"

namespace quillery {

struct FindState;

// Texts up to this size are searched on the frame after every change: about
// half a millisecond with thousands of matches.
inline constexpr std::size_t FIND_AT_ONCE_BYTES = 64 * 1024;

// `matches` of the text before `edit` made to fit the text after it: those
// the edit touched (overlapping its replaced bytes, or holding an insertion
// point strictly inside) are dropped, those after it moved by its shift.
void move_matches(std::vector<ByteRange>& matches, const EditSpan& edit);

class MatchSearch {
public:
    explicit MatchSearch(std::shared_ptr<Waker> waker, std::size_t at_once_bytes = FIND_AT_ONCE_BYTES);
    // Joins the worker; a search it is running finishes first.
    ~MatchSearch();
    MatchSearch(const MatchSearch&) = delete;
    MatchSearch& operator=(const MatchSearch&) = delete;

    // The matches to show for `text` and `find` in this frame; never waits.
    const std::vector<ByteRange>& update(std::string_view text, const FindState& find);
    // A list the caller searched itself for `text` and `find` (the find
    // panel, right after its query field changed): it serves from now on.
    void store(std::string_view text, const FindState& find, std::vector<ByteRange> matches);
    // Forgets the list (the search was closed); a list still coming is dropped.
    void clear();

    // Grows whenever the list changes: callers that derive from the list
    // derive again when it moved.
    std::uint64_t generation() const { return generation_; }
    // Grows whenever the list changes other than by following an edit of
    // the text (move_matches): what was derived from the earlier list and
    // moved over the same edit with move_matches is still the list's.
    std::uint64_t found_generation() const { return found_generation_; }
    // The text the list belongs to: the last one update() or store() saw.
    std::string_view text() const { return text_; }
    // A search on the worker whose list is still to be shown.
    bool searching() const { return awaited_; }
    // Waits up to `limit` for the worker's newest list and takes it in (tests).
    bool test_wait(std::string_view text, const FindState& find, std::chrono::milliseconds limit);

private:
    struct Key {
        std::string query;
        bool regex = false, match_case = false;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Job {
        std::uint64_t version = 0;
        Key key;
        std::string text;
    };
    struct Done {
        std::uint64_t version = 0;
        Key key;
        std::vector<ByteRange> matches;
    };

    void search_now(std::string_view text);
    void take_list(std::vector<ByteRange> matches);
    void post(std::string_view text);
    void take_done();
    void take(Done done);

    const std::size_t at_once_bytes_;

    // ---- The frame's side ----
    std::string text_;  // the text the list belongs to
    Key key_;
    bool known_ = false;  // text_ and key_ hold something
    std::vector<ByteRange> matches_;
    std::uint64_t generation_ = 0, found_generation_ = 0;
    // Every change of the text or the key counts one version; the list is
    // the search of version basis_, moved by the edits since (versions
    // after basis_, in order).
    std::uint64_t version_ = 0, basis_ = 0;
    std::deque<std::pair<std::uint64_t, EditSpan>> edits_;
    bool awaited_ = false;

    JobWorker<Job, Done> worker_;
};

}  // namespace quillery
