/*
 * Evaluates single tags, without their brackets, against drafts with known content and compares
 * the values. Most tests are tables whose rows go through eval_template_tag, with a new context
 * wherever the content changes. A tag without a value is kept apart from one whose value is empty,
 * because the expander leaves the first as written and replaces the second with nothing. Custom
 * tags and selections are set on the context between calls, so the order of those statements
 * matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "template/template.hpp"
#include "template_fixture.hpp"

using namespace quillery;
using quillery::testing::TemplateTest;

namespace {

using TemplateTags = TemplateTest;

struct Case {
    const char* content;
    const char* tag;
    const char* expected;  // nullptr: no value
};

// Compares one row. A missing value is turned into a visible marker, so a mismatch prints it
// instead of throwing.
void check(const Case& c, TemplateContext& ctx) {
    const auto value = eval_template_tag(c.tag, ctx);
    if (c.expected == nullptr) {
        EXPECT_FALSE(value.has_value()) << c.tag << " on " << c.content;
    } else {
        EXPECT_EQ(value.value_or("<no value>"), c.expected) << c.tag << " on \"" << c.content << '"';
    }
}

TEST_F(TemplateTags, NamesArgumentsAndFilters) {
    const Case cases[] = {
        {"Title\nabcdefgh", "title|UPPER", "Title"},
        {"Title\nabcdefgh", "title | upper ", "TITLE"},
        {"Title\nabcdefgh", "title|", "Title"},
        {"Title\nabcdefgh", "title|md|upper", "TITLE"},
        {"Title\nabcdefgh", " Title ", "Title"},
        {"Title\nabcdefgh", "TITLE", "Title"},
        {"Title\nabcdefgh", "upper", nullptr},
        {"Title\nabcdefgh", "", nullptr},
        {"Title\nabcdefgh", "|upper", nullptr},
        {"# Straße\nx", "display_title|upper", "STRASSE"},
        {"Title\nabcdefgh", "body_preview|5", "abcde"},
        {"Title\nabcdefgh", "body_preview| +3 ", "abc"},
        {"Title\nabcdefgh", "body_preview|-5", "abcdefgh"},
        {"Title\nabcdefgh", "body_preview|x", "abcdefgh"},
        {"Title\n\n  éèêë  \n\n", "body_preview|2", "  "},
        {"Title\n\n  éèêë  \n\n", "body_preview|5", "  éèê"},
        {"Title\n\n  body  \n\n", "body", "  body"},
        {"Title\n\n  body  \n\n", "trimmed_body", "body"},
        {"\n\n# Head\r\nrest", "title", "Head"},
        {"a/b: c?\nx", "safe_title", "ab c"},
        {"it's", "draft|shell", "'it'\\''s'"},
        {"it's", "content|json", "it's"},
        {"a\"b\\c\n", "draft|json", "a\\\"b\\\\c\\n"},
        {"<b>&</b>", "draft|html", "&lt;b&gt;&amp;&lt;/b&gt;"},
        {"Hello, World!", "draft|slug", "hello-world"},
        {"a b+é", "draft|url", "a%20b%2B%C3%A9"},
        {"  x  ", "draft|trim", "x"},
        {"ÉCOLE", "draft|lower", "école"},
        {"*a*", "draft|markdown", "<p><em>a</em></p>\n"},
        {"one\r\ntwo", "draft|first_line", "one"},
        {"one", "draft|first_line", "one"},
        {"\r\nx", "draft|first_line", ""},
        {" a \r\n\n  b\t\n", "draft|lines_trim", "a\n\nb"},
        {"", "draft|lines_trim", ""},
        {"x", "nl", "\n"},
        {"x", "newline", "\n"},
        {"x", "tab", "\t"},
        {"one two\u3000three\n\tfour ", "word_count", "4"},
        {"", "word_count", "0"},
        {"é😀a", "char_count", "3"},
        {"a\r\nb\r\n", "line_count", "2"},
        {"a\nb\nc", "line_count", "3"},
        {"", "line_count", "0"},
        {"\n", "line_count", "1"},
    };
    // Tag names ignore case but filter names do not: title|UPPER leaves Title alone. A preview
    // length counts characters, and one that is negative or not a number is ignored. In line_count
    // a final line break starts no further line, so "\n" counts as 1 and an empty draft as 0.
    for (const auto& c : cases) {
        TemplateContext ctx = new_template_context(draft_with(c.content));
        check(c, ctx);
    }
}

TEST_F(TemplateTags, LineSelection) {
    const Case cases[] = {
        {"a\nb\nc", "line|2", "b"},
        {"a\nb\nc", "line|-1", "c"},
        {"a\nb\nc", "line|2..", "b\nc"},
        {"a\nb\nc", "line|..-2", "a\nb"},
        {"a\nb\nc", "line|3..1", ""},
        {"a\nb\nc", "line|9", "c"},
        {"a\nb\nc", "line|-9", "a"},
        {"a\nb\nc", "line|x", "a"},
        {"a\nb\nc", "line|", "a"},
        {"a\nb\nc", "line| +2 .. 3 ", "b\nc"},
        {"a\nb\nc", "line|x..y", "a\nb\nc"},
        {"a\nb\nc", "line|0..0", "a"},
        {"a\nb\nc", "line|2..2..3", "b\nc"},
        {"a\nb\nc", "line|-9223372036854775808..9223372036854775807", "a\nb\nc"},
        {"a\nb\nc", "line|99999999999999999999", "a"},
        {"a\nb\n", "line|-1", ""},
        {"a\nb\n", "line|2..", "b\n"},
        {"a\r\nb", "line|1", "a\r"},
        {"", "line|5", ""},
    };
    for (const auto& c : cases) {
        TemplateContext ctx = new_template_context(draft_with(c.content));
        check(c, ctx);
    }
}

TEST_F(TemplateTags, LinesTheSelectionTouches) {
    struct SelectionCase {
        const char* content;
        // Both count characters: in "é\nb" offset 2 is the b, though in bytes it would be the line
        // break.
        std::size_t start, length;
        const char* expected;
    } cases[] = {
        {"one\ntwo\nthree", 0, 0, "one"},
        {"one\ntwo\nthree", 5, 0, "two"},
        {"one\ntwo\nthree", 4, 4, "two"},       // "two\n": the final break is not counted
        {"one\ntwo\nthree", 2, 6, "one\ntwo"},  // "e\ntwo\n"
        {"one\ntwo\nthree", 2, 7, "one\ntwo\nthree"},
        {"é\nb", 2, 0, "b"},                    // characters, not bytes
        {"one\ntwo", 99, 3, "two"},
    };
    for (const auto& c : cases) {
        TemplateContext ctx = new_template_context(draft_with(c.content));
        ctx.selection_start = c.start;
        ctx.selection_length = c.length;
        // Passing no argument makes the selection choose the lines, and the bare line tag must
        // agree. A start past the end counts as the end, so 99 gives the last line.
        EXPECT_EQ(select_lines(ctx, std::nullopt), c.expected) << c.start << "+" << c.length;
        EXPECT_EQ(eval_template_tag("line", ctx), c.expected);
    }
}

TEST_F(TemplateTags, SelectionTags) {
    TemplateContext ctx = new_template_context(draft_with("één\ntwo"));
    EXPECT_EQ(eval_template_tag("selection", ctx), "één\ntwo");
    // Without a selection this tag is empty, while selection falls back to the whole draft.
    EXPECT_EQ(eval_template_tag("selection_only", ctx), "");
    ctx.selection_start = 1;
    ctx.selection_length = 4;
    // Characters 1 to 4 are é, n, the line break and t.
    EXPECT_EQ(eval_template_tag("selection", ctx), "én\nt");
    EXPECT_EQ(eval_template_tag("selection_only", ctx), "én\nt");
    EXPECT_EQ(eval_template_tag("selection_start", ctx), "1");
    EXPECT_EQ(eval_template_tag("selection_length", ctx), "4");
    // A length that runs past the end is cut there.
    ctx.selection_length = 100;
    EXPECT_EQ(eval_template_tag("selection_only", ctx), "én\ntwo");
    ctx.selection_start = 100;
    // The length is still 100, so this counts as a selection with nothing in it, and there is no
    // fallback to the whole draft.
    EXPECT_EQ(eval_template_tag("selection", ctx), "");
}

TEST_F(TemplateTags, CustomTagsAfterBuiltIns) {
    TemplateContext ctx = new_template_context(draft_with("Real title"));
    ctx.custom_tags["MyTag"] = "mine";
    ctx.custom_tags["other"] = "lower";
    ctx.custom_tags["title"] = "shadow";
    ctx.custom_tags[""] = "empty key";
    ctx.custom_tags["with|bar"] = "never";
    EXPECT_EQ(eval_template_tag("MyTag", ctx), "mine");
    EXPECT_EQ(eval_template_tag(" MyTag |upper", ctx), "MINE");
    // A name is looked up as written and then in lower case, so OTHER finds the key other, but
    // mytag cannot find MyTag.
    EXPECT_EQ(eval_template_tag("mytag", ctx), std::nullopt);
    EXPECT_EQ(eval_template_tag("other", ctx), "lower");
    EXPECT_EQ(eval_template_tag("OTHER", ctx), "lower");
    // Built-in names win over a custom tag with the same key.
    EXPECT_EQ(eval_template_tag("title", ctx), "Real title");
    EXPECT_EQ(eval_template_tag("", ctx), "empty key");
    // The bar ends the name, so the lookup is for "with" and a key containing a bar is out of
    // reach.
    EXPECT_EQ(eval_template_tag("with|bar", ctx), std::nullopt);
    EXPECT_EQ(expand_template("[[]]", ctx), "empty key");
}

TEST_F(TemplateTags, DraftProperties) {
    Draft d = draft_with("T");
    d.tags = {"to do", "work"};
    d.folder = Folder::Archive;
    d.flagged = true;
    d.syntax = "plain";
    // Only the created coordinates are set, and the plain and modified tags answer with them too.
    // Values are rounded to six decimals, so 47.3768866 becomes 47.376887.
    d.created_lat = 47.3768866;
    d.created_lng = -122.5;
    TemplateContext ctx = new_template_context(d);
    const std::pair<const char*, const char*> cases[] = {
        {"hashtags", "#to-do #work"},
        {"tags", "to do,work"},
        {"folder", "archive"},
        {"flagged", "true"},
        {"syntax", "plain"},
        {"uuid", "0A1B2C3D-0000-4000-8000-000000000001"},
        {"permalink", "quillery://open?uuid=0A1B2C3D-0000-4000-8000-000000000001"},
        {"draft_open_url", "quillery://open?uuid=0A1B2C3D-0000-4000-8000-000000000001"},
        {"latitude", "47.376887"},
        {"modified_latitude", "47.376887"},
        {"created_longitude", "-122.500000"},
        {"longitude", "-122.500000"},
    };
    for (const auto& [tag, expected] : cases) EXPECT_EQ(eval_template_tag(tag, ctx), expected) << tag;

    TemplateContext plain = new_template_context(draft_with("T"));
    // Without a location the value is a bare 0, not 0.000000.
    EXPECT_EQ(eval_template_tag("latitude", plain), "0");
    EXPECT_EQ(eval_template_tag("modified_longitude", plain), "0");
    EXPECT_EQ(eval_template_tag("hashtags", plain), "");
    EXPECT_EQ(eval_template_tag("folder", plain), "inbox");
    EXPECT_EQ(eval_template_tag("flagged", plain), "false");

    const auto a = eval_template_tag("uuid_new", plain).value();
    const auto b = eval_template_tag("UUID_NEW", plain).value();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 36u);
    // In the 8-4-4-4-12 layout, index 14 is the version digit, and 4 marks a random UUID. The next
    // check requires upper-case hex digits.
    EXPECT_EQ(a[14], '4');
    EXPECT_EQ(a.find_first_of("abcdef"), std::string::npos);
}

TEST_F(TemplateTags, DateTags) {
    Draft d = draft_with("T");
    d.created_at = 0;           // a Thursday
    // The unit is milliseconds; iso8601 prints the fraction here and drops it when it is zero.
    d.modified_at = 250;
    TemplateContext ctx = new_template_context(d);
    const std::pair<const char*, const char*> cases[] = {
        {"created", "1970-01-01 00:00"},
        {"created|timestamp", "0"},
        {"modified|iso8601", "1970-01-01T00:00:00.250+00:00"},
        {"created|iso8601", "1970-01-01T00:00:00+00:00"},
        {"created|+1 day|%A", "Friday"},
        {"created|%A|+1 day", "Friday"},
        {"created| |%A||+1 day |-2h", "Thursday"},
        {"created|+x", "+x"},
        {"created|%A|=EEE", "Thu"},
        {"created|+1 month|-1 month|=yyyy-MM-dd HH:mm", "1970-01-01 00:00"},
        {"created|+1y|upper", "1971-01-01 00:00"},
        {"created|=EEEE|upper", "THURSDAY"},
    };
    // Shifts add up wherever they stand, blank parts are skipped and the last format wins. For
    // example, Thursday 00:00 plus one day minus two hours is Thursday 22:00. A part such as +x is
    // no valid shift, so it is taken as a format and printed as it is.
    for (const auto& [tag, expected] : cases) EXPECT_EQ(eval_template_tag(tag, ctx), expected) << tag;

    // The current date cannot be written into the test, so the default format is compared with two
    // explicit spellings of it.
    const auto today = eval_template_tag("date", ctx);
    EXPECT_EQ(eval_template_tag("date|=yyyy-MM-dd", ctx), today);
    EXPECT_EQ(eval_template_tag("date|%Y-%m-%d", ctx), today);
    EXPECT_EQ(eval_template_tag("date|+x", ctx), "+x");
    // The time changes from run to run, so only its length, as in 12:34, is checked.
    EXPECT_EQ(eval_template_tag("time", ctx).value().size(), 5u);

    // The context was made before the zone changed, yet the tag follows the new zone: midnight UTC
    // is 01:00 in Berlin in January.
    quillery::testing::TzScope berlin("Europe/Berlin");
    EXPECT_EQ(eval_template_tag("created", ctx), "1970-01-01 01:00");
}

}  // namespace
