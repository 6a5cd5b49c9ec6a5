#pragma once
// The JSON form of a VscTheme, for the files that read or write it: an
// object with "slug", "theme", "name", "extension", "publisher" and
// "colors", written in that order, "colors" as an object in key order.
// "slug", "theme", "name" and "colors" are required, "extension" and
// "publisher" default to ""; unknown keys are ignored; a repeated key fails
// ("duplicate field `slug`"), as does a missing one ("missing field `colors`").
// A repeated key inside "colors" fails too ("duplicate key `k`").
//
//     auto theme = read_json_text<VscTheme>(text);     // Result<VscTheme>
//     std::string out = record_text(*theme);

#include <string>

#include "records/json_record.hpp"
#include "theme/vsc_theme.hpp"

namespace quillery {

// A colour map: an object whose members are all strings.
template <>
struct JsonCodec<ColourMap> {
    static ReadResult<void> read(JsonIn& in, ColourMap& v) {
        auto object_form = in.begin_record("a map");
        if (!object_form) return std::unexpected(object_form.error());
        if (!*object_form) return read_fail("invalid type: sequence, expected a map");
        ColourMap out;
        auto r = in.members([&](std::string_view key, JsonIn& value) -> ReadResult<void> {
            if (out.contains(key)) return read_fail("duplicate key `" + std::string(key) + "`");
            auto text = value.read_string();
            if (!text) return std::unexpected(text.error());
            out.emplace(std::string(key), std::move(*text));
            return {};
        });
        if (!r) return r;
        v = std::move(out);
        return {};
    }
    static void write(std::string& out, const ColourMap& v) {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : v) {
            if (!first) out += ',';
            first = false;
            write_json_string(out, key);
            out += ':';
            write_json_string(out, value);
        }
        out += '}';
    }
    static nlohmann::json to_value(const ColourMap& v) {
        nlohmann::json obj = nlohmann::json::object();
        for (const auto& [key, value] : v) obj[key] = value;
        return obj;
    }
};

template <>
struct JsonRecord<VscTheme> {
    static constexpr std::string_view expected = "struct VscTheme";
    static constexpr std::string_view array_expected = "struct VscTheme with 6 elements";
    static VscTheme initial() { return {}; }
    static constexpr std::array fields{
        required_field<&VscTheme::slug>("slug"),
        required_field<&VscTheme::theme>("theme"),
        required_field<&VscTheme::name>("name"),
        field<&VscTheme::extension>("extension"),
        field<&VscTheme::publisher>("publisher"),
        required_field<&VscTheme::colors>("colors"),
    };
};

}  // namespace quillery
