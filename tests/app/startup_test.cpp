/*
 * Starts the application through new_app against a temporary library and checks what it made of
 * the stored settings: theme, zoom, hotkey, last draft, backups and the purge of the trash. The
 * fixture tests write settings and drafts through a second connection, other(), and then call
 * start(), so the order is write first, start second. The fake window and the recorded hotkey
 * combos show what reached the outside. One test without the fixture covers a library that cannot
 * be opened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "app/app.hpp"
#include "app/startup.hpp"
#include "app_fixture.hpp"
#include "base/time.hpp"
#include "store/draft_store.hpp"
#include "store/settings_store.hpp"
#include "support/env_scope.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

// Gives each test its own data folder and a stored settings record without backups. A test that
// saves its own Settings replaces that record, so it should begin from quiet() to keep the backup
// off.
class StartupTest : public AppTest {
protected:
    // The daily backup and every other file of the data folder stay in the test's folder.
    EnvScope data_dir{"QUILLERY_DATA_DIR", library().parent_path().string()};

    // Settings without the daily backup, whose detached worker could outlive the test's folder.
    static Settings quiet() {
        Settings settings;
        settings.backups_keep = 0;
        return settings;
    }
    void SetUp() override { save_settings(other(), quiet()); }

    // Settings written before the window starts, as an earlier run left them.
    void set(std::string_view key, std::string_view value) { ASSERT_TRUE(set_setting(other(), key, value)); }

    // Starts the app on the fixture's library. A failed start is recorded with its long error text
    // and gives null, so a test can stop with ASSERT_TRUE before it uses the pointer.
    std::unique_ptr<App> start() {
        const StartupHost host{
            .clock = clock,
            .window = window,
            .waker = nullptr,
            .library = library(),
            .rendezvous = library().parent_path() / "ipc.json",
            .register_hotkey = [this](std::string_view combo, std::shared_ptr<std::atomic<bool>>) {
                hotkey_combos.emplace_back(combo);
                // A non-null handle is enough: the hotkey test looks only at whether app->hotkey
                // is set.
                return std::make_shared<int>(0);
            },
            .wall_clock = [this] { return wall_now; },
        };
        auto app = new_app(host);
        EXPECT_TRUE(app) << app.error().long_form();
        return app ? std::move(*app) : nullptr;
    }

    std::vector<std::string> hotkey_combos;
    // The host's wall clock reads this member at each call. It is fixed, in milliseconds, so that
    // the last_seen values can be placed an exact time before it.
    std::int64_t wall_now = 1'800'000'000'000;
};

TEST_F(StartupTest, ThemeChoiceFromTheSetting) {
    // Names match in their exact letter case, so "Dark" falls back to System while "dark" is Dark.
    // A vsc: value that names no known theme also gives System and leaves no custom theme behind.
    const struct {
        const char* value;
        ThemeChoice choice;
    } cases[] = {
        {"vsc:", ThemeChoice::System},
        {"vsc:no-such-theme", ThemeChoice::System},
        {"Dark", ThemeChoice::System},
        {"dark", ThemeChoice::Dark},
        {"light", ThemeChoice::Light},
        {"system", ThemeChoice::System},
    };
    // Each round starts a new app on the same library; the earlier one is destroyed at the end of
    // its round.
    for (const auto& c : cases) {
        set("theme", c.value);
        auto app = start();
        ASSERT_TRUE(app);
        EXPECT_EQ(app->theme_choice, c.choice) << c.value;
        EXPECT_FALSE(app->custom_theme) << c.value;
    }
}

TEST_F(StartupTest, ZoomIsClampedForTheWindowButTheRecordKeepsItsValue) {
    Settings settings = quiet();
    settings.zoom = 5.0f;
    save_settings(other(), settings);
    auto app = start();
    ASSERT_TRUE(app);
    // The stored 5.0 reaches the window as 2.0, while the settings record keeps 5.0, so a later
    // save does not overwrite the user's value with the clamped one.
    EXPECT_FLOAT_EQ(window.zoom(), 2.0f);
    EXPECT_FLOAT_EQ(app->settings.zoom, 5.0f);
}

TEST_F(StartupTest, SettingsWithTrailingTextAreTheDefaults) {
    set("ui_settings", R"({"zoom": 1.5, "hotkey": false} x)");
    auto app = start();
    ASSERT_TRUE(app);
    // The x after the closing brace spoils the whole record: neither zoom nor hotkey is taken from
    // it. Blank space after the brace, as in the next record, is allowed.
    EXPECT_EQ(app->settings, default_settings());

    set("ui_settings", "{\"zoom\": 1.5, \"hotkey\": false} \t\r\n");
    app = start();
    ASSERT_TRUE(app);
    EXPECT_FLOAT_EQ(app->settings.zoom, 1.5f);
    EXPECT_FALSE(app->settings.hotkey);
}

TEST_F(StartupTest, TheHotkeyIsRegisteredFromTheSettingOnlyWhenOn) {
    Settings settings = quiet();
    settings.hotkey_combo = "ctrl+alt+KeyQ";
    save_settings(other(), settings);
    auto app = start();
    ASSERT_TRUE(app);
    EXPECT_EQ(hotkey_combos, std::vector<std::string>{"ctrl+alt+KeyQ"});
    EXPECT_TRUE(app->hotkey);

    settings.hotkey = false;
    save_settings(other(), settings);
    // The list gathers combos over every start in a test, so it is emptied before the start that
    // should register nothing.
    hotkey_combos.clear();
    app = start();
    EXPECT_TRUE(hotkey_combos.empty());
    EXPECT_FALSE(app->hotkey);
}

// The whole text has to be one number with an optional sign. Both ends of the 64-bit range are
// accepted, and 9223372036854775808, one past the top, is refused instead of clamped.
TEST(ParseLastSeen, SignedDecimalDigitsOnly) {
    EXPECT_EQ(parse_last_seen("1700000000000"), 1700000000000);
    EXPECT_EQ(parse_last_seen("+5"), 5);
    EXPECT_EQ(parse_last_seen("-5"), -5);
    EXPECT_EQ(parse_last_seen("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(parse_last_seen("9223372036854775807"), INT64_MAX);
    for (const char* bad : {"", "+", "-", "1a", " 1", "1 ", "9223372036854775808", "--1", "0x10"})
        EXPECT_FALSE(parse_last_seen(bad)) << bad;
}

// Reopening needs a last_seen that parses, an absence within new_draft_after minutes, and a draft
// that still exists. A limit of 0 switches off the time check but not the parsing: "-5" with 0
// reopens the draft, "+" with 0 does not.
TEST_F(StartupTest, TheLastDraftIsReopenedOnlyWithinTheAbsenceAndWhileItExists) {
    const std::string uuid = stored_draft("Last one");
    set("last_draft", uuid);
    Settings settings = quiet();
    settings.new_draft_after = 10;
    save_settings(other(), settings);

    struct Case {
        std::string last_seen;
        std::uint32_t new_draft_after;
        bool reopened;
    };
    // 9 minutes are 540,000 ms and 11 minutes 660,000 ms, one on each side of the 10-minute limit
    // of 600,000 ms.
    const std::int64_t nine_minutes_ago = wall_now - 9 * 60'000;
    const std::int64_t eleven_minutes_ago = wall_now - 11 * 60'000;
    const Case cases[] = {
        {std::to_string(nine_minutes_ago), 10, true},
        {std::to_string(eleven_minutes_ago), 10, false},
        {"-5", 0, true},
        {"-5", 10, false},
        {"+", 0, false},
        {"-", 0, false},
        {"1a", 0, false},
    };
    for (const auto& c : cases) {
        set("last_seen", c.last_seen);
        settings.new_draft_after = c.new_draft_after;
        save_settings(other(), settings);
        auto app = start();
        ASSERT_TRUE(app);
        EXPECT_EQ(app->draft.uuid == uuid, c.reopened) << c.last_seen << " after " << c.new_draft_after;
    }

    ASSERT_TRUE(delete_draft(other(), uuid));
    set("last_seen", "-5");
    // This pair, "-5" with 0, reopened the draft in the table above, so the deletion is the only
    // thing that can change the outcome.
    settings.new_draft_after = 0;
    save_settings(other(), settings);
    auto app = start();
    ASSERT_TRUE(app);
    EXPECT_NE(app->draft.uuid, uuid) << "a draft deleted meanwhile stays closed";
    // The draft opened instead is new and has no row in the library yet.
    EXPECT_FALSE(app->stored);
}

TEST_F(StartupTest, ThePurgeKeepsADraftTrashedTodayWhateverItsAge) {
    Draft old = new_draft("Old but trashed today");
    old.created_at = old.modified_at = now_ms() - 400 * DAY_MS;
    ASSERT_TRUE(save_draft(other(), old));
    ASSERT_TRUE(modify_draft_set_folder(other(), old.uuid, Folder::Trash));
    // Puts modified_at back to 400 days ago after the move to the trash. The move itself is then
    // the only recent thing about the draft, and a purge that went by modified_at would delete it.
    ASSERT_TRUE(other().run("UPDATE drafts SET modified_at = ? WHERE uuid = ?", old.modified_at, old.uuid));
    auto app = start();
    ASSERT_TRUE(app);
    EXPECT_TRUE(stored(old.uuid));
}

TEST_F(StartupTest, TheIpcServerAnswersAndTheNewDraftHasTheDefaultSyntax) {
    Settings settings = quiet();
    settings.default_syntax = "plain";
    settings.backups_keep = 0;
    save_settings(other(), settings);
    auto app = start();
    ASSERT_TRUE(app);
    EXPECT_TRUE(app->ipc_requests);
    EXPECT_TRUE(std::filesystem::exists(library().parent_path() / "ipc.json"));
    EXPECT_EQ(app->draft.syntax, "plain");
    EXPECT_FALSE(app->stored);
    // The first frame after a start has to build both the list and the theme, so both flags begin
    // set.
    EXPECT_TRUE(app->list_dirty);
    EXPECT_TRUE(app->theme_dirty);
}

TEST_F(StartupTest, TheDailyBackupRunsOnlyWhenBackupsAreKept) {
    stored_draft("Worth a backup");
    Settings settings = quiet();
    settings.backups_keep = 0;
    save_settings(other(), settings);
    const auto backups = library().parent_path() / "Backups";
    {
        auto app = start();
        // The backup runs on a detached worker, so its absence can only be checked after giving it
        // time to appear.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The exists check comes first because is_empty throws on a path that does not exist.
        EXPECT_FALSE(std::filesystem::exists(backups) && !std::filesystem::is_empty(backups));
    }
    settings.backups_keep = 3;
    save_settings(other(), settings);
    auto app = start();
    bool written = false;
    // Polls for up to 200 times 25 ms, 5 seconds, and stops as soon as a file shows up in the
    // folder.
    for (int i = 0; i < 200 && !written; ++i) {
        written = std::filesystem::exists(backups) && !std::filesystem::is_empty(backups);
        if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(written) << "the backup worker wrote today's backup";
}

TEST(Startup, ALibraryThatCannotBeOpenedIsTheOnlyError) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "blocked");
    FakeClock clock;
    FakeWindow window;
    // A folder where the library file should be.
    const StartupHost host{.clock = clock, .window = window, .library = dir.path() / "blocked"};
    EXPECT_FALSE(new_app(host));
}

}  // namespace
