/*
 * Turns numbers, strings and value trees into JSON text by appending to the caller's buffer, so
 * nested calls add to one string and build no pieces to join. The compact writer walks a tree
 * recursively and hands strings and floats to their own writers. The pretty writer does its own
 * layout for arrays and objects that have content and passes every scalar to the compact one, so
 * both forms spell a scalar alike. Nothing here reports an error: what JSON cannot express comes
 * out as null.
 */
#include "records/json_write.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "records/json_text.hpp"

namespace quillery {

// Copies unescaped bytes in runs: `start` marks the first byte not yet written, and a run is
// flushed only when an escape interrupts it or the text ends. For `a"b` that appends `a`, then the
// escaped quotation mark, then `b`.
void write_json_string(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that the bytes of a multi-byte UTF-8 character (0x80 and up) compare above
        // 0x20 and pass through; as negative chars they would be taken for control characters.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.substr(start, i - start));
        start = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
        }
    }
    out.append(text.substr(start));
    out += '"';
}

namespace {

// Lays out the shortest digits: plain decimal for exponents from -5 to 15,
// otherwise d.ddde±x written as "1e20" / "1.5e-7".
template <class F>
void write_shortest(std::string& out, F value) {
    // to_chars would write "inf" or "nan" here, which is not JSON.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[64];
    // Without a precision, to_chars gives the fewest digits that read back to the same F. This is
    // why the function is a template: 0.1f widened to double first would give 0.10000000149011612.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, r.ptr - buf);
    bool negative = !sci.empty() && sci[0] == '-';
    if (negative) sci.remove_prefix(1);
    auto epos = sci.find('e');
    std::string_view mant = sci.substr(0, epos);
    int exp = 0;
    // The '+' is stepped over because from_chars does not accept one; a '-' it reads itself.
    // "1.5e-07" gives exp -7.
    std::from_chars(sci.data() + epos + 1 + (sci[epos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp);
    std::string digits;
    for (char c : mant) {
        if (c != '.') digits += c;
    }
    if (negative) out += '-';
    // `digits` has its point after the first digit, and `exp` says how far to move it. 1.5e-4
    // takes the first branch: "0.", three zeros, "15", so 0.00015.
    if (exp >= -5 && exp < 16) {
        if (exp < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exp - 1), '0');
            out += digits;
        } else {
            auto int_len = static_cast<std::size_t>(exp) + 1;
            // 1200 has digits "12" and int_len 4, so two zeros and ".0" follow: 1200.0. With 12.5
            // the digits "125" outnumber int_len 2 and the point goes between them. Zero arrives
            // as "0e+00" and becomes 0.0.
            if (digits.size() <= int_len) {
                out += digits;
                out.append(int_len - digits.size(), '0');
                out += ".0";
            } else {
                out += digits.substr(0, int_len);
                out += '.';
                out += digits.substr(int_len);
            }
        }
        return;
    }
    // No ".0" is added in this form: 1e16 is written as "1e16", and the exponent already marks it
    // as a float.
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(exp);
}

}  // namespace

void write_json_double(std::string& out, double value) { write_shortest(out, value); }
void write_json_float(std::string& out, float value) { write_shortest(out, value); }

// Writes the float's own shortest digits and reads them again as a double, instead of widening the
// binary value.
double written_float_value(float value) {
    char buf[64];
    auto written = std::to_chars(buf, buf + sizeof buf, value);
    double out = value;
    std::from_chars(buf, written.ptr, out);
    return out;
}

void write_json_value(std::string& out, const nlohmann::json& value) {
    using T = nlohmann::json::value_t;
    // Unsigned and signed integers have separate cases because neither 64-bit type covers the
    // other: 18446744073709551615 fits only the first, -1 only the second.
    switch (value.type()) {
        case T::null: out += "null"; return;
        case T::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case T::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); return;
        case T::number_integer: out += std::to_string(value.get<std::int64_t>()); return;
        case T::number_float: write_json_double(out, value.get<double>()); return;
        case T::string: write_json_string(out, value.get_ref<const std::string&>()); return;
        case T::binary: {
            // Only a number kept as written: checked JSON number text.
            const auto& bytes = value.get_binary();
            // The subtype is the only mark of a number kept as text; other binary data has no JSON
            // form and becomes null.
            if (bytes.has_subtype() && bytes.subtype() == JSON_NUMBER_TEXT) {
                out.append(bytes.begin(), bytes.end());
            } else {
                out += "null";
            }
            return;
        }
        case T::array: {
            out += '[';
            bool first = true;
            for (const auto& e : value) {
                if (!first) out += ',';
                first = false;
                write_json_value(out, e);
            }
            out += ']';
            return;
        }
        case T::object: {
            out += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ',';
                first = false;
                write_json_string(out, it.key());
                out += ':';
                write_json_value(out, it.value());
            }
            out += '}';
            return;
        }
        // Reached by a discarded value, the one type without a case above.
        default: out += "null"; return;
    }
}

std::string json_text(const nlohmann::json& value) {
    std::string out;
    write_json_value(out, value);
    return out;
}

namespace {

// `indent` counts levels, not spaces, and must not be negative, since the cast would turn it into
// a huge count.
void newline(std::string& out, int indent) {
    out += '\n';
    out.append(static_cast<std::size_t>(indent) * 2, ' ');
}

}  // namespace

// The caller has already placed the cursor, so the opening bracket goes out without indentation.
// Content sits at indent + 1 and the closing bracket returns to `indent`. Empty containers leave
// early, or their brackets would land on two lines.
void write_json_pretty(std::string& out, const nlohmann::json& value, int indent) {
    switch (value.type()) {
        case nlohmann::json::value_t::object: {
            if (value.empty()) {
                out += "{}";
                return;
            }
            out += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ',';
                first = false;
                newline(out, indent + 1);
                write_json_string(out, it.key());
                out += ": ";
                write_json_pretty(out, it.value(), indent + 1);
            }
            newline(out, indent);
            out += '}';
            return;
        }
        case nlohmann::json::value_t::array: {
            if (value.empty()) {
                out += "[]";
                return;
            }
            out += '[';
            bool first = true;
            for (const auto& element : value) {
                if (!first) out += ',';
                first = false;
                newline(out, indent + 1);
                write_json_pretty(out, element, indent + 1);
            }
            newline(out, indent);
            out += ']';
            return;
        }
        default:
            write_json_value(out, value);
            return;
    }
}

std::string json_pretty_text(const nlohmann::json& value) {
    std::string out;
    write_json_pretty(out, value);
    return out;
}

}  // namespace quillery
