/*
 * Turns a Step into JSON and back by way of the index of its variant. Reading finds the type name
 * in STEP_KINDS and calls the reader at the same index in KIND_READERS; writing visits the held
 * kind and takes its name from step_type_name. StepVariant, STEP_KINDS and STEP_LABELS must
 * therefore list the kinds in the same order.
 */
#include "records/step.hpp"

#include "records/step_json.hpp"

#include <utility>

namespace quillery {

namespace {

constexpr std::string_view STEP_EXPECTED = "internally tagged enum Step";
constexpr std::string_view TYPE_KEY = "type";

// Reads the held members of a step of kind I into that kind's record.
template <std::size_t I>
ReadResult<Step> read_kind(JsonIn& held) {
    using Kind = std::variant_alternative_t<I, StepVariant>;
    auto r = TRY(read_record<Kind>(held));
    return Step(std::in_place_index<I>, std::move(r));
}

template <std::size_t... I>
constexpr auto make_kind_readers(std::index_sequence<I...>) {
    return std::array<ReadResult<Step> (*)(JsonIn&), sizeof...(I)>{&read_kind<I>...};
}

constexpr auto KIND_READERS = make_kind_readers(std::make_index_sequence<STEP_KIND_COUNT>());

}  // namespace

ReadResult<void> JsonCodec<Step>::read(JsonIn& in, Step& v) {
    auto r = read_tagged<Step>(in, TYPE_KEY, STEP_EXPECTED, STEP_KINDS,
                               [](std::size_t kind, JsonIn& held) { return KIND_READERS[kind](held); });
    if (!r) return std::unexpected(r.error());
    // Assigned only after a full read, so a failed one leaves v as it was.
    v = std::move(*r);
    return {};
}

void JsonCodec<Step>::write(std::string& out, const Step& v) {
    std::visit([&](const auto& kind) { write_tagged(out, TYPE_KEY, step_type_name(v), kind); },
               static_cast<const StepVariant&>(v));
}

nlohmann::json JsonCodec<Step>::to_value(const Step& v) {
    return std::visit([&](const auto& kind) { return tagged_to_value(TYPE_KEY, step_type_name(v), kind); },
                      static_cast<const StepVariant&>(v));
}

Result<std::size_t> step_type_from_str(std::string_view name) {
    // The result is also the variant index: "mail" gives 6, while "Mail" fails.
    for (std::size_t i = 0; i < STEP_KINDS.size(); ++i) {
        if (STEP_KINDS[i] == name) return i;
    }
    return fail(unknown_variant(name, STEP_KINDS));
}

std::string_view step_kind_label(const Step& step) { return STEP_LABELS[step.index()]; }

std::string_view step_type_name(const Step& step) { return STEP_KINDS[step.index()]; }

void write_step_json(const Step& step, std::string& out) { JsonCodec<Step>::write(out, step); }

nlohmann::json step_to_value(const Step& step) { return JsonCodec<Step>::to_value(step); }

Result<Step> step_from_json(std::string_view text) { return read_json_text<Step>(text); }

Result<Step> step_from_value(const nlohmann::json& value) { return read_json_value<Step>(value); }

}  // namespace quillery
