/*
 * Answers prompts at once from the request's own contents and collects notices in a list, so a run
 * that uses this host neither waits for anyone nor gets cancelled.
 */
#include "actions/host.hpp"

#include <utility>

namespace quillery {

std::optional<PromptReply> HeadlessHost::prompt(PromptSpec request) {
    PromptReply reply;
    reply.button = request.buttons.empty() ? std::string("OK") : request.buttons.front().label;
    for (auto& field : request.fields) {
        if (!field.name.empty()) reply.fields[field.name] = std::move(field.value);
    }
    return reply;
}

void HeadlessHost::message(std::string_view kind, std::string_view text) {
    std::string line(kind);
    line += ": ";
    line += text;
    messages_.push_back(std::move(line));
}

}  // namespace quillery
