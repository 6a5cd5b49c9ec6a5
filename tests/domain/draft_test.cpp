/*
 * Checks the helpers that work on a draft's content and tags: the defaults of a new draft, the
 * title, body and snippet derived from its text, tag clean-up and removal, LIKE escaping and
 * lookup by title. Several tests walk a table of inputs and expected results and print the input
 * when a row fails. No store is opened.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/text.hpp"
#include "domain/draft.hpp"
#include "domain/summary.hpp"

using namespace quillery;
using namespace std::string_literals;

TEST(Draft, NewDraftDefaults) {
    const auto before = new_draft("x");
    auto d = new_draft_owned("Hello"s);
    EXPECT_EQ(d.content, "Hello");
    // The usual text form of a UUID: 32 hex digits and 4 hyphens.
    EXPECT_EQ(d.uuid.size(), 36u);
    EXPECT_NE(d.uuid, before.uuid);
    EXPECT_TRUE(d.tags.empty());
    EXPECT_EQ(d.folder, Folder::Inbox);
    EXPECT_FALSE(d.flagged || d.pinned);
    EXPECT_EQ(d.syntax, "markdown");
    // The three times must come from one clock reading; separate readings could differ.
    EXPECT_EQ(d.created_at, d.modified_at);
    EXPECT_EQ(d.created_at, d.accessed_at);
    EXPECT_FALSE(d.created_lat || d.created_lng);
}

struct Case {
    std::string in, out;
};

TEST(Draft, DeriveTitle) {
    // The title is the first line that is not blank, with its heading, quote and list marks taken
    // off in turn, so "## - [ ] task" gives "task". A heading mark needs no blank after it, but
    // "-item" keeps its dash, and "- [X]" loses only the dash because the box is known with a
    // small x.
    const Case cases[] = {
        {"", ""},
        {"  \n \n", ""},
        {"  \n\n## Shopping list\nmilk", "Shopping list"},
        {"#Heading", "Heading"},
        {"- [ ] call back", "call back"},
        {"- [x] done", "done"},
        {"> quoted", "quoted"},
        {"* item", "item"},
        {"## - [ ] task", "task"},
        {"- [X] done", "[X] done"},
        {"-item", "-item"},
        {"#", ""},
        {"+ plus", "+ plus"},
        {"1. first", "1. first"},
        {"\r\nTitle\r\nbody", "Title"},
        {"\u00A0\u3000 wide \u2003\nx", "wide"},
    };
    for (const auto& c : cases) EXPECT_EQ(derive_title(c.in), c.out) << c.in;

    EXPECT_EQ(derive_title(std::string(250, 'a')), std::string(200, 'a'));
    // The cut at 200 leaves 199 letters and a blank, and the blank is trimmed after the cut.
    const auto spaced = std::string(199, 'a') + " bcd";
    EXPECT_EQ(derive_title(spaced), std::string(199, 'a'));
    // 200 characters, not bytes.
    std::string greek;
    // Each λ takes two bytes in UTF-8, so a cut at 200 bytes would leave 100 characters.
    for (int i = 0; i < 250; ++i) greek += "λ";
    EXPECT_EQ(char_count(derive_title(greek)), 200u);
}

TEST(Draft, DraftBody) {
    // Blank lines before the title and around the body are dropped, but the indent of the body's
    // first line stays.
    const Case cases[] = {
        {"Title", ""},
        {"Title\n", ""},
        {"Title\n\nBody\n", "Body"},
        {"\n\nTitle\r\nBody", "Body"},
        {"Title\n  indented", "  indented"},
        {"   \n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(draft_body(c.in), c.out) << c.in;
}

TEST(Draft, BodySnippet) {
    // Lines lose their heading marks and are joined by two blanks. An empty line adds nothing,
    // while a bare "##" still counts as a line with no text, which puts four blanks between "a"
    // and "b" in the next check.
    EXPECT_EQ(body_snippet("Title\n# One\n\n## Two\nthree", 160), "One  Two  three");
    EXPECT_EQ(body_snippet("Title\na\n##\nb", 160), "a    b");
    EXPECT_EQ(body_snippet("Only a title", 160), "");
    EXPECT_EQ(body_snippet("T\nabcdef", 3), "abc");
    // Stops early on long bodies but still returns max_chars characters.
    std::string long_text = "T\n";
    for (int i = 0; i < 1000; ++i) long_text += "word line\n";
    EXPECT_EQ(char_count(body_snippet(long_text, 160)), 160u);
}

TEST(Draft, NormalizeTag) {
    // Outer blanks go before the mark does, so "# spaced" keeps the blank after its #.
    // Lower-casing goes beyond ASCII and gives a sigma at the end of a word its final form.
    const Case cases[] = {
        {"  #Work/Projects/ ,", "work/projects"},
        {",,a,b,,", "a,b"},
        {"##x", "x"},
        {"# spaced", " spaced"},
        {"///", ""},
        {"ΟΔΟΣ", "οδος"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_tag(c.in), c.out) << c.in;
}

// Each %, _ and backslash gets a backslash in front, so that a LIKE pattern can match them
// literally.
TEST(Draft, EscapeLike) { EXPECT_EQ(escape_like("50%_\\"), "50\\%\\_\\\\"); }

TEST(Draft, RemoveTag) {
    std::vector<std::string> tags{"work", "wörk", "WORK", "work/home", "a"};
    remove_tag(tags, " Work ");
    EXPECT_EQ(tags, (std::vector<std::string>{"wörk", "work/home", "a"}));
}

TEST(Draft, RemoveTagsInOnePass) {
    using Tags = std::vector<std::string>;
    struct Case {
        Tags tags;
        Tags removed;
        Tags left;
    };
    const Case cases[] = {
        // Only ASCII letters fold; the removed tag is trimmed, the draft's are not.
        {{"work", "wörk", "WORK", "work/home", "a"}, {" Work "}, {"wörk", "work/home", "a"}},
        {{"Ä", "ä", " a", "a "}, {"ä", "A"}, {"Ä", " a", "a "}},
        // Duplicates on either side; the tags that stay keep their order.
        {{"c", "a", "b", "A", "a2", "a"}, {"a", "A", "a"}, {"c", "b", "a2"}},
        {{"z", "y", "x"}, {"x", "z"}, {"y"}},
        // Nothing to remove, or nothing there.
        {{"b", "a"}, {"missing", ""}, {"b", "a"}},
        {{"b", "a"}, {}, {"b", "a"}},
        {{}, {"a"}, {}},
        // An empty tag (or one of blanks) removes only empty tags.
        {{"", "a", " "}, {"  "}, {"a", " "}},
    };
    for (const auto& c : cases) {
        // remove_tags edits the vector in place, and the row's own tags are still needed for the
        // failure message.
        Tags tags = c.tags;
        remove_tags(tags, c.removed);
        EXPECT_EQ(tags, c.left) << ::testing::PrintToString(c.tags) << " - " << ::testing::PrintToString(c.removed);
    }
}

TEST(Draft, HelpersSurviveNulAndInvalidUtf8) {
    // The s suffix keeps the full length; a plain literal would end at the first NUL. The bytes
    // include one that is invalid anywhere in UTF-8 and sequences that break off early.
    const std::string nasty = "\0\xFF#T\xC3\n\0body\xE2\x82\n# x\xF0"s;
    EXPECT_NO_THROW({
        (void)derive_title(nasty);
        (void)draft_body(nasty);
        (void)body_snippet(nasty, 5);
        (void)normalize_tag(nasty);
        (void)escape_like(nasty);
    });
    // NUL is not white space, so trimming leaves it.
    EXPECT_EQ(derive_title("\0x"s), "\0x"s);
}

TEST(Summary, FindByTitleIsAsciiCaseInsensitiveAndExactOtherwise) {
    std::vector<DraftSummary> rows(3);
    rows[0].uuid = "1", rows[0].title = "My Notes";
    rows[1].uuid = "2", rows[1].title = "MY NOTE";
    rows[2].uuid = "3", rows[2].title = "my note";
    // The first row that matches wins: "MY NOTE" comes before the exact "my note", and "My Notes"
    // is one letter too long.
    EXPECT_EQ(find_summary_by_title(rows, "my note")->uuid, "2");
    EXPECT_FALSE(find_summary_by_title(rows, " my note"));
    rows[0].title = "Ärger";
    EXPECT_FALSE(find_summary_by_title(rows, "ärger"));
}
