/*
 * Checks the JSON object that current_draft_info builds from the open draft and the selection. The
 * tests write straight into the app's draft and selection, then call the function, so no editor or
 * stored draft is needed. Selection offsets count characters and not bytes, and a range outside
 * the text gives an empty string.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "app/report.hpp"
#include "app_fixture.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

using CurrentDraftInfo = AppTest;

TEST_F(CurrentDraftInfo, TheSelectionAndTheKeysInByteOrder) {
    app().draft.content = "ab\ncdefgh\nij";
    app().draft.tags = {"b", "a"};
    // "ab" and its line break take offsets 0 to 2, so 3 is the "c" and five characters reach the
    // "g".
    app().sel_start = 3;
    app().sel_len = 5;
    const auto info = current_draft_info(app());
    EXPECT_EQ(info.dump(), nlohmann::json::parse(R"({"content":"ab\ncdefgh\nij","ok":true,"saved":false,)"
                                                 R"("selection":"cdefg","tags":["b","a"],"title":"ab",)"
                                                 R"("url":"quillery://open?uuid=)" +
                                                 app().draft.uuid + R"(","uuid":")" + app().draft.uuid + "\"}")
                               .dump());
    std::vector<std::string> keys;
    for (const auto& [key, value] : info.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"content", "ok", "saved", "selection", "tags", "title", "url", "uuid"}));

    app().sel_len = 0;
    EXPECT_EQ(current_draft_info(app())["selection"], "");
    app().sel_start = 99;
    app().sel_len = 4;
    EXPECT_EQ(current_draft_info(app())["selection"], "") << "a selection past the end";
    // The é takes two bytes in UTF-8, so four bytes from offset 1 would give only "éll".
    app().draft.content = "héllo wörld";
    app().sel_start = 1;
    app().sel_len = 4;
    EXPECT_EQ(current_draft_info(app())["selection"], "éllo") << "counted in characters";
}

TEST_F(CurrentDraftInfo, ANewEmptyDraft) {
    // Even an untouched draft has a uuid, so its url is complete before anything is saved.
    const auto info = current_draft_info(app());
    EXPECT_EQ(info["saved"], false);
    EXPECT_EQ(info["content"], "");
    EXPECT_EQ(info["title"], "");
    EXPECT_EQ(info["uuid"], app().draft.uuid);
    EXPECT_EQ(info["url"], "quillery://open?uuid=" + app().draft.uuid);
}

}  // namespace
