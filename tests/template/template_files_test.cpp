#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "template/template.hpp"
#include "template/testing.hpp"
#include "template_fixture.hpp"

using namespace quillery;
namespace fs = std::filesystem;

namespace {

class TemplateFiles : public quillery::testing::TemplateTest {
protected:
    void SetUp() override {
        TemplateTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "quillery-templates-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        if (const char* old = std::getenv("QUILLERY_DATA_DIR")) saved_ = old;
        setenv("QUILLERY_DATA_DIR", (root_ / "data").c_str(), 1);
        fs::create_directories(templates());
    }
    void TearDown() override {
        if (saved_) setenv("QUILLERY_DATA_DIR", saved_->c_str(), 1);
        else unsetenv("QUILLERY_DATA_DIR");
        fs::remove_all(root_);
        TemplateTest::TearDown();
    }

    fs::path templates() const { return root_ / "data" / "Templates"; }

    static void write(const fs::path& path, std::string_view text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path root_;
    std::optional<std::string> saved_;
};

TEST_F(TemplateFiles, RendersAFileAgainstTheSameContext) {
    write(templates() / "greet.txt", "Hello [[title]] [[answer]]\n%%*hi*%%");
    write(templates() / "sub" / "inner.md", "<[[template|greet.txt|first_line]]>");
    fs::create_symlink("greet.txt", templates() / "alias");
    TemplateContext ctx = new_template_context(draft_with("Plan"));
    ctx.custom_tags["answer"] = "42";
    EXPECT_EQ(expand_template("[[template|greet.txt]]", ctx), "Hello Plan 42\n<p><em>hi</em></p>\n");
    EXPECT_EQ(expand_template("[[TEMPLATE| greet.txt |first_line]]", ctx), "Hello Plan 42");
    EXPECT_EQ(expand_template("[[template|sub/inner.md]]", ctx), "<Hello Plan 42>");
    EXPECT_EQ(expand_template("[[template|./alias|upper]]", ctx), "HELLO PLAN 42\n<P><EM>HI</EM></P>\n");
}

TEST_F(TemplateFiles, NamesThatLeaveTheFolderOrCannotBeReadStayLiteral) {
    write(root_ / "data" / "x", "outside");
    write(root_ / "secret.txt", "outside");
    write(templates() / "ok.txt", "inside");
    write(templates() / "latin1.txt", "caf\xe9");
    fs::create_directories(templates() / "folder");
    fs::create_symlink(root_ / "secret.txt", templates() / "link-out");
    fs::create_symlink(root_, templates() / "dir-out");
    fs::create_symlink("missing", templates() / "dangling");
    const std::string absolute = (root_ / "secret.txt").string();
    for (const std::string& name : std::initializer_list<std::string>{
             "../x", "sub/../ok.txt", absolute, "link-out", "dir-out/secret.txt", "dangling", "folder", "latin1.txt",
             "absent.txt", "", " ", std::string("ok.txt\0x", 8),
         }) {
        const std::string text = "[[template|" + name + "]]";
        EXPECT_EQ(render(text, "T"), text) << name;
    }
    EXPECT_EQ(render("[[template]]", "T"), "[[template]]");
    EXPECT_EQ(render("[[template|ok.txt]]", "T"), "inside");
}

TEST_F(TemplateFiles, TemplatesFolderThroughASymlinkStillWorks) {
    // The data folder itself may be reached through a link; only names that
    // leave the folder's real path are refused.
    fs::create_directories(root_ / "real");
    write(root_ / "real" / "Templates" / "t.txt", "via link");
    fs::remove_all(root_ / "data");
    fs::create_directory_symlink(root_ / "real", root_ / "data");
    EXPECT_EQ(render("[[template|t.txt]]", "T"), "via link");
}

TEST_F(TemplateFiles, SelfInclusionIsBounded) {
    write(templates() / "self.txt", "x[[template|self.txt]]");
    std::string expected(16, 'x');
    expected += "[[template|self.txt]]";
    EXPECT_EQ(render("[[template|self.txt]]", "T"), expected);

    write(templates() / "a.txt", "a[[template|b.txt]]");
    write(templates() / "b.txt", "b[[template|a.txt]]");
    EXPECT_EQ(render("[[template|a.txt]]", "T"), "abababababababab[[template|a.txt]]");

    // Three includes per level would be 3^16 renders without an overall budget.
    write(templates() / "three.txt", "[[template|three.txt]][[template|three.txt]][[template|three.txt]]");
    const std::string out = render("[[template|three.txt]]", "T");
    EXPECT_NE(out.find("[[template|three.txt]]"), std::string::npos);

    // The budget is per outermost include: a later placeholder renders again.
    EXPECT_EQ(render("[[template|three.txt]]", "T"), out);
    EXPECT_EQ(render("[[template|self.txt]]", "T"), expected);
}

TEST_F(TemplateFiles, OneRenderingReadsEachFileOnce) {
    write(templates() / "self.txt", "x[[template|self.txt]]");
    write(templates() / "three.txt", "[[template|three.txt]][[template|three.txt]][[template|three.txt]]");
    write(templates() / "plain.txt", "p");
    // three.txt comes last: it spends what is left of the budget.
    const std::string text = "[[template| plain.txt]][[template|plain.txt]][[template|absent.txt]]"
                             "[[template|absent.txt]]{{[[template|self.txt]]}}[[template|three.txt]]"
                             "%%[[template|three.txt]]%%";
    const std::string out = render(text, "T");
    EXPECT_EQ(test_template_file_reads(), 4u);
    EXPECT_NE(out.find("[[template|three.txt]]"), std::string::npos);
    // A file changed between renderings is read again by the next one.
    write(templates() / "plain.txt", "q");
    EXPECT_EQ(render("[[template|plain.txt]][[template|plain.txt]]", "T"), "qq");
    EXPECT_EQ(test_template_file_reads(), 1u);
}

TEST_F(TemplateFiles, OneRenderingSharesOneFileBudget) {
    // Each placeholder reads 16 files; 100 of them in one template would read
    // 1,600, and a long template of such includes would take time in
    // proportion. One rendering reads 1,024 files at most: 64 placeholders
    // render in full, the rest stay literal.
    write(templates() / "loop.md", "x[[template|loop.md]]");
    std::string text;
    for (int i = 0; i < 100; ++i) text += "[[template|loop.md]]";
    const std::string out = render(text, "T");
    EXPECT_EQ(std::count(out.begin(), out.end(), 'x'), 1024);
    // ... and a {{…}} block inside the same rendering draws on the same budget.
    const std::string nested = render("{{" + text + "}}" + text, "T");
    EXPECT_EQ(std::count(nested.begin(), nested.end(), 'x'), 1024);
}

}  // namespace
