#pragma once
// The JSON field tables of the records in records/action.hpp: included only by the
// files that read or write them as JSON (see records/json_record.hpp).

#include "records/enums_json.hpp"
#include "records/json_record.hpp"
#include "records/step_json.hpp"
#include "records/action.hpp"

namespace quillery {

template <>
struct JsonRecord<Action> {
    static constexpr std::string_view expected = "struct Action";
    static constexpr std::string_view array_expected = "";
    static Action initial() { return default_action(); }
    static constexpr std::array fields{
        field<&Action::uuid>("uuid"),
        field<&Action::name>("name"),
        field<&Action::description>("description"),
        field<&Action::icon>("icon"),
        field<&Action::color>("color"),
        field<&Action::shortcut>("shortcut"),
        field<&Action::confirm>("confirm"),
        field<&Action::after_success>("after_success"),
        field<&Action::notify>("notify"),
        field<&Action::steps>("steps"),
    };
};

}  // namespace quillery
