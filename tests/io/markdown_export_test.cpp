/*
 * Covers the Markdown export: export_markdown writes one file per draft with its front matter,
 * unique_file_name picks the names, and set_file_mtime gives files the drafts' times.
 */
#include <gtest/gtest.h>

#include "io/files.hpp"
#include "io/front_matter.hpp"
#include "io/markdown_export.hpp"
#include "io_fixture.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::ok;
using quillery::testing::IoLibrary;
namespace fs = std::filesystem;

TEST_F(IoLibrary, MarkdownExportNamesFilesByTitleWithTheDraftsTimes) {
    const Draft first = put("Notes\nnewer");
    // Makes the second draft the older one. The titles differ only in case and still collide, so
    // the newer draft gets the plain name and this one gets the first eight uuid characters added.
    clock -= 1000;
    const Draft second = put("notes\nolder");
    put("Gone", {}, Folder::Trash);
    const Draft archived = put("Kept: archived?", {}, Folder::Archive);
    auto count = export_markdown(*store, dir / "md", Tab::All);
    ASSERT_TRUE(count) << count.error().long_form();
    EXPECT_EQ(*count, 3u);
    EXPECT_EQ(slurp(dir / "md" / "Notes.md"), front_matter_text(first));
    const fs::path other = dir / "md" / ("notes (" + second.uuid.substr(0, 8) + ").md");
    EXPECT_EQ(slurp(other), front_matter_text(*ok(load_draft(*store, second.uuid))));
    EXPECT_EQ(file_modified_ms(other), second.modified_at);
    EXPECT_TRUE(fs::exists(dir / "md" / "Kept archived.md"));
    EXPECT_FALSE(fs::exists(dir / "md" / "Gone.md"));
}

TEST(UniqueFileName, NeverHandsOutANameTwice) {
    Draft a = new_draft("Same");
    a.uuid = "ABCDEFGH-1";
    Draft b = a;
    b.uuid = "ABCDEFGH-2";
    Draft blank = new_draft("  ");
    // Entries are held in lower case, and each call adds the name it returns, so the order of
    // calls matters. The tries go from title to short uuid, full uuid and then a number: b finds
    // its full-uuid name taken here and gets " 2".
    TakenNames taken{"same (abcdefgh-2).md"};
    EXPECT_EQ(unique_file_name(a, taken), "Same.md");
    EXPECT_EQ(unique_file_name(a, taken), "Same (ABCDEFGH).md");
    EXPECT_EQ(unique_file_name(b, taken), "Same (ABCDEFGH-2) 2.md");
    EXPECT_EQ(unique_file_name(a, taken), "Same (ABCDEFGH-1).md");
    EXPECT_EQ(unique_file_name(a, taken), "Same (ABCDEFGH-1) 2.md");
    EXPECT_EQ(unique_file_name(blank, taken), "Untitled.md");
}

TEST(SetFileMtime, BeforeTheEpochCountsAsTheEpoch) {
    const fs::path path = fs::temp_directory_path() / "quillery-mtime-test";
    { std::ofstream(path) << "x"; }
    set_file_mtime(path, -5000);
    EXPECT_EQ(file_modified_ms(path), 0);
    set_file_mtime(path, 1'700'000'000'123);
    EXPECT_EQ(file_modified_ms(path), 1'700'000'000'123);
    fs::remove(path);
}
