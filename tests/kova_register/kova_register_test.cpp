/*
 * Checks how Quillery enters itself in the JSON settings of Kova: what the file holds afterwards,
 * which backup is left beside it, and when nothing may be touched. Most tests write a settings
 * file in a temporary home folder, register, and then compare the text, the permissions and the
 * neighbouring files. The last tests go through the real home folder lookup and the built program,
 * steering both with environment variables. Backups gather beside the settings, so a test that
 * registers repeatedly has to clear them or count them in.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kova_register/kova_register.hpp"
#include "support/env_scope.hpp"
#include "support/pattern.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

using namespace quillery;
namespace fs = std::filesystem;

namespace {

const std::string COMMAND = "/opt/q/quillery";

// The text expected for our entry, with its members in byte order and two spaces per level. Inside
// mcp.servers the entry sits three levels deep, hence the six spaces the tests pass. There is no
// comma or line feed at the end, and the command is inserted without JSON escapes, so it must not
// need them.
std::string entry_text(const std::string& command, const std::string& indent) {
    return indent + "{\n" + indent + "  \"args\": [\n" + indent + "    \"mcp\"\n" + indent + "  ],\n" + indent +
           "  \"command\": \"" + command + "\",\n" + indent + "  \"enabled\": true,\n" + indent +
           "  \"id\": \"quillery\",\n" + indent + "  \"label\": \"Quillery\",\n" + indent +
           "  \"transport\": \"stdio\"\n" + indent + "}";
}

class KovaRegister : public ::testing::Test {
protected:
    // Makes the folder but not the file, so a test decides whether settings exist at all.
    void SetUp() override { fs::create_directories(settings.parent_path()); }

    void write(const std::string& text, mode_t mode = 0644) {
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
        // chmod sets the mode exactly, whereas the mode of a newly created file would depend on
        // the umask.
        ASSERT_EQ(::chmod(settings.c_str(), mode), 0);
    }
    // A missing file reads as empty text.
    std::string read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    mode_t mode_of(const fs::path& path) const {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        // Keeps only the permission bits; st_mode also carries the file type.
        return st.st_mode & 0777;
    }
    // The side files beside the settings file, by name.
    std::vector<std::string> others() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(settings.parent_path())) {
            if (e.path() != settings) out.push_back(e.path().filename().string());
        }
        // The order of a directory listing is unspecified, so it is sorted to make comparisons and
        // indexes stable.
        std::sort(out.begin(), out.end());
        return out;
    }
    Result<std::string> register_now() { return register_with_kova_at(settings, COMMAND); }

    quillery::testing::TempDir home;
    fs::path settings = home.path() / ".kova" / "user-settings.json";
};

TEST_F(KovaRegister, AddsTheEntryAndRewritesTheDocumentInByteOrder) {
    // Neither level is in byte order, so the result shows that nested members are sorted too.
    const std::string old = R"({"z":1,"a":{"y":2,"b":3}})";
    write(old, 0640);
    const auto message = register_now();
    ASSERT_TRUE(message) << message.error().long_form();
    EXPECT_EQ(read(settings), "{\n  \"a\": {\n    \"b\": 3,\n    \"y\": 2\n  },\n  \"mcp\": {\n    \"servers\": [\n" +
                                  entry_text(COMMAND, "      ") + "\n    ]\n  },\n  \"z\": 1\n}");
    const auto side = others();
    // One side file means that the backup was made and that no temporary file was left.
    ASSERT_EQ(side.size(), 1u);
    EXPECT_TRUE(quillery::testing::matches_whole(side[0], R"(user-settings\.json\.bak\.quillery-\d{8}-\d{6})")) << side[0];
    EXPECT_EQ(*message, "Registered Quillery with Kova (backup: " + side[0] + "). Restart Kova chats to pick it up.");
    // The backup holds the old bytes as they were, not a reformatted copy.
    EXPECT_EQ(read(settings.parent_path() / side[0]), old);
    // Group read isn't lost and nothing is added: both the backup and the new file take the mode
    // of the old one.
    EXPECT_EQ(mode_of(settings.parent_path() / side[0]), 0640u);
    EXPECT_EQ(mode_of(settings), 0640u);
}

// Registrations that both write within one second (the app moved between
// them) each keep a backup: a taken name gets a counter.
TEST_F(KovaRegister, RegistrationsWithinOneSecondKeepABackupEach) {
    // The commands have to differ, because registering the same one again writes nothing and makes
    // no backup.
    const std::string commands[] = {"/opt/a/quillery", "/opt/b/quillery", "/opt/c/quillery"};
    // The three nearly always fall into one second; a run that crossed into
    // the next is tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Clears the backups of an attempt that crossed a second, so the count of three holds
        // again.
        for (const auto& name : others()) fs::remove(settings.parent_path() / name);
        write("{}");
        std::vector<std::string> before, messages;
        for (const auto& command : commands) {
            // Remembers what the coming registration should back up: first "{}", then the settings
            // with command a, then those with command b.
            before.push_back(read(settings));
            const auto message = register_with_kova_at(settings, command);
            ASSERT_TRUE(message) << message.error().long_form();
            messages.push_back(*message);
        }
        const auto side = others();
        ASSERT_EQ(side.size(), 3u);
        // In one second the sorted names are X, X-1 and X-2, which all start with X. A backup from
        // another second has a different time in its name and fails this test, for example in X,
        // X-1, Y.
        if (!side[1].starts_with(side[0]) || !side[2].starts_with(side[0])) continue;
        EXPECT_EQ(side[1], side[0] + "-1");
        EXPECT_EQ(side[2], side[0] + "-2");
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NE(messages[i].find("(backup: " + side[i] + ")"), std::string::npos) << messages[i];
            EXPECT_EQ(read(settings.parent_path() / side[i]), before[i]) << side[i];
        }
        EXPECT_NE(read(settings).find(commands[2]), std::string::npos);
        return;
    }
    FAIL() << "no three registrations fell into one second";
}

// Numbers that are not ours come back with their digits as they stood.
TEST_F(KovaRegister, OtherNumbersKeepTheirDigits) {
    // Values that a trip through a double or a 64 bit integer would alter: 1.50 would become 1.5,
    // 1E+2 would be written in another way, and the 23 digit number would lose digits.
    write(R"({"big":12345678901234567890123,"zero":-0,"mcp":{"servers":[{"id":"x","timeout":1.50,"retries":3}]},)"
          R"("ratio":1E+2,"list":[0.1,-0.0,18446744073709551615]})");
    const auto message = register_now();
    ASSERT_TRUE(message) << message.error().long_form();
    // Only the order and the white space differ from the input; the digits are copied.
    EXPECT_EQ(read(settings), "{\n  \"big\": 12345678901234567890123,\n  \"list\": [\n    0.1,\n    -0.0,\n"
                              "    18446744073709551615\n  ],\n  \"mcp\": {\n    \"servers\": [\n      {\n"
                              "        \"id\": \"x\",\n        \"retries\": 3,\n        \"timeout\": 1.50\n      },\n" +
                                  entry_text(COMMAND, "      ") +
                                  "\n    ]\n  },\n  \"ratio\": 1E+2,\n  \"zero\": -0\n}");
}

TEST_F(KovaRegister, APrivateFileStaysPrivateWhateverTheUmask) {
    write("{}", 0600);
    // With an empty mask a file created without an explicit mode would be open to others, which
    // the checks below would show. The mask is restored before an ASSERT can leave the test.
    const mode_t old_mask = ::umask(0);
    const auto message = register_now();
    ::umask(old_mask);
    ASSERT_TRUE(message) << message.error().long_form();
    EXPECT_EQ(mode_of(settings), 0600u);
    // A backup holds the same content as the private file, so it has to be just as private.
    for (const auto& name : others()) EXPECT_EQ(mode_of(settings.parent_path() / name), 0600u) << name;
}

TEST_F(KovaRegister, ASecondRunChangesNothing) {
    write("{}");
    ASSERT_TRUE(register_now());
    const std::string after_first = read(settings);
    const auto backups = others();
    const auto again = register_now();
    ASSERT_TRUE(again) << again.error().long_form();
    EXPECT_EQ(*again, "Already registered with Kova");
    // Not even a rewrite with equal content is expected, as the unchanged list of backups below
    // confirms.
    EXPECT_EQ(read(settings), after_first);
    EXPECT_EQ(others(), backups);
}

TEST_F(KovaRegister, AnOutdatedEntryIsReplacedInPlace) {
    // Only the first entry with our id is replaced, at its old position. Its enabled value of
    // false is lost because the entry is written whole. The second entry with that id is left
    // alone.
    write(R"({"mcp":{"servers":[{"id":"other"},{"id":"quillery","command":"/old/place","args":["mcp"],
              "enabled":false},{"id":"quillery","command":"dup"}]}})");
    const auto message = register_now();
    ASSERT_TRUE(message) << message.error().long_form();
    EXPECT_TRUE(message->starts_with("Updated Quillery with Kova (backup: ")) << *message;
    // The other entries keep their place and content; only their members are sorted.
    EXPECT_EQ(read(settings), "{\n  \"mcp\": {\n    \"servers\": [\n      {\n        \"id\": \"other\"\n      },\n" +
                                  entry_text(COMMAND, "      ") +
                                  ",\n      {\n        \"command\": \"dup\",\n        \"id\": \"quillery\"\n      }\n"
                                  "    ]\n  }\n}");
}

TEST_F(KovaRegister, MembersOfTheWrongShapeBecomeWhatTheEntryNeeds) {
    struct Case {
        const char* document;
        const char* expected_prefix;
    };
    // A null document becomes an object, and an mcp or servers member of the wrong type is
    // replaced. Neighbours survive: "keep" is still there in the last case.
    const Case cases[] = {
        {"null", "{\n  \"mcp\": {\n    \"servers\": [\n"},
        {R"({"mcp":"x"})", "{\n  \"mcp\": {\n    \"servers\": [\n"},
        {R"({"mcp":{"servers":{"a":1}}})", "{\n  \"mcp\": {\n    \"servers\": [\n"},
        {R"({"mcp":{"servers":"s","keep":[]}})", "{\n  \"mcp\": {\n    \"keep\": [],\n    \"servers\": [\n"},
    };
    for (const auto& c : cases) {
        // Removes the backups of the previous case together with the settings.
        fs::remove_all(settings.parent_path());
        fs::create_directories(settings.parent_path());
        write(c.document);
        const auto message = register_now();
        ASSERT_TRUE(message) << c.document << ": " << message.error().long_form();
        EXPECT_TRUE(message->starts_with("Registered")) << c.document;
        const std::string text = read(settings);
        EXPECT_TRUE(text.starts_with(c.expected_prefix)) << c.document << "\n" << text;
        // Looks for the content of the servers object in the third case, which must not be carried
        // into the new array.
        EXPECT_EQ(text.find("\"a\": 1"), std::string::npos) << c.document;
    }
}

TEST_F(KovaRegister, RefusalsLeaveEverythingAsItWas) {
    struct Case {
        const char* document;
        const char* error;
    };
    // The columns count characters from 1: the first broken text ends after its 5 characters, and
    // in the second one the surplus brace is the fourth.
    const Case cases[] = {
        {"[1,2]", "Kova settings aren't a JSON object: nothing was changed"},
        {"\"text\"", "Kova settings aren't a JSON object: nothing was changed"},
        {"{\"a\":", "Kova settings aren't valid JSON: EOF while parsing a value at line 1 column 5"},
        {"{} {}", "Kova settings aren't valid JSON: trailing characters at line 1 column 4"},
    };
    for (const auto& c : cases) {
        write(c.document);
        const auto message = register_now();
        ASSERT_FALSE(message) << c.document;
        EXPECT_EQ(message.error().long_form(), c.error) << c.document;
        EXPECT_EQ(read(settings), c.document);
        // No backup either: the document is checked before anything is written beside it.
        EXPECT_TRUE(others().empty()) << c.document;
    }
    // The byte FF never occurs in UTF-8, so this is refused although its JSON structure is
    // complete.
    write("{\"a\":\"\xff\"}");
    const auto not_utf8 = register_now();
    ASSERT_FALSE(not_utf8);
    EXPECT_TRUE(others().empty());

    // Without a settings file nothing is created. The error names the full path that was tried.
    fs::remove(settings);
    const auto missing = register_now();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().long_form(),
              "Kova settings not found at " + settings.string() + " (is Kova installed?)");
}

TEST_F(KovaRegister, ALinkAtATemporaryNameIsNeverWrittenThrough) {
    write("{}", 0600);
    // A link where an older version put its temporary file must not carry
    // the new settings elsewhere; it is not ours to remove either.
    const fs::path elsewhere = home.path() / "elsewhere";
    // A file outside the settings folder that would change if something were written through the
    // link.
    std::ofstream(elsewhere) << "untouched";
    fs::create_symlink(elsewhere, settings.parent_path() / "user-settings.json.tmp");
    const auto message = register_now();
    ASSERT_TRUE(message) << message.error().long_form();
    EXPECT_EQ(read(elsewhere), "untouched");
    // The link itself has to survive too, so it can be neither replaced nor cleaned up.
    EXPECT_TRUE(fs::is_symlink(settings.parent_path() / "user-settings.json.tmp"));
    EXPECT_NE(read(settings).find("\"quillery\""), std::string::npos);
    EXPECT_EQ(mode_of(settings), 0600u);
}

TEST_F(KovaRegister, ALinkedSettingsFileIsWrittenThroughAndStaysALink) {
    const fs::path real = home.path() / "dotfiles" / "kova.json";
    fs::create_directories(real.parent_path());
    std::ofstream(real) << "{}";
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    // The target is relative to the folder of the link, so it leads from .kova to its sibling
    // dotfiles.
    fs::create_symlink("../dotfiles/kova.json", settings);
    const auto message = register_now();
    ASSERT_TRUE(message) << message.error().long_form();
    // Replacing the settings path by a rename would turn the link into a plain file, so the target
    // is what has to be updated.
    EXPECT_TRUE(fs::is_symlink(settings));
    EXPECT_EQ(fs::read_symlink(settings), "../dotfiles/kova.json");
    EXPECT_NE(read(real).find("\"quillery\""), std::string::npos);
    EXPECT_EQ(mode_of(real), 0640u);
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(real.parent_path())) beside.push_back(e.path().filename().string());
    // The folder of the target gains neither a backup nor a leftover temporary file.
    EXPECT_EQ(beside, std::vector<std::string>{"kova.json"});
}

TEST(KovaSettingsPath, FromTheHomeFolder) {
    quillery::testing::EnvScope env("HOME", "/home/me");
    // Unset so that the first result can come from HOME alone.
    env.set("USERPROFILE", std::nullopt);
    EXPECT_EQ(kova_settings_path(), fs::path("/home/me/.kova/user-settings.json"));
    // USERPROFILE is consulted once HOME is unset.
    env.set("HOME", std::nullopt).set("USERPROFILE", "/users/me");
    EXPECT_EQ(kova_settings_path(), fs::path("/users/me/.kova/user-settings.json"));
    env.set("USERPROFILE", std::nullopt);
    // With neither variable there is no path, and registering reports that instead of trying a
    // relative one.
    EXPECT_EQ(kova_settings_path(), std::nullopt);
    const auto none = register_with_kova();
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().long_form(), "no home folder");
}

// `quillery register-kova` registers the running executable by its absolute path.
TEST(RegisterKovaCommand, RegistersTheRunningExecutable) {
    quillery::testing::TempDir home;
    fs::create_directories(home.path() / ".kova");
    std::ofstream(home.path() / ".kova" / "user-settings.json") << "{}";
    quillery::testing::RunOptions options;
    // The child process gets a home and a data folder of its own, so the user's real settings and
    // library stay out of it.
    options.env = {{"HOME", home.path().string()}, {"QUILLERY_DATA_DIR", (home.path() / "data").string()}};
    const auto r = quillery::testing::run_process({"register-kova"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    // The middle of the message holds the time of the backup, so only the text before and after it
    // can be compared.
    EXPECT_TRUE(r.out.starts_with("Registered Quillery with Kova (backup: user-settings.json.bak.quillery-"))
        << r.out;
    EXPECT_TRUE(r.out.ends_with("). Restart Kova chats to pick it up.\n")) << r.out;
    std::ifstream in(home.path() / ".kova" / "user-settings.json");
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // canonical resolves links and relative parts, so the entry is expected to name the program's
    // real absolute path.
    EXPECT_NE(text.find("\"command\": \"" + fs::canonical(QUILLERY_BINARY).string() + "\""), std::string::npos)
        << text;

    const auto again = quillery::testing::run_process({"register-kova"}, options);
    EXPECT_EQ(again.status, 0);
    // A repeated command still succeeds with status 0, so scripts may run it more than once.
    EXPECT_EQ(again.out, "Already registered with Kova\n");
}

}  // namespace

namespace {

TEST_F(KovaRegister, RegisteredMeansAnEntryWithOurIdInTheServersArray) {
    // What counts is an entry of mcp.servers whose id is exactly ours. A disabled entry still
    // counts and the number 3 in the array is skipped. A missing or unreadable document means not
    // registered, not an error.
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: no file
        bool registered;
    } cases[] = {
        {"disabled entry", R"({"mcp":{"servers":[{"id":"quillery","disabled":true}]}})", true},
        {"among others", R"({"mcp":{"servers":[3,{"id":"other"},{"id":"quillery"}]}})", true},
        {"no file", std::nullopt, false},
        {"not JSON", "{mcp", false},
        {"servers is an object", R"({"mcp":{"servers":{"id":"quillery"}}})", false},
        {"id of another type", R"({"mcp":{"servers":[{"id":1}]}})", false},
        {"id in another case", R"({"mcp":{"servers":[{"id":"Quillery"}]}})", false},
        {"top level array", R"([{"mcp":{"servers":[{"id":"quillery"}]}}])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file of the previous case, so the case without a file really has none.
        // Removing a missing file is not an error.
        fs::remove(settings);
        if (c.file) write(*c.file);
        EXPECT_EQ(kova_registered_at(settings), c.registered);
    }
    // The file under the home folder.
    quillery::testing::EnvScope env("HOME", home.path().native());
    write(R"({"mcp":{"servers":[{"id":"quillery"}]}})");
    EXPECT_TRUE(kova_registered());
    // Overrides the HOME set above. With no home folder the answer is plainly false, although the
    // settings file still holds our entry.
    quillery::testing::EnvScope gone("HOME", std::nullopt);
    gone.set("USERPROFILE", std::nullopt);
    EXPECT_FALSE(kova_registered());
}

}  // namespace
