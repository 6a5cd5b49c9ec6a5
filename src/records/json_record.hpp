#pragma once
// Records as JSON: a record declares its fields once, and gets from that one
// table its record-text writer, its value-tree builder and its readers for
// JSON text, for a parsed value tree and for the held members of a step.
//
// Declaring a record:
//
//   struct PromptButton { std::string label; PromptValue value; };
//
//   template <> struct JsonRecord<PromptButton> {
//       static constexpr std::string_view expected = "struct PromptButton";
//       // Text of the array form when a required field is missing ("" when
//       // every field has a default).
//       static constexpr std::string_view array_expected = "struct PromptButton with 2 elements";
//       // The value reading starts from: the record-level default, or a
//       // value whose members hold the per-field defaults.
//       static PromptButton initial() { return {}; }
//       static constexpr std::array fields{
//           required_field<&PromptButton::label>("label"),
//           field<&PromptButton::value>("value"),
//       };
//   };
//
// Declaration order of `fields` is the key order of record text and the
// element order of the array form. A `field` keeps the initial() value when
// its key is absent; a `required_field` fails with "missing field `key`".
//
// Field types with a built-in JSON form (JsonCodec): std::string, bool,
// std::uint16_t ("u16"), std::uint32_t ("u32"), std::uint64_t ("u64"), float
// ("f32"), double ("f64"), nlohmann::json (any value), std::optional<T> (null
// when absent), std::vector<T>, enumerations with a JsonEnum specialisation,
// and records with a JsonRecord specialisation. Other types (a tagged union such as Step)
// specialise JsonCodec themselves, using read_tagged / write_tagged below.
//
// A tagged union declares each kind as a record and writes its own codec:
//
//   template <> struct JsonCodec<Step> {
//       static ReadResult<void> read(JsonIn& in, Step& v) {
//           v = TRY(read_tagged<Step>(in, "type", "internally tagged enum Step", STEP_KINDS,
//               [](std::size_t kind, JsonIn& held) -> ReadResult<Step> {
//                   switch (kind) { case 0: return read_record<ClipboardStep>(held); ... }
//               }));
//           return {};
//       }
//       static void write(std::string& out, const Step& v);        // write_tagged(out, "type", name, kind)
//       static nlohmann::json to_value(const Step& v);             // tagged_to_value("type", name, kind)
//   };
//
// Inside the held members enumerations also take {"name":{}}, and a too long
// array form fails with "invalid length N, expected K elements in sequence".
//
// Using a record:
//   write_record(out, r)          appends the record text
//   record_to_value(r)            the value tree
//   read_json_text<R>(text)       from JSON text; errors end in " at line L column C"
//   read_json_value<R>(value)     from a parsed value (object or array form)

#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "records/json_error.hpp"
#include "records/json_in.hpp"
#include "records/json_write.hpp"

namespace quillery {

// ---- Declarations a record or an enumeration provides ----

template <class R>
struct JsonRecord;  // see above

// An enumeration's JSON names in code order:
//   template <> struct JsonEnum<Tab> {
//       static constexpr std::array<std::string_view, 5> names{"inbox", ...};
//   };
template <class E>
struct JsonEnum;

template <class R>
concept JsonRecordType = requires { JsonRecord<R>::fields; };
template <class E>
concept JsonEnumType = std::is_enum_v<E> && requires { JsonEnum<E>::names; };

// The JSON name of an enumeration value, and the value of a JSON name.
template <JsonEnumType E>
constexpr std::string_view json_name(E value) {
    return JsonEnum<E>::names[static_cast<std::size_t>(value)];
}
template <JsonEnumType E>
constexpr std::optional<E> from_json_name(std::string_view name) {
    const auto& names = JsonEnum<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<E>(i);
    }
    return std::nullopt;
}

// ---- How each field type is read and written ----

template <class T>
struct JsonCodec;

template <>
struct JsonCodec<std::string> {
    static ReadResult<void> read(JsonIn& in, std::string& v) {
        v = TRY(in.read_string());
        return {};
    }
    static void write(std::string& out, const std::string& v) { write_json_string(out, v); }
    static nlohmann::json to_value(const std::string& v) { return v; }
};

template <>
struct JsonCodec<bool> {
    static ReadResult<void> read(JsonIn& in, bool& v) {
        v = TRY(in.read_bool());
        return {};
    }
    static void write(std::string& out, bool v) { out += v ? "true" : "false"; }
    static nlohmann::json to_value(bool v) { return v; }
};

template <class U>
    requires(std::same_as<U, std::uint16_t> || std::same_as<U, std::uint32_t> ||
             std::same_as<U, std::uint64_t>)
struct JsonCodec<U> {
    static constexpr std::string_view NAME = sizeof(U) == 2 ? "u16" : sizeof(U) == 4 ? "u32" : "u64";
    static ReadResult<void> read(JsonIn& in, U& v) {
        v = static_cast<U>(TRY(in.read_uint(std::numeric_limits<U>::max(), NAME)));
        return {};
    }
    static void write(std::string& out, U v) { out += std::to_string(v); }
    static nlohmann::json to_value(U v) { return static_cast<std::uint64_t>(v); }
};

template <class F>
    requires(std::same_as<F, float> || std::same_as<F, double>)
struct JsonCodec<F> {
    static ReadResult<void> read(JsonIn& in, F& v) {
        v = narrow(TRY(in.read_number(sizeof(F) == 4 ? "f32" : "f64")));
        return {};
    }
    // The nearest float, ties to even, with magnitudes beyond the float range
    // saturated to the largest float of their sign: an infinity would be
    // written back as null, which no reader takes for a number, so one value
    // out of range would cost the whole record. A plain conversion of such a
    // double would be undefined.
    static F narrow(double d) {
        if constexpr (sizeof(F) == 4) {
            constexpr double max = std::numeric_limits<float>::max();
            if (std::fabs(d) > max) return static_cast<float>(d < 0 ? -max : max);
        }
        return static_cast<F>(d);
    }
    static void write(std::string& out, F v) {
        if constexpr (sizeof(F) == 4) {
            write_json_float(out, v);
        } else {
            write_json_double(out, v);
        }
    }
    // A float goes into the tree as the double of its written digits, so both
    // written forms give the same text.
    static nlohmann::json to_value(F v) {
        if (!std::isfinite(v)) return nullptr;
        if constexpr (sizeof(F) == 4) {
            return written_float_value(v);
        } else {
            return v;
        }
    }
};

template <>
struct JsonCodec<nlohmann::json> {
    static ReadResult<void> read(JsonIn& in, nlohmann::json& v) {
        v = TRY(in.read_any());
        return {};
    }
    static void write(std::string& out, const nlohmann::json& v) { write_json_value(out, v); }
    static nlohmann::json to_value(const nlohmann::json& v) { return v; }
};

template <JsonEnumType E>
struct JsonCodec<E> {
    static ReadResult<void> read(JsonIn& in, E& v) {
        v = static_cast<E>(TRY(in.read_enum(JsonEnum<E>::names)));
        return {};
    }
    static void write(std::string& out, E v) { write_json_string(out, json_name(v)); }
    static nlohmann::json to_value(E v) { return std::string(json_name(v)); }
};

template <class T>
struct JsonCodec<std::optional<T>> {
    static ReadResult<void> read(JsonIn& in, std::optional<T>& v) {
        if (TRY(in.take_null())) {
            v.reset();
            return {};
        }
        T value{};
        TRY(JsonCodec<T>::read(in, value));
        v = std::move(value);
        return {};
    }
    static void write(std::string& out, const std::optional<T>& v) {
        if (v) {
            JsonCodec<T>::write(out, *v);
        } else {
            out += "null";
        }
    }
    static nlohmann::json to_value(const std::optional<T>& v) {
        return v ? JsonCodec<T>::to_value(*v) : nlohmann::json(nullptr);
    }
};

template <class T>
struct JsonCodec<std::vector<T>> {
    static ReadResult<void> read(JsonIn& in, std::vector<T>& v) {
        std::vector<T> items;
        TRY(in.read_list([&](JsonIn& element) -> ReadResult<void> {
            T item{};
            TRY(JsonCodec<T>::read(element, item));
            items.push_back(std::move(item));
            return {};
        }));
        v = std::move(items);
        return {};
    }
    static void write(std::string& out, const std::vector<T>& v) {
        out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out += ',';
            JsonCodec<T>::write(out, v[i]);
        }
        out += ']';
    }
    static nlohmann::json to_value(const std::vector<T>& v) {
        nlohmann::json arr = nlohmann::json::array();
        for (const auto& item : v) arr.push_back(JsonCodec<T>::to_value(item));
        return arr;
    }
};

// ---- Field tables ----

template <class R>
struct JsonField {
    std::string_view key;
    bool required = false;
    ReadResult<void> (*read)(JsonIn& in, R& record);
    void (*write)(std::string& out, const R& record);
    nlohmann::json (*to_value)(const R& record);
};

namespace detail {
template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
    using Class = C;
    using Type = T;
};
}  // namespace detail

// A field whose key may be absent (it keeps the record's initial value).
template <auto Member>
constexpr JsonField<typename detail::MemberOf<decltype(Member)>::Class> field(std::string_view key,
                                                                             bool required = false) {
    using R = typename detail::MemberOf<decltype(Member)>::Class;
    using T = typename detail::MemberOf<decltype(Member)>::Type;
    return JsonField<R>{
        key,
        required,
        [](JsonIn& in, R& r) { return JsonCodec<T>::read(in, r.*Member); },
        [](std::string& out, const R& r) { JsonCodec<T>::write(out, r.*Member); },
        [](const R& r) { return JsonCodec<T>::to_value(r.*Member); },
    };
}

// A field whose key must be present.
template <auto Member>
constexpr auto required_field(std::string_view key) {
    return field<Member>(key, true);
}

// ---- The generic reader and writers ----

// Reads one record in whichever form `in` holds. Errors carry no position of
// their own beyond what the context gives; the caller's context adds it.
template <JsonRecordType R>
ReadResult<R> read_record(JsonIn& in) {
    using Rec = JsonRecord<R>;
    constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(Rec::fields)>>;
    const bool object_form = TRY(in.begin_record(Rec::expected));
    R out = Rec::initial();
    if (object_form) {
        std::array<bool, n> seen{};
        TRY(in.members([&](std::string_view key, JsonIn& value) -> ReadResult<void> {
            for (std::size_t i = 0; i < n; ++i) {
                if (Rec::fields[i].key != key) continue;
                if (seen[i]) return read_fail("duplicate field `" + std::string(key) + "`");
                seen[i] = true;
                return Rec::fields[i].read(value, out);
            }
            return value.skip();
        }));
        for (std::size_t i = 0; i < n; ++i) {
            if (!seen[i] && Rec::fields[i].required) {
                return read_fail("missing field `" + std::string(Rec::fields[i].key) + "`");
            }
        }
        return out;
    }
    std::size_t next = 0;
    const std::size_t count = TRY(in.elements(n, [&](JsonIn& value) -> ReadResult<void> {
        return Rec::fields[next++].read(value, out);
    }));
    for (std::size_t i = count; i < n; ++i) {
        if (Rec::fields[i].required) {
            return read_fail("invalid length " + std::to_string(count) + ", expected " +
                             std::string(Rec::array_expected));
        }
    }
    return out;
}

// Appends the fields as `"key":value` pairs in declaration order, each
// preceded by ',' unless it is the very first member of the object.
template <JsonRecordType R>
void write_record_fields(std::string& out, const R& record, bool first = true) {
    for (const auto& f : JsonRecord<R>::fields) {
        if (!first) out += ',';
        first = false;
        write_json_string(out, f.key);
        out += ':';
        f.write(out, record);
    }
}

// Record text: every field, declaration order, no white space.
template <JsonRecordType R>
void write_record(std::string& out, const R& record) {
    out += '{';
    write_record_fields(out, record);
    out += '}';
}

template <JsonRecordType R>
std::string record_text(const R& record) {
    std::string out;
    write_record(out, record);
    return out;
}

// Value tree: an object holding every field (keys in byte order).
template <JsonRecordType R>
nlohmann::json record_to_value(const R& record) {
    nlohmann::json obj = nlohmann::json::object();
    for (const auto& f : JsonRecord<R>::fields) obj[std::string(f.key)] = f.to_value(record);
    return obj;
}

template <JsonRecordType R>
struct JsonCodec<R> {
    static ReadResult<void> read(JsonIn& in, R& v) {
        v = TRY(read_record<R>(in));
        return {};
    }
    static void write(std::string& out, const R& v) { write_record(out, v); }
    static nlohmann::json to_value(const R& v) { return record_to_value(v); }
};

// Any codec type from JSON text: the whole text is one value with only white
// space around it; errors end in " at line L column C".
template <class T>
Result<T> read_json_text(std::string_view text) {
    JsonTextIn in(text);
    T value{};
    if (auto r = JsonCodec<T>::read(in, value); !r) {
        return std::unexpected(in.locate(std::move(r.error())).to_error());
    }
    if (auto r = in.finish(); !r) return std::unexpected(r.error().to_error());
    return value;
}

// Any codec type from a parsed value tree; errors carry no position.
template <class T>
Result<T> read_json_value(const nlohmann::json& value) {
    JsonValueIn in(value);
    T out{};
    if (auto r = JsonCodec<T>::read(in, out); !r) return std::unexpected(r.error().to_error());
    return out;
}

// ---- Tagged unions (a step: {"type": kind, fields of that kind...}) ----

// Reads a tagged object: the tag may stand anywhere among the members (or
// first in the array form); the other members are held until it is known,
// then `read_kind(kind_index, held)` reads them, normally with
// read_record<KindRecord>(held). Errors of the held read are placed where
// reading stopped (after the whole object) in JSON text.
template <class T, class ReadKind>
ReadResult<T> read_tagged(JsonIn& in, std::string_view tag_key, std::string_view expected,
                          std::span<const std::string_view> kinds, ReadKind&& read_kind) {
    const HeldTagged held = TRY(in.hold_tagged(tag_key, expected, kinds));
    JsonHeldIn held_in(held);
    ReadResult<T> r = read_kind(held.kind, static_cast<JsonIn&>(held_in));
    if (!r) return std::unexpected(in.locate(std::move(r.error())));
    return r;
}

// {"type":"name",fields in declaration order}
template <JsonRecordType K>
void write_tagged(std::string& out, std::string_view tag_key, std::string_view tag, const K& kind) {
    out += '{';
    write_json_string(out, tag_key);
    out += ':';
    write_json_string(out, tag);
    write_record_fields(out, kind, false);
    out += '}';
}

template <JsonRecordType K>
nlohmann::json tagged_to_value(std::string_view tag_key, std::string_view tag, const K& kind) {
    nlohmann::json obj = record_to_value(kind);
    obj[std::string(tag_key)] = std::string(tag);
    return obj;
}

}  // namespace quillery
