#pragma once
// The JSON field tables of the records in records/action_group.hpp: included only by the
// files that read or write them as JSON (see records/json_record.hpp).

#include "records/enums_json.hpp"
#include "records/json_record.hpp"
#include "records/action_group.hpp"

namespace quillery {

template <>
struct JsonRecord<ActionGroup> {
    static constexpr std::string_view expected = "struct ActionGroup";
    static constexpr std::string_view array_expected = "";
    static ActionGroup initial() { return default_action_group(); }
    static constexpr std::array fields{
        field<&ActionGroup::uuid>("uuid"),
        field<&ActionGroup::name>("name"),
        field<&ActionGroup::actions>("actions"),
        field<&ActionGroup::icon>("icon"),
    };
};

}  // namespace quillery
