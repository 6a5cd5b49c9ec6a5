// The headless host answers prompts with their first button and keeps notices.

#include <gtest/gtest.h>

#include "actions/host.hpp"

namespace quillery {
namespace {

// The field without a name is left out of the reply. Of the two fields called n the later one
// wins, giving 3, and b, which has no value, comes back as null.
TEST(HeadlessHost, AnswersWithTheFirstButtonAndTheFieldsOwnValues) {
    HeadlessHost host;
    PromptSpec request{.title = "Q",
                    .fields = {PromptField{.kind = "text", .name = "", .value = prompt_text_value("dropped")},
                               PromptField{.kind = "number", .name = "n", .value = {"1"}},
                               PromptField{.kind = "text", .name = "b", .value = {}},
                               PromptField{.kind = "number", .name = "n", .value = {"3"}}},
                    .buttons = {PromptButton{.label = "Yes", .value = {"1"}}, PromptButton{.label = "No"}}};
    const auto reply = host.prompt(request);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->button, "Yes");
    EXPECT_EQ(reply->fields, (std::map<std::string, PromptValue>{{"b", {"null"}}, {"n", {"3"}}}));

    // With no buttons to choose from the answer falls back to "OK". Neither prompt leaves a notice
    // behind.
    request.buttons.clear();
    EXPECT_EQ(host.prompt(request)->button, "OK");
    EXPECT_TRUE(host.messages().empty());
}

// Kind and text are joined with a colon and a space and nothing is trimmed, so the second notice
// has three spaces after its colon.
TEST(HeadlessHost, KeepsNoticesAsKindAndText) {
    HeadlessHost host;
    host.message("info", "Done");
    host.message("warning", "  spaced  ");
    EXPECT_EQ(host.messages(), (std::vector<std::string>{"info: Done", "warning:   spaced  "}));
}

}  // namespace
}  // namespace quillery
