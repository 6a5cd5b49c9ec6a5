/*
 * Runs the host of the themes window frame by frame with a false drawing function and a false
 * fetch. Each frame hands the host a set of requests, as if the user had clicked, and the host
 * changes the app, the stored settings and the window's state. A fetch starts in one frame and its
 * answer is taken in a later one, so the tests send through the kept sender and then draw another
 * frame. The last tests cover loading at start-up and the window's width.
 */
#include "app/themes_host.hpp"

#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "store/settings_store.hpp"
#include "theme/gallery.hpp"
#include "theme/installed_themes.hpp"
#include "theme/theme_url.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

// A theme's id() joins slug and id with a slash, so theme("pub.ext", "dark") is "pub.ext/dark",
// the form used in requests and settings.
VscTheme theme(std::string slug, std::string id, std::string name = "Mine") {
    return VscTheme{.slug = std::move(slug),
                    .theme = std::move(id),
                    .name = std::move(name),
                    .colors = {{"editorBackground", "#2e4a7d"}}};
}

// The window's host with a fake fetch: the test holds the sending end and
// answers when it likes, and a drawing function that reports what the test
// says it should.
class ThemesHost : public AppTest {
protected:
    // Makes themes.test the only accepted theme site. The override is global, so TearDown has to
    // take it back or it would leak into later tests.
    void SetUp() override { test_set_theme_site(ThemeSiteForTests{.host = "themes.test"}); }
    void TearDown() override { test_set_theme_site(std::nullopt); }

    // One frame with these reports.
    void frame(ThemesWindowRequests requests = {}, bool open = true, bool escape = false) {
        host_themes_window(
            app(),
            [&](App&, ThemesWindowState&) { return ThemesWindowFrame{std::move(requests), open, escape}; },
            [this](std::string address, Sender<ThemeFetchResult> results) {
                // Refuses before keeping anything: neither the address nor the sender is recorded,
                // as when a fetch could not be started.
                if (!fetch_starts) return false;
                fetched.push_back(std::move(address));
                // Keeps the sending end alive. The host sees the fetch as running until something
                // is sent or this is dropped.
                sender = std::move(results);
                return true;
            });
    }
    // Valid only while the window is open, since closing it clears the state this dereferences.
    ThemesWindowState& state() { return *app().windows.themes_window_state; }
    std::optional<std::string> setting(std::string_view key) { return ok(get_setting(*app().store, key)); }
    // Types an address and presses Enter in it.
    void add(std::string address) {
        state().address = std::move(address);
        frame(ThemesWindowRequests{.add = true});
    }

    bool fetch_starts = true;
    std::vector<std::string> fetched;
    // Holds the sender of the latest fetch; resetting it closes the channel without an answer.
    std::optional<Sender<ThemeFetchResult>> sender;
};

TEST_F(ThemesHost, RemovingTheChosenDarkModeThemeFallsBackEverywhere) {
    App& a = app();
    const VscTheme mine = theme("pub.ext", "dark");
    const VscTheme other = theme("pub.ext", "light");
    a.installed_themes = {mine, other};
    save_installed_themes(*a.store, a.installed_themes);
    save_theme_choice(a, mine);
    // Index 1 is the theme for dark mode and index 0 the one for light mode.
    save_mode_theme(a, 1, mine);
    save_mode_theme(a, 0, other);
    open_themes_window(a);
    // Cleared so that the check below proves the removal itself asks for the theme to be rebuilt.
    a.theme_dirty = false;

    // One request has to clear four places: the installed list, its stored copy, the overall
    // choice and the dark mode slot. The light mode slot holds another theme of the same slug and
    // must stay, so matching goes by the full id.
    frame(ThemesWindowRequests{.remove = "pub.ext/dark"});

    EXPECT_EQ(a.installed_themes, std::vector<VscTheme>{other});
    EXPECT_EQ(load_installed_themes(*a.store), std::vector<VscTheme>{other});
    EXPECT_EQ(a.theme_choice, ThemeChoice::System);
    EXPECT_FALSE(a.custom_theme);
    EXPECT_FALSE(a.mode_themes[1]);
    EXPECT_EQ(a.mode_themes[0], other);
    EXPECT_TRUE(a.theme_dirty);
    EXPECT_EQ(setting(THEME_CHOICE_KEY), "system");
    EXPECT_EQ(setting(DARK_MODE_THEME_KEY), "");
    EXPECT_EQ(setting(LIGHT_MODE_THEME_KEY), "pub.ext/light");
}

TEST_F(ThemesHost, BuiltInCardsClearTheCustomThemeAndStoreTheirName) {
    App& a = app();
    save_theme_choice(a, theme("pub.ext", "dark"));
    open_themes_window(a);
    frame(ThemesWindowRequests{.builtin = ThemeChoice::Dark});
    EXPECT_EQ(a.theme_choice, ThemeChoice::Dark);
    EXPECT_FALSE(a.custom_theme);
    EXPECT_EQ(setting(THEME_CHOICE_KEY), "dark");
    EXPECT_EQ(custom_theme_id(a), std::nullopt);

    frame(ThemesWindowRequests{.builtin = ThemeChoice::Custom});  // never a VS Code theme
    EXPECT_EQ(a.theme_choice, ThemeChoice::System);
    EXPECT_EQ(setting(THEME_CHOICE_KEY), "system");

    const VscTheme gallery = builtin_gallery().front();
    // A chosen theme is stored as vsc: followed by its id, unlike the built-in choices, which are
    // stored by plain name.
    frame(ThemesWindowRequests{.select = gallery});
    EXPECT_EQ(custom_theme_id(a), gallery.id());
    EXPECT_EQ(setting(THEME_CHOICE_KEY), "vsc:" + gallery.id());
    EXPECT_TRUE(a.installed_themes.empty()) << "choosing a gallery theme does not install it";
}

TEST_F(ThemesHost, AFetchedThemeReplacesItsInstalledCopiesAndBecomesTheChoice) {
    App& a = app();
    // Two copies share the id pub.ext/dark. The fetched theme removes both and is added at the
    // end, which leaves a.b/c first and the new one second.
    a.installed_themes = {theme("pub.ext", "dark", "Old"), theme("a.b", "c"), theme("pub.ext", "dark", "Older")};
    open_themes_window(a);
    add("  themes.test/e/pub.ext/dark  ");
    ASSERT_EQ(fetched, std::vector<std::string>{"https://themes.test/e/pub.ext/dark"});
    EXPECT_TRUE(state().fetch);

    // Escape and the close button while the fetch runs leave the window open,
    // and another add is ignored.
    frame({}, true, true);
    frame(ThemesWindowRequests{.add = true}, false, false);
    ASSERT_TRUE(a.windows.themes_window_state);
    EXPECT_EQ(fetched.size(), 1u);

    // The answer waits in the channel until the next frame reads it, so the checks come after
    // another frame().
    ASSERT_TRUE(sender->send(theme("pub.ext", "dark", "New")));
    frame();
    EXPECT_FALSE(state().fetch);
    EXPECT_EQ(state().address, "");
    EXPECT_EQ(state().error, std::nullopt);
    ASSERT_EQ(a.installed_themes.size(), 2u);
    EXPECT_EQ(a.installed_themes[0].id(), "a.b/c");
    EXPECT_EQ(a.installed_themes[1].name, "New");
    EXPECT_EQ(load_installed_themes(*a.store), a.installed_themes);
    EXPECT_EQ(custom_theme_id(a), "pub.ext/dark");
    EXPECT_EQ(setting(THEME_CHOICE_KEY), "vsc:pub.ext/dark");
    ASSERT_FALSE(a.toasts.empty());
    EXPECT_EQ(a.toasts.back().text, "Theme: New");
    EXPECT_EQ(a.toasts.back().kind, ToastKind::Success);

    // Now Escape closes it, and it opens afresh.
    frame({}, true, true);
    EXPECT_FALSE(a.windows.themes_window_state);
}

TEST_F(ThemesHost, AFetchedGalleryThemeIsChosenNotInstalledAndItsStaleCopiesGoForGood) {
    App& a = app();
    VscTheme gallery = builtin_gallery().back();
    // Same id as the gallery theme but another name, as an outdated installed copy would have.
    VscTheme stale = gallery;
    stale.name = "Stale copy";
    a.installed_themes = {stale};
    // Stored as well as set in memory, so that the load below can show the copy was removed from
    // the library too.
    save_installed_themes(*a.store, a.installed_themes);
    open_themes_window(a);
    add(*theme_page_address(gallery));
    ASSERT_TRUE(sender->send(gallery));
    frame();

    EXPECT_TRUE(a.installed_themes.empty());
    EXPECT_TRUE(load_installed_themes(*a.store).empty()) << "the removal is stored";
    EXPECT_EQ(custom_theme_id(a), gallery.id());
    EXPECT_EQ(a.toasts.back().text, "Theme: " + gallery.name);
}

TEST_F(ThemesHost, AddressesThatNeverStartAFetch) {
    App& a = app();
    open_themes_window(a);
    // A blank address is ignored without an error; an address on another site gets one. Neither
    // reaches the fetch.
    add("   ");
    EXPECT_TRUE(fetched.empty());
    EXPECT_EQ(state().error, std::nullopt);

    add("https://elsewhere.test/e/pub.ext");
    EXPECT_TRUE(fetched.empty());
    EXPECT_EQ(state().error, "Only themes from themes.test can be added");

    // The address is valid this time, so only the failed start can cause the error, and no fetch
    // may be left marked as running.
    fetch_starts = false;
    add("themes.test/e/pub.ext");
    EXPECT_FALSE(state().fetch);
    EXPECT_EQ(state().error, "Couldn't start the theme fetch");
    frame({}, true, true);
    EXPECT_FALSE(a.windows.themes_window_state) << "no fetch runs: Escape closes";
}

TEST_F(ThemesHost, FetchErrorsAndAFetchThatEndsWithoutAnAnswer) {
    App& a = app();
    open_themes_window(a);
    add("themes.test/e/pub.ext");
    ASSERT_TRUE(sender->send(std::string("Couldn't reach themes.test: refused")));
    frame();
    EXPECT_EQ(state().error, "Couldn't reach themes.test: refused");
    EXPECT_EQ(state().address, "themes.test/e/pub.ext") << "the address stays for another try";
    EXPECT_FALSE(state().fetch);

    add("themes.test/e/pub.ext");
    // A new attempt clears the error of the last one at once, before an answer arrives.
    EXPECT_EQ(state().error, std::nullopt);
    frame();
    EXPECT_TRUE(state().fetch) << "nothing sent yet: still running";
    // Drops the sending end without an answer. The host must notice the closed channel, or the
    // window would wait for good and refuse to close.
    sender.reset();
    frame();
    EXPECT_FALSE(state().fetch);
    EXPECT_EQ(state().error, "The theme fetch ended without an answer");
    EXPECT_TRUE(a.installed_themes.empty());
}

TEST_F(ThemesHost, StartUpReadsTheChoiceAndThePerAppearanceThemes) {
    App& a = app();
    const VscTheme mine = theme("pub.ext", "dark");
    save_installed_themes(*a.store, {mine});
    ASSERT_TRUE(set_setting(*a.store, THEME_CHOICE_KEY, "vsc:pub.ext/dark"));
    // The saved ids are looked up among both kinds of theme: the choice is an installed theme, the
    // dark mode one comes from the gallery. The light mode id is in neither, so that slot stays
    // empty.
    ASSERT_TRUE(set_setting(*a.store, DARK_MODE_THEME_KEY, builtin_gallery()[0].id()));
    ASSERT_TRUE(set_setting(*a.store, LIGHT_MODE_THEME_KEY, "gone.theme/x"));
    a.theme_dirty = false;
    load_themes(a);
    EXPECT_EQ(a.installed_themes, std::vector<VscTheme>{mine});
    EXPECT_EQ(a.theme_choice, ThemeChoice::Custom);
    EXPECT_EQ(a.custom_theme, mine);
    EXPECT_EQ(a.mode_themes[1], builtin_gallery()[0]);
    EXPECT_FALSE(a.mode_themes[0]);
    EXPECT_TRUE(a.theme_dirty);
}

TEST(ThemesWindowWidth, ClampedContentWidthLessTheMargin) {
    // The width does not follow the window in step: 600 gives 544, while 1280 gives only 643 and
    // 300 still gives 260.
    EXPECT_EQ(themes_window_width(1280), 643);
    EXPECT_EQ(themes_window_width(600), 544);
    EXPECT_EQ(themes_window_width(300), 260);
}

}  // namespace
