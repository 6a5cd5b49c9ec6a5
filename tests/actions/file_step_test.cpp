// The file step: names, modes, and that an existing file is never lost.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "action_fixture.hpp"

namespace quillery::testing {
namespace {

namespace fs = std::filesystem;

class FileStepTest : public ActionTest {
protected:
    // The stream is a temporary, so it is closed and flushed by the end of the statement and the
    // step under test sees the full bytes.
    void write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, so checks against non-empty text also
    // prove that the file exists.
    std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Directory iteration has no fixed order, so the names are sorted before being compared.
    // Subfolders are listed too, and a missing folder throws.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Takes the folder's value at the time of the call, so a test that points folder elsewhere
    // must do so before building the step.
    Step file(std::string name, FileMode mode, std::string text = "X") {
        return Step::File{.folder = folder.string(), .name = std::move(name), .template_text = std::move(text),
                          .mode = mode};
    }

    // Only the path is set here. Tests that need the folder beforehand create it; the others rely
    // on the step to do so.
    fs::path folder = dir.path() / "out";
};

// With Report.md and Report-2.md taken, the next free name is Report-3.md. The message step shows
// that later steps see the full path actually written, not the name asked for.
TEST_F(FileStepTest, CreateTakesTheNextFreeNumberAndSetsTheFilePath) {
    fs::create_directories(folder);
    write(folder / "Report.md", "one");
    write(folder / "Report-2.md", "two");
    const auto out = run_steps({file("Report", FileMode::Create, "three"), Step::Message{.template_text = "[[file_path]]"}},
                               unsaved("E"));
    EXPECT_TRUE(out.ok) << out.error.value_or("");
    EXPECT_EQ(read(folder / "Report-3.md"), "three");
    EXPECT_EQ(read(folder / "Report.md"), "one");
    EXPECT_EQ(host->messages(), std::vector<std::string>{"info: " + (folder / "Report-3.md").string()});
}

// "a/b: [[title]]" loses its slash and colon and becomes "ab Plan.md", ".hidden" loses its leading
// dot and so needs an extension, and "data.csv" already has one and stays as it is.
TEST_F(FileStepTest, NamesAreMadeSafeAndGetAnExtensionWhenTheyHaveNone) {
    ASSERT_TRUE(run_steps({file("data.csv", FileMode::Create), file("a/b: [[title]]", FileMode::Create),
                           file(".hidden", FileMode::Create)},
                          unsaved("Plan"))
                    .ok);
    EXPECT_EQ(names(), (std::vector<std::string>{"ab Plan.md", "data.csv", "hidden.md"}));
}

TEST_F(FileStepTest, AppendAndPrependKeepTheExistingBytes) {
    struct Case {
        FileMode mode;
        std::optional<std::string> existing;
        std::string want;
    };
    // A newline is put in only where one is missing: "a" and "a\n" both append to "a\nX", and an
    // empty file gets none. The byte cases show that contents are not treated as text. Their
    // explicit lengths, 3 and 5, keep the zero byte from ending the string early.
    const Case cases[] = {
        {FileMode::Append, std::nullopt, "X"},
        {FileMode::Append, "", "X"},
        {FileMode::Append, "a", "a\nX"},
        {FileMode::Append, "a\n", "a\nX"},
        {FileMode::Append, "\xFF\xFE" "bin", "\xFF\xFE" "bin\nX"},
        {FileMode::Prepend, "a\n", "X\na\n"},
        {FileMode::Prepend, std::string("\xFF\0z", 3), std::string("X\n\xFF\0z", 5)},
        {FileMode::Replace, "old", "X"},
    };
    fs::create_directories(folder);
    for (const auto& c : cases) {
        // Each case starts without the file, so one with no existing contents tests creation.
        fs::remove(folder / "f.txt");
        if (c.existing) write(folder / "f.txt", *c.existing);
        const auto out = run_steps({file("f.txt", c.mode)}, unsaved("E"));
        EXPECT_TRUE(out.ok) << out.error.value_or("");
        EXPECT_EQ(read(folder / "f.txt"), c.want) << static_cast<int>(c.mode) << " " << c.existing.value_or("(none)");
    }
    EXPECT_EQ(names(), std::vector<std::string>{"f.txt"});  // no temporary file left behind
}

TEST_F(FileStepTest, ReplaceKeepsTheFilesPermissions) {
    fs::create_directories(folder);
    write(folder / "s.sh", "old");
    // Mode 0740 is unlike what a newly created file normally gets, so a replacement that did not
    // carry the permissions over would show.
    fs::permissions(folder / "s.sh", fs::perms::owner_all | fs::perms::group_read);
    ASSERT_TRUE(run_steps({file("s.sh", FileMode::Replace)}, unsaved("E")).ok);
    EXPECT_EQ(fs::status(folder / "s.sh").permissions(), fs::perms::owner_all | fs::perms::group_read);
}

TEST_F(FileStepTest, AnExistingFileThatCannotBeReadFailsTheStep) {
    // A folder where the file should be: it exists, and reading it fails.
    fs::create_directories(folder / "notes.md");
    // The name "notes" resolves to notes.md, which is the folder. The empty message list below
    // shows that the run stopped at the failed step.
    const auto out = run_steps({file("notes", FileMode::Append), Step::Message{.template_text = "after"}}, unsaved("E"));
    EXPECT_EQ(out.error, "Is a directory");
    EXPECT_TRUE(host->messages().empty());
    EXPECT_TRUE(fs::is_directory(folder / "notes.md"));
}

TEST_F(FileStepTest, FailuresNameTheFolderOrCarryTheSystemsText) {
    write(dir.path() / "plain", "x");
    // A regular file stands where a parent folder is needed, so creating the folder fails and the
    // error names the full path.
    folder = dir.path() / "plain" / "sub";
    EXPECT_EQ(run_steps({file("a", FileMode::Create)}, unsaved("E")).error,
              "creating " + folder.string() + ": Not a directory");

    folder = dir.path() / "out";
    fs::create_directories(folder / "taken.md");
    // Here the folder exists and only putting the file in place fails, so the error is the
    // system's text without a folder prefix.
    EXPECT_EQ(run_steps({file("taken", FileMode::Replace)}, unsaved("E")).error, "Is a directory");
    EXPECT_EQ(names(), std::vector<std::string>{"taken.md"});  // the temporary file is gone
}

TEST_F(FileStepTest, RevealHandsTheFolderToTheOpener) {
    // The opener gets the folder, not the path of the file written in it.
    ASSERT_TRUE(run_steps({Step::File{.folder = folder.string(), .name = "r", .reveal = true}}, unsaved("E")).ok);
    EXPECT_EQ(opener->opened(), std::vector<std::string>{folder.string()});
}

}  // namespace
}  // namespace quillery::testing
