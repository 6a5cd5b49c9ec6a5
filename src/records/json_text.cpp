/*
 * Parses JSON text by moving one offset, pos_, forward through text_, either building a value tree
 * or only checking and stepping over values. value() and skip() find the next byte that is not
 * white space and hand it to value_at() and skip_at(), which share the same readers for strings,
 * numbers, keys and separators and recurse into arrays and objects. Failures come back as a
 * ReadError whose line and column are worked out from pos_, so each reader leaves pos_ where the
 * error belongs. A survey() made before building notes the lengths of long arrays, which
 * value_at() then uses to reserve room. The free functions at the end word values for error
 * messages.
 */
#include "records/json_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/text.hpp"

namespace quillery {

std::string ReadError::text() const {
    if (!position) return message;
    return message + " at line " + std::to_string(position->line) + " column " +
           std::to_string(position->column);
}

namespace {

// Offset of the first byte that does not start a well-formed UTF-8 character.
std::size_t first_invalid_utf8(std::string_view s) {
    // A genuine U+FFFD takes three bytes in UTF-8, so a decoded 0xFFFD that moved pos on by just
    // one byte marks a malformed byte and not that character. Returns s.size() when the whole run
    // is well formed.
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t at = pos;
        if (decode_utf8(s, pos) == 0xFFFD && pos == at + 1) return at;
    }
    return s.size();
}

// Takes an int and answers -1 for anything but a hexadecimal digit, so the caller can tell a bad
// digit from the value 0.
int hex_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Walks the text from its start on each call, so the cost grows with the offset. Columns count
// bytes, not characters, since the last line feed: in "[1,\nx" with 5 bytes consumed, the line
// feed at offset 3 sets line_start to 4 and the column is 1. With only the 4 bytes up to the line
// feed consumed, the column is 0.
JsonPosition JsonCursor::position_of(std::size_t consumed) const {
    JsonPosition p;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < consumed && i < text_.size(); ++i) {
        if (text_[i] == '\n') {
            ++p.line;
            line_start = i + 1;
        }
    }
    p.column = consumed - line_start;
    return p;
}

// Places the error after the bytes already consumed; used at the end of the text and where the
// offending byte has been taken.
ReadError JsonCursor::error_here(std::string message) const {
    return ReadError{std::move(message), position_of(pos_)};
}

// Counts the byte at pos_ as consumed, so the column names the byte that was looked at but not
// taken. At the end of the text there is no such byte, and the result equals that of error_here().
ReadError JsonCursor::error_peek(std::string message) const {
    return ReadError{std::move(message), position_of(pos_ < text_.size() ? pos_ + 1 : pos_)};
}

// Fills in a position only where there is none, so an error placed deeper in the reading keeps its
// more exact position.
ReadError JsonCursor::fix(ReadError error) const {
    if (!error.position) error.position = position_of(pos_);
    return error;
}

// Called while pos_ is still on the opening bracket, so the error points at that bracket. The
// depth is tested before it is raised, which bounds the recursion of value_at() and skip_at();
// each container that is read to its end must call leave() once.
ReadResult<void> JsonCursor::enter() {
    if (depth_ >= MAX_JSON_DEPTH) return std::unexpected(error_peek("recursion limit exceeded"));
    ++depth_;
    return {};
}

// Needs pos_ on the opening quotation mark and leaves it just after the closing one. The text is
// decoded in turns: a run of plain bytes, then the byte that ended it, which is the closing mark,
// an escape or an error.
ReadResult<std::string> JsonCursor::string() {
    ++pos_;  // the opening quotation mark
    std::string out;
    for (;;) {
        // Copy a run of plain bytes at once. It must be well-formed UTF-8; the
        // bytes that end a run never occur inside a multi-byte character, so
        // checking each run on its own is exact. A run of ASCII needs no
        // check (text full of escapes is a short run between each two).
        std::size_t start = pos_;
        // Collects the bits of every byte in the run, so its top bit tells afterwards whether any
        // byte was outside ASCII.
        unsigned char seen = 0;
        while (pos_ < text_.size()) {
            unsigned char c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            seen |= c;
            ++pos_;
        }
        const std::string_view run = text_.substr(start, pos_ - start);
        if ((seen & 0x80) && !is_valid_utf8(run)) {
            // Goes back from the end of the run to the bad byte, so that error_peek() reports that
            // byte.
            pos_ = start + first_invalid_utf8(run);
            return std::unexpected(error_peek("invalid unicode code point"));
        }
        out.append(run);
        if (pos_ >= text_.size()) return std::unexpected(error_here("EOF while parsing a string"));
        unsigned char c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            ++pos_;
            return out;
        }
        if (c < 0x20) {
            return std::unexpected(
                error_peek("control character (\\u0000-\\u001F) found while parsing a string"));
        }
        ++pos_;  // reverse solidus
        if (pos_ >= text_.size()) return std::unexpected(error_here("EOF while parsing a string"));
        // The escape letter is consumed before it is judged, which is why the default case below
        // uses error_here() to point at it.
        char e = text_[pos_++];
        switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                // Reads exactly four hexadecimal digits: "00e9" gives 0xE9. A bad digit is not
                // consumed, so the error points at it.
                auto hex4 = [&]() -> ReadResult<char32_t> {
                    char32_t v = 0;
                    for (int k = 0; k < 4; ++k) {
                        if (pos_ >= text_.size())
                            return std::unexpected(error_here("EOF while parsing a string"));
                        int h = hex_value(static_cast<unsigned char>(text_[pos_]));
                        if (h < 0) return std::unexpected(error_peek("invalid escape"));
                        ++pos_;
                        v = v * 16 + static_cast<char32_t>(h);
                    }
                    return v;
                };
                char32_t cp = TRY(hex4());
                // The second half of a surrogate pair cannot come first, and a surrogate alone is
                // no character that UTF-8 can hold.
                if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return std::unexpected(error_here("lone leading surrogate in hex escape"));
                }
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
                        return std::unexpected(error_here("unexpected end of hex escape"));
                    }
                    pos_ += 2;
                    auto second = TRY(hex4());
                    if (second < 0xDC00 || second > 0xDFFF) {
                        return std::unexpected(error_here("lone leading surrogate in hex escape"));
                    }
                    // Each half carries ten bits. For D83D and DE00 the parts are 0x3D shifted to
                    // 0xF400 and 0x200, which with 0x10000 make U+1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (second - 0xDC00);
                }
                append_utf8(out, cp);
                break;
            }
            default: return std::unexpected(error_here("invalid escape"));
        }
    }
}

// Checks the JSON grammar first and converts afterwards, because from_chars alone would accept
// forms such as "01". Integers become Unsigned, or Signed when negative, and those too large for
// 64 bits fall through to Float. Needs pos_ on the first byte and leaves it after the last byte of
// the number.
ReadResult<JsonNumber> JsonCursor::number() {
    std::size_t start = pos_;
    bool negative = false;
    if (peek() == '-') {
        negative = true;
        ++pos_;
    }
    auto digit = [&] { int c = peek(); return c >= '0' && c <= '9'; };
    if (!digit()) return std::unexpected(error_peek("invalid number"));
    // A leading zero must stand alone before any fraction or exponent: "0.5" goes on, while "01"
    // fails at the 1.
    if (peek() == '0') {
        ++pos_;
        if (digit()) return std::unexpected(error_peek("invalid number"));
    } else {
        while (digit()) ++pos_;
    }
    bool is_float = false;
    if (peek() == '.') {
        ++pos_;
        is_float = true;
        if (!digit()) return std::unexpected(error_peek("invalid number"));
        while (digit()) ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
        ++pos_;
        is_float = true;
        if (peek() == '+' || peek() == '-') ++pos_;
        if (!digit()) return std::unexpected(error_peek("invalid number"));
        while (digit()) ++pos_;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    JsonNumber n;
    if (!is_float) {
        if (!negative) {
            // A failed conversion is no error here: 18446744073709551616 is one more than 64 bits
            // hold, so it goes on to be read as a double below.
            auto r = std::from_chars(first, last, n.u);
            if (r.ec == std::errc{}) {
                n.kind = JsonNumber::Kind::Unsigned;
                return n;
            }
        } else if (last - first == 2 && first[1] == '0') {
            // "-0" is no integer of its own: it reads as the float -0.0.
            n.f = -0.0;
            n.kind = JsonNumber::Kind::Float;
            return n;
        } else {
            auto r = std::from_chars(first, last, n.i);
            if (r.ec == std::errc{}) {
                n.kind = JsonNumber::Kind::Signed;
                return n;
            }
        }
    }
    auto r = std::from_chars(first, last, n.f);
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is an error.
        if (std::string_view(first, last - first).find_first_of("eE") != std::string_view::npos) {
            // from_chars reports both directions with the same code, so the sign of the exponent
            // picks the outcome: 1e-400 gives zero with the sign of the number kept, while 1e400
            // goes on to the error.
            auto e = std::string_view(first, last - first);
            auto epos = e.find_first_of("eE");
            if (e.size() > epos + 1 && e[epos + 1] == '-') {
                n.f = negative ? -0.0 : 0.0;
                n.kind = JsonNumber::Kind::Float;
                return n;
            }
        }
        return std::unexpected(error_here("number out of range"));
    }
    if (r.ec != std::errc{} || !std::isfinite(n.f)) return std::unexpected(error_here("number out of range"));
    n.kind = JsonNumber::Kind::Float;
    return n;
}

// Compares from the first letter, which the caller has seen but not consumed, and stops on the
// first byte that differs. It does not look past the word: in "nullx" the x is left for whoever
// reads next.
ReadResult<void> JsonCursor::ident(std::string_view word) {
    for (char w : word) {
        if (pos_ >= text_.size()) return std::unexpected(error_here("EOF while parsing a value"));
        if (text_[pos_] != w) return std::unexpected(error_peek("expected ident"));
        ++pos_;
    }
    return {};
}

ReadResult<nlohmann::json> JsonCursor::value() {
    int c = peek_non_ws();
    if (c < 0) return std::unexpected(error_here("EOF while parsing a value"));
    return value_at(c);
}

// Reads a key and its colon, leaving pos_ before the value. The end flag is needed because an
// empty string is also a valid key. A closing brace is accepted only while first is true; after a
// comma it is a trailing comma.
ReadResult<std::string> JsonCursor::key(bool first, bool& end) {
    end = false;
    int c = peek_non_ws();
    if (c == '}') {
        if (!first) return std::unexpected(error_peek("trailing comma"));
        ++pos_;
        end = true;
        return std::string();
    }
    if (c < 0) return std::unexpected(error_here("EOF while parsing an object"));
    if (c != '"') return std::unexpected(error_peek("key must be a string"));
    auto k = string();
    if (!k) return k;
    c = peek_non_ws();
    if (c < 0) return std::unexpected(error_here("EOF while parsing an object"));
    if (c != ':') return std::unexpected(error_peek("expected `:`"));
    ++pos_;
    return k;
}

// True means a comma was taken and a member must follow; false means the closing brace was taken.
// A brace right after the comma is left for key() to reject.
ReadResult<bool> JsonCursor::next_in_object() {
    int c = peek_non_ws();
    if (c == ',') {
        ++pos_;
        return true;
    }
    if (c == '}') {
        ++pos_;
        return false;
    }
    if (c < 0) return std::unexpected(error_here("EOF while parsing an object"));
    return std::unexpected(error_peek("expected `,` or `}`"));
}

ReadResult<bool> JsonCursor::next_in_array() {
    int c = peek_non_ws();
    if (c == ',') {
        ++pos_;
        // Checked here because an array has no key() to do it; otherwise the value reader would
        // meet the bracket and report "expected value" instead.
        if (peek_non_ws() == ']') return std::unexpected(error_peek("trailing comma"));
        return true;
    }
    if (c == ']') {
        ++pos_;
        return false;
    }
    if (c < 0) return std::unexpected(error_here("EOF while parsing a list"));
    return std::unexpected(error_peek("expected `,` or `]`"));
}

// Here c must be the byte at pos_, already found by peek_non_ws() but not consumed; each case
// consumes it as part of its own token.
ReadResult<nlohmann::json> JsonCursor::value_at(int c) {
    switch (c) {
        case 'n':
            TRY(ident("null"));
            return nlohmann::json(nullptr);
        case 't':
            TRY(ident("true"));
            return nlohmann::json(true);
        case 'f':
            TRY(ident("false"));
            return nlohmann::json(false);
        case '"': {
            auto s = TRY(string());
            return nlohmann::json(std::move(s));
        }
        case '[': {
            TRY(enter());
            nlohmann::json arr = nlohmann::json::array();
            // Must come before pos_ moves on, since lengths are noted under the offset of the
            // opening bracket. Without a note the array simply grows as elements arrive.
            if (const auto length = noted_length()) arr.get_ref<nlohmann::json::array_t&>().reserve(*length);
            ++pos_;
            if (peek_non_ws() == ']') {
                ++pos_;
            } else {
                for (;;) {
                    auto v = TRY(value());
                    arr.push_back(std::move(v));
                    auto more = TRY(next_in_array());
                    if (!more) break;
                }
            }
            leave();
            return arr;
        }
        case '{': {
            TRY(enter());
            ++pos_;
            nlohmann::json obj = nlohmann::json::object();
            for (bool first = true;; first = false) {
                bool end = false;
                auto k = key(first, end);
                if (!k) return std::unexpected(k.error());
                if (end) break;
                auto v = TRY(value());
                obj[std::move(*k)] = std::move(v);  // a repeated key keeps the last value
                auto more = TRY(next_in_object());
                if (!more) break;
            }
            leave();
            return obj;
        }
        default:
            if (c == '-' || (c >= '0' && c <= '9')) {
                // Kept so that the number can be copied as it was written, after number() has
                // moved pos_ past it.
                const std::size_t start = pos_;
                auto n = number();
                if (!n) return std::unexpected(n.error());
                switch (n->kind) {
                    case JsonNumber::Kind::Unsigned: return nlohmann::json(n->u);
                    case JsonNumber::Kind::Signed: return nlohmann::json(n->i);
                    case JsonNumber::Kind::Float:
                        if (floats_ == JsonFloats::Values) return nlohmann::json(n->f);
                        // Keeps the written digits instead of the double, marked by the subtype:
                        // 1.10 is stored as those four bytes, where a double would lose the final
                        // zero. This also covers "-0" and integers beyond 64 bits, which number()
                        // classes as Float.
                        return nlohmann::json::binary(
                            std::vector<std::uint8_t>(text_.begin() + static_cast<std::ptrdiff_t>(start),
                                                      text_.begin() + static_cast<std::ptrdiff_t>(pos_)),
                            JSON_NUMBER_TEXT);
                }
            }
            return std::unexpected(error_peek("expected value"));
    }
}

ReadResult<void> JsonCursor::skip() {
    int c = peek_non_ws();
    if (c < 0) return std::unexpected(error_here("EOF while parsing a value"));
    return skip_at(c);
}

// Checks one value as skip() does, and leaves pos_ where skip() leaves it, while skip_at() notes
// the long arrays. The result is held rather than returned at once, so that surveying_ is cleared
// and the notes are sorted on failure too.
ReadResult<void> JsonCursor::survey() {
    const std::size_t noted = array_sizes_.size();
    surveying_ = true;
    auto checked = skip();
    surveying_ = false;
    // Arrays are noted when they close, so an inner array comes before the outer one that opened
    // earlier; noted_length() searches by halves and needs them in order of offset.
    if (array_sizes_.size() != noted) std::sort(array_sizes_.begin(), array_sizes_.end());
    return checked;
}

// Pairs compare by offset first, so searching for {pos_, 0} lands on the first note at or after
// pos_; only an exact match of the offset counts. Valid only while pos_ is on the opening bracket.
std::optional<std::size_t> JsonCursor::noted_length() const {
    const auto noted = std::lower_bound(array_sizes_.begin(), array_sizes_.end(),
                                        std::pair<std::size_t, std::size_t>{pos_, 0});
    if (noted == array_sizes_.end() || noted->first != pos_) return std::nullopt;
    return noted->second;
}

// Follows value_at() step by step, with the same depth limit, separators and errors, so text that
// passes here has the form value_at() accepts. Here too c must be the byte at pos_.
ReadResult<void> JsonCursor::skip_at(int c) {
    if (c == '[') {
        // Shorter arrays grow cheaply enough; noting only long ones keeps the
        // notes a small fraction of the text.
        constexpr std::size_t LONG_ARRAY = 1024;
        TRY(enter());
        // The offset is saved before moving on because it is the key under which value_at() later
        // looks up the length.
        const std::size_t open = pos_;
        ++pos_;
        std::size_t elements = 0;
        if (peek_non_ws() == ']') {
            ++pos_;
        } else {
            for (;;) {
                // Tries the quick path first. When it declines, pos_ is still at the start of the
                // element, so skip() reads it in full.
                if (!step_over_plain(peek_non_ws())) TRY(skip());
                ++elements;
                auto more = TRY(next_in_array());
                if (!more) break;
            }
        }
        leave();
        if (surveying_ && elements >= LONG_ARRAY) array_sizes_.emplace_back(open, elements);
        return {};
    }
    if (c == '{') {
        TRY(enter());
        ++pos_;
        for (bool first = true;; first = false) {
            bool end = false;
            // The key is dropped, but it is still decoded, so a bad escape or bad UTF-8 in it
            // fails as it would when building.
            TRY(key(first, end));
            if (end) break;
            TRY(skip());
            auto more = TRY(next_in_object());
            if (!more) break;
        }
        leave();
        return {};
    }
    if (step_over_plain(c)) return {};
    // Any other scalar is read as value() reads it, so that its errors and
    // their positions are that reader's, but nothing is built.
    switch (c) {
        case '"': TRY(string()); return {};
        case 'n': return ident("null");
        case 't': return ident("true");
        case 'f': return ident("false");
        default:
            if (c == '-' || (c >= '0' && c <= '9')) {
                TRY(number());
                return {};
            }
            return std::unexpected(error_peek("expected value"));
    }
}

// A quick path for scalars that need no closer check. It returns true with pos_ past the token, or
// false with pos_ untouched; false is not an error, only a sign that the full reader must decide
// and word any error. The end of the text, given as a negative c, also gives false.
bool JsonCursor::step_over_plain(int c) {
    if (c == '"') {
        for (std::size_t at = pos_ + 1; at < text_.size(); ++at) {
            const auto b = static_cast<unsigned char>(text_[at]);
            if (b == '"') {
                pos_ = at + 1;
                return true;
            }
            // Escapes, control characters and bytes outside ASCII are left to string(), which
            // validates them.
            if (b == '\\' || b < 0x20 || b >= 0x80) return false;
        }
        return false;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
        // Up to 19 digits always fit an integer of 64 bits ("-0" is a float).
        std::size_t at = c == '-' ? pos_ + 1 : pos_;
        const std::size_t digits = at;
        while (at < text_.size() && text_[at] >= '0' && text_[at] <= '9') ++at;
        const std::size_t count = at - digits;
        // A lone minus sign, a longer run of digits or a leading zero, as in "01", goes to
        // number(), which either converts it or reports the error.
        if (count == 0 || count > 19 || (count > 1 && text_[digits] == '0')) return false;
        // What follows a point or an exponent sign may be malformed or out of range, so number()
        // has to read it.
        if (at < text_.size() && (text_[at] == '.' || text_[at] == 'e' || text_[at] == 'E')) return false;
        pos_ = at;
        return true;
    }
    return false;
}

// Call after the outermost value: white space may follow it, but any other byte is an error.
ReadResult<void> JsonCursor::finish() {
    if (peek_non_ws() >= 0) return std::unexpected(error_peek("trailing characters"));
    return {};
}

// Writes the shortest digits that read back as the same double, without an exponent. The longest
// results, for the smallest magnitudes, take fewer than 330 characters, so the buffer always
// suffices and the error code needs no test. A whole number gets ".0" to show that it is a float:
// 3 becomes "3.0".
std::string describe_float(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
}

std::string quote_for_error(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u{";
                    if (c >= 0x10) out += hex[c >> 4];
                    out += hex[c & 15];
                    out += '}';
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

// Words a number that has not been put into a value tree, in the same form as describe_json() uses
// for one that has.
std::string describe_number(const JsonNumber& n) {
    switch (n.kind) {
        case JsonNumber::Kind::Unsigned: return "integer `" + std::to_string(n.u) + "`";
        case JsonNumber::Kind::Signed: return "integer `" + std::to_string(n.i) + "`";
        case JsonNumber::Kind::Float: break;
    }
    return "floating point `" + describe_float(n.f) + "`";
}

// Scalars are shown with their value, but arrays and objects only by kind, which keeps a message
// short however large the value is. Unsigned and signed integers are fetched as different types,
// so that numbers above the signed range, such as 18446744073709551615, are not shown as negative.
std::string describe_json(const nlohmann::json& v) {
    using T = nlohmann::json::value_t;
    switch (v.type()) {
        case T::null: return "null";
        case T::boolean: return v.get<bool>() ? "boolean `true`" : "boolean `false`";
        case T::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
        case T::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
        case T::number_float: return "floating point `" + describe_float(v.get<double>()) + "`";
        case T::string: return "string " + quote_for_error(v.get_ref<const std::string&>());
        case T::array: return "sequence";
        case T::object: return "map";
        default: return "unit";
    }
}

}  // namespace quillery
