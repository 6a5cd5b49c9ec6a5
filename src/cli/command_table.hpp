#pragma once
// The subcommands behind run_command, one function each.

#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "store/store.hpp"

namespace quillery::cli {

using Args = std::vector<std::string>;

Result<void> new_command(Store& store, const Args& args);
Result<void> append_command(Store& store, std::string_view word, const Args& args);
Result<void> get_command(Store& store, const Args& args);
Result<void> list_command(Store& store, std::string_view word, const Args& args);
Result<void> import_command(Store& store, const Args& args);
Result<void> backup_command(Store& store, const Args& args);
Result<void> sync_command(Store& store, const Args& args);
Result<void> export_md_command(Store& store, const Args& args);
Result<void> export_json_command(Store& store, const Args& args);

}  // namespace quillery::cli
