/*
 * Checks how settings are written to the settings table and read back, on the store of the Library
 * fixture. Single values go through set_setting and get_setting. The whole record goes through
 * save_settings and load_settings, which keep it as one JSON text under a single key, so a test
 * can plant raw text with the first pair and see what the second makes of it. One test also
 * watches data_version, the number by which a connection notices that another one has written.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "library_fixture.hpp"
#include "store/settings_store.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::ok;
using quillery::testing::Library;

TEST_F(Library, SettingKeysAreUpsertedText) {
    EXPECT_FALSE(ok(get_setting(*store, "never set")));
    ASSERT_TRUE(set_setting(*store, SETTING_THEME, "dark"));
    ASSERT_TRUE(set_setting(*store, SETTING_THEME, "vsc:x/y"));
    EXPECT_EQ(ok(get_setting(*store, SETTING_THEME)), "vsc:x/y");
    EXPECT_EQ(count("SELECT count(*) FROM settings WHERE key = 'theme'"), 1);
    ASSERT_TRUE(set_setting(*store, SETTING_DEFAULTS_INSTALLED, ""));
    EXPECT_EQ(ok(get_setting(*store, SETTING_DEFAULTS_INSTALLED)), "");
    // The explicit lengths carry the NUL bytes into key and value. If either were cut at its first
    // NUL, this row would be stored under "k", which the lookup after it shows to be absent.
    ASSERT_TRUE(set_setting(*store, std::string_view("k\0y", 3), std::string_view("v\0", 2)));
    EXPECT_EQ(ok(get_setting(*store, std::string_view("k\0y", 3))), std::string("v\0", 2));
    EXPECT_FALSE(ok(get_setting(*store, "k")));
    // The lone byte e9 is not valid UTF-8. Writing accepts it, and reading then gives no value.
    ASSERT_TRUE(set_setting(*store, "latin1", "caf\xe9"));
    EXPECT_FALSE(ok(get_setting(*store, "latin1")));
    // A value that is not text reads as absent.
    ASSERT_TRUE(store->run("INSERT INTO settings(key, value) VALUES ('blob', x'3132')"));
    EXPECT_FALSE(ok(get_setting(*store, "blob")));
}

TEST_F(Library, SavingTheDefaultSettingsStoresTheFullText) {
    save_settings(*store, default_settings());
    // The exact text fixes field names, their order and the number format: whole floats keep their
    // ".0" and empty strings are written out. A changed default or a new field has to be entered
    // here too.
    EXPECT_EQ(ok(get_setting(*store, "ui_settings")),
              "{\"font_size\":15.0,\"mono\":false,\"line_height\":1.5,\"max_width\":760.0,\"typewriter\":false,"
              "\"auto_pair\":true,\"continue_lists\":true,\"tab\":\"\\t\",\"default_syntax\":\"markdown\","
              "\"new_draft_after\":10,\"list_preview\":true,\"list_tags\":true,\"list_dates\":true,\"trash_days\":30,"
              "\"backups_keep\":30,\"sync_folder\":\"\",\"sync_minutes\":2,\"hotkey\":true,"
              "\"hotkey_combo\":\"super+shift+Digit2\",\"show_list\":true,\"show_actions\":true,"
              "\"show_action_bar\":true,\"view\":\"edit\",\"zoom\":1.0,\"list_width\":300.0,\"actions_width\":240.0,"
              "\"highlight_line\":false,\"line_numbers\":true,\"action_group\":\"\",\"action_bar_group\":\"\"}");
    EXPECT_EQ(load_settings(*store), default_settings());

    // Values away from the defaults, since a load that merely fell back to them would pass the
    // check above.
    Settings s;
    s.zoom = 5.0f;
    s.view = EditorView::Split;
    save_settings(*store, s);
    EXPECT_EQ(load_settings(*store), s);
}

TEST_F(Library, SettingsThatFailToReadGiveTheWholeDefaultRecord) {
    EXPECT_EQ(load_settings(*store), default_settings());
    // The font_size of 18 in the faulty objects shows that the fallback is whole: after a repeated
    // key, a null, a misspelt view or trailing text, even the field that was readable returns to
    // its default.
    for (const char* text : {"", "{}", R"({"font_size":18,"mono":true,"mono":false})", R"({"font_size":18,"tab":null})",
                             R"({"font_size":18,"view":"Split"})", R"({"font_size":18} x)", "[18,true,1.5,760,false,"
                             "true,true,\"\",\"\",1,true,true,true,1,1,\"\",1,true,\"\",true,true,true,\"edit\",1,1,1,"
                             "false,true,\"\",\"\",0]"}) {
        ASSERT_TRUE(set_setting(*store, SETTING_UI_SETTINGS, text));
        EXPECT_EQ(load_settings(*store), default_settings()) << text;
    }
    // White space around the object and unknown keys, even with nested values, are no failure;
    // fields that are not named keep their defaults.
    ASSERT_TRUE(set_setting(*store, SETTING_UI_SETTINGS, " {\"font_size\":18,\"extra\":[{}]}\n"));
    Settings expected;
    expected.font_size = 18.0f;
    EXPECT_EQ(load_settings(*store), expected);
}

TEST_F(Library, DataVersionMovesOnlyForOtherConnections) {
    const auto start = ok(store->data_version());
    ASSERT_TRUE(set_setting(*store, "own", "1"));
    save_settings(*store, default_settings());
    EXPECT_EQ(ok(store->data_version()), start);

    auto other = open_store();
    ASSERT_TRUE(other);
    ASSERT_TRUE(set_setting(*other, "theirs", "1"));
    const auto after = ok(store->data_version());
    EXPECT_NE(after, start);
    ASSERT_TRUE(set_setting(*store, "own", "2"));
    EXPECT_EQ(ok(store->data_version()), after);
}

// One float beyond the float range must not cost every other setting.
TEST_F(Library, AFloatBeyondTheRangeKeepsTheOtherSettings) {
    // 1e39 lies above the largest float, about 3.4e38, and is read as that largest float.
    ASSERT_TRUE(set_setting(*store, SETTING_UI_SETTINGS, R"({"font_size":1e39,"mono":true,"trash_days":7})"));
    Settings loaded = load_settings(*store);
    EXPECT_TRUE(loaded.mono);
    EXPECT_EQ(loaded.trash_days, 7u);
    EXPECT_EQ(loaded.font_size, std::numeric_limits<float>::max());
    // JSON has no infinity. Written as null it would make the next load drop the whole record, so
    // only zoom may return to its default.
    loaded.zoom = std::numeric_limits<float>::infinity();
    save_settings(*store, loaded);
    const auto text = ok(get_setting(*store, SETTING_UI_SETTINGS));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("null"), std::string::npos) << *text;
    Settings expected = loaded;
    expected.zoom = default_settings().zoom;
    EXPECT_EQ(load_settings(*store), expected);
}
