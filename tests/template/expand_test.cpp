/*
 * Checks how a template text turns into output: which bracketed tags, %% markdown blocks and {{ }}
 * url-encoding blocks are replaced, and which stay as written. Simple cases hand a text and a
 * draft's content to render; the others build a TemplateContext and call expand_template on it,
 * since the context carries custom tags, selection, encoding flag and clipboard cache from one
 * call to the next. The pasteboard tests look at the number of reads as well as the output.
 */
#include <gtest/gtest.h>

#include "template/markdown.hpp"
#include "template/template.hpp"
#include "template_fixture.hpp"

using namespace quillery;
using quillery::testing::TemplateTest;

namespace {

using ExpandTemplate = TemplateTest;

TEST_F(ExpandTemplate, Rules) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"\\[[title]]", "[[title]]"},
        {"\\[[[[title]]]]", "[[Plan B]]"},
        {"[[[[title]]]]", "[[Plan B]]"},
        {"\\[", "\\["},
        {"[[nonsense]]", "[[nonsense]]"},
        {"[[ti\ntle]]", "[[ti\ntle]]"},
        {"[[title", "[[title"},
        {"[[]]", "[[]]"},
        {"[[x]] [[title]]", "[[x]] Plan B"},
        {"[[title]] and [[ TITLE ]]", "Plan B and Plan B"},
        {"%%**a**%%", "<p><strong>a</strong></p>\n"},
        {"%%a", "%%a"},
        {"%%%%", ""},
        {"{{}}", ""},
        {"{{a b&c}}", "a%20b%26c"},
        {"{{[[title]]}}", "Plan%20B"},
        {"{{a", "{{a"},
        // blocks hold tags and each other; the first closer ends a block
        {"%%{{a b}}%%", "<p>a%20b</p>\n"},
        {"{{%%x%%}}", "%3Cp%3Ex%3C%2Fp%3E%0A"},
        {"{{a{{b}}c}}", "a%7B%7Bbc}}"},
        {"%%# [[title]]%%", "<h1>Plan B</h1>\n"},
        // a tag's text is not rendered before it is read
        {"[[{{title}}]]", "[[title]]"},
        {"é[[title]]ü", "éPlan Bü"},
    };
    // The draft's title is Plan B. In \[[[[title]]]] the backslash makes the first pair of
    // brackets literal, then [[title]] is replaced and the last pair is left over. In {{a{{b}}c}}
    // the block ends at the first }}, so a{{b is encoded and c}} stays as text.
    for (const auto& c : cases) EXPECT_EQ(render(c.text, "Plan B\nbody"), c.expected) << c.text;
}

TEST_F(ExpandTemplate, MarkdownPastTheTextLimitStaysAsWritten) {
    // The two asterisks count towards bytes, so the run of letters is two shorter. The subtraction
    // is unsigned, so bytes must be at least 2.
    auto emphasis = [](std::size_t bytes) { return "*" + std::string(bytes - 2, 'a') + "*"; };
    const std::string at = emphasis(MARKDOWN_TEXT_LIMIT);
    const std::string over = emphasis(MARKDOWN_TEXT_LIMIT + 1);
    const std::string html = "<p><em>" + at.substr(1, at.size() - 2) + "</em></p>\n";
    struct Case {
        std::string text;
        std::string content;
        std::string expected;
    } cases[] = {
        {"%%" + at + "%%", "", html},
        {"%%" + over + "%%", "", "%%" + over + "%%"},
        // The limit is on the block's rendered text, which stays rendered.
        {"%%[[draft]]%%", at, html},
        {"%%[[draft]]%%", over, "%%" + over + "%%"},
        {"<%%[[draft]]%%>", "*x*", "<<p><em>x</em></p>\n>"},
        {"[[draft|md]]", at, html},
        {"[[draft|md]]", over, over},
        {"[[draft|markdown]]", over, over},
    };
    // Past the limit, a block keeps its %% markers around the replaced tags, while the md and
    // markdown filters pass their input on with nothing added.
    for (const auto& c : cases) {
        EXPECT_EQ(render(c.text, c.content), c.expected) << c.text.substr(0, 20) << " with " << c.content.size();
    }
}

TEST_F(ExpandTemplate, ValuesAreNotRenderedAgain) {
    TemplateContext ctx = new_template_context(draft_with("Plan"));
    // The value holds one of each construct; a second pass over it would turn [[title]] into Plan.
    ctx.custom_tags["v"] = "[[title]] %%*x*%% {{a b}}";
    EXPECT_EQ(expand_template("[[v]]", ctx), "[[title]] %%*x*%% {{a b}}");
}

TEST_F(ExpandTemplate, UrlEncodedValues) {
    TemplateContext ctx = new_template_context(draft_with("A B"));
    ctx.url_encode_values = true;
    // Inside the block the tag's value is encoded first, to A%20B, and the block then encodes that
    // percent sign as %25.
    EXPECT_EQ(expand_template("x=[[title]]&y={{[[title]]}}", ctx), "x=A%20B&y=A%2520B");
    EXPECT_EQ(expand_template("[[nonsense]] text stays", ctx), "[[nonsense]] text stays");
    ctx.url_encode_values = false;
    EXPECT_EQ(expand_template("x=[[title]]", ctx), "x=A B");
}

TEST_F(ExpandTemplate, SeesCustomTagsAndSelectionAsTheyStandAtEachCall) {
    TemplateContext ctx = new_template_context(draft_with("one two"));
    // With nothing selected, [[selection]] gives the whole draft.
    EXPECT_EQ(expand_template("[[answer]]|[[selection]]", ctx), "[[answer]]|one two");
    ctx.custom_tags["answer"] = "42";
    ctx.selection_start = 4;
    ctx.selection_length = 3;
    EXPECT_EQ(expand_template("[[answer]]|[[selection]]", ctx), "42|two");
}

TEST_F(ExpandTemplate, OpenersWithoutClosersStayLinear) {
    // Each opener used to search the whole rest of the text for its closer.
    std::string text = "%%";
    // This makes 200,000 openers. The only ]] stands after a line break, which a tag cannot span,
    // so the text must come back unchanged.
    for (int i = 0; i < 100'000; ++i) text += "[[{{";
    text += "\n]]";
    EXPECT_EQ(render(text, "T"), text);
}

TEST_F(ExpandTemplate, PasteboardIsReadOncePerContext) {
    pasteboard_->write_text("copied");
    TemplateContext ctx = new_template_context(draft_with("T"));
    EXPECT_EQ(expand_template("[[clipboard]] [[CLIPBOARD|upper]]", ctx), "copied COPIED");
    // The context already holds the first text, so this write must not show in the next call.
    pasteboard_->write_text("changed");
    EXPECT_EQ(expand_template("[[clipboard]]", ctx), "copied");
    EXPECT_EQ(pasteboard_->reads(), 1);
    EXPECT_EQ(ctx.clipboard_text, "copied");
}

TEST_F(ExpandTemplate, PasteboardWithoutTextLeavesTheCacheUnread) {
    TemplateContext ctx = new_template_context(draft_with("T"));
    EXPECT_EQ(expand_template("<[[clipboard]]><[[clipboard]]>", ctx), "<><>");
    // An empty pasteboard is not remembered: each of the two tags reads it again, which lets the
    // same context pick up text that arrives later.
    EXPECT_EQ(pasteboard_->reads(), 2);
    EXPECT_FALSE(ctx.clipboard_text.has_value());
    pasteboard_->write_text("later");
    EXPECT_EQ(get_clipboard_text(ctx), "later");
}

TEST_F(ExpandTemplate, FailedPasteboardReadIsCachedAsEmpty) {
    struct Failing final : Pasteboard {
        int reads = 0;
        PasteboardRead read_text() override {
            ++reads;
            return {PasteboardRead::Kind::Failed, {}};
        }
        void write_text(std::string_view) override {}
    };
    auto failing = std::make_shared<Failing>();
    // The returned pasteboard must be put back at the end. The checks in between are EXPECT, not
    // ASSERT, so a failed one still reaches that step.
    auto previous = install_pasteboard(failing);
    TemplateContext ctx = new_template_context(draft_with("T"));
    EXPECT_EQ(expand_template("<[[clipboard]]><[[clipboard]]>", ctx), "<><>");
    // Unlike an empty pasteboard, a failed read is stored, as an empty string, and the second tag
    // does not try again.
    EXPECT_EQ(failing->reads, 1);
    EXPECT_EQ(ctx.clipboard_text, "");
    install_pasteboard(previous);
}

TEST_F(ExpandTemplate, RenderForDraftNeverTouchesThePasteboard) {
    pasteboard_->write_text("secret");
    Draft d = draft_with("Title\nbody");
    // The tag still counts as known here: it gives an empty value instead of staying literal.
    EXPECT_EQ(render_template_for_draft("[[clipboard]]", d), "");
    EXPECT_EQ(render_template_for_draft("[[title]]: [[body]]", d), "Title: body");
    EXPECT_EQ(pasteboard_->reads(), 0);
    EXPECT_EQ(d.content, "Title\nbody");
}

}  // namespace
