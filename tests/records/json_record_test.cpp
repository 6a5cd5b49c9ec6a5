// The field-table mechanism on small records of its own: required fields,
// nested record lists, any-value and float fields, and a tagged union whose
// members are held back until its tag is seen.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "records/enums.hpp"
#include "records/enums_json.hpp"
#include "records/json_parse.hpp"
#include "records/json_record.hpp"

namespace quillery {

// An element of Form's list. Kind and name must be given, and the rest may be left out. The
// defaulted comparison covers all six members, which the round-trip checks rely on.
struct Item {
    std::string kind;
    std::string name;
    std::string label;
    // Holds any JSON value as it stands. Left out, it stays null, which describe() shows as
    // select:c:null.
    nlohmann::json value;
    std::vector<std::string> options;
    bool multi = false;
    friend bool operator==(const Item&, const Item&) = default;
};

// Has a float and a double side by side, so both widths go through the readers and writers.
struct Form {
    std::string title;
    std::string message;
    std::vector<Item> items;
    // This default and the two below differ from false and zero, so a field left out of the text
    // can be told from one that was merely zeroed. 1.5 and 0.25 are exact in binary.
    bool cancellable = true;
    float zoom = 1.5f;
    double ratio = 0.25;
    friend bool operator==(const Form&, const Form&) = default;
};

// Describes Item to the generic reader and writer. The order of the table matters twice: it is the
// order of written members and the meaning of positions in the array form, where ["k","n"] sets
// kind and name.
template <>
struct JsonRecord<Item> {
    // Ends the error for a value of the wrong type: a 5 in the list gives "invalid type: integer
    // 5, expected struct Item", with the 5 in backquotes.
    static constexpr std::string_view expected = "struct Item";
    // Used when an array is too short, as for ["k"]. The count is plain text, so it has to be
    // changed by hand when a field is added.
    static constexpr std::string_view array_expected = "struct Item with 6 elements";
    // The record a read starts from. Fields missing from the input keep these values.
    static Item initial() { return {}; }
    // The array type is deduced from its elements, so required_field and field have to return one
    // and the same type.
    static constexpr std::array fields{
        required_field<&Item::kind>("kind"), required_field<&Item::name>("name"),
        field<&Item::label>("label"),        field<&Item::value>("value"),
        field<&Item::options>("options"),    field<&Item::multi>("multi"),
    };
};

// Only title is required here, so {"title":"Hi"} and ["Hello"] are both complete forms. The items
// field leads on to JsonRecord<Item> for its elements.
template <>
struct JsonRecord<Form> {
    static constexpr std::string_view expected = "struct Form";
    static constexpr std::string_view array_expected = "struct Form with 6 elements";
    static Form initial() { return {}; }
    static constexpr std::array fields{
        required_field<&Form::title>("title"), field<&Form::message>("message"),
        field<&Form::items>("items"),          field<&Form::cancellable>("cancellable"),
        field<&Form::zoom>("zoom"),            field<&Form::ratio>("ratio"),
    };
};

// A tagged union of two kinds, written {"type":"alpha",...}.
struct Alpha {
    // Required by the table below, unlike position, so {"type":"alpha"} fails with a missing text.
    std::string text;
    InsertPosition position = InsertPosition::Cursor;
    friend bool operator==(const Alpha&, const Alpha&) = default;
};
// Has no required field, so the tag alone, {"type":"beta"}, makes a complete value.
struct Beta {
    FlagChange flag = FlagChange::Keep;
    // Empty for both a null and a missing member. It is written as null, not left out.
    std::optional<Folder> folder;
    std::string tags;
    friend bool operator==(const Beta&, const Beta&) = default;
};
using Tagged = std::variant<Alpha, Beta>;
// A name's position is the kind number handed to the callback in JsonCodec<Tagged>::read, so alpha
// has to stay first. The names are also listed in the error for an unknown tag, and the write
// functions repeat them as literals.
inline constexpr std::array<std::string_view, 2> TAGGED_KINDS{"alpha", "beta"};

// The table lists only Alpha's own members. The tag is read and written by the tagged helpers and
// would be treated as a field if it stood here.
template <>
struct JsonRecord<Alpha> {
    static constexpr std::string_view expected = "struct variant Tagged::Alpha";
    // The count leaves out the tag: ["alpha"] has length 0 against these 2 elements.
    static constexpr std::string_view array_expected = "struct variant Tagged::Alpha with 2 elements";
    static Alpha initial() { return {}; }
    static constexpr std::array fields{required_field<&Alpha::text>("text"),
                                       field<&Alpha::position>("position")};
};
// The table order fixes the array form: after the tag come flag, folder and tags, as in
// ["beta","keep",null,""].
template <>
struct JsonRecord<Beta> {
    static constexpr std::string_view expected = "struct variant Tagged::Beta";
    static constexpr std::string_view array_expected = "";
    static Beta initial() { return {}; }
    static constexpr std::array fields{field<&Beta::flag>("flag"), field<&Beta::folder>("folder"),
                                       field<&Beta::tags>("tags")};
};

// Lets the variant stand wherever a field or list element can, as in Holder::steps. The kind is
// chosen by the tag when reading and by the held alternative when writing.
template <>
struct JsonCodec<Tagged> {
    static ReadResult<void> read(JsonIn& in, Tagged& v) {
        // Finds the tag first, wherever it stands in the object, and then calls the lambda with
        // the kind number and the members held back until then.
        auto r = read_tagged<Tagged>(in, "type", "internally tagged enum Tagged", TAGGED_KINDS,
                                     [](std::size_t kind, JsonIn& held) -> ReadResult<Tagged> {
                                         // Kind 0 is Alpha and any other number is read as Beta,
                                         // so a third kind needs a branch of its own here and in
                                         // both write functions.
                                         if (kind == 0) return read_record<Alpha>(held);
                                         return read_record<Beta>(held);
                                     });
        // Leaves before the assignment, so v keeps its old value when the read fails.
        if (!r) return std::unexpected(r.error());
        v = std::move(*r);
        return {};
    }
    static void write(std::string& out, const Tagged& v) {
        // get_if gives null when the variant holds the other alternative, so falling through means
        // Beta. std::get on the last line would throw for a third one.
        if (auto* a = std::get_if<Alpha>(&v)) return write_tagged(out, "type", "alpha", *a);
        write_tagged(out, "type", "beta", std::get<Beta>(v));
    }
    // Takes the same two-way choice as write(), but the result is a tree whose keys are sorted, so
    // the tag does not come first when it is written out.
    static nlohmann::json to_value(const Tagged& v) {
        if (auto* a = std::get_if<Alpha>(&v)) return tagged_to_value("type", "alpha", *a);
        return tagged_to_value("type", "beta", std::get<Beta>(v));
    }
};

// Puts the tagged union inside a list inside a record, so its codec is reached through the
// ordinary field machinery.
struct Holder {
    std::string name = "holder";
    std::vector<Tagged> steps;
    friend bool operator==(const Holder&, const Holder&) = default;
};
// Neither field is required, so a text may give the steps alone and the name stays "holder".
template <>
struct JsonRecord<Holder> {
    static constexpr std::string_view expected = "struct Holder";
    static constexpr std::string_view array_expected = "";
    static Holder initial() { return {}; }
    static constexpr std::array fields{field<&Holder::name>("name"), field<&Holder::steps>("steps")};
};

}  // namespace quillery

using namespace quillery;

namespace {

// Reads `text` in both contexts: as JSON text, and as the value tree of the same text.
template <class T>
std::pair<Result<T>, Result<T>> read_both(const std::string& text) {
    // A repeated key is already reduced to its last value in the tree. That is why duplicate
    // errors appear in the text results only.
    auto tree = parse_json(text);
    EXPECT_TRUE(tree) << text;
    // If the text does not parse, the tree's error fills the second place, so *tree is not
    // touched.
    return {read_json_text<T>(text), tree ? read_json_value<T>(*tree) : Result<T>(std::unexpected(tree.error()))};
}

// Flattens a form to title|message|item count|c or -, then kind:name:value for each item, as in
// Hi||1|c|select:c:null. An error gives its message. Zoom, ratio, label, options and multi are not
// part of the string.
std::string describe(const Result<Form>& r) {
    if (!r) return r.error().message();
    std::string out = r->title + "|" + r->message + "|" + std::to_string(r->items.size()) + "|" +
                      (r->cancellable ? "c" : "-");
    for (const auto& i : r->items) out += "|" + i.kind + ":" + i.name + ":" + i.value.dump();
    return out;
}

// Writes the value back as text, so the expected strings contain defaults that the input left out,
// and a row depends on the writer as well as the reader.
std::string describe(const Result<Tagged>& r) {
    if (!r) return r.error().message();
    std::string out;
    JsonCodec<Tagged>::write(out, *r);
    return out;
}

}  // namespace

TEST(JsonRecord, WritesDeclarationOrderAndByteOrder) {
    Form s;
    s.title = "T";
    // The values are given in declaration order: kind, name, label, value, options, multi.
    s.items.push_back(Item{"select", "c", "", nlohmann::json::array({"x"}), {"x", "y"}, true});
    // Record text follows the field table, so title comes first and ratio last.
    EXPECT_EQ(record_text(s),
              R"({"title":"T","message":"","items":[{"kind":"select","name":"c","label":"","value":["x"],)"
              R"("options":["x","y"],"multi":true}],"cancellable":true,"zoom":1.5,"ratio":0.25})");
    // The tree sorts its keys, in the nested item too, so the same record now starts with
    // cancellable and ends with zoom.
    EXPECT_EQ(json_text(record_to_value(s)),
              R"({"cancellable":true,"items":[{"kind":"select","label":"","multi":true,"name":"c",)"
              R"("options":["x","y"],"value":["x"]}],"message":"","ratio":0.25,"title":"T","zoom":1.5})");
    // Reading goes by key, so both orders must lead back to an equal record.
    auto back = read_json_text<Form>(record_text(s));
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, s);
    auto from_value = read_json_value<Form>(record_to_value(s));
    ASSERT_TRUE(from_value);
    EXPECT_EQ(*from_value, s);
}

// A float field writes the same digits in record text and in a value tree,
// and the tree reads back to the same float.
TEST(JsonRecord, FloatFieldsWriteTheSameTextInBothForms) {
    // 16777217 is 2^24 + 1, which a float cannot hold, so the literal already rounds to 16777216.
    // The row for 15 shows that a whole number keeps its .0 and remains a float in the text.
    struct Case {
        float zoom;
        std::string text;
    } cases[] = {
        {0.1f, "0.1"},
        {13.3f, "13.3"},
        {-2.5f, "-2.5"},
        {15.0f, "15.0"},
        {1e-7f, "1e-7"},
        {16777217.0f, "16777216.0"},
        {std::numeric_limits<float>::max(), "3.4028235e38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
        {-std::numeric_limits<float>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        Form f;
        // Title is the required field, so the tree could not be read back without the key.
        f.title = "T";
        f.zoom = c.zoom;
        const std::string member = "\"zoom\":" + c.text;
        EXPECT_NE(record_text(f).find(member), std::string::npos) << record_text(f);
        const auto tree = record_to_value(f);
        EXPECT_NE(json_text(tree).find(member), std::string::npos) << json_text(tree);
        // JSON has no NaN or infinity. They are written as null, which leaves no number to read
        // back.
        if (!std::isfinite(c.zoom)) continue;
        auto back = read_json_value<Form>(tree);
        ASSERT_TRUE(back) << back.error().message();
        // Compares exactly, without a tolerance: the written digits have to name this very float,
        // down to the smallest one, 1e-45.
        EXPECT_EQ(back->zoom, c.zoom) << c.text;
    }
}

// Record text holding bytes that are not UTF-8 fails wherever they stand:
// a field's value, a known or unknown key, a skipped value.
TEST(JsonRecord, RecordTextMustBeWellFormedUtf8) {
    // In the last row the key "other" is unknown and its value is stepped over, yet the bad byte
    // inside is found. The text before it fills 28 columns, so it is reported at 29.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"{\"title\":\"T\xFF\"}", "invalid unicode code point at line 1 column 12"},
        {"{\"title\":\"T\",\"items\":[{\"kind\":\"k\",\"name\":\"\xED\xBF\xBF\"}]}",
         "invalid unicode code point at line 1 column 43"},
        {"{\"ti\xC3tle\":\"T\"}", "invalid unicode code point at line 1 column 5"},
        {"{\"title\":\"T\",\"other\":{\"a\":[\"\xE0\x9F\xBF\"]}}", "invalid unicode code point at line 1 column 29"},
    };
    for (const auto& c : cases) {
        auto r = read_json_text<Form>(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().message(), c.error) << c.text;
    }
    // The counterpart: well-formed characters of two, three and four bytes pass, also in an
    // unknown key and its value, which are then dropped.
    auto ok = read_json_text<Form>("{\"title\":\"\xC3\xA9\xF0\x9F\x98\x80\",\"m\xC3\xA9\":\"\xE2\x82\xAC\"}");
    ASSERT_TRUE(ok) << ok.error().message();
    EXPECT_EQ(ok->title, "\xC3\xA9\xF0\x9F\x98\x80");
}

// Per-field defaults and required fields, in the text and value contexts.
TEST(JsonRecord, RequiredFieldsAndDefaults) {
    // A missing field is reported at the closing brace, since it could still have come until then:
    // {"label":"L"} opens at column 24 and fails at 36. For seven elements the text reader stops
    // at the seventh, column 22, while the tree knows the length and names it.
    struct Case {
        std::string text;
        std::string from_text;
        std::string from_value;
    } cases[] = {
        {R"({"title":"Hi"})", "Hi||0|c", "Hi||0|c"},
        {R"(["Hello"])", "Hello||0|c", "Hello||0|c"},
        {R"({"title":"Hi","cancellable":false,"zoom":2,"ratio":-1e-3})", "Hi||0|-", "Hi||0|-"},
        {R"({"title":"Hi","items":[{"kind":"select","name":"c","options":["x","y"],"multi":true,"picker":true}]})",
         "Hi||1|c|select:c:null", "Hi||1|c|select:c:null"},
        {R"({"title":"Hi","items":[{"kind":"k","name":"n","value":{"n":[1,2.5,null]}}]})",
         R"(Hi||1|c|k:n:{"n":[1,2.5,null]})", R"(Hi||1|c|k:n:{"n":[1,2.5,null]})"},
        {R"({"title":"Hi","items":[["k","n"]]})", "Hi||1|c|k:n:null", "Hi||1|c|k:n:null"},
        {R"({"title":"A","title":"B"})", "duplicate field `title` at line 1 column 21", "B||0|c"},
        {"{}", "missing field `title` at line 1 column 2", "missing field `title`"},
        {"[]", "invalid length 0, expected struct Form with 6 elements at line 1 column 2",
         "invalid length 0, expected struct Form with 6 elements"},
        {R"({"title":"Hi","items":[{"label":"L"}]})", "missing field `kind` at line 1 column 36",
         "missing field `kind`"},
        {R"({"title":"Hi","items":[{"kind":"text"}]})", "missing field `name` at line 1 column 38",
         "missing field `name`"},
        {R"({"title":"Hi","items":[["k"]]})", "invalid length 1, expected struct Item with 6 elements at line 1 column 28",
         "invalid length 1, expected struct Item with 6 elements"},
        {R"({"title":"Hi","items":{}})", "invalid type: map, expected a sequence at line 1 column 23",
         "invalid type: map, expected a sequence"},
        {R"({"title":"Hi","items":[5]})", "invalid type: integer `5`, expected struct Item at line 1 column 24",
         "invalid type: integer `5`, expected struct Item"},
        {R"({"title":"Hi","cancellable":null})", "invalid type: null, expected a boolean at line 1 column 32",
         "invalid type: null, expected a boolean"},
        {R"({"title":"T","zoom":"x"})", "invalid type: string \"x\", expected f32 at line 1 column 23",
         "invalid type: string \"x\", expected f32"},
        {R"(["a","b",[],true,1,2,3])", "trailing characters at line 1 column 22",
         "invalid length 7, expected fewer elements in array"},
    };
    for (const auto& c : cases) {
        // One text goes both ways. Apart from the positions, the results differ only for a
        // repeated key and for an array that is too long.
        auto [t, v] = read_both<Form>(c.text);
        EXPECT_EQ(describe(t), c.from_text) << c.text;
        EXPECT_EQ(describe(v), c.from_value) << c.text;
    }
    // The record takes 25 columns and a space is allowed after it, so the x at 27 is the first
    // thing refused.
    auto trailing = read_json_text<Form>(R"({"title":"Hi","items":[]} x)");
    ASSERT_FALSE(trailing);
    EXPECT_EQ(trailing.error().message(), "trailing characters at line 1 column 27");
    auto r = read_json_text<Form>(R"({"title":"T","zoom":2})");
    ASSERT_TRUE(r);
    // Checked by itself because describe() leaves zoom out. The integer 2 is accepted for a float
    // field.
    EXPECT_EQ(r->zoom, 2.0f);
}

// The tagged context: members held back until the tag is seen.
TEST(JsonRecord, TaggedMembersHeldUntilTag) {
    // A held member is read after its object has ended, so its errors carry the column of the
    // closing brace: the null text in {"type":"alpha","text":null} is reported at 28, not at 27. A
    // bad tag is reported where it stands. The two duplicate rows show the same split: a second
    // type fails at column 23, within the object, a second text at its end, 38.
    struct Case {
        std::string text;
        std::string from_text;
        std::string from_value;
    } cases[] = {
        {R"({"text":"x","type":"alpha"})", R"({"type":"alpha","text":"x","position":"cursor"})",
         R"({"type":"alpha","text":"x","position":"cursor"})"},
        {R"({"type":"beta"})", R"({"type":"beta","flag":"keep","folder":null,"tags":""})",
         R"({"type":"beta","flag":"keep","folder":null,"tags":""})"},
        {R"({"type":"beta","folder":null,"extra":[1,{"a":2}]})", R"({"type":"beta","flag":"keep","folder":null,"tags":""})",
         R"({"type":"beta","flag":"keep","folder":null,"tags":""})"},
        {R"({"type":"beta","folder":"trash","flag":{"toggle":null}})",
         R"({"type":"beta","flag":"toggle","folder":"trash","tags":""})",
         R"({"type":"beta","flag":"toggle","folder":"trash","tags":""})"},
        {R"({"type":"alpha","text":"x","position":{"end":{}}})", R"({"type":"alpha","text":"x","position":"end"})",
         R"({"type":"alpha","text":"x","position":"end"})"},
        {R"(["alpha","x"])", R"({"type":"alpha","text":"x","position":"cursor"})",
         R"({"type":"alpha","text":"x","position":"cursor"})"},
        {R"(["beta"])", R"({"type":"beta","flag":"keep","folder":null,"tags":""})",
         R"({"type":"beta","flag":"keep","folder":null,"tags":""})"},
        // Failures of the tag itself come at once.
        {R"({"type":"Alpha","text":"x"})", "unknown variant `Alpha`, expected `alpha` or `beta` at line 1 column 15",
         "unknown variant `Alpha`, expected `alpha` or `beta`"},
        {R"({"type":1})", "invalid type: integer `1`, expected variant identifier at line 1 column 9",
         "invalid type: integer `1`, expected variant identifier"},
        {R"({"text":"x"})", "missing field `type` at line 1 column 12", "missing field `type`"},
        {"[]", "missing field `type` at line 1 column 2", "missing field `type`"},
        {R"("alpha")", "invalid type: string \"alpha\", expected internally tagged enum Tagged at line 1 column 7",
         "invalid type: string \"alpha\", expected internally tagged enum Tagged"},
        {R"({"type":"alpha","type":"beta"})", "duplicate field `type` at line 1 column 23",
         R"({"type":"beta","flag":"keep","folder":null,"tags":""})"},
        // Failures of the held members come after the whole object.
        {R"({"type":"alpha","text":"a","text":"b"})", "duplicate field `text` at line 1 column 38",
         R"({"type":"alpha","text":"b","position":"cursor"})"},
        {R"({"type":"alpha"})", "missing field `text` at line 1 column 16", "missing field `text`"},
        {R"({"type":"alpha","text":null})", "invalid type: null, expected a string at line 1 column 28",
         "invalid type: null, expected a string"},
        {R"({"type":"alpha","text":"x","position":3})",
         "invalid type: integer `3`, expected string or map at line 1 column 40",
         "invalid type: integer `3`, expected string or map"},
        {R"({"type":"alpha","text":"x","position":{}})",
         "invalid value: map, expected map with a single key at line 1 column 41",
         "invalid value: map, expected map with a single key"},
        {R"({"type":"alpha","text":"x","position":"clipboard"})",
         "unknown variant `clipboard`, expected one of `cursor`, `start`, `end`, `replace_selection`, "
         "`replace_draft` at line 1 column 50",
         "unknown variant `clipboard`, expected one of `cursor`, `start`, `end`, `replace_selection`, "
         "`replace_draft`"},
        {R"({"type":"beta","folder":"Inbox"})",
         "unknown variant `Inbox`, expected one of `inbox`, `archive`, `trash` at line 1 column 32",
         "unknown variant `Inbox`, expected one of `inbox`, `archive`, `trash`"},
        {R"(["alpha"])", "invalid length 0, expected struct variant Tagged::Alpha with 2 elements at line 1 column 9",
         "invalid length 0, expected struct variant Tagged::Alpha with 2 elements"},
        {R"(["alpha","x","end","y"])", "invalid length 3, expected 2 elements in sequence at line 1 column 23",
         "invalid length 3, expected 2 elements in sequence"},
        {R"(["beta","keep",null,"",1])", "invalid length 4, expected 3 elements in sequence at line 1 column 25",
         "invalid length 4, expected 3 elements in sequence"},
    };
    for (const auto& c : cases) {
        // For the array form the counts leave out the tag in both contexts:
        // ["alpha","x","end","y"] has length 3 against 2 elements.
        auto [t, v] = read_both<Tagged>(c.text);
        EXPECT_EQ(describe(t), c.from_text) << c.text;
        EXPECT_EQ(describe(v), c.from_value) << c.text;
    }
}

TEST(JsonRecord, TaggedInsideARecord) {
    Holder h;
    // One step of each kind, with values other than the defaults and a newline that has to be
    // escaped.
    h.steps = {Alpha{"a\n", InsertPosition::End}, Beta{FlagChange::On, Folder::Archive, "x, y"}};
    std::string text = record_text(h);
    // In record text the tag is the first member of each step, ahead of the fields from the table.
    EXPECT_EQ(text, R"({"name":"holder","steps":[{"type":"alpha","text":"a\n","position":"end"},)"
                    R"({"type":"beta","flag":"on","folder":"archive","tags":"x, y"}]})");
    // In the tree, type sorts after text and tags, so the tag comes last. Reading this back works
    // because the members wait for it.
    EXPECT_EQ(json_text(record_to_value(h)),
              R"({"name":"holder","steps":[{"position":"end","text":"a\n","type":"alpha"},)"
              R"({"flag":"on","folder":"archive","tags":"x, y","type":"beta"}]})");
    auto back = read_json_text<Holder>(text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, h);
    auto from_value = read_json_value<Holder>(record_to_value(h));
    ASSERT_TRUE(from_value);
    EXPECT_EQ(*from_value, h);

    // One failing step fails the whole record; in text the error stands just
    // after the step object.
    auto bad = read_json_text<Holder>(R"({"name":"h","steps":[{"type":"alpha"},{"type":"beta"}]})");
    ASSERT_FALSE(bad);
    // The first step opens at column 22 and closes at 37, where the missing text is noticed. The
    // valid second step does not help.
    EXPECT_EQ(bad.error().message(), "missing field `text` at line 1 column 37");
    auto bad_kind = read_json_text<Holder>(R"({"steps":[{"type":"Clipboard"}]})");
    ASSERT_FALSE(bad_kind);
    // A wrong tag does not wait for the end of the step: column 29 is the closing quote of
    // "Clipboard", one before the brace.
    EXPECT_EQ(bad_kind.error().message(), "unknown variant `Clipboard`, expected `alpha` or `beta` at line 1 column 29");
}
