/*
 * Pins the exact HTML that markdown_to_html gives for the enabled extensions, for attribute blocks
 * on headings and for different line endings, and the sizes at which it gives no result. The
 * function returns an optional, so a refused text differs from an empty one, which converts to an
 * empty string. The tests need no fixture and share no state.
 */
#include <gtest/gtest.h>

#include "template/markdown.hpp"

using namespace quillery;

namespace {

TEST(MarkdownToHtml, ExtensionsAndOptions) {
    struct Case {
        const char* markdown;
        const char* html;
    } cases[] = {
        {"**a**", "<p><strong>a</strong></p>\n"},
        {"~~gone~~", "<p><del>gone</del></p>\n"},
        {"- [ ] open\n- [x] done",
         "<ul>\n<li><input type=\"checkbox\" disabled=\"\" /> open</li>\n"
         "<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> done</li>\n</ul>\n"},
        {"|a|b|\n|-|-|\n|1|2|",
         "<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>1</td>\n<td>2</td>\n"
         "</tr>\n</tbody>\n</table>\n"},
        // raw HTML passes; smart punctuation stays off; no autolinks
        {"<div class=\"x\">hi</div>", "<div class=\"x\">hi</div>\n"},
        {"\"a\" -- b... 'c'", "<p>&quot;a&quot; -- b... 'c'</p>\n"},
        {"www.example.com", "<p>www.example.com</p>\n"},
        {"", ""},
    };
    // An optional without a value equals no string, so a refused conversion fails here as a plain
    // mismatch.
    for (const auto& c : cases) EXPECT_EQ(markdown_to_html(c.markdown), c.html) << c.markdown;

    const std::string footnote = markdown_to_html("x[^1]\n\n[^1]: note").value();
    EXPECT_NE(footnote.find("<section class=\"footnotes\""), std::string::npos) << footnote;
    EXPECT_NE(footnote.find("note"), std::string::npos);
}

TEST(MarkdownToHtml, HeadingAttributes) {
    struct Case {
        const char* markdown;
        const char* html;
    } cases[] = {
        {"# H {#top .a .b}", "<h1 id=\"top\" class=\"a b\">H</h1>\n"},
        {"## my_heading {#my_id}", "<h2 id=\"my_id\">my_heading</h2>\n"},
        {"### *em* text {.c}", "<h3 class=\"c\"><em>em</em> text</h3>\n"},
        {"# Q {data-x=\"a & b\" lang=en}", "<h1 data-x=\"a &amp; b\" lang=\"en\">Q</h1>\n"},
        {"Setext {#s}\n===", "<h1 id=\"s\">Setext</h1>\n"},
        {"# {#only}", "<h1 id=\"only\"></h1>\n"},
        // not attribute blocks: left as text
        {"# H {not attrs}", "<h1>H {not attrs}</h1>\n"},
        {"# H {}", "<h1>H {}</h1>\n"},
        {"# H {#a\"b}", "<h1>H {#a&quot;b}</h1>\n"},
        {"# H {#x} tail", "<h1>H {#x} tail</h1>\n"},
        {"para {#x}", "<p>para {#x}</p>\n"},
    };
    // An attribute block counts only at the very end of a heading. Its classes merge into one
    // attribute in the order written, and values are escaped for HTML. If any part does not parse,
    // the whole block stays visible as text.
    for (const auto& c : cases) EXPECT_EQ(markdown_to_html(c.markdown), c.html) << c.markdown;
    // A heading with attributes keeps its footnote reference.
    const std::string with_note = markdown_to_html("# Note[^1] {#n}\n\n[^1]: x").value();
    EXPECT_TRUE(with_note.starts_with("<h1 id=\"n\">Note<sup class=\"footnote-ref\">")) << with_note;
}

// The parser is fed line by line; every line ending reads as it does in one piece.
TEST(MarkdownToHtml, LineEndings) {
    const std::string lines[] = {"# T", "|a|b|", "|-|-|", "|1|2|", "", "- x", "- y", "", "p", "q"};
    auto joined = [&](const std::string& ending) {
        std::string text;
        for (const auto& line : lines) text += line + ending;
        return text;
    };
    const auto expected = markdown_to_html(joined("\n"));
    // The value is dereferenced next, and without this check the comparisons below would also pass
    // if every conversion were refused.
    ASSERT_TRUE(expected);
    // Proves that the table was recognized; otherwise all endings could agree on the same wrong
    // output.
    EXPECT_NE(expected->find("<td>2</td>"), std::string::npos) << *expected;
    for (const char* ending : {"\r\n", "\r"}) EXPECT_EQ(markdown_to_html(joined(ending)), expected) << ending;
}

TEST(MarkdownToHtml, TextsPastTheLimitsAreNotConverted) {
    const std::string at = "*" + std::string(MARKDOWN_TEXT_LIMIT - 2, 'a') + "*";
    EXPECT_EQ(markdown_to_html(at), "<p><em>" + at.substr(1, at.size() - 2) + "</em></p>\n");
    // One more byte than the limit, which counts the asterisks too, is refused.
    EXPECT_FALSE(markdown_to_html(at + "a"));

    // A header of 1,000 columns over rows of one letter: each row is filled
    // up with 999 empty cells, some 250 KB of tree per two-byte row.
    std::string head = "|";
    std::string rule = "|";
    for (int i = 0; i < 1000; ++i) {
        head += "h|";
        rule += "-|";
    }
    // Text grows by just two bytes a row. With 1,500 rows it is 7,004 bytes long, yet at the size
    // given above its tree would take some 375 MB.
    auto table = [&](int rows) {
        std::string text = head + "\n" + rule + "\n";
        for (int i = 0; i < rows; ++i) text += "b\n";
        return text;
    };
    const auto few = markdown_to_html(table(20));
    ASSERT_TRUE(few);
    std::size_t empty_cells = 0;
    // The increment steps past the start of the last match, so the next search cannot find it
    // again. This at is a position and hides the string of that name.
    for (std::size_t at = 0; (at = few->find("<td></td>", at)) != std::string::npos; ++at) ++empty_cells;
    // The letter b fills the first cell of each row, which leaves 999 empty ones.
    EXPECT_EQ(empty_cells, 20u * 999u);
    EXPECT_FALSE(markdown_to_html(table(1500)));
}

}  // namespace
