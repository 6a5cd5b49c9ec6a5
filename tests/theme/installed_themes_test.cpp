/*
 * Checks installed themes from their JSON form up to the settings that choose one. A theme is
 * written and read as a strict record, a stored list is read entry by entry, and loading and
 * saving go through a settings store. Saving looks at the text already stored, so a value that did
 * not read in full is backed up before it is replaced. The last tests resolve stored ids against
 * the installed themes and then the gallery.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/json_record.hpp"
#include "store/settings_store.hpp"
#include "store/store.hpp"
#include "support/read_ok.hpp"
#include "support/temp_dir.hpp"
#include "theme/gallery.hpp"
#include "theme/installed_themes.hpp"
#include "theme/vsc_theme_json.hpp"

using namespace quillery;
using quillery::testing::ok;
using quillery::testing::TempDir;

namespace {

// The defaults give the id "pub.ext/dark" that later tests look up. Other arguments make a theme
// with a different id. The colours are listed out of key order on purpose of the writing test
// below, which expects them sorted.
VscTheme sample(std::string slug = "pub.ext", std::string theme = "dark") {
    return VscTheme{.slug = std::move(slug),
                    .theme = std::move(theme),
                    .name = "Dark",
                    .extension = "Ext",
                    .publisher = "Pub",
                    .colors = {{"editorForeground", "#ffffff"}, {"editorBackground", "#2e4a7d"}}};
}

TEST(VscThemeJson, WritesTheFieldsInOrderAndTheColoursByKey) {
    EXPECT_EQ(record_text(sample()),
              R"({"slug":"pub.ext","theme":"dark","name":"Dark","extension":"Ext","publisher":"Pub",)"
              R"("colors":{"editorBackground":"#2e4a7d","editorForeground":"#ffffff"}})");
    // Reading back what was written must give an equal theme, so no field is lost on the way.
    EXPECT_EQ(ok(read_json_text<VscTheme>(record_text(sample()))), sample());
}

TEST(VscThemeJson, ReadsByTheStrictRecordRules) {
    // Unknown keys are ignored; the display names default to "".
    auto read = read_json_text<VscTheme>(R"({"slug":"a.b","theme":"t","name":"N","colors":{},"extra":[1]})");
    // The reads below dereference the result, so a failed read has to stop the test here.
    ASSERT_TRUE(read) << read.error().long_form();
    EXPECT_EQ(read->extension, "");
    EXPECT_EQ(read->publisher, "");

    struct Case {
        const char* text;
        const char* message;
    };
    // Each text breaks one rule: a required field is missing, a field is repeated, a colour is not
    // a string, or a colour key is repeated.
    const Case cases[] = {
        {R"({"slug":"a.b","theme":"t","name":"N"})", "missing field `colors`"},
        {R"({"slug":"a.b","slug":"c.d","theme":"t","name":"N","colors":{}})", "duplicate field `slug`"},
        {R"({"slug":"a.b","theme":"t","name":"N","colors":{"k":5}})", "invalid type: integer `5`, expected a string"},
        {R"({"slug":"a.b","theme":"t","name":"N","colors":{"k":"#fff","k":"#000"}})", "duplicate key `k`"},
    };
    for (const Case& c : cases) {
        auto r = read_json_text<VscTheme>(c.text);
        ASSERT_FALSE(r) << c.text;
        // Only the start of the message is compared, so text that follows it may vary.
        EXPECT_TRUE(r.error().message().starts_with(c.message)) << r.error().message();
    }
}

// The publisher is shown only next to an extension name. With the extension empty the label falls
// back to the slug, even though a publisher is set.
TEST(ThemeLabel, ExtensionByPublisherThenExtensionThenSlug) {
    VscTheme t = sample();
    EXPECT_EQ(theme_label(t), "Ext by Pub");
    t.publisher = "";
    EXPECT_EQ(theme_label(t), "Ext");
    t.publisher = "Pub";
    t.extension = "";
    EXPECT_EQ(theme_label(t), "pub.ext");
}

TEST(InstalledThemes, UnreadableTextGivesNoThemesAndABadEntryCostsOnlyItself) {
    const std::string valid = record_text(sample());
    struct Case {
        std::string text;
        std::size_t themes;
        // True only when the whole text was read without loss. An empty array is clean with 0
        // themes, while an empty text is not.
        bool clean;
    };
    // Broken JSON around the entries costs the whole list: the text cut short after a valid theme
    // gives 0. A bad entry in a well-formed array costs only itself, so the last case keeps the 2
    // themes around it and is merely not clean.
    const Case cases[] = {
        {"[]", 0, true},
        {" [ " + valid + " ] ", 1, true},
        {"", 0, false},
        {"{", 0, false},
        {valid, 0, false},                  // an object, not an array
        {"[" + valid + ",", 0, false},      // cut short
        {"[" + valid + "] x", 0, false},    // trailing text
        {R"([{"slug":"a.b","theme":"t","name":"N"}])", 0, false},
        {"[" + valid + R"(,{"slug":"x.y","slug":"x.y","theme":"t","name":"N","colors":{}},)" +
             record_text(sample("pub.ext", "light")) + "]",
         2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const InstalledThemesText read = read_installed_themes(c.text);
        EXPECT_EQ(read.themes.size(), c.themes);
        EXPECT_EQ(read.clean, c.clean);
    }
    // Deep nesting fails cleanly rather than running out of stack.
    EXPECT_TRUE(read_installed_themes(std::string(100000, '[')).themes.empty());
}

// Gives each test its own database. The directory is declared before the store because the store's
// path comes from it, and members are destroyed in reverse order, so the store goes first.
class InstalledThemesStore : public ::testing::Test {
protected:
    TempDir dir;
    Store store = std::move(*open_store_at(dir.path() / "drafts.sqlite"));

    // Returns nullopt for a key that was not set, which the tests tell apart from a stored empty
    // string.
    std::optional<std::string> setting(std::string_view key) { return ok(get_setting(store, key)); }
};

TEST_F(InstalledThemesStore, SavingOverAnEntryThatDidNotReadKeepsTheRawTextAsABackup) {
    // The second entry repeats a field and so does not read. The stored text is therefore not
    // clean, though its first theme loads.
    const std::string stored = "[" + record_text(sample()) + R"(,{"slug":"x.y","slug":"x.y"}])";
    ASSERT_TRUE(set_setting(store, INSTALLED_THEMES_KEY, stored));

    std::vector<VscTheme> installed = load_installed_themes(store);
    ASSERT_EQ(installed, std::vector<VscTheme>{sample()});
    installed.push_back(sample("new.one", "t"));
    save_installed_themes(store, installed);

    // The backup is the earlier text byte for byte, with the entry that would otherwise be lost by
    // this save.
    EXPECT_EQ(setting(INSTALLED_THEMES_BACKUP_KEY), stored);
    EXPECT_EQ(load_installed_themes(store), installed);
    EXPECT_EQ(setting(INSTALLED_THEMES_KEY), installed_themes_text(installed));

    // A clean value is replaced without touching the backup.
    save_installed_themes(store, {});
    // The save before this replaced a list that read cleanly. Had it written a backup as well, the
    // rescued text would be gone.
    EXPECT_EQ(setting(INSTALLED_THEMES_BACKUP_KEY), stored);
    EXPECT_EQ(setting(INSTALLED_THEMES_KEY), "[]");
}

// Blank text does not count as a clean read, yet it holds nothing to rescue, so saving over it
// writes no backup. The same goes for a first save with no value stored.
TEST_F(InstalledThemesStore, NothingStoredOrBlankNeedsNoBackup) {
    save_installed_themes(store, {sample()});
    EXPECT_EQ(setting(INSTALLED_THEMES_BACKUP_KEY), std::nullopt);
    ASSERT_TRUE(set_setting(store, INSTALLED_THEMES_KEY, ""));
    EXPECT_TRUE(load_installed_themes(store).empty());
    save_installed_themes(store, {sample()});
    EXPECT_EQ(setting(INSTALLED_THEMES_BACKUP_KEY), std::nullopt);
}

TEST(FindTheme, InstalledFirstThenTheGallery) {
    // front() on an empty vector is undefined, so the test must stop here if there are no themes.
    ASSERT_FALSE(builtin_gallery().empty());
    const VscTheme gallery_first = builtin_gallery().front();
    // Only the name is changed, so the copy keeps the gallery theme's id and the lookup has to
    // choose between the two.
    VscTheme shadow = gallery_first;
    shadow.name = "My copy";

    EXPECT_EQ(find_theme({}, gallery_first.id()), gallery_first);
    EXPECT_EQ(find_theme({shadow}, gallery_first.id())->name, "My copy");
    EXPECT_EQ(find_theme({sample()}, "pub.ext/dark"), sample());
    // Both halves of the id must match in full. "pub.ex/tdark" has the right letters with the
    // slash moved, and "pub.ext/darker" merely starts with a valid id.
    for (const char* id : {"", "pub.ext", "pub.ext/", "pub.ext/darker", "pub.ex/tdark", "/dark"}) {
        EXPECT_EQ(find_theme({sample()}, id), std::nullopt) << id;
    }
}

TEST_F(InstalledThemesStore, TheStoredChoiceAndThePerAppearanceThemes) {
    const std::vector<VscTheme> installed{sample()};
    const std::string gallery_id = builtin_gallery().back().id();
    struct Case {
        std::optional<std::string> value;
        ThemeChoice choice;
        std::string custom_id;
    };
    // The words are case-sensitive, so "Dark" falls back to System. A "vsc:" value names a theme
    // by id and becomes Custom only if that theme is found. An id that matches nothing gives
    // System as well.
    const Case cases[] = {
        {std::nullopt, ThemeChoice::System, ""},
        {"dark", ThemeChoice::Dark, ""},
        {"light", ThemeChoice::Light, ""},
        {"Dark", ThemeChoice::System, ""},
        {"system", ThemeChoice::System, ""},
        {"vsc:pub.ext/dark", ThemeChoice::Custom, "pub.ext/dark"},
        {"vsc:" + gallery_id, ThemeChoice::Custom, gallery_id},
        {"vsc:nobody.has/this", ThemeChoice::System, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("(none)"));
        // The case without a value relies on running first: later cases overwrite the setting and
        // nothing removes it again.
        if (c.value) {
            ASSERT_TRUE(set_setting(store, THEME_CHOICE_KEY, *c.value));
        }
        const StoredThemeChoice read = load_theme_choice(store, installed);
        EXPECT_EQ(read.choice, c.choice);
        // An empty id stands for no custom theme, so the fixed choices are also checked not to
        // carry one.
        EXPECT_EQ(read.custom ? read.custom->id() : "", c.custom_id);
    }

    EXPECT_EQ(load_mode_theme(store, installed, DARK_MODE_THEME_KEY), std::nullopt);
    ASSERT_TRUE(set_setting(store, DARK_MODE_THEME_KEY, "pub.ext/dark"));
    EXPECT_EQ(load_mode_theme(store, installed, DARK_MODE_THEME_KEY), sample());
    // This id belongs to no installed or gallery theme, as after a removal. The result is no
    // theme, the same as for the empty value below.
    ASSERT_TRUE(set_setting(store, LIGHT_MODE_THEME_KEY, "removed.theme/x"));
    EXPECT_EQ(load_mode_theme(store, installed, LIGHT_MODE_THEME_KEY), std::nullopt);
    ASSERT_TRUE(set_setting(store, LIGHT_MODE_THEME_KEY, ""));
    EXPECT_EQ(load_mode_theme(store, installed, LIGHT_MODE_THEME_KEY), std::nullopt);
}

}  // namespace
