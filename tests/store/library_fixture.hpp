/*
 * Gives each test its own library on disk. SetUp creates a unique folder, names it in
 * QUILLERY_DATA_DIR and opens the store there; TearDown closes the store before removing the
 * folder. The helpers put and count work on that open store, so a test that resets it must fill it
 * again before using them.
 */
#pragma once
// A fresh library in a temporary data folder, with a clock the test moves.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "store/draft_store.hpp"
#include "store/store.hpp"

namespace quillery::testing {

class Library : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quillery-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so tmpl is the real path only after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        setenv("QUILLERY_DATA_DIR", dir.c_str(), 1);
        auto opened = open_store();
        ASSERT_TRUE(opened) << opened.error().long_form();
        store.emplace(std::move(*opened));
        // The lambda reads the member at each call, so a later change of clock takes effect at
        // once.
        store->set_clock([this] { return clock; });
    }
    void TearDown() override {
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A stored draft with the given content and tags, all times at the clock.
    Draft put(const std::string& content, std::vector<std::string> tags = {}, Folder folder = Folder::Inbox) {
        Draft d = new_draft(content);
        d.tags = std::move(tags);
        d.folder = folder;
        d.created_at = d.modified_at = d.accessed_at = clock;
        auto saved = save_draft(*store, d);
        EXPECT_TRUE(saved) << saved.error().long_form();
        return d;
    }

    std::int64_t count(const std::string& sql) {
        auto stmt = store->prepare(sql);
        if (!stmt) {
            ADD_FAILURE() << stmt.error().long_form();
            return -1;
        }
        auto v = stmt->scalar<std::int64_t>();
        EXPECT_TRUE(v && *v);
        // Two layers are unwrapped, the Result and the optional value inside it; -1 stands for a
        // failed or empty read.
        return v && *v ? **v : -1;
    }

    std::filesystem::path dir;
    std::optional<Store> store;
    std::int64_t clock = 1'700'000'000'000;
};

}  // namespace quillery::testing
