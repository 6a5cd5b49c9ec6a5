/*
 * Checks the tags window's filter and its renaming of a tag across the library. Drafts are written
 * through the second connection, then rename_tag_everywhere runs on the app; its results are read
 * from the last toast, the picked tags and the open draft.
 */
#include "app/tags_window.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/app_fixture.hpp"
#include "app/open_draft.hpp"
#include "store/draft_store.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

std::vector<std::string> names(const std::vector<TagCount>& rows) {
    std::vector<std::string> out;
    for (const TagCount& t : rows) out.push_back(t.tag);
    return out;
}

class TagsWindow : public AppTest {
protected:
    // A stored draft with these tags, written through the other connection.
    std::string tagged(std::string_view text, std::vector<std::string> tags) {
        // Returns the uuid so that a test can open the draft; the others need only its tags in the
        // library.
        Draft d = new_draft(text);
        d.tags = std::move(tags);
        EXPECT_TRUE(save_draft(other(), d));
        return d.uuid;
    }
    // Needs at least one toast, since back() on an empty list is undefined.
    const Toast& last_toast() { return app().toasts.back(); }
};

}  // namespace

TEST(TagsWindowRows, FilterIsLowerCasedNotTrimmed) {
    const std::vector<TagCount> tags{{"homework", 1}, {"w/o", 2}, {"work", 3}, {"\xC3\xA9t\xC3\xA9", 1}};
    // "w/o" stays out because the slash breaks the run "wo". The last case lower-cases the
    // two-byte \xC3\x89 too, so the filter handles letters beyond ASCII.
    EXPECT_EQ(names(tags_window_rows(tags, "Wo")), (std::vector<std::string>{"homework", "work"}));
    EXPECT_EQ(names(tags_window_rows(tags, "")).size(), 4u);
    EXPECT_EQ(names(tags_window_rows(tags, "wo ")), std::vector<std::string>{});
    EXPECT_EQ(names(tags_window_rows(tags, "\xC3\x89T")), std::vector<std::string>{"\xC3\xA9t\xC3\xA9"});
}

TEST_F(TagsWindow, RenameFollowsPickedTagsAndTheOpenDraft) {
    const std::string notes = tagged("Notes body", {"work/notes", "misc"});
    tagged("Other", {"work"});
    App& a = app();
    open_draft_by_uuid(a, notes);
    a.draft.content = "Notes body, edited";  // unsaved
    a.dirty = true;
    a.sel_start = 3;
    a.picked_tags = {"work", "work/notes"};

    // The new name is lower-cased to "job". On drafts the rename reaches nested tags, so
    // "work/notes" becomes "job/notes" and two drafts count. Among the picked tags only the exact
    // "work" changes.
    rename_tag_everywhere(a, "work", "Job");

    EXPECT_EQ(last_toast().text, "Renamed on 2 drafts");
    EXPECT_EQ(last_toast().kind, ToastKind::Success);
    EXPECT_EQ(a.picked_tags, (std::vector<std::string>{"job", "work/notes"}));
    EXPECT_EQ(a.draft.tags, (std::vector<std::string>{"job/notes", "misc"}));
    // The open draft takes over the new tags alone: its unsaved text, its dirty flag and the
    // selection must survive the rename.
    EXPECT_EQ(a.draft.content, "Notes body, edited");
    EXPECT_TRUE(a.dirty);
    EXPECT_EQ(a.sel_start, 3u);
}

TEST_F(TagsWindow, RenameToTheSameNameChangesNothing) {
    tagged("One", {"work"});
    rename_tag_everywhere(app(), "work", "work");
    EXPECT_EQ(last_toast().text, "Renamed on 0 drafts");
}

TEST_F(TagsWindow, AFailedRenameStillRenamesThePickedTag) {
    tagged("One", {"work"});
    App& a = app();
    a.picked_tags = {"work"};
    // A temporary trigger exists only on the connection that made it, so it is created on the
    // app's own store, the one the rename writes through. It aborts each insert into tags.
    ASSERT_TRUE(a.store->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON tags "
                              "BEGIN SELECT RAISE(ABORT, 'no room'); END"));
    rename_tag_everywhere(a, "work", "job");
    EXPECT_EQ(last_toast().kind, ToastKind::Error);
    EXPECT_EQ(last_toast().text.find(':'), std::string::npos) << last_toast().text;  // the message only
    EXPECT_EQ(a.picked_tags, (std::vector<std::string>{"job"}));
}
