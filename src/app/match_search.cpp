/*
 * Keeps the match list fitted to the text between searches and decides where each search runs.
 * update() compares key and text with the last ones seen, moves the old matches over an edit, then
 * searches at once or posts a copy of the text to the worker. Each change gets a version number;
 * edits newer than the list's basis are kept so that a late worker result can be moved over them
 * before it replaces the list.
 */
#include "app/match_search.hpp"

#include <algorithm>
#include <utility>

#include "app/app.hpp"

namespace quillery {

// Replacing bytes 10 to 12 with five bytes gives a shift of 3: a match at 8 to 11 is dropped, one
// at 12 to 15 moves to 15 to 18. For an insertion at 10, a match at 8 to 12 is dropped and one
// starting at 10 moves.
void move_matches(std::vector<ByteRange>& matches, const EditSpan& edit) {
    if (edit.empty()) return;
    const std::ptrdiff_t shift = edit.shift();
    std::erase_if(matches, [&](const ByteRange& m) {
        // An insertion (nothing replaced) touches the matches around it.
        return edit.start == edit.old_end ? m.start < edit.start && edit.start < m.end
                                          : m.start < edit.old_end && edit.start < m.end;
    });
    for (ByteRange& m : matches)
        if (m.start >= edit.old_end) {
            // The sum is signed because a deletion gives a negative shift.
            m.start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(m.start) + shift);
            m.end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(m.end) + shift);
        }
}

MatchSearch::MatchSearch(std::shared_ptr<Waker> waker, std::size_t at_once_bytes)
    : at_once_bytes_(at_once_bytes), worker_(std::move(waker), [](Job job) {
          // A newer job waiting makes this list stale, but it is still nearer
          // the text than the moved one: it is handed over all the same.
          auto matches = find_matches(job.text, job.key.query, job.key.regex, job.key.match_case);
          return Done{job.version, std::move(job.key), std::move(matches)};
      }) {}

MatchSearch::~MatchSearch() = default;

const std::vector<ByteRange>& MatchSearch::update(std::string_view text, const FindState& find) {
    take_done();
    const Key key{find.query, find.regex, find.match_case};
    if (!known_ || key != key_) {
        key_ = key;
        text_.assign(text);
        known_ = true;
        ++version_;
        if (text.size() <= at_once_bytes_) {
            search_now(text);
        } else {
            // Nothing to show until the worker's list comes: the old one
            // answers another query.
            take_list({});
            // One below the new version, so that take() accepts this search's result but refuses
            // earlier ones: at version 8 the basis is 7.
            basis_ = version_ - 1;
            edits_.clear();
            post(text);
        }
        return matches_;
    }
    const EditSpan edit = edit_span(text_, text);
    if (edit.empty()) return matches_;
    text_.assign(text);
    ++version_;
    move_matches(matches_, edit);
    // Only this counter grows for a moved list; found_generation_ stays, so data moved over the
    // same edit remains usable.
    ++generation_;
    if (text.size() <= at_once_bytes_) {
        search_now(text);
        return matches_;
    }
    // Kept until a list of this version or a later one arrives, since an older list must still be
    // moved over it.
    edits_.emplace_back(version_, edit);
    post(text);
    return matches_;
}

void MatchSearch::store(std::string_view text, const FindState& find, std::vector<ByteRange> matches) {
    key_ = {find.query, find.regex, find.match_case};
    text_.assign(text);
    known_ = true;
    // Basis and version become equal, so a result still on its way from the worker is too old for
    // take().
    basis_ = ++version_;
    edits_.clear();
    awaited_ = false;
    take_list(std::move(matches));
}

void MatchSearch::clear() {
    known_ = false;
    basis_ = ++version_;
    edits_.clear();
    awaited_ = false;
    text_.clear();
    text_.shrink_to_fit();
    take_list({});
}

bool MatchSearch::test_wait(std::string_view text, const FindState& find, std::chrono::milliseconds limit) {
    update(text, find);
    const auto until = std::chrono::steady_clock::now() + limit;
    // Loops because the first result to arrive may belong to an older version than the newest
    // text.
    while (awaited_) {
        (void)worker_.test_wait(until);
        take_done();
        if (std::chrono::steady_clock::now() >= until) break;
    }
    return !awaited_;
}

void MatchSearch::search_now(std::string_view text) {
    take_list(find_matches(text, key_.query, key_.regex, key_.match_case));
    basis_ = version_;
    edits_.clear();
    awaited_ = false;
}

// A list found afresh; one equal to the list shown changes nothing.
void MatchSearch::take_list(std::vector<ByteRange> matches) {
    if (matches == matches_) return;
    matches_ = std::move(matches);
    ++generation_;
    ++found_generation_;
}

void MatchSearch::post(std::string_view text) {
    awaited_ = true;
    // No thread to be had: the frame searched itself.
    if (auto done = worker_.post(Job{version_, key_, std::string(text)})) take(std::move(*done));
}

void MatchSearch::take_done() {
    if (auto done = worker_.take()) take(std::move(*done));
}

void MatchSearch::take(Done done) {
    // Refuses a list for another query, or one no newer than the list's present basis.
    if (!known_ || done.key != key_ || done.version <= basis_) return;
    basis_ = done.version;
    while (!edits_.empty() && edits_.front().first <= basis_) edits_.pop_front();
    // If a list for version 5 arrives at version 7, the edits of versions 6 and 7 are applied in
    // order. They stay queued, and the search still counts as awaited until the list of version 7
    // comes.
    for (const auto& [version, edit] : edits_) move_matches(done.matches, edit);
    awaited_ = basis_ != version_;
    take_list(std::move(done.matches));
}

}  // namespace quillery
