// The strict JSON record readers: every record type, read from JSON text and
// from a parsed value tree. The first byte picks the record type, the rest is
// the JSON text. A record that reads must write out (as record text and as a
// value tree) to something that reads back as the same record.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "records/action_group_json.hpp"
#include "records/action_json.hpp"
#include "records/json_parse.hpp"
#include "records/json_record.hpp"
#include "records/prompt_json.hpp"
#include "records/settings_json.hpp"
#include "records/step_json.hpp"
#include "records/workspace_json.hpp"

using namespace quillery;
using quillery::fuzz::check;

namespace {

template <class R>
void reads_back(const R& record) {
    std::string text;
    JsonCodec<R>::write(text, record);
    auto from_text = read_json_text<R>(text);
    check(from_text.has_value(), "written record text reads back",
          from_text ? text : text + " -> " + from_text.error().long_form());
    check(*from_text == record, "written record text reads back unchanged", text);

    const nlohmann::json tree = JsonCodec<R>::to_value(record);
    auto from_tree = read_json_value<R>(tree);
    check(from_tree.has_value(), "record value tree reads back",
          from_tree ? text : tree.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + " -> " +
                                 from_tree.error().long_form());
    check(*from_tree == record, "record value tree reads back unchanged", text);
}

template <class R>
void exercise(std::string_view text, const Result<nlohmann::json>& tree) {
    if (auto record = read_json_text<R>(text)) {
        check(tree.has_value(), "text a record reads from parses as JSON");
        reads_back(*record);
    } else {
        check(!record.error().message().empty(), "a refused record says why");
    }
    if (tree) {
        if (auto record = read_json_value<R>(*tree)) reads_back(*record);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto tree = parse_json(text);
    switch (data[0] % 8) {
        case 0: exercise<Action>(text, tree); break;
        case 1: exercise<ActionGroup>(text, tree); break;
        case 2: exercise<Step>(text, tree); break;
        case 3: exercise<Workspace>(text, tree); break;
        case 4: exercise<Settings>(text, tree); break;
        case 5: exercise<PromptSpec>(text, tree); break;
        case 6: exercise<PromptField>(text, tree); break;
        case 7: exercise<PromptButton>(text, tree); break;
    }
    return 0;
}
