#pragma once
// A fresh library in a temporary data folder, shared the way the server shares it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "records/action.hpp"
#include "store/catalogue.hpp"
#include "store/store.hpp"
#include "support/env_scope.hpp"
#include "support/temp_dir.hpp"

namespace quillery::testing {

class McpLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = open_store();
        ASSERT_TRUE(opened) << opened.error().long_form();
        store = std::make_shared<Store>(std::move(*opened));
    }

    // A stored action with the given name and steps.
    Action put_action(const std::string& name, std::vector<Step> steps = {}) {
        Action a = default_action();
        a.name = name;
        a.steps = std::move(steps);
        auto saved = save_action(*store, a);
        EXPECT_TRUE(saved) << saved.error().long_form();
        return a;
    }

    TempDir dir;
    EnvScope env{"QUILLERY_DATA_DIR", dir.path().string()};
    std::shared_ptr<Store> store;
};

}  // namespace quillery::testing
