#pragma once
// The one running action as the App holds it, and the prompt it waits on.
// The action runner fills these in; the shell only needs to own them.

#include <string>

namespace quillery {

struct ActionRun {
    std::string name;
    bool show_when_done = false;
};

struct PendingPrompt {
    std::string title;
};

}  // namespace quillery
