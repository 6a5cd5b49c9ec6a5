/*
 * Runs small scripts against the native functions under __n and checks what they answer and what
 * they leave behind in the store, the files, the pasteboard and the host. A run starts from a
 * RunState that holds the draft and custom tags, and natives may change that state while the
 * script is still running. The ScriptOutcome then carries the log, a failure if there was one, and
 * requests such as queued actions or a workspace to load. Tests that need only the log text use
 * logged(); those that look at the state or the outcome call run() themselves. Records a script
 * should find must be saved before it runs.
 */
#include <filesystem>
#include <fstream>

#include <sqlite3.h>

#include "records/action.hpp"
#include "script/base64.hpp"
#include "script_fixture.hpp"
#include "store/catalogue.hpp"
#include "store/settings_store.hpp"
#include "template/markdown.hpp"

namespace quillery::testing {
namespace {

namespace fs = std::filesystem;

Draft stored(Store& store, std::string content, std::vector<std::string> tags = {}) {
    Draft d = new_draft(content);
    d.tags = std::move(tags);
    // Fatal gtest assertions work only in functions returning void, so a failed save throws
    // instead, which ends the test before it can go on with a missing draft.
    if (auto saved = save_draft(store, d); !saved) throw std::runtime_error(saved.error().long_form());
    return d;
}

TEST_F(ScriptTest, NativesAreRegisteredInTheirOrderWithTheirParameterCounts) {
    // Object.keys lists these names in the order they were added and length is a function's
    // declared parameter count, so adding, moving or changing the signature of a native means
    // changing this text.
    EXPECT_EQ(logged("__n.log(Object.keys(__n).map((k) => k + ':' + __n[k].length).join(' '))"),
              "currentDraft:0 editorState:0 newUuid:0 title:1 body:1 version:0 platform:0 getDraft:1 "
              "byTitle:1 query:1 saveDraft:1 versions:1 saveVersion:1 setTag:2 getTag:1 template:2 "
              "getClipboard:0 setClipboard:1 openUrl:1 message:2 log:1 cancel:1 fail:1 prompt:1 http:1 "
              "fileRoot:1 fileRead:1 fileWrite:2 fileExists:1 fileIsDir:1 fileMkdir:1 fileList:1 shell:2 "
              "kova:1 kovaAvailable:0 openDraft:1 workspace:1 queueAction:2 workspaceFind:1 workspaceAll:0 "
              "actionFind:1 markdown:1 b64:2 strftime:2 adjustDate:2");
}

TEST(Base64, EncodesAndDecodesLeniently) {
    struct Case {
        std::string text;
        bool encode;
        std::string expected;
    };
    // Characters outside the alphabet are skipped, and "-" and "_" count as such: "a-G_k" is read
    // as "aGk". Its 18 bits give the two bytes of "hi" and the last two bits are dropped, so
    // padding is not needed. "4o" gives 12 bits, hence the single byte E2, which only starts a
    // three-byte sequence.
    for (const Case& c : {
             Case{"hi", true, "aGk="},
             Case{"h", true, "aA=="},
             Case{"", true, ""},
             Case{"€", true, "4oKs"},
             Case{"aG k=", false, "hi"},
             Case{"a-G_k", false, "hi"},
             Case{"4oKs", false, "€"},
             Case{"4o", false, "\xEF\xBF\xBD"},  // a cut-off sequence becomes U+FFFD
             Case{"a", false, ""},                // six bits make no byte
         }) {
        EXPECT_EQ(c.encode ? base64_encode(c.text) : base64_decode(c.text), c.expected) << c.text;
    }
}

TEST_F(ScriptTest, B64ThroughTheNative) {
    // The second argument picks the direction: true encodes, false decodes.
    EXPECT_EQ(logged("__n.log(__n.b64('hi', true) + ' ' + __n.b64('aG k=', false))"), "aGk= hi");
}

TEST_F(ScriptTest, CloudFileRootFallsBackToDocumentsAndCreatesIt) {
    fs::path expected = dir_.path() / "home" / "Documents" / "Quillery";
    EXPECT_EQ(logged("__n.log(__n.fileRoot('cloud'))"), expected.string());
    EXPECT_TRUE(fs::is_directory(expected));

    EXPECT_EQ(logged("__n.log(__n.fileRoot('local'))"), (dir_.path() / "Files").string());
    EXPECT_TRUE(fs::is_directory(dir_.path() / "Files"));

    // A root from the settings is used in place of the default, with ~ replaced by the home
    // directory. Unlike the two default roots it is not created by asking for it.
    ASSERT_TRUE(set_setting(*store_, "files_cloud", "~/Notes"));
    EXPECT_EQ(logged("__n.log(__n.fileRoot('cloud'))"), (dir_.path() / "home").string() + "/Notes");
    EXPECT_FALSE(fs::exists(dir_.path() / "home" / "Notes"));
}

TEST_F(ScriptTest, FilesAreReadWrittenAndListedByTheirFullPaths) {
    // A lone E9 byte is not valid UTF-8, so the read must give undefined rather than damaged text.
    std::ofstream(dir_.path() / "home" / "latin1.txt") << "caf\xE9";
    // The write has to create both missing parent directories. Listing with or without the final
    // slash gives the same paths, without a doubled slash, and a missing directory lists as empty.
    // Making a directory that already exists counts as success.
    std::string code = R"(
        __n.log(String(__n.fileRead('~/latin1.txt')));
        __n.log(String(__n.fileWrite('~/new/deeper/a.txt', 'héllo')));
        __n.log(__n.fileRead('~/new/deeper/a.txt'));
        __n.log(__n.fileList('~/new/deeper'));
        __n.log(__n.fileList('~/new/deeper/'));
        __n.log(__n.fileList('~/missing'));
        __n.log([__n.fileExists('~/new'), __n.fileIsDir('~/new'), __n.fileIsDir('~/new/deeper/a.txt'),
                 __n.fileMkdir('~/new'), __n.fileExists('~/none')].join(' '));
    )";
    RunState state = state_for(draft_with("text"));
    ScriptOutcome outcome = run(code, state);
    ASSERT_FALSE(outcome.failure) << *outcome.failure;
    std::string home = (dir_.path() / "home").string();
    EXPECT_EQ(outcome.log, (std::vector<std::string>{
                               "undefined",
                               "true",
                               "héllo",
                               "[\"" + home + "/new/deeper/a.txt\"]",
                               "[\"" + home + "/new/deeper/a.txt\"]",
                               "[]",
                               "true true false true false",
                           }));
}

TEST_F(ScriptTest, QueryComposesTheSearchFromItsMembers) {
    // The other three drafts fail one condition apiece: "x two" carries the omitted tag, "x three"
    // lacks the wanted tag and "other" does not contain the text.
    Draft match = stored(*store_, "x one", {"a b"});
    stored(*store_, "x two", {"a b", "y"});
    stored(*store_, "x three");
    stored(*store_, "other", {"a b"});
    std::string result = logged(R"(__n.log(__n.query('{"q":"x","tags":["a b"],"omit":["y"]}')))");
    auto drafts = nlohmann::json::parse(result);
    ASSERT_EQ(drafts.size(), 1u) << result;
    EXPECT_EQ(drafts[0]["uuid"], match.uuid);
    // Text that is not JSON takes every default: all drafts.
    EXPECT_EQ(nlohmann::json::parse(logged("__n.log(__n.query('nope'))")).size(), 4u);
}

TEST_F(ScriptTest, ByTitleKeepsOnlyExactTitles) {
    Draft note = stored(*store_, "note\nbody");
    stored(*store_, "Notes");
    // The argument is trimmed and compared without regard to case, but as a whole title, so
    // "Notes" is left out.
    auto drafts = nlohmann::json::parse(logged("__n.log(__n.byTitle('  Note '))"));
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0]["uuid"], note.uuid);
}

TEST_F(ScriptTest, GetDraftSeesTheRunsDraftEvenUnstored) {
    // This draft is never saved, so it can be found only if the native looks at the run's own
    // draft and not just at the store.
    Draft run_draft = draft_with("# Mine");
    auto json = nlohmann::json::parse(logged("__n.log(__n.getDraft(draft.uuid))", run_draft));
    EXPECT_EQ(json["title"], "Mine");
    EXPECT_EQ(logged("__n.log(String(__n.getDraft('no such uuid')))"), "undefined");
}

TEST_F(ScriptTest, SaveDraftOfABlankRunDraftChangesItButStoresNothing) {
    // The same state serves the three runs, so the second one saves the very draft that the first
    // one left out of the store.
    RunState state = state_for(draft_with("text"));
    // The native changes the run's draft at once; the draft object's own
    // content comes back with the script's result afterwards.
    ScriptOutcome blank = run(R"(
        __n.saveDraft(JSON.stringify({uuid: draft.uuid, content: '  '}));
        __n.log(JSON.parse(__n.currentDraft()).content)
    )",
                              state);
    EXPECT_EQ(blank.log.at(0), "  ");
    EXPECT_EQ(draft_exists(*store_, state.context.draft.uuid), false);

    run("__n.log(__n.saveDraft(JSON.stringify({uuid: draft.uuid, content: 'kept'})))", state);
    EXPECT_EQ(load_draft(*store_, state.context.draft.uuid).value()->content, "kept");

    // Another uuid: stored, blank or not.
    ScriptOutcome other = run("__n.log(__n.saveDraft('{\"uuid\":\"OTHER\",\"content\":\"\"}'))", state);
    EXPECT_EQ(other.log.at(0), "OTHER");
    EXPECT_EQ(draft_exists(*store_, "OTHER"), true);
}

TEST_F(ScriptTest, VersionsAndSaveVersionWorkOnTheStoredDraft) {
    Draft d = stored(*store_, "first");
    auto versions = nlohmann::json::parse(logged("__n.log(__n.versions('" + d.uuid + "'))"));
    // The one save made by stored() is enough to leave a version with the saved text.
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0]["content"], "first");
    EXPECT_EQ(versions[0]["uuid"], d.uuid);
    EXPECT_TRUE(versions[0]["createdAt"].is_number_integer());
    // Pins the members to the three checked above; one more would become part of what scripts see.
    EXPECT_EQ(versions[0].size(), 3u);
    EXPECT_EQ(logged("__n.log(__n.versions('none'))"), "[]");
}

// A store read that fails is thrown into the script: a script never takes a
// broken library for an empty one (or a missing draft).
TEST_F(ScriptTest, AFailedStoreReadIsThrownIntoTheScript) {
    const Draft d = stored(*store_, "Plan\nsteps");
    // The last two do more than read, but they must fail as well, because they too consult one of
    // the denied tables before they can queue or save.
    const std::string reads[] = {
        "__n.getDraft('" + d.uuid + "')",
        "__n.byTitle('Plan')",
        "__n.query('{}')",
        "__n.versions('" + d.uuid + "')",
        "__n.workspaceAll()",
        "__n.workspaceFind('x')",
        "__n.actionFind('x')",
        "__n.queueAction('x', '')",
        "__n.saveDraft('{\"uuid\":\"" + d.uuid + "\",\"content\":\"gone\"}')",
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read);
        RunState state = state_for(draft_with("text"));
        // SQLite asks the authorizer while it prepares a statement, and SQLITE_DENY makes that
        // preparation fail with an error. Denying reads of just these four tables imitates a
        // broken library and leaves other tables readable for the rest of the run. The lambda
        // captures nothing, so it converts to the plain function pointer that the C interface
        // wants.
        sqlite3_set_authorizer(
            store_->handle(),
            [](void*, int action, const char* table, const char*, const char*, const char*) {
                if (action != SQLITE_READ || table == nullptr) return SQLITE_OK;
                const std::string_view t(table);
                return t == "drafts" || t == "versions" || t == "workspaces" || t == "actions" ? SQLITE_DENY
                                                                                               : SQLITE_OK;
            },
            nullptr);
        ScriptOutcome outcome = run("__n.log(String(" + read + "))", state);
        // Lifted right after the run, since the load after the loop has to read the drafts table
        // again.
        sqlite3_set_authorizer(store_->handle(), nullptr, nullptr);
        EXPECT_TRUE(outcome.failure);
        // The argument of log() throws before log() is called, so no line may appear. Calling
        // front() is fine here: gtest evaluates the streamed message only when the check fails,
        // and then the log has an entry.
        EXPECT_TRUE(outcome.log.empty()) << outcome.log.front() << " / " << outcome.failure.value_or("");
    }
    // The saveDraft case tried to write "gone"; the old text must have survived the failed read.
    auto kept = load_draft(*store_, d.uuid);
    ASSERT_TRUE(kept && *kept);
    EXPECT_EQ((*kept)->content, "Plan\nsteps");
}

TEST_F(ScriptTest, TagsAndTemplatesUseTheRunsContext) {
    RunState state = state_for(draft_with("Run title"));
    // The second argument of template is a draft as JSON. It replaces the run's draft for
    // [[title]], while the custom tag k still comes from the run. Text that is not JSON falls back
    // to the run's draft, hence "Run title".
    ScriptOutcome outcome = run(R"(
        __n.setTag('k', 'v');
        __n.log(__n.getTag('k') + ' ' + __n.getTag('title') + ' ' + String(__n.getTag('no_such_tag')));
        __n.log(__n.template('[[title]] [[k]]', '{"content":"Other"}'));
        __n.log(__n.template('[[title]]', 'not json'));
    )",
                                state);
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"v Run title undefined", "Other v", "Run title"}));
    // Tags set by a script stay in the state after the run has ended.
    EXPECT_EQ(state.context.custom_tags.at("k"), "v");
}

TEST_F(ScriptTest, OutcomeNativesCollectWhatTheRunShouldDo) {
    Action action;
    action.uuid = "ACTION-1";
    action.name = "Copy";
    action.description = "copies";
    ASSERT_TRUE(save_action(*store_, action));
    RunState state = state_for(draft_with("text"));
    // cancel('') adds no log line, cancel('stop') does. queueAction finds an action by name in any
    // letter case or by uuid, and answers false without queueing when there is none.
    ScriptOutcome outcome = run(R"(
        __n.cancel('');
        __n.cancel('stop');
        __n.log(String(__n.queueAction('copy', '')) + ' ' + String(__n.queueAction('Nope', '')));
        __n.queueAction('ACTION-1', 'D');
        __n.log(__n.actionFind('COPY'));
        __n.openDraft('a'); __n.openDraft('b');
        __n.workspace('W');
        __n.message('warning', 'careful');
    )",
                                state);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"cancelled: stop", "true false",
                                                     R"({"description":"copies","name":"Copy","uuid":"ACTION-1"})"}));
    // The queue keeps the text the script passed, "copy" and not the stored "Copy", and an empty
    // second argument becomes nullopt.
    EXPECT_EQ(outcome.queued, (std::vector<QueuedAction>{{"copy", std::nullopt}, {"ACTION-1", "D"}}));
    // A later openDraft call replaces an earlier one.
    EXPECT_EQ(outcome.open_draft, "b");
    EXPECT_EQ(outcome.load_workspace, "W");
    EXPECT_EQ(host_->messages, std::vector<std::string>{"warning: careful"});
}

TEST_F(ScriptTest, WorkspacesAreFoundByNameIgnoringCase) {
    Workspace a;
    a.id = "W1";
    a.name = "Work";
    Workspace b;
    b.id = "W2";
    b.name = "Home";
    ASSERT_TRUE(save_workspace(*store_, a));
    ASSERT_TRUE(save_workspace(*store_, b));
    auto found = nlohmann::json::parse(logged("__n.log(__n.workspaceFind('WORK'))"));
    EXPECT_EQ(found["id"], "W1");
    auto all = nlohmann::json::parse(logged("__n.log(__n.workspaceAll())"));
    ASSERT_EQ(all.size(), 2u);
    // Workspaces come back as W1, W2; sorting by name would put Home first.
    EXPECT_EQ(all[1]["name"], "Home");
    // The leading space is not trimmed, unlike in byTitle, so nothing is found.
    EXPECT_EQ(logged("__n.log(String(__n.workspaceFind(' work')))"), "undefined");
}

TEST_F(ScriptTest, DatesFormatAndShiftInLocalTime) {
    // NaN is taken as time 0.
    EXPECT_EQ(logged("__n.log(__n.strftime(NaN, '%Y'))"), "1970");
    // 86400000 ms is exactly one day after the start of 1970, and the fraction does not matter.
    // The hour reads 00 only if the local time zone is at UTC, so this test depends on that.
    EXPECT_EQ(logged("__n.log(__n.strftime(86400000.9, '%Y-%m-%d %H'))"), "1970-01-02 00");
    EXPECT_EQ(logged("__n.log(String(__n.adjustDate(0, '+1 day')))"), "86400000");
    // An adjustment that does not read gives the argument back as it was.
    EXPECT_EQ(logged("__n.log(String(__n.adjustDate(1.5, 'soon')))"), "1.5");
}

TEST_F(ScriptTest, ShellGetsTheDraftOnStandardInputAndReportsASignalAsMinusOne) {
    // cat copies the draft "in" from standard input, then printf adds a space and the first list
    // element, which the script sees as $1.
    EXPECT_EQ(logged(R"(__n.log(__n.shell('cat; printf " %s" "$1"', '["arg"]')))", draft_with("in")),
              R"({"status":0,"stderr":"","stdout":"in arg"})");
    // A list with a non-text element gives no arguments at all.
    EXPECT_EQ(logged(R"(__n.log(__n.shell('printf "%s" "$#"', '["a", 1]')))"),
              R"({"status":0,"stderr":"","stdout":"0"})");
    // $$ is the shell's own process id, so it kills itself and leaves no exit status to report.
    auto killed = nlohmann::json::parse(logged("__n.log(__n.shell('kill -9 $$', '[]'))"));
    EXPECT_EQ(killed["status"], -1);
}

TEST_F(ScriptTest, PromptsGoThroughTheHost) {
    host_->on_prompt = [] {
        return std::optional<PromptReply>(PromptReply{.button = "Yes", .fields = {{"name", prompt_text_value("Ann")}}});
    };
    EXPECT_EQ(logged(R"(__n.log(__n.prompt('{"title":"T","buttons":[{"label":"Yes"}]}')))"),
              R"({"button":"Yes","fields":{"name":"Ann"}})");
    ASSERT_EQ(host_->prompts.size(), 1u);
    EXPECT_EQ(host_->prompts[0].title, "T");
    // A prompt description that does not read shows nothing.
    EXPECT_EQ(logged("__n.log(String(__n.prompt('{')))"), "undefined");
    // The count is still 1, so the malformed description never reached the host.
    EXPECT_EQ(host_->prompts.size(), 1u);
    host_->on_prompt = nullptr;
    EXPECT_EQ(logged(R"(__n.log(String(__n.prompt('{"title":"T"}'))))"), "undefined");
}

TEST_F(ScriptTest, MarkdownTooLargeToConvertComesBackAsItIs) {
    // `t` is one byte over the limit, `t.slice(1)` exactly at it.
    const std::string code = "const t = '*' + 'a'.repeat(" + std::to_string(MARKDOWN_TEXT_LIMIT - 1) + ") + '*';"
                             "__n.log(String(__n.markdown(t) === t));"
                             "__n.log(__n.markdown(t.slice(1)).slice(0, 4));";
    RunState state = state_for(draft_with("text"));
    ScriptOutcome outcome = run(code, state);
    EXPECT_EQ(outcome.log, (std::vector<std::string>{"true", "<p>a"})) << outcome.failure.value_or("");
}

TEST_F(ScriptTest, PasteboardUrlsMarkdownAndIdentity) {
    pasteboard_->write_text("pasted");
    std::string code = R"(
        __n.log(__n.getClipboard()); __n.setClipboard('set');
        __n.log(String(__n.openUrl('https://example.com/')));
        __n.log(__n.markdown('# Hi'));
        __n.log([__n.version(), __n.platform(), __n.title('# T\nb'), __n.body('# T\nb'), __n.newUuid().length].join('|'));
        __n.log(__n.http('not json'));
        __n.log(__n.kova('hello'));
    )";
    // Points at a file that does not exist, so the kova call fails the same way on any machine. It
    // must be set before the run.
    ASSERT_TRUE(set_setting(*store_, "kova_path", (dir_.path() / "no-kova").string()));
    RunState state = state_for(draft_with("text"));
    ScriptOutcome outcome = run(code, state);
    // The checks below index up to 5, so a script that stopped early has to end the test here.
    ASSERT_EQ(outcome.log.size(), 6u) << outcome.failure.value_or("");
    EXPECT_EQ(outcome.log[0], "pasted");
    EXPECT_EQ(pasteboard_->read_text().text, "set");
    EXPECT_EQ(outcome.log[1], "true");
    EXPECT_EQ(opener_->opened(), std::vector<std::string>{"https://example.com/"});
    EXPECT_EQ(outcome.log[2], "<h1>Hi</h1>\n");
    // 36 is the length of a UUID in text form: 32 hex digits and 4 hyphens.
    EXPECT_EQ(outcome.log[3], "1.0.0|macos|T|b|36");
    auto response = nlohmann::json::parse(outcome.log[4]);
    // A request that cannot be read gives a response marked as failed and does not throw, so the
    // script goes on to its next line.
    EXPECT_EQ(response["success"], false);
    EXPECT_FALSE(response["error"].get<std::string>().empty());
    EXPECT_TRUE(outcome.log[5].starts_with("Kova error: ")) << outcome.log[5];
}

}  // namespace
}  // namespace quillery::testing
