/*
 * Checks the Kova settings tab in both directions. read_kova_tab builds a KovaTab from the stored
 * keys and from files under the home directory, the write functions put the controls' values back
 * into the store, and two more functions turn an outcome into the line shown. A KovaTab is a
 * snapshot, so the tests read it again after each change. HOME points at a temporary directory, so
 * a Kova installed in the real home doesn't affect the results.
 */
#include "app/kova_tab.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "app/app_fixture.hpp"
#include "store/settings_store.hpp"
#include "support/env_scope.hpp"
#include "support/temp_dir.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

class KovaTabTest : public AppTest {
protected:
    KovaTabTest() : home_env("HOME", home.path().native()) {}
    Store& store() { return *app().store; }
    // An absent key gives nullopt, which keeps it apart from one stored as an empty string.
    std::optional<std::string> key(std::string_view name) { return ok(get_setting(store(), name)); }

    // Must stay declared before home_env: members are built in declaration order, and home_env
    // takes its value from this path.
    TempDir home;
    EnvScope home_env;
};

TEST_F(KovaTabTest, StoredKeysReadAsTheTabShowsThem) {
    KovaTab tab = read_kova_tab(store());
    EXPECT_EQ(tab.path, "");
    EXPECT_EQ(tab.permissions, "ask") << "absent means ask";
    EXPECT_FALSE(tab.allow_any_action);
    EXPECT_FALSE(tab.registered);

    struct Case {
        // Only the exact texts "true" and "1" switch it on; "TRUE" and " 1" show that neither case
        // nor spaces are forgiven.
        const char* value;
        bool on;
    } cases[] = {{"true", true}, {"1", true}, {"TRUE", false}, {"yes", false}, {" 1", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(set_setting(store(), "mcp_allow_any_action", c.value));
        EXPECT_EQ(read_kova_tab(store()).allow_any_action, c.on);
    }
    // The default "ask" stands in for an absent key only; an unknown value is passed through.
    ASSERT_TRUE(set_setting(store(), "kova_permissions", "sometimes"));
    EXPECT_EQ(read_kova_tab(store()).permissions, "sometimes") << "shown as stored: no radio is on";
}

TEST_F(KovaTabTest, TheControlsWriteTheirKeys) {
    // Starts from a value that reads as off, so switching on has to replace it.
    ASSERT_TRUE(set_setting(store(), "mcp_allow_any_action", "TRUE"));
    write_allow_any_action(store(), true);
    EXPECT_EQ(key("mcp_allow_any_action"), "1");
    write_allow_any_action(store(), false);
    EXPECT_EQ(key("mcp_allow_any_action"), "0");

    write_kova_path(store(), "/opt/kova");
    write_kova_path(store(), "");
    EXPECT_EQ(key("kova_path"), "") << "the key stays, empty";

    write_kova_permissions(store(), "full");
    EXPECT_EQ(key("kova_permissions"), "full");
}

TEST_F(KovaTabTest, AKovaPathNamingNothingIsNotFoundEvenWithKovaInstalled) {
    const auto installed = home.path() / ".kova" / "bin" / "kova";
    std::filesystem::create_directories(installed.parent_path());
    // The stream is a temporary, closed at the end of this statement, and it creates the file
    // without execute bits; the chmod adds them.
    std::ofstream(installed) << "#!/bin/sh\n";
    ::chmod(installed.c_str(), 0755);

    KovaTab tab = read_kova_tab(store());
    ASSERT_TRUE(tab.found);
    EXPECT_EQ(kova_found_line(tab), "\uE226  Kova found: " + installed.native());

    // The installed file is still in place, so this shows that a stored path is not given up for
    // it.
    write_kova_path(store(), (home.path() / "missing").native());
    tab = read_kova_tab(store());
    EXPECT_FALSE(tab.found);
    EXPECT_EQ(kova_found_line(tab), "\uE193  Kova not found");
}

TEST_F(KovaTabTest, ADisabledRegistrationStillCountsAndRegisteringReports) {
    const auto settings = home.path() / ".kova" / "user-settings.json";
    std::filesystem::create_directories(settings.parent_path());
    // The entry is disabled, yet its presence under this id is enough to count as registered.
    std::ofstream(settings) << R"({"mcp":{"servers":[{"id":"quillery","disabled":true}]}})";
    EXPECT_TRUE(read_kova_tab(store()).registered);

    EXPECT_EQ(kova_register_status(std::string("Registered Quillery with Kova")), "Registered Quillery with Kova");
    // context() puts its word in front of the message, and the status line adds its own prefix
    // before both.
    const Result<std::string> failed = fail(Error("Kova settings not found").context("registering"));
    EXPECT_EQ(kova_register_status(failed), "Couldn't register: registering: Kova settings not found");
}

}  // namespace
