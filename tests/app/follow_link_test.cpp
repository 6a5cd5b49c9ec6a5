/*
 * Checks where a link in a draft leads: to a web page, a draft and its heading, a search, a new
 * draft, or a question before an action runs. The fixture swaps the app's hooks for opening pages
 * and starting actions with recorders, so no browser opens and each test can see what would have
 * been passed on. The other results are read from the app's own state: the open draft, the search,
 * the pending question and the queued runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/confirm.hpp"
#include "app/follow_link.hpp"
#include "app/open_draft.hpp"
#include "app_fixture.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

class FollowLink : public AppTest {
protected:
    void SetUp() override {
        app().open_external = [this](const std::string& target) { opened.push_back(target); };
        // Records only the name and runs nothing, so an entry here means that an action was really
        // about to start.
        app().start_action = [this](App&, const Action& action, bool) { started.push_back(action.name); };
    }
    std::vector<std::string> opened;
    std::vector<std::string> started;
};

// Only the final slash decides. In a\/b/c it is plain, so the text splits there and the escaped
// one becomes an ordinary slash of the title. In a/b\/c the final slash is escaped, so there is no
// heading, even though an earlier slash is plain.
TEST(SplitTitleAndHeading, TheLastUnescapedSlashSplits) {
    const struct {
        std::string text;
        TitleAndHeading named;
    } cases[] = {
        {"Plan/Risks", {"Plan", "Risks"}},
        {"a/b\\/c", {"a/b/c", std::nullopt}},
        {"Plan\\/B", {"Plan/B", std::nullopt}},
        {"a\\/b/c", {"a/b", "c"}},
        {"Plain", {"Plain", std::nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_title_and_heading(c.text), c.named) << c.text;
}

// Each prefix has its own encoding: the search turns a blank into %20, the encyclopedia into an
// underscore after trimming the ends, and url: passes its address on unchanged.
TEST_F(FollowLink, WebPrefixesOpenTheEncodedPage) {
    const struct {
        LinkKind kind;
        std::string target;
        std::string opened;
    } cases[] = {
        {LinkKind::Wiki, "google:a b", "https://www.google.com/search?q=a%20b"},
        {LinkKind::Wiki, " wikipedia:New York ", "https://en.wikipedia.org/wiki/New_York"},
        {LinkKind::Wiki, "url:https://x.org/?a=1", "https://x.org/?a=1"},
        {LinkKind::Url, "https://example.com/a", "https://example.com/a"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the comparison also proves that the link opened exactly one
        // page.
        opened.clear();
        follow_link(app(), c.kind, c.target);
        EXPECT_EQ(opened, std::vector<std::string>{c.opened}) << c.target;
    }
}

TEST_F(FollowLink, TitlesOpenAtTheirHeadingAndPrefixesAreExactCase) {
    const std::string plan = stored_draft("Plan\n\n# Goals\n\n## risks\nmany");
    const std::string todo = stored_draft("S:todo");
    follow_link(app(), LinkKind::Wiki, "Plan/Risks");
    EXPECT_EQ(app().draft.uuid, plan);
    ASSERT_TRUE(app().pending_selection);
    // "Plan" and two line breaks take 6 characters, "# Goals" and two more take 9, so "## risks"
    // starts at 15. The heading is found although the link writes "Risks" with a capital.
    EXPECT_EQ(*app().pending_selection, (CharRange{15, 0}));

    follow_link(app(), LinkKind::Wiki, "S:todo");
    EXPECT_EQ(app().draft.uuid, todo) << "a capital S is no search";

    // The blanks around the uuid are ignored.
    follow_link(app(), LinkKind::Wiki, "u: " + plan + " ");
    EXPECT_EQ(app().draft.uuid, plan);

    follow_link(app(), LinkKind::Wiki, "s:todo");
    EXPECT_EQ(app().search, "todo");
    EXPECT_EQ(app().tab, Tab::All);
    EXPECT_FALSE(app().focus_search);
}

TEST_F(FollowLink, SeveralExactTitlesSearchAndNoneCreates) {
    stored_draft("Meeting notes\none");
    stored_draft("Meeting notes\ntwo");
    // With two drafts of the same title the link can't choose, so it lists both through a title
    // search.
    follow_link(app(), LinkKind::Wiki, "Meeting notes");
    EXPECT_EQ(app().search, "title:\"Meeting notes\"");
    EXPECT_EQ(app().tab, Tab::All);
    EXPECT_TRUE(app().settings.show_list);

    const std::string linking = stored_draft("Linking [[Ideas]]");
    open_draft_by_uuid(app(), linking);
    // No draft is titled "Ideas", so one is created with the title and an empty line below it, and
    // stored at once. The draft that held the link goes on the back list.
    follow_link(app(), LinkKind::Wiki, "d:Ideas");
    EXPECT_NE(app().draft.uuid, linking);
    ASSERT_TRUE(stored(app().draft.uuid));
    EXPECT_EQ(stored(app().draft.uuid)->content, "Ideas\n\n");
    ASSERT_FALSE(app().toasts.empty());
    EXPECT_EQ(app().toasts.back().text, "New draft \"Ideas\"");
    ASSERT_FALSE(app().back.empty());
    EXPECT_EQ(app().back.back(), linking);
}

TEST_F(FollowLink, AnInAppLinkThatRunsAnActionAsksFirst) {
    Action action = default_action();
    action.name = "A";
    ASSERT_TRUE(save_action(other(), action));

    const std::string url = "quillery://runAction?action=A&text=t";
    follow_link(app(), LinkKind::Url, url);
    ASSERT_TRUE(app().windows.pending_confirm);
    EXPECT_EQ(app().windows.pending_confirm->title, "Run action");
    EXPECT_EQ(app().windows.pending_confirm->message, "This link runs the action \"A\". Run it?");
    EXPECT_TRUE(app().url_runs.empty()) << "nothing runs before OK";
    EXPECT_TRUE(opened.empty());

    answer_confirm(app(), ConfirmAnswer::Confirmed);
    EXPECT_FALSE(app().windows.pending_confirm);
    // Confirming only queues the run; the start_action recorder stays empty to the end of the
    // test.
    EXPECT_EQ(app().url_runs.size(), 1u) << "OK runs the command as before";

    // A link that runs nothing goes through at once, inside the window.
    const std::string other_draft = stored_draft("elsewhere");
    follow_link(app(), LinkKind::Url, "quillery://open?uuid=" + other_draft);
    EXPECT_EQ(app().draft.uuid, other_draft);
    EXPECT_FALSE(app().windows.pending_confirm);
    // The same link with an action added has to ask again, so it is the action that raises the
    // question, not the scheme.
    follow_link(app(), LinkKind::Url, "quillery://open?uuid=" + other_draft + "&action=A");
    EXPECT_TRUE(app().windows.pending_confirm);
    EXPECT_TRUE(started.empty());
}

}  // namespace
