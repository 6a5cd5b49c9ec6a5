#pragma once
// One JSON value waiting to be read by a record reader, in one of three
// contexts that share every reading rule and differ only where their input
// differs:
//
//   JsonTextIn   JSON text, read in one pass; errors carry the line and
//                column at which reading stopped; a repeated key can occur.
//   JsonValueIn  an already parsed value tree (objects visited in byte order
//                of their keys, so a key never repeats); no positions.
//   JsonHeldIn   the members of a tagged object (a step) that were held back
//                until its tag was seen, in document order; enumerations also
//                take an empty object in the one-member form, and a too long
//                array form counts "elements in sequence".
//
// Record code does not call these directly: it declares a field table
// (records/json_record.hpp) and the generic reader drives the context.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/json_error.hpp"
#include "records/json_text.hpp"

namespace quillery {

// A non-owning reference to a callable, for callbacks that do not outlive the call.
template <class Sig>
class FnRef;
template <class R, class... A>
class FnRef<R(A...)> {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FnRef>)
    FnRef(F&& f)  // NOLINT: implicit on purpose
        : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* o, A... a) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
          }) {}
    R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

private:
    void* obj_;
    R (*call_)(void*, A...);
};

// "unknown variant `x`, expected one of `a`, `b`, `c`" (two names: "`a` or `b`").
std::string unknown_variant(std::string_view found, std::span<const std::string_view> names);

// A tagged object whose tag has been read and whose other members are held.
struct HeldTagged {
    std::size_t kind = 0;  // index of the tag in the kinds list
    bool array_form = false;
    std::vector<std::pair<std::string, nlohmann::json>> members;  // object form, document order
    std::vector<nlohmann::json> rest;                              // array form, after the tag
};

class JsonIn {
public:
    using MemberFn = FnRef<ReadResult<void>(std::string_view key, JsonIn& value)>;
    using ElementFn = FnRef<ReadResult<void>(JsonIn& value)>;

    virtual ~JsonIn() = default;

    // Scalars. Each fails with "invalid type: {found}, expected {expected}"
    // (or "invalid value" for an integer out of range).
    virtual ReadResult<std::string> read_string() = 0;  // expected "a string"
    virtual ReadResult<bool> read_bool() = 0;           // expected "a boolean"
    // A JSON integer from 0 to `max`, without fraction or exponent.
    virtual ReadResult<std::uint64_t> read_uint(std::uint64_t max, std::string_view expected) = 0;
    // Any JSON number.
    virtual ReadResult<double> read_number(std::string_view expected) = 0;
    // Any JSON value, null included.
    virtual ReadResult<nlohmann::json> read_any() = 0;
    // Drops the value (in text it must still be well-formed).
    virtual ReadResult<void> skip() = 0;
    // True, with the null taken, when the value is null.
    virtual ReadResult<bool> take_null() = 0;
    // An enumeration by its JSON names (the string or the one-member object form).
    virtual ReadResult<std::size_t> read_enum(std::span<const std::string_view> names) = 0;

    // A list: calls `each` for every element of an array (expected "a sequence").
    virtual ReadResult<void> read_list(ElementFn each) = 0;

    // A record: true for the object form, false for the array form; any other
    // value fails with "invalid type: {found}, expected {expected}".
    virtual ReadResult<bool> begin_record(std::string_view expected) = 0;
    // Object form, after begin_record: every member in the context's order.
    virtual ReadResult<void> members(MemberFn each) = 0;
    // Array form, after begin_record: at most `max` elements, then the
    // context's error for a longer array; returns the number read.
    virtual ReadResult<std::size_t> elements(std::size_t max, ElementFn each) = 0;

    // A tagged object: finds `tag_key` (anywhere among the members, or the first
    // element of the array form), checks it against `kinds` at once, and holds
    // every other member unread.
    virtual ReadResult<HeldTagged> hold_tagged(std::string_view tag_key, std::string_view expected,
                                               std::span<const std::string_view> kinds) = 0;

    // Gives an error the position at which reading stands, in contexts that have positions.
    virtual ReadError locate(ReadError error) const { return error; }
};

class JsonTextIn final : public JsonIn {
public:
    explicit JsonTextIn(std::string_view text) : cur_(text) {}

    ReadResult<std::string> read_string() override;
    ReadResult<bool> read_bool() override;
    ReadResult<std::uint64_t> read_uint(std::uint64_t max, std::string_view expected) override;
    ReadResult<double> read_number(std::string_view expected) override;
    ReadResult<nlohmann::json> read_any() override;
    ReadResult<void> skip() override;
    ReadResult<bool> take_null() override;
    ReadResult<std::size_t> read_enum(std::span<const std::string_view> names) override;
    ReadResult<void> read_list(ElementFn each) override;
    ReadResult<bool> begin_record(std::string_view expected) override;
    ReadResult<void> members(MemberFn each) override;
    ReadResult<std::size_t> elements(std::size_t max, ElementFn each) override;
    ReadResult<HeldTagged> hold_tagged(std::string_view tag_key, std::string_view expected,
                                       std::span<const std::string_view> kinds) override;
    ReadError locate(ReadError error) const override { return cur_.fix(std::move(error)); }

    // After the top-level record: only white space may follow.
    ReadResult<void> finish() { return cur_.finish(); }

private:
    // Reads the value that is not of the wanted kind and fails describing it.
    std::unexpected<ReadError> wrong_type(std::string_view expected);
    ReadResult<std::string> tag_value(std::span<const std::string_view> kinds, std::size_t& kind);

    JsonCursor cur_;
};

class JsonValueIn final : public JsonIn {
public:
    // `in_step`: the value lies inside a tagged object's held members.
    explicit JsonValueIn(const nlohmann::json& value, bool in_step = false)
        : v_(value), in_step_(in_step) {}

    ReadResult<std::string> read_string() override;
    ReadResult<bool> read_bool() override;
    ReadResult<std::uint64_t> read_uint(std::uint64_t max, std::string_view expected) override;
    ReadResult<double> read_number(std::string_view expected) override;
    ReadResult<nlohmann::json> read_any() override { return v_; }
    ReadResult<void> skip() override { return {}; }
    ReadResult<bool> take_null() override { return v_.is_null(); }
    ReadResult<std::size_t> read_enum(std::span<const std::string_view> names) override;
    ReadResult<void> read_list(ElementFn each) override;
    ReadResult<bool> begin_record(std::string_view expected) override;
    ReadResult<void> members(MemberFn each) override;
    ReadResult<std::size_t> elements(std::size_t max, ElementFn each) override;
    ReadResult<HeldTagged> hold_tagged(std::string_view tag_key, std::string_view expected,
                                       std::span<const std::string_view> kinds) override;

private:
    const nlohmann::json& v_;
    bool in_step_;
};

class JsonHeldIn final : public JsonIn {
public:
    explicit JsonHeldIn(const HeldTagged& held) : held_(held) {}

    ReadResult<std::string> read_string() override { return misuse(); }
    ReadResult<bool> read_bool() override { return misuse(); }
    ReadResult<std::uint64_t> read_uint(std::uint64_t, std::string_view) override { return misuse(); }
    ReadResult<double> read_number(std::string_view) override { return misuse(); }
    ReadResult<nlohmann::json> read_any() override { return misuse(); }
    ReadResult<void> skip() override { return {}; }
    ReadResult<bool> take_null() override { return false; }
    ReadResult<std::size_t> read_enum(std::span<const std::string_view>) override { return misuse(); }
    ReadResult<void> read_list(ElementFn) override { return misuse(); }
    ReadResult<bool> begin_record(std::string_view) override { return !held_.array_form; }
    ReadResult<void> members(MemberFn each) override;
    ReadResult<std::size_t> elements(std::size_t max, ElementFn each) override;
    ReadResult<HeldTagged> hold_tagged(std::string_view, std::string_view,
                                       std::span<const std::string_view>) override {
        return misuse();
    }

private:
    static std::unexpected<ReadError> misuse() {
        return read_fail("invalid type: map, expected a value");
    }
    const HeldTagged& held_;
};

}  // namespace quillery
