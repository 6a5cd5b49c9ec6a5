// The "Edit action" window's logic: the Add step menu and its ready-made
// steps, the step list's headers, moves and deletes, the prompt's buttons
// field, the window's size and group choice, and Save through the library.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "app/action_editor.hpp"
#include "app/app_fixture.hpp"
#include "app/catalogue.hpp"
#include "app/toast.hpp"
#include "base/uuid.hpp"
#include "store/catalogue.hpp"

namespace quillery::testing {
namespace {

// Builds the ready-made step for a kind and returns it as its own type. The check is an EXPECT
// because ASSERT cannot be used in a function that returns a value. On a mismatch std::get then
// throws, which also fails the test, after the label has been printed.
template <class Kind>
Kind step_of(std::size_t kind) {
    const Step step = default_step(kind);
    EXPECT_TRUE(std::holds_alternative<Kind>(step)) << STEP_LABELS[kind];
    return std::get<Kind>(step);
}

TEST(AddStep, TheMenuStartsWithInsertTextThenFollowsTheKinds) {
    std::vector<std::string_view> labels;
    // The order holds kind numbers, which are positions in the Step variant. The labels are looked
    // up by the same number, so menu, labels and defaults must agree on it.
    for (std::size_t kind : ADD_STEP_ORDER) labels.push_back(STEP_LABELS[kind]);
    EXPECT_EQ(labels[0], "Insert text");
    EXPECT_EQ(labels[1], "Copy to clipboard");
    EXPECT_EQ(labels[2], "Create draft");
    EXPECT_EQ(labels.back(), "Open draft");
    // Every kind once, and each default is of the kind it is listed for.
    for (std::size_t kind = 0; kind < STEP_KIND_COUNT; ++kind) {
        // Counting each kind catches one left out as well as one listed twice, when a kind is
        // added to the variant but not to the menu.
        EXPECT_EQ(std::count(ADD_STEP_ORDER.begin(), ADD_STEP_ORDER.end(), kind), 1) << kind;
        EXPECT_EQ(default_step(kind).index(), kind) << STEP_LABELS[kind];
    }
}

TEST(AddStep, ReadyMadeStepsDoSomethingSensible) {
    // The numbers in this test are positions in the Step variant. A kind put in before others
    // shifts them, and step_of then reports the mismatch.
    const auto append = step_of<Step::AppendToDraft>(3);
    EXPECT_EQ(append.target, "Journal");
    EXPECT_EQ(append.template_text, "- [[time]] [[draft]]");
    EXPECT_EQ(append.separator, "\n");
    EXPECT_FALSE(append.prepend);
    EXPECT_TRUE(append.create_if_missing);

    const auto shell = step_of<Step::Shell>(12);
    EXPECT_EQ(shell.command, "wc -w");
    // The ready-made command only reads the draft and shows a message, so trying it does not alter
    // the text.
    EXPECT_EQ(shell.output, StepOutput::Message);

    const auto kova = step_of<Step::Kova>(14);
    EXPECT_EQ(kova.prompt, "Summarize this:\n\n[[draft]]");
    EXPECT_EQ(kova.output, StepOutput::NewDraft);

    const auto http = step_of<Step::Http>(13);
    EXPECT_EQ(http.method, "POST");
    EXPECT_EQ(http.url, "https://example.com/webhook");
    EXPECT_EQ(http.headers, "Content-Type: application/json");
    EXPECT_EQ(http.body, "{\"text\": \"[[draft|json]]\"}");
    EXPECT_EQ(http.output, StepOutput::Nothing);

    const auto url = step_of<Step::OpenUrl>(5);
    EXPECT_TRUE(url.encode);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The address between the prefix and the query is left open.
    EXPECT_EQ(url.template_text.rfind("https://", 0), 0u);
    EXPECT_NE(url.template_text.find("/search?q=[[selection]]"), std::string::npos);

    EXPECT_EQ(step_of<Step::InsertText>(1).template_text, "[[date]]");
    EXPECT_EQ(step_of<Step::Prompt>(8).buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(step_of<Step::File>(4).name, "[[safe_title]].md");
}

TEST(StepList, AddingToANewActionShowsTheStepOpen) {
    std::vector<Step> steps;
    // The open index is already 0 while the list is empty. Adding must point it at the new step
    // and not count on the old value.
    std::optional<std::size_t> open = 0;
    add_step(steps, open, 7);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(std::get<Step::Message>(steps[0]).template_text, "Done");
    EXPECT_EQ(open, 0u);
    // The number shown is the index plus one. The icon in front of it depends on whether the step
    // is open.
    EXPECT_EQ(step_header_text(steps[0], 0, open == 0u), "\uE06D  1. Message");
    EXPECT_EQ(step_header_text(steps[0], 0, false), "\uE06F  1. Message");
    add_step(steps, open, 12);
    EXPECT_EQ(open, 1u) << "the new step opens";
    toggle_step(open, 1);
    EXPECT_FALSE(open) << "a click on the open step's header closes it";
    // At most one step is open, as there is a single optional index. Toggling a closed step makes
    // it the open one.
    toggle_step(open, 0);
    EXPECT_EQ(open, 0u);
}

TEST(StepList, MovesSwapAndKeepTheMovedStepOpenDeletesKeepTheIndex) {
    const std::vector<Step> three{Step::Message{"a"}, Step::Message{"b"}, Step::Message{"c"}};
    auto text = [](const Step& s) { return std::get<Step::Message>(s).template_text; };

    std::vector<Step> steps = three;
    std::optional<std::size_t> open = 1;
    // The pair is from and to: step 1 changes places with step 0. The open index goes along to 0,
    // so the user keeps seeing the step that was moved.
    apply_step_requests(steps, open, {.move = std::pair<std::size_t, std::size_t>{1, 0}});
    EXPECT_EQ(text(steps[0]), "b");
    EXPECT_EQ(text(steps[1]), "a");
    EXPECT_EQ(open, 0u);

    steps = three;
    open = 1;
    // Removing "b" from a, b, c leaves the open index at 1, which is now "c".
    apply_step_requests(steps, open, {.remove = 1});
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(open, 1u);
    EXPECT_EQ(text(steps[*open]), "c") << "the former step 3 shows open";

    // The arguments are the index and the number of steps. The first step cannot go up, the last
    // cannot go down, and a single step can do neither.
    EXPECT_FALSE(step_moves(0, 3).up);
    EXPECT_TRUE(step_moves(0, 3).down);
    EXPECT_TRUE(step_moves(2, 3).up);
    EXPECT_FALSE(step_moves(2, 3).down);
    EXPECT_FALSE(step_moves(0, 1).up || step_moves(0, 1).down);
}

TEST(StepFields, TheButtonsFieldDropsEmptyPieces) {
    // The field is split at commas, each piece is trimmed and empty ones are dropped, so a
    // trailing comma while typing does not make a nameless button.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"Yes, , No ,", {"Yes", "No"}},
        {"Yes,", {"Yes"}},
        {"YesNo", {"YesNo"}},
        {"Yes,No", {"Yes", "No"}},
        {" , ", {}},
    };
    // Text without a comma stays one button: "YesNo" is not split.
    for (const auto& [text, buttons] : cases) EXPECT_EQ(buttons_from_field(text), buttons) << text;
    // Buttons are joined with a comma and a space, which the split above turns back into the same
    // list.
    EXPECT_EQ(buttons_field_text({"Yes", "No"}), "Yes, No");
}

TEST(StepFields, PositionLabels) {
    EXPECT_EQ(insert_position_label(InsertPosition::ReplaceDraft), "Replace draft");
    EXPECT_EQ(insert_position_label(InsertPosition::Cursor), "At cursor");
}

TEST(ActionEditorWindow, DefaultSizePerAxis) {
    const std::vector<std::pair<std::pair<float, float>, std::pair<float, float>>> cases{
        {{700, 600}, {620, 496}},
        {{1400, 1000}, {620, 640}},
        {{200, 100}, {260, 120}},
    };
    for (const auto& [area, size] : cases) EXPECT_EQ(action_editor_default_size(area.first, area.second), size);
}

TEST(ActionEditorWindow, GroupChoiceText) {
    EXPECT_EQ(editor_group_label({}, ""), "No group");
    // Both groups have the same name, so the label alone does not say which one is chosen. The
    // uuid decides, and one that matches no group reads like no choice.
    const std::vector<ActionGroup> groups{{.uuid = "g1", .name = "Mail"}, {.uuid = "g2", .name = "Mail"}};
    EXPECT_EQ(editor_group_label(groups, "g2"), "Mail");
    EXPECT_EQ(editor_group_label(groups, "gone"), "No group");
}

// Saves through the app and checks the library through other(), a second connection, so the tests
// see what was really stored and not just the app's lists. Starting an action is replaced by a
// recorder: runs holds the action's name and whether it would have asked first, and no action is
// carried out.
class ActionEditorSave : public AppTest {
protected:
    void SetUp() override {
        app().start_action = [this](App&, const Action& action, bool ask) { runs.emplace_back(action.name, ask); };
    }
    // The group is written behind the app's back. Tests that need the app to know it call
    // reload_catalog afterwards.
    ActionGroup stored_group(std::string name, std::vector<std::string> members = {}) {
        ActionGroup g{.uuid = new_uuid(), .name = std::move(name), .actions = std::move(members)};
        EXPECT_TRUE(save_action_group(other(), g));
        return g;
    }
    // The state of an open editor whose action is not stored yet. An empty group stands for "No
    // group".
    ActionEditorState editing(std::string name, std::string group) {
        Action a = default_action();
        a.name = std::move(name);
        a.steps = {Step::Message{"hi"}};
        return {.open_step = 0, .action = std::move(a), .group = std::move(group), .icon_filter = {}};
    }
    // Error toasts are left out, so an empty list means that no success was announced, not that
    // there was no toast.
    std::vector<std::string> success_toasts() {
        std::vector<std::string> out;
        for (const Toast& t : app().toasts)
            if (t.kind == ToastKind::Success) out.push_back(t.text);
        return out;
    }
    std::vector<std::pair<std::string, bool>> runs;
};

TEST_F(ActionEditorSave, StoresTheActionAddsItToTheGroupOnceAndSaysSo) {
    const ActionGroup g = stored_group("G");
    reload_catalog(app());
    ActionEditorState state = editing("Name", g.uuid);
    // The last argument says whether to run the action after saving. The return value says whether
    // the editor may close.
    EXPECT_TRUE(save_action_editor(app(), state, false));
    EXPECT_EQ(ok(load_actions(other())), std::vector<Action>{state.action});
    EXPECT_EQ(ok(load_action_groups(other()))[0].actions, std::vector<std::string>{state.action.uuid});
    EXPECT_EQ(success_toasts(), std::vector<std::string>{"Saved \"Name\""});
    EXPECT_EQ(app().actions.size(), 1u) << "the catalogue was reloaded";
    EXPECT_TRUE(runs.empty());

    // Saved again: the group already lists it.
    state.action.name = "Renamed";
    EXPECT_TRUE(save_action_editor(app(), state, false));
    // Both saves use the same action uuid, so the second one updates the stored action and must
    // not list it in the group twice.
    EXPECT_EQ(ok(load_action_groups(other()))[0].actions, std::vector<std::string>{state.action.uuid});
    EXPECT_EQ(ok(load_actions(other()))[0].name, "Renamed");
}

TEST_F(ActionEditorSave, NoGroupStoresOnlyTheAction) {
    ActionEditorState state = editing("Lonely", "");
    EXPECT_TRUE(save_action_editor(app(), state, false));
    EXPECT_EQ(ok(load_actions(other())).size(), 1u);
    EXPECT_TRUE(ok(load_action_groups(other())).empty());
}

// Going by name would pick the first of the two groups. The choice is the second, so a mix-up
// shows as a member in the wrong one.
TEST_F(ActionEditorSave, AGroupIsFoundByUuidEvenWhenTwoShareItsName) {
    const ActionGroup first = stored_group("Same");
    const ActionGroup second = stored_group("Same");
    reload_catalog(app());
    ActionEditorState state = editing("A", second.uuid);
    EXPECT_TRUE(save_action_editor(app(), state, false));
    const auto groups = ok(load_action_groups(other()));
    EXPECT_TRUE(groups[0].actions.empty());
    EXPECT_EQ(groups[1].actions, std::vector<std::string>{state.action.uuid});
}

TEST_F(ActionEditorSave, SaveAndRunRunsWithoutAskingEvenWhenTheActionAsks) {
    ActionEditorState state = editing("Careful", "");
    // The action is marked to ask before it runs. Pressing save and run is taken as the answer, so
    // the recorded ask flag is false.
    state.action.confirm = true;
    EXPECT_TRUE(save_action_editor(app(), state, true));
    EXPECT_EQ(runs, (std::vector<std::pair<std::string, bool>>{{"Careful", false}}));
}

TEST_F(ActionEditorSave, AFailedStoreKeepsTheEditorAndDoesNothingElse) {
    const ActionGroup g = stored_group("G");
    reload_catalog(app());
    // With a short wait for the lock the blocked save gives up after about 50 ms, which keeps the
    // test quick.
    ASSERT_TRUE(app().store->set_busy_timeout(std::chrono::milliseconds(50)));
    ActionEditorState state = editing("Blocked", g.uuid);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything. Reading stays
    // possible, but the app's save cannot get the lock.
    ASSERT_TRUE(other().exec("BEGIN IMMEDIATE"));  // another writer holds the library
    EXPECT_FALSE(save_action_editor(app(), state, true)) << "the editor stays open";
    // The lock has to go before the second save below, which would fail in the same way otherwise.
    ASSERT_TRUE(other().exec("ROLLBACK"));
    ASSERT_EQ(app().toasts.size(), 1u);
    EXPECT_EQ(app().toasts[0].kind, ToastKind::Error);
    EXPECT_TRUE(success_toasts().empty());
    // Save and run was asked for, but an action that could not be stored must not run.
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(ok(load_actions(other())).empty());
    // Action and group belong together: the group must not list an action that the library does
    // not have.
    EXPECT_TRUE(ok(load_action_groups(other()))[0].actions.empty());

    // Once the lock is gone the same state saves.
    EXPECT_TRUE(save_action_editor(app(), state, false));
    EXPECT_EQ(ok(load_actions(other())).size(), 1u);
    EXPECT_EQ(ok(load_action_groups(other()))[0].actions, std::vector<std::string>{state.action.uuid});
}

TEST_F(ActionEditorSave, NewActionAimsAtTheShownGroup) {
    // No group exists yet, so the new action aims at none. Its first step is shown open.
    open_new_action_editor(app());
    ASSERT_TRUE(app().windows.action_editor);
    EXPECT_EQ(app().windows.action_editor->group, "") << "no groups: no group";
    EXPECT_EQ(app().windows.action_editor->open_step, 0u);
    EXPECT_EQ(app().windows.action_editor->action.name, "New action");

    const ActionGroup a = stored_group("A");
    const ActionGroup b = stored_group("B");
    reload_catalog(app());
    // The group comes from the action_group setting, which is separate from the action bar's own.
    app().settings.action_group = b.uuid;
    // Opening again replaces the state of the editor that is already there, so the new group
    // choice takes effect.
    open_new_action_editor(app());
    EXPECT_EQ(app().windows.action_editor->group, b.uuid);
    // A uuid that matches no group falls back to the first group here, while the action bar shows
    // no buttons for a stale one.
    app().settings.action_group = "stale";
    open_new_action_editor(app());
    EXPECT_EQ(app().windows.action_editor->group, a.uuid);
}

}  // namespace
}  // namespace quillery::testing
