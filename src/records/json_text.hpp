#pragma once
// A position-tracking cursor over JSON text: white space, strings, numbers,
// whole values (into a value tree) and the JSON reader's own error texts.
// Arrays and objects may nest at most MAX_JSON_DEPTH levels.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/json_error.hpp"

namespace quillery {

inline constexpr int MAX_JSON_DEPTH = 127;

// A JSON number as written: an unsigned or signed integer when it has no
// fraction or exponent and fits, otherwise a float ("-0" is the float -0.0).
struct JsonNumber {
    enum class Kind { Unsigned, Signed, Float } kind = Kind::Unsigned;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
};

// What value() makes of a number that is not an integer of 64 bits (see
// JsonNumber): a float, or the number's text as written ("-0", "1.50",
// "12345678901234567890123") in a binary value of subtype JSON_NUMBER_TEXT,
// which write_json_value writes back unchanged. JSON text never yields binary
// values, so the two cannot be confused.
enum class JsonFloats { Values, Text };
inline constexpr std::uint8_t JSON_NUMBER_TEXT = 'n';

class JsonCursor {
public:
    explicit JsonCursor(std::string_view text, JsonFloats floats = JsonFloats::Values) : text_(text), floats_(floats) {}

    // Skips space, tab, line feed and carriage return; returns the next byte
    // (-1 at the end) without taking it.
    int peek_non_ws() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
        return peek();
    }
    int peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }
    void bump() { ++pos_; }
    std::size_t offset() const { return pos_; }
    bool at_end() const { return pos_ >= text_.size(); }

    // Errors positioned at the end of what was read so far, or at the next
    // (offending) byte, counting it as read.
    ReadError error_here(std::string message) const;
    ReadError error_peek(std::string message) const;
    // Gives `error` the current position unless it has one.
    ReadError fix(ReadError error) const;

    // At '"': reads a string, escapes decoded. Bytes that are not well-formed
    // UTF-8 fail with "invalid unicode code point" at the first such byte.
    ReadResult<std::string> string();
    // At '-' or a digit.
    ReadResult<JsonNumber> number();
    // At the first letter of null, true or false: checks the word.
    ReadResult<void> ident(std::string_view word);
    // Any value at the next non-white-space byte (nesting checked).
    ReadResult<nlohmann::json> value();
    // Checks that the next value is well-formed JSON and steps over it,
    // building nothing.
    ReadResult<void> skip();
    // Checks and steps over the next value like skip(), noting how many
    // elements each long array in it holds (the notes of earlier surveys are
    // kept). A value() of that text after a seek() back gives each such array
    // its room at once: grown one element at a time, an array briefly holds
    // its elements twice over while they move to a larger block.
    ReadResult<void> survey();
    // Moves to `offset`, a position this cursor has passed before (the start
    // of a value that was stepped over), to read that value now.
    void seek(std::size_t offset) { pos_ = offset; }
    // At the "[" of an array that a survey() noted as long: its number of
    // elements, for a reader that keeps them in a form of its own.
    std::optional<std::size_t> noted_length() const;

    // Nesting bookkeeping for readers that walk arrays and objects themselves:
    // enter() when taking '[' or '{' (fails with "recursion limit exceeded").
    ReadResult<void> enter();
    void leave() { --depth_; }

    // After an object member or array element: takes ',' and returns true to
    // go on, takes the closing bracket and returns false, or fails.
    ReadResult<bool> next_in_object();
    ReadResult<bool> next_in_array();
    // After '{' or ',' in an object: at '"' reads the key and the ':' after it.
    ReadResult<std::string> key(bool first, bool& end);

    // After the whole document: only white space may follow.
    ReadResult<void> finish();

private:
    ReadResult<nlohmann::json> value_at(int c);
    ReadResult<void> skip_at(int c);
    // At `c`, the next byte: steps over a string of plain ASCII characters
    // or an integer of at most 19 digits and returns true; anything else is
    // left where it is (false).
    bool step_over_plain(int c);
    JsonPosition position_of(std::size_t consumed) const;

    std::string_view text_;
    JsonFloats floats_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    bool surveying_ = false;
    // From survey(): the offset of each long array's "[" and its length, in
    // offset order.
    std::vector<std::pair<std::size_t, std::size_t>> array_sizes_;
};

// At '[': calls `element(cursor)` at each element of the array, which reads
// or steps over it (a ReadResult<void>), and leaves the cursor after ']'.
// An element that fails stops the walk with its error; the elements before it
// have been handed on.
template <class Element>
ReadResult<void> walk_array(JsonCursor& cursor, Element&& element) {
    TRY(cursor.enter());
    cursor.bump();
    if (cursor.peek_non_ws() == ']') {
        cursor.bump();
    } else {
        for (;;) {
            TRY(element(cursor));
            if (!TRY(cursor.next_in_array())) break;
        }
    }
    cursor.leave();
    return {};
}

// "integer `5`", "string \"a\"", "sequence", ... for error texts.
std::string describe_json(const nlohmann::json& value);
std::string describe_number(const JsonNumber& number);
// A float as error texts show it: plain decimal, with ".0" on whole values.
std::string describe_float(double value);
// `text` in double quotation marks with special characters escaped.
std::string quote_for_error(std::string_view text);

}  // namespace quillery
