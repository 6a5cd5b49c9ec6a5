#pragma once
// A template test runs with TZ=UTC and an in-memory pasteboard, so no test
// depends on the machine's zone or touches the real pasteboard.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pasteboard/pasteboard.hpp"
#include "support/tz_scope.hpp"
#include "template/template.hpp"

namespace quillery::testing {

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = install_pasteboard(pasteboard_); }
    void TearDown() override { install_pasteboard(previous_); }

    static Draft draft_with(std::string content) {
        Draft d;
        d.uuid = "0A1B2C3D-0000-4000-8000-000000000001";
        d.content = std::move(content);
        return d;
    }

    std::string render(std::string_view text, std::string content) {
        TemplateContext ctx = new_template_context(draft_with(std::move(content)));
        return expand_template(text, ctx);
    }

    TzScope tz_{"UTC"};
    std::shared_ptr<MemoryPasteboard> pasteboard_ = std::make_shared<MemoryPasteboard>();

private:
    std::shared_ptr<Pasteboard> previous_;
};

}  // namespace quillery::testing
