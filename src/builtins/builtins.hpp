#pragma once
// The built-in actions: 32 ready-made actions in four groups ("Basics",
// "Text", "Share & Export", "Kova") that a new library starts with. Once
// stored they are ordinary records the user may edit, reorder or delete.
//
// The installer runs once per library: the settings key "defaults_installed"
// records that it ran, and while that key exists (whatever its value) it does
// nothing, so built-ins the user deleted never come back. Every process start
// calls it (the window, each command-line subcommand, the MCP server); when
// the library is set up it costs one settings read.
//
//     if (auto done = install_default_actions(store); !done) report(done.error());
//
// The scripts of the script steps are JavaScript files of their own
// (builtins/scripts/*.js) written against the script prelude, embedded at
// build time.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "records/action.hpp"
#include "records/action_group.hpp"

namespace quillery {

class Store;

// One group of the built-in table with its actions, in table order.
struct BuiltinGroup {
    ActionGroup group;
    std::vector<Action> actions;
};

// Stores the whole table unless "defaults_installed" exists: for each group,
// its actions in order and then the group; then sets the key to "1". The
// first store error is returned at once; what was stored before it stays, and
// the key stays unset, so the next call installs the whole table again with
// new uuids.
Result<void> install_default_actions(Store& store);

// The built-in table with fresh uuids, drawn anew on every call.
std::vector<BuiltinGroup> default_action_groups();

// An action with a fresh uuid and the given fields; an empty shortcut,
// confirm off, notify on, after-success "nothing".
Action build_default_action(std::string name, std::string icon, std::uint64_t color, std::string description,
                            std::vector<Step> steps);

// A group with a fresh uuid, that name and icon, listing the actions' uuids
// in their order. The actions stay with the caller.
ActionGroup make_action_group(std::string name, std::string icon, const std::vector<Action>& actions);

}  // namespace quillery
