#pragma once
// Stand-in for the action engine's host interface while that module is being
// written on its own branch; replaced by the real header when it lands.

#include <optional>
#include <string_view>

#include "records/prompt.hpp"

namespace quillery {

class ActionHost {
public:
    virtual ~ActionHost() = default;
    virtual std::optional<PromptReply> prompt(PromptSpec spec) = 0;
    virtual void message(std::string_view kind, std::string_view text) = 0;
};

}  // namespace quillery
