#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "app/open_draft.hpp"
#include "app/url_command.hpp"
#include "app_fixture.hpp"
#include "base/channel.hpp"
#include "records/step.hpp"
#include "store/action_log.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"

using namespace quillery;
using namespace quillery::testing;
using nlohmann::json;

namespace {

class UrlCommand : public AppTest {
protected:
    void SetUp() override {
        app().open_external = [this](const std::string& target) { opened.push_back(target); };
        // The suffix records whether the run would first ask the user, so comparing with a plain
        // name also proves that no question was asked.
        app().start_action = [this](App&, const Action& action, bool ask) {
            started.push_back(action.name + (ask ? " (ask)" : ""));
        };
    }
    json run(std::string_view url) { return run_url_command_now(app(), url); }
    // Saves an action through the second connection, so the app has to find it in the library.
    // ASSERT_TRUE in a helper leaves only the helper, not the test that called it.
    void add_action(const std::string& name, std::vector<Step> steps) {
        Action action = default_action();
        action.name = name;
        action.steps = std::move(steps);
        ASSERT_TRUE(save_action(other(), action));
    }

    std::vector<std::string> opened;
    std::vector<std::string> started;
};

TEST_F(UrlCommand, RefusalsAnswerWithTheirTextAndOpenNoCallback) {
    // Well formed but held by no draft, so the lookup fails and not the parsing.
    const std::string missing = "0D6C8D8E-0000-4000-8000-000000000000";
    const struct {
        std::string url;
        std::string answer;
    } cases[] = {
        {"quillery://create?x-success=app://done", R"({"error":"text is empty","ok":false})"},
        {"quillery://create?text=%20%20&x-success=app://done", R"({"error":"text is empty","ok":false})"},
        {"quillery://GET?uuid=" + missing + "&x-success=app://done", R"({"error":"unknown action GET","ok":false})"},
        {"https://example.com/?x-success=app://done", R"({"error":"not a quillery:// URL","ok":false})"},
        {"quillery://get?uuid=" + missing + "&x-success=app://done", R"({"error":"no such draft","ok":false})"},
        {"quillery://open?title=Nothing%20like%20it&x-success=app://done", R"({"error":"no such draft","ok":false})"},
        {"quillery://runAction?action=Nope&text=t&x-success=app://done", R"({"error":"no such action","ok":false})"},
        {"quillery://replaceRange?uuid=" + missing + "&text=x&x-success=app://done",
         R"({"error":"no such draft","ok":false})"},
        {"quillery://loadActionGroup?name=zz&x-success=app://done", R"({"error":"no such group","ok":false})"},
    };
    // The JSON object keeps its keys sorted, so "error" comes before "ok" and the dumped text can
    // be compared whole.
    for (const auto& c : cases) EXPECT_EQ(run(c.url).dump(), c.answer) << c.url;
    EXPECT_TRUE(opened.empty());
}

TEST_F(UrlCommand, CreateStoresAndOpensTheDraftInTheFolderItNames) {
    // A new draft cannot be made in the trash: that name falls back to the inbox, as a missing
    // folder does.
    const struct {
        std::string query;
        Folder folder;
    } cases[] = {{"&folder=trash", Folder::Inbox}, {"&folder=Archived", Folder::Archive}, {"", Folder::Inbox}};
    for (const auto& c : cases) {
        const auto result = run("quillery://create?text=x&tag=b,a&flagged=1" + c.query);
        ASSERT_EQ(result["ok"], true) << result.dump();
        const auto draft = stored(result["uuid"].get<std::string>());
        ASSERT_TRUE(draft) << c.query;
        EXPECT_EQ(draft->folder, c.folder) << c.query;
        EXPECT_EQ(draft->content, "x");
        EXPECT_TRUE(draft->flagged);
        // The tags were given as b,a and are read back in sorted order.
        EXPECT_EQ(draft->tags, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(app().draft.uuid, result["uuid"]) << "the new draft is open";
    }

    // Without allowEmpty the same command is refused with "text is empty".
    const auto empty = run("quillery://create?allowEmpty=1");
    ASSERT_EQ(empty["ok"], true);
    ASSERT_TRUE(stored(empty["uuid"].get<std::string>()));
    EXPECT_EQ(stored(empty["uuid"].get<std::string>())->content, "");
    EXPECT_EQ(app().draft.uuid, empty["uuid"]);
}

TEST_F(UrlCommand, TheSuccessCallbackCarriesTheUuidOnlyWhenTheResultHasOne) {
    const std::string uuid = stored_draft("hello");
    EXPECT_EQ(run("quillery://open?uuid=" + uuid + "&x-success=app://back?src=q")["uuid"], uuid);
    EXPECT_EQ(app().draft.uuid, uuid);
    EXPECT_EQ(run("quillery://get?uuid=" + uuid + "&x-success=app://done").dump(), R"({"ok":true,"text":"hello"})");
    EXPECT_EQ(run("quillery://create?text=n&x-success=app://made").value("ok", false), true);
    // Fatal, because the lines below index the list.
    ASSERT_EQ(opened.size(), 3u);
    // The first callback address has a query of its own, so the uuid is joined with &; the last
    // has none and gets a ?. The answer to get holds no uuid, so its callback is opened unchanged.
    EXPECT_EQ(opened[0], "app://back?src=q&uuid=" + uuid);
    EXPECT_EQ(opened[1], "app://done");
    EXPECT_EQ(opened[2], "app://made?uuid=" + app().draft.uuid);
}

TEST_F(UrlCommand, OpenWithAllowCreateStoresTheTitleAndTwoLineFeeds) {
    const auto result = run("quillery://open?title=Plan&allowCreate=yes");
    ASSERT_EQ(result["ok"], true);
    const auto draft = stored(result["uuid"].get<std::string>());
    ASSERT_TRUE(draft);
    // The title becomes the first line, which is why the same URL finds this draft the second
    // time.
    EXPECT_EQ(draft->content, "Plan\n\n");
    EXPECT_EQ(app().draft.uuid, draft->uuid);
    // Found by title the second time: nothing new is made.
    EXPECT_EQ(run("quillery://open?title=Plan&allowCreate=yes")["uuid"], draft->uuid);
}

TEST_F(UrlCommand, ReplaceRangeClampsAndSaturatesItsNumbers) {
    // All cases start from "abc". A start of 1000 is held to the end, 3, so the text is appended.
    // A length that is not a number counts as 0, so x1 makes an insertion: "aZbc". A missing text
    // is empty, so start 2 with length 1 only deletes the c.
    const struct {
        std::string query;
        std::string after;
    } cases[] = {
        {"start=1000&text=!", "abc!"},
        {"start=1&length=18446744073709551615&text=Z", "aZ"},  // start + length does not wrap to 0
        {"start=-1&length=1&text=Z", "Zbc"},                     // not a number: 0
        {"start=1&length=x1&text=Z", "aZbc"},
        {"start=2&length=1", "ab"},
    };
    for (const auto& c : cases) {
        // A fresh draft for each case, so that no edit builds on the one before.
        const std::string uuid = stored_draft("abc");
        EXPECT_EQ(run("quillery://replaceRange?uuid=" + uuid + "&" + c.query + "&x-success=app://r").dump(),
                  R"({"ok":true})");
        EXPECT_EQ(stored(uuid)->content, c.after) << c.query;
    }
    EXPECT_EQ(opened.size(), std::size(cases));
}

TEST_F(UrlCommand, ReplaceRangeOnTheOpenDraftKeepsItsUnsavedEdits) {
    const std::string uuid = stored_draft("abc");
    open_draft_by_uuid(app(), uuid);
    // Edited in memory only; the stored text is still "abc". The result "Xbcd" shows that the
    // replacement worked on the edited text, where the stored one would have given "Xbc".
    app().draft.content = "abcd";
    app().dirty = true;
    EXPECT_EQ(run("quillery://replaceRange?uuid=" + uuid + "&start=0&length=1&text=X")["ok"], true);
    EXPECT_EQ(stored(uuid)->content, "Xbcd");
    EXPECT_EQ(app().draft.content, "Xbcd");
}

TEST_F(UrlCommand, AFailedReplaceRangeSaysSoAndOpensNoCallback) {
    const std::string uuid = stored_draft("abc");
    // SQLite then refuses writes on the app's connection while reads still work, so the draft is
    // found and the failure comes from the save.
    ASSERT_TRUE(app().store->exec("PRAGMA query_only = ON"));
    const auto result = run("quillery://replaceRange?uuid=" + uuid + "&text=x&x-success=app://r");
    EXPECT_EQ(result["ok"], false);
    EXPECT_TRUE(result["error"].is_string() && !result["error"].get<std::string>().empty()) << result.dump();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(stored(uuid)->content, "abc");
}

TEST_F(UrlCommand, AppendSavesTheOpenDraftFirstAndShowsTheNewText) {
    const std::string uuid = stored_draft("first");
    open_draft_by_uuid(app(), uuid);
    app().draft.content = "first edited";
    app().dirty = true;
    const auto result = run("quillery://append?uuid=" + uuid + "&text=x&tag=t");
    EXPECT_EQ(result.dump(), R"({"ok":true,"uuid":")" + uuid + "\"}");
    // The unsaved edit is kept and the new text follows on a line of its own.
    EXPECT_EQ(app().draft.content, "first edited\nx");
    EXPECT_EQ(stored(uuid)->content, "first edited\nx");
    EXPECT_EQ(stored(uuid)->tags, std::vector<std::string>{"t"});
    // Finds the draft by its first line, which is the edited one, so the earlier append must have
    // stored the edit.
    EXPECT_EQ(run("quillery://prepend?title=first%20edited&text=top")["ok"], true);
    EXPECT_EQ(stored(uuid)->content, "top\nfirst edited\nx");
}

TEST_F(UrlCommand, ActionParametersRunTheNamedActionWithoutAQuestion) {
    add_action("Shout", {Step::InsertText{.template_text = "!", .position = InsertPosition::End}});
    const std::string uuid = stored_draft("a");
    // The action is named "Shout"; the lower-case name in the URL still finds it.
    run("quillery://open?uuid=" + uuid + "&action=shout");
    run("quillery://append?uuid=" + uuid + "&text=b&action=Missing");
    // The missing action starts nothing and is reported by a toast. It does not hold up the append
    // that named it.
    EXPECT_EQ(started, std::vector<std::string>{"Shout"});
    ASSERT_FALSE(app().toasts.empty());
    EXPECT_EQ(app().toasts.back().text, "No action \"Missing\"");
    // Without text a run goes to the open draft like the actions panel's.
    EXPECT_EQ(run("quillery://runAction?action=Shout&x-success=app://ran").dump(), R"({"ok":true})");
    // The run went through start_action, the same way the panel takes, and did not become a
    // background run.
    EXPECT_EQ(started.size(), 2u);
    EXPECT_EQ(opened, std::vector<std::string>{"app://ran"});
}

TEST_F(UrlCommand, AHeadlessRunRunsOffTheMainThreadAndAnswersWhenItEnds) {
    add_action("Shout", {Step::InsertText{.template_text = "!", .position = InsertPosition::End}});
    // Another process holds the write lock: the run waits for it, the frame does not.
    ASSERT_TRUE(other().exec("BEGIN IMMEDIATE"));
    // Room for one answer, so the worker can send it without waiting for the test to receive.
    auto [tx, rx] = make_channel<json>(1);
    const auto before = std::chrono::steady_clock::now();
    // The sender is held by a shared pointer because that keeps the lambda copyable, as a callback
    // stored in a std::function must be.
    run_url_command(app(), "quillery://runAction?action=Shout&text=hi&x-success=app://no",
                    [tx = std::make_shared<Sender<json>>(std::move(tx))](json r) { (void)tx->send(std::move(r)); });
    // The write lock is still held here, so a call that waited for the run could not have
    // returned.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(150));
    EXPECT_FALSE(rx.try_receive()) << "answered before the run could write";
    // Cleared so that the check at the end cannot pass on an earlier value.
    app().list_dirty = false;
    ASSERT_TRUE(other().exec("COMMIT"));

    // The deadline turns a run that never answers into a failed test instead of a hang.
    const auto answer = rx.receive_until(std::chrono::steady_clock::now() + std::chrono::seconds(20));
    ASSERT_TRUE(answer.value);
    EXPECT_EQ(answer.value->dump(), R"({"error":null,"ok":true})");
    // The answer can arrive before the finished run can be collected, so this polls as frames
    // would, for up to 200 times 10 ms.
    for (int i = 0; i < 200 && !app().url_runs.empty(); ++i) {
        take_url_action_runs(app());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(app().url_runs.empty());
    EXPECT_TRUE(app().list_dirty) << "the frame that takes the result reloads the list";
    EXPECT_TRUE(opened.empty()) << "a headless run opens no callback";
    EXPECT_TRUE(started.empty());
    const auto log = read_action_log(other(), 10);
    ASSERT_TRUE(log);
    // Exactly one entry: the run was logged, and logged once.
    ASSERT_EQ(log->size(), 1u);
    EXPECT_EQ(log->front().action, "Shout");
}

TEST_F(UrlCommand, WindowCommandsSetTheWindowsState) {
    // Of the repeated tag parameter only the first value counts, and an unknown folder shows the
    // All tab.
    EXPECT_EQ(run("quillery://search?query=x&tag=a&tag=b&folder=nowhere").dump(), R"({"ok":true})");
    EXPECT_EQ(app().search, "x");
    EXPECT_EQ(app().picked_tags, std::vector<std::string>{"a"});
    EXPECT_EQ(app().tab, Tab::All);
    EXPECT_TRUE(app().focus_search);
    run("quillery://search?folder=TRASH");
    EXPECT_EQ(app().tab, Tab::Trash);
    // A search without a query empties the field, where the missing tag leaves the picked tags as
    // they were.
    EXPECT_EQ(app().search, "");
    EXPECT_EQ(app().picked_tags, std::vector<std::string>{"a"}) << "an empty tag list keeps the picked tags";

    run("quillery://commandPalette?query=ab");
    ASSERT_TRUE(app().windows.command_palette);
    EXPECT_EQ(app().windows.command_palette->query, "ab");
    EXPECT_FALSE(app().windows.command_palette->drafts_only);

    run("quillery://arrange?text=b%0Aa");
    ASSERT_TRUE(app().windows.arrange);
    // The decoded line feed splits the text into items in their given order. The same text also
    // becomes the content of the open draft, which the window is tied to by uuid.
    EXPECT_EQ(app().windows.arrange->items, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(app().windows.arrange->draft_uuid, app().draft.uuid);
    EXPECT_EQ(app().draft.content, "b\na");

    run("quillery://capture?text=hi&tag=a,b");
    ASSERT_TRUE(app().capture);
    EXPECT_EQ(app().capture->text, "hi");
    // The tags arrive as "a,b" and are written into the field with a blank after the comma.
    EXPECT_EQ(app().capture->tags, "a, b");
}

TEST_F(UrlCommand, LoadActionGroupChoosesTheGroupInAnyLetterCase) {
    ActionGroup group;
    group.uuid = "G1";
    group.name = "Writing";
    app().groups = {group};
    // Off beforehand, to show that loading a group also brings the actions panel into view.
    app().settings.show_actions = false;
    EXPECT_EQ(run("quillery://loadActionGroup?name=WRITING").dump(), R"({"ok":true})");
    EXPECT_EQ(app().settings.action_group, "G1");
    EXPECT_TRUE(app().settings.show_actions);
    EXPECT_EQ(run("quillery://loadActionBarGroup?name=writing").dump(), R"({"ok":true})");
    // The action bar has a setting of its own, apart from the panel's group.
    EXPECT_EQ(app().settings.action_bar_group, "G1");
}

}  // namespace
