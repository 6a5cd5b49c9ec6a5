/*
 * Carries out the reading rules for JSON text, for a parsed value tree and for the held parts of a
 * tagged object. A record starts with begin_record, whose result says whether members or elements
 * must follow; in text the first call takes the opening bracket and the second the closing one.
 * hold_tagged settles the tag and returns a HeldTagged, whose parts JsonHeldIn hands out through
 * JsonValueIn children. Callbacks get a reader standing at one value, and the first error they
 * return ends the walk. Only the text context adds positions to errors.
 */
#include "records/json_in.hpp"

#include <limits>

namespace quillery {

// The wording depends on the number of names: none gives "expected nothing", one gives the bare
// name, two are joined by "or", and more become a list after "one of".
std::string unknown_variant(std::string_view found, std::span<const std::string_view> names) {
    std::string out = "unknown variant `";
    out += found;
    out += "`, expected ";
    if (names.empty()) return out + "nothing";
    if (names.size() == 1) return out + "`" + std::string(names[0]) + "`";
    if (names.size() == 2) {
        return out + "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
    }
    out += "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ", ";
        out += "`";
        out += names[i];
        out += "`";
    }
    return out;
}

namespace {

// Compares byte for byte, so case matters. The index found is what read_enum returns and what
// HeldTagged::kind holds.
std::optional<std::size_t> find_name(std::span<const std::string_view> names, std::string_view s) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == s) return i;
    }
    return std::nullopt;
}

std::string invalid_type(std::string_view found, std::string_view expected) {
    return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
    return "invalid value: " + std::string(found) + ", expected " + std::string(expected);
}

std::string elements_in_sequence(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " element in sequence" : " elements in sequence");
}

}  // namespace

// ---- JSON text ----

std::unexpected<ReadError> JsonTextIn::wrong_type(std::string_view expected) {
    // Fails on every path. An array or object is named from its opening bracket without being
    // read, while a scalar is read so that the message can describe it; if that scalar is itself
    // malformed, its own syntax error is returned instead.
    int c = cur_.peek_non_ws();
    if (c < 0) return std::unexpected(cur_.error_here("EOF while parsing a value"));
    if (c == '[') return std::unexpected(cur_.error_peek(invalid_type("sequence", expected)));
    if (c == '{') return std::unexpected(cur_.error_peek(invalid_type("map", expected)));
    auto v = cur_.value();  // a scalar: read it to name it
    if (!v) return std::unexpected(v.error());
    return std::unexpected(cur_.error_here(invalid_type(describe_json(*v), expected)));
}

ReadResult<std::string> JsonTextIn::read_string() {
    if (cur_.peek_non_ws() == '"') return cur_.string();
    return wrong_type("a string");
}

ReadResult<bool> JsonTextIn::read_bool() {
    int c = cur_.peek_non_ws();
    if (c == 't' || c == 'f') {
        // The first letter alone picks the word, so a misspelled literal is an error from ident
        // and not a wrong type.
        TRY(cur_.ident(c == 't' ? "true" : "false"));
        return c == 't';
    }
    return wrong_type("a boolean");
}

// With a max of 255, 255 is returned, while 256 and -1 are each an "invalid value". A number of
// kind Float is an "invalid type" instead, whatever its size.
ReadResult<std::uint64_t> JsonTextIn::read_uint(std::uint64_t max, std::string_view expected) {
    int c = cur_.peek_non_ws();
    if (c != '-' && !(c >= '0' && c <= '9')) return wrong_type(expected);
    auto n = TRY(cur_.number());
    switch (n.kind) {
        case JsonNumber::Kind::Unsigned:
            if (n.u <= max) return n.u;
            return std::unexpected(cur_.error_here(invalid_value(describe_number(n), expected)));
        case JsonNumber::Kind::Signed:
            return std::unexpected(cur_.error_here(invalid_value(describe_number(n), expected)));
        case JsonNumber::Kind::Float: break;
    }
    return std::unexpected(cur_.error_here(invalid_type(describe_number(n), expected)));
}

// Integers are converted to double, so those beyond 2^53 may be rounded.
ReadResult<double> JsonTextIn::read_number(std::string_view expected) {
    int c = cur_.peek_non_ws();
    if (c != '-' && !(c >= '0' && c <= '9')) return wrong_type(expected);
    auto n = TRY(cur_.number());
    switch (n.kind) {
        case JsonNumber::Kind::Unsigned: return static_cast<double>(n.u);
        case JsonNumber::Kind::Signed: return static_cast<double>(n.i);
        case JsonNumber::Kind::Float: break;
    }
    return n.f;
}

ReadResult<nlohmann::json> JsonTextIn::read_any() { return cur_.value(); }

ReadResult<void> JsonTextIn::skip() { return cur_.skip(); }

// When the value is not null it stays unread, so the caller can go on to read it with another
// method.
ReadResult<bool> JsonTextIn::take_null() {
    if (cur_.peek_non_ws() != 'n') return false;
    TRY(cur_.ident("null"));
    return true;
}

// Returns the index in `names`. Both forms look the name up as soon as it is read, so in the
// object form an unknown name is reported before anything wrong with the value after it.
ReadResult<std::size_t> JsonTextIn::read_enum(std::span<const std::string_view> names) {
    int c = cur_.peek_non_ws();
    if (c < 0) return std::unexpected(cur_.error_here("EOF while parsing a value"));
    if (c == '"') {
        auto s = TRY(cur_.string());
        auto i = find_name(names, s);
        if (!i) return std::unexpected(cur_.error_here(unknown_variant(s, names)));
        return *i;
    }
    if (c != '{') return std::unexpected(cur_.error_peek("expected value"));
    // The one-member object form: {"name": null}.
    TRY(cur_.enter());
    cur_.bump();
    c = cur_.peek_non_ws();
    if (c < 0) return std::unexpected(cur_.error_here("EOF while parsing a value"));
    if (c != '"') return std::unexpected(cur_.error_peek("expected value"));
    auto s = TRY(cur_.string());
    auto i = find_name(names, s);
    if (!i) return std::unexpected(cur_.error_here(unknown_variant(s, names)));
    c = cur_.peek_non_ws();
    if (c < 0) return std::unexpected(cur_.error_here("EOF while parsing an object"));
    if (c != ':') return std::unexpected(cur_.error_peek("expected `:`"));
    cur_.bump();
    // Only null will do here. The empty object that JsonValueIn accepts inside a step is refused
    // in text.
    auto is_null = TRY(take_null());
    if (!is_null) return wrong_type("unit");
    c = cur_.peek_non_ws();
    if (c < 0) return std::unexpected(cur_.error_here("EOF while parsing an object"));
    // A second member ends up here as well: {"on":null,"off":null} fails at the comma.
    if (c != '}') return std::unexpected(cur_.error_peek("expected value"));
    cur_.bump();
    cur_.leave();
    return *i;
}

ReadResult<void> JsonTextIn::read_list(ElementFn each) {
    if (cur_.peek_non_ws() != '[') return wrong_type("a sequence");
    TRY(cur_.enter());
    cur_.bump();
    // No limit on the length. elements takes the closing bracket and leaves the level entered
    // above, and its count is dropped.
    TRY(elements(std::numeric_limits<std::size_t>::max(), each));
    return {};
}

ReadResult<bool> JsonTextIn::begin_record(std::string_view expected) {
    int c = cur_.peek_non_ws();
    // The bracket is taken and a level entered, but not left here: members or elements does that
    // at its end. The caller must therefore follow true with members and false with elements.
    if (c == '{' || c == '[') {
        TRY(cur_.enter());
        cur_.bump();
        return c == '{';
    }
    return wrong_type(expected);
}

// key sets `end` when the object closes without a further member, which covers the empty object. A
// repeated key reaches the callback each time it occurs.
ReadResult<void> JsonTextIn::members(MemberFn each) {
    for (bool first = true;; first = false) {
        bool end = false;
        auto key = TRY(cur_.key(first, end));
        if (end) break;
        // The callback must read or skip exactly one value, because next_in_object goes on from
        // where the cursor then stands.
        if (auto r = each(key, *this); !r) return std::unexpected(locate(std::move(r.error())));
        auto more = TRY(cur_.next_in_object());
        if (!more) break;
    }
    cur_.leave();
    return {};
}

ReadResult<std::size_t> JsonTextIn::elements(std::size_t max, ElementFn each) {
    std::size_t count = 0;
    // An empty array is settled before the loop, so it succeeds with 0 even when max is 0.
    if (cur_.peek_non_ws() == ']') {
        cur_.bump();
        cur_.leave();
        return count;
    }
    for (;;) {
        // Checked before the callback runs: for [1,2,3] and a max of 2 the callback sees 1 and 2,
        // and the error points at the 3.
        if (count == max) return std::unexpected(cur_.error_peek("trailing characters"));
        if (auto r = each(*this); !r) return std::unexpected(locate(std::move(r.error())));
        ++count;
        auto more = TRY(cur_.next_in_array());
        if (!more) break;
    }
    cur_.leave();
    return count;
}

// `kind` is set only when the tag is a string found in `kinds`; on failure it keeps its former
// value.
ReadResult<std::string> JsonTextIn::tag_value(std::span<const std::string_view> kinds, std::size_t& kind) {
    if (cur_.peek_non_ws() != '"') return wrong_type("variant identifier");
    auto s = cur_.string();
    if (!s) return s;
    auto i = find_name(kinds, *s);
    if (!i) return std::unexpected(cur_.error_here(unknown_variant(*s, kinds)));
    kind = *i;
    return s;
}

// The tag may come after other members, so those are parsed into values and kept until the kind is
// known. A bad tag fails at once, without reading the rest.
ReadResult<HeldTagged> JsonTextIn::hold_tagged(std::string_view tag_key, std::string_view expected,
                                               std::span<const std::string_view> kinds) {
    int c = cur_.peek_non_ws();
    if (c != '{' && c != '[') return wrong_type(expected);
    TRY(cur_.enter());
    cur_.bump();
    HeldTagged held;
    const std::string missing = "missing field `" + std::string(tag_key) + "`";
    if (c == '[') {
        held.array_form = true;
        if (cur_.peek_non_ws() == ']') {
            // The bracket is taken before the error is made, so the position given lies after it.
            cur_.bump();
            cur_.leave();
            return std::unexpected(cur_.error_here(missing));
        }
        TRY(tag_value(kinds, held.kind));
        for (;;) {
            auto more = TRY(cur_.next_in_array());
            if (!more) break;
            auto v = TRY(cur_.value());
            held.rest.push_back(std::move(v));
        }
        cur_.leave();
        return held;
    }
    bool have_tag = false;
    for (bool first = true;; first = false) {
        bool end = false;
        auto key = TRY(cur_.key(first, end));
        if (end) break;
        if (key == tag_key) {
            // Only a repeated tag is refused here. Other repeated keys are all held, in document
            // order, for the reader of the members to deal with.
            if (have_tag) {
                return std::unexpected(cur_.error_here("duplicate field `" + std::string(tag_key) + "`"));
            }
            TRY(tag_value(kinds, held.kind));
            have_tag = true;
        } else {
            auto v = TRY(cur_.value());
            held.members.emplace_back(std::move(key), std::move(v));
        }
        auto more = TRY(cur_.next_in_object());
        if (!more) break;
    }
    cur_.leave();
    // That the tag is missing is known only once the whole object has been read.
    if (!have_tag) return std::unexpected(cur_.error_here(missing));
    return held;
}

// ---- Parsed value tree ----

ReadResult<std::string> JsonValueIn::read_string() {
    if (v_.is_string()) return v_.get<std::string>();
    return read_fail(invalid_type(describe_json(v_), "a string"));
}

ReadResult<bool> JsonValueIn::read_bool() {
    if (v_.is_boolean()) return v_.get<bool>();
    return read_fail(invalid_type(describe_json(v_), "a boolean"));
}

ReadResult<std::uint64_t> JsonValueIn::read_uint(std::uint64_t max, std::string_view expected) {
    // The tree may store a non-negative integer as signed or unsigned, and both are accepted. The
    // sign is tested before the conversion, which would turn -1 into a huge number.
    if (v_.is_number_unsigned() || (v_.is_number_integer() && v_.get<std::int64_t>() >= 0)) {
        auto u = v_.get<std::uint64_t>();
        if (u <= max) return u;
        return read_fail(invalid_value(describe_json(v_), expected));
    }
    // Only negative integers get this far; a float goes on to the wrong type below, even one such
    // as 3.0.
    if (v_.is_number_integer()) return read_fail(invalid_value(describe_json(v_), expected));
    return read_fail(invalid_type(describe_json(v_), expected));
}

ReadResult<double> JsonValueIn::read_number(std::string_view expected) {
    if (v_.is_number()) return v_.get<double>();
    return read_fail(invalid_type(describe_json(v_), expected));
}

ReadResult<std::size_t> JsonValueIn::read_enum(std::span<const std::string_view> names) {
    if (v_.is_string()) {
        const auto& s = v_.get_ref<const std::string&>();
        if (auto i = find_name(names, s)) return *i;
        return read_fail(unknown_variant(s, names));
    }
    if (!v_.is_object()) return read_fail(invalid_type(describe_json(v_), "string or map"));
    // Also refuses the empty object, so begin() below surely points at a member.
    if (v_.size() != 1) return read_fail(invalid_value("map", "map with a single key"));
    auto it = v_.begin();
    auto i = find_name(names, it.key());
    if (!i) return read_fail(unknown_variant(it.key(), names));
    const auto& inner = it.value();
    // The value must be null, as in {"on":null}; inside a step {"on":{}} is taken too.
    if (inner.is_null() || (in_step_ && inner.is_object() && inner.empty())) return *i;
    return read_fail(invalid_type(describe_json(inner), "unit"));
}

ReadResult<void> JsonValueIn::read_list(ElementFn each) {
    if (!v_.is_array()) return read_fail(invalid_type(describe_json(v_), "a sequence"));
    for (const auto& e : v_) {
        // The child refers to the element without copying it and passes in_step_ on, so the looser
        // enumeration rule holds at every depth of a step.
        JsonValueIn child(e, in_step_);
        TRY(each(child));
    }
    return {};
}

ReadResult<bool> JsonValueIn::begin_record(std::string_view expected) {
    if (v_.is_object()) return true;
    if (v_.is_array()) return false;
    return read_fail(invalid_type(describe_json(v_), expected));
}

ReadResult<void> JsonValueIn::members(MemberFn each) {
    // For the object form only: it.key() throws when the value is an array.
    for (auto it = v_.begin(); it != v_.end(); ++it) {
        JsonValueIn child(it.value(), in_step_);
        TRY(each(it.key(), child));
    }
    return {};
}

ReadResult<std::size_t> JsonValueIn::elements(std::size_t max, ElementFn each) {
    std::size_t count = 0;
    for (const auto& e : v_) {
        // The callback has already seen `max` elements by now. The message gives the full length:
        // three elements with a max of 2 report "invalid length 3".
        if (count == max) {
            return read_fail("invalid length " + std::to_string(v_.size()) +
                             ", expected fewer elements in array");
        }
        JsonValueIn child(e, in_step_);
        TRY(each(child));
        ++count;
    }
    return count;
}

ReadResult<HeldTagged> JsonValueIn::hold_tagged(std::string_view tag_key, std::string_view expected,
                                                std::span<const std::string_view> kinds) {
    HeldTagged held;
    // Shared by both forms: the array form passes its first element, the object form the value
    // under the tag key. No check for a second tag is needed, as keys in a parsed object are
    // unique.
    auto tag = [&](const nlohmann::json& t) -> ReadResult<void> {
        if (!t.is_string()) return read_fail(invalid_type(describe_json(t), "variant identifier"));
        auto i = find_name(kinds, t.get_ref<const std::string&>());
        if (!i) return read_fail(unknown_variant(t.get_ref<const std::string&>(), kinds));
        held.kind = *i;
        return {};
    };
    const std::string missing = "missing field `" + std::string(tag_key) + "`";
    if (v_.is_array()) {
        held.array_form = true;
        if (v_.empty()) return read_fail(missing);
        TRY(tag(v_[0]));
        // The elements are copied, so the result does not depend on the tree staying alive.
        held.rest.assign(v_.begin() + 1, v_.end());
        return held;
    }
    if (!v_.is_object()) return read_fail(invalid_type(describe_json(v_), expected));
    bool have_tag = false;
    for (auto it = v_.begin(); it != v_.end(); ++it) {
        if (it.key() == tag_key) {
            TRY(tag(it.value()));
            have_tag = true;
        } else {
            held.members.emplace_back(it.key(), it.value());
        }
    }
    if (!have_tag) return read_fail(missing);
    return held;
}

// ---- Held members of a tagged object ----

ReadResult<void> JsonHeldIn::members(MemberFn each) {
    for (const auto& [key, value] : held_.members) {
        // `true` marks the value as lying inside a step, which lets its enumerations take the
        // empty object.
        JsonValueIn child(value, true);
        TRY(each(key, child));
    }
    return {};
}

ReadResult<std::size_t> JsonHeldIn::elements(std::size_t max, ElementFn each) {
    std::size_t count = 0;
    for (const auto& e : held_.rest) {
        // The tag is not in `rest`, so neither `max` nor the reported length counts it: two
        // elements after the tag with a max of 1 give "invalid length 2, expected 1 element in
        // sequence".
        if (count == max) {
            return read_fail("invalid length " + std::to_string(held_.rest.size()) + ", expected " +
                             elements_in_sequence(max));
        }
        JsonValueIn child(e, true);
        TRY(each(child));
        ++count;
    }
    return count;
}

}  // namespace quillery
