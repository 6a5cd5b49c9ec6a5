#include "records/json_release.hpp"

namespace quillery {

void release_json(nlohmann::json& value) {
    if (value.is_array()) {
        auto& elements = value.get_ref<nlohmann::json::array_t&>();
        // From the back, so nothing moves; each element is a scalar or an
        // emptied container by the time it goes.
        while (!elements.empty()) {
            release_json(elements.back());
            elements.pop_back();
        }
        nlohmann::json::array_t().swap(elements);
    } else if (value.is_object()) {
        auto& members = value.get_ref<nlohmann::json::object_t&>();
        while (!members.empty()) {
            const auto last = std::prev(members.end());
            release_json(last->second);
            members.erase(last);
        }
    }
    value = nullptr;
}

}  // namespace quillery
