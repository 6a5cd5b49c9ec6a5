/*
 * These tests run write_file_atomic, AtomicFile and follow_final_links against real files in a
 * temporary directory. Googletest builds a new fixture for each test, so dir is not shared between
 * them. A test plants files or links, performs a write, then reads back the target's bytes, its
 * mode or the directory's names, since a stray temporary file shows only in the listing.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/atomic_file.hpp"
#include "support/temp_dir.hpp"

using namespace quillery;
namespace fs = std::filesystem;

namespace {

class AtomicWrite : public ::testing::Test {
protected:
    static void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    // A missing file and an empty one both read as "", so a comparison with non-empty text also
    // proves that the file exists.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // stat follows links, so for a link this is the mode of the file it leads to. The mask drops
    // the file type bits, and 0 stands for a failed stat.
    static unsigned mode_of(const fs::path& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // Directory order is unspecified, hence the sort. Dot files are listed too, which is what
    // makes a leftover hidden temporary file visible.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    quillery::testing::TempDir dir;
};

}  // namespace

TEST_F(AtomicWrite, ReplacesTheWholeFileAndLeavesNothingBeside) {
    const fs::path target = dir.path() / "notes.json";
    // The old text is longer than the new one, so writing over it without truncating would leave a
    // tail.
    put(target, "a much longer old text");
    ASSERT_TRUE(write_file_atomic(target, "new"));
    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(names(), std::vector<std::string>{"notes.json"});
}

TEST_F(AtomicWrite, NeverOpensANameThatIsAlreadyThere) {
    // Every name an earlier writer of ours used for its temporary file, each
    // planted as a link to an outside file or as a user's own file.
    const fs::path outside = dir.path() / "outside";
    put(outside, "secret");
    const fs::path target = dir.path() / "notes.json";
    for (const char* planted : {"notes.tmp", ".notes.json.sync-tmp", "notes.json.tmp"})
        fs::create_symlink(outside, dir.path() / planted);
    put(dir.path() / "notes.txt", "mine");
    ASSERT_TRUE(write_file_atomic(target, "new"));
    EXPECT_EQ(read(target), "new");
    // Opening any planted link for writing would have changed this file.
    EXPECT_EQ(read(outside), "secret");
    EXPECT_EQ(read(dir.path() / "notes.txt"), "mine");
    for (const char* planted : {"notes.tmp", ".notes.json.sync-tmp", "notes.json.tmp"})
        EXPECT_TRUE(fs::is_symlink(dir.path() / planted)) << planted;
    EXPECT_FALSE(fs::is_symlink(target));
}

TEST_F(AtomicWrite, ALinkAtTheTargetIsWrittenThroughAndStaysALink) {
    fs::create_directories(dir.path() / "dotfiles");
    const fs::path real = dir.path() / "dotfiles" / "settings.json";
    put(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const fs::path link = dir.path() / "settings.json";
    // The link text is relative, so it must be resolved against the link's own directory, not the
    // working directory.
    fs::create_symlink("dotfiles/settings.json", link);
    ASSERT_TRUE(write_file_atomic(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(real), "new");
    EXPECT_EQ(mode_of(real), 0640u);  // an existing file keeps its bits
    EXPECT_EQ(names(), (std::vector<std::string>{"dotfiles", "settings.json"}));
}

TEST_F(AtomicWrite, ModesExplicitKeptOrFromTheUmask) {
    // The umask belongs to the whole process, so it is put back at the end. With 022 a new file
    // gets 0666 & ~022 = 0644.
    const mode_t old_umask = ::umask(022);
    const fs::path fresh = dir.path() / "fresh";
    ASSERT_TRUE(write_file_atomic(fresh, "x"));
    EXPECT_EQ(mode_of(fresh), 0644u);
    ASSERT_TRUE(write_file_atomic(fresh, "y", {.mode = 0600}));
    EXPECT_EQ(mode_of(fresh), 0600u);
    // With no mode given, the existing 0600 is kept rather than recomputed as 0644 from the umask.
    ASSERT_TRUE(write_file_atomic(fresh, "z"));
    EXPECT_EQ(mode_of(fresh), 0600u);
    ::umask(old_umask);
}

TEST_F(AtomicWrite, NoReplaceLeavesAnExistingNameAlone) {
    const fs::path target = dir.path() / "taken";
    put(target, "first");
    // Creating succeeds although the name is taken; the refusal comes from commit().
    auto file = AtomicFile::create(target, {.no_replace = true});
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write("second"));
    EXPECT_FALSE(file->commit());
    EXPECT_TRUE(file->name_taken());
    EXPECT_EQ(read(target), "first");
    // The AtomicFile is still alive here, so the failed commit itself has removed the temporary
    // file, not the destructor.
    EXPECT_EQ(names(), std::vector<std::string>{"taken"});

    // A dangling link counts as taken and is not followed.
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "link");
    EXPECT_FALSE(write_file_atomic(dir.path() / "link", "x", {.no_replace = true}));
    // fs::exists follows links, so this would be true had the write gone through the link and
    // created its target.
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
    EXPECT_TRUE(write_file_atomic(dir.path() / "free", "x", {.no_replace = true}));
    EXPECT_EQ(read(dir.path() / "free"), "x");
}

TEST_F(AtomicWrite, AnAbandonedWriteRemovesItsTemporaryFile) {
    const fs::path target = dir.path() / "target";
    {
        auto file = AtomicFile::create(target);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->write("half"));
        // Before a commit the only entry is the temporary file, which sits in the target's own
        // directory.
        EXPECT_EQ(names().size(), 1u);
        EXPECT_TRUE(names()[0].starts_with(".target.")) << names()[0];
    }
    EXPECT_TRUE(names().empty());
    // A missing parent directory is not created; the write fails.
    EXPECT_FALSE(write_file_atomic(dir.path() / "missing" / "target", "x"));
}

TEST_F(AtomicWrite, LinkLoopsAreAnError) {
    fs::create_symlink("b", dir.path() / "a");
    fs::create_symlink("a", dir.path() / "b");
    EXPECT_FALSE(follow_final_links(dir.path() / "a"));
    EXPECT_FALSE(write_file_atomic(dir.path() / "a", "x"));
    // A path that is no link comes back unchanged, even though nothing exists there.
    EXPECT_EQ(follow_final_links(dir.path() / "plain").value(), dir.path() / "plain");
}
