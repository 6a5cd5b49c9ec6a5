#include "records/enums.hpp"

#include "records/enums_json.hpp"

#include "base/text.hpp"

namespace quillery {

std::optional<Folder> parse_folder(std::string_view text) {
    std::string name = ascii_lower(trim(text));
    if (name == "0" || name == "inbox") return Folder::Inbox;
    if (name == "1" || name == "archive" || name == "archived") return Folder::Archive;
    if (name == "2" || name == "trash" || name == "trashed" || name == "deleted") return Folder::Trash;
    return std::nullopt;
}

std::optional<Tab> parse_tab(std::string_view text) {
    std::string_view name = trim(text);
    const auto& names = JsonEnum<Tab>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (ascii_iequals(name, names[i])) return static_cast<Tab>(i);
    }
    return std::nullopt;
}

}  // namespace quillery
