/*
 * Checks the builtin themes as data and as a shared object. The first test walks the themes and
 * holds their names, ids and colours to what the palette code relies on. The second calls
 * builtin_gallery from several threads and compares addresses, since equal contents would not show
 * that the list is shared.
 */
#include <gtest/gtest.h>

#include <future>
#include <set>
#include <string>
#include <vector>

#include "theme/gallery.hpp"
#include "theme/theme_url.hpp"

using namespace quillery;

namespace {

// Stricter than the colour parser: only "#" and six lower-case digits pass, so short forms, alpha
// and capitals fail.
bool is_lower_rrggbb(const std::string& value) {
    if (value.size() != 7 || value[0] != '#') return false;
    for (char c : value.substr(1)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

TEST(Gallery, TwentyOneCompleteThemesWithEveryKeyAPaletteReads) {
    const std::vector<VscTheme>& gallery = builtin_gallery();
    ASSERT_EQ(gallery.size(), 21u);
    const char* read_keys[] = {
        "editorBackground",          "editorForeground",          "tabInactiveBackground",
        "tabsContainerBackground",   "activityBarBackground",     "statusBarBackground",
        "titleBarActiveBackground",  "activityBarBadgeBackground", "activityBarActiveBorder",
    };
    std::set<std::string> ids;
    for (const VscTheme& t : gallery) {
        SCOPED_TRACE(t.id());
        for (const std::string* field : {&t.slug, &t.theme, &t.name, &t.extension, &t.publisher}) {
            EXPECT_FALSE(field->empty());
        }
        EXPECT_TRUE(is_valid_segment(t.slug));
        EXPECT_TRUE(is_valid_segment(t.theme));
        // insert reports false in second when the id is already in the set, which catches a
        // duplicate.
        EXPECT_TRUE(ids.insert(t.id()).second) << "ids are unique";
        for (const char* key : read_keys) EXPECT_TRUE(t.colors.contains(key)) << key;
        for (const auto& [key, value] : t.colors) EXPECT_TRUE(is_lower_rrggbb(value)) << key << " " << value;
        EXPECT_TRUE(is_gallery_theme(t.id()));
    }
    EXPECT_FALSE(is_gallery_theme("pub.ext/dark"));
}

TEST(Gallery, ParsedOnceAndSharedByEveryThread) {
    std::vector<std::future<const std::vector<VscTheme>*>> calls;
    for (int i = 0; i < 8; ++i) {
        // The async policy forces a thread for each call. A deferred call would run inside get()
        // on the test's own thread and prove nothing about sharing.
        calls.push_back(std::async(std::launch::async, [] { return &builtin_gallery(); }));
    }
    for (auto& call : calls) EXPECT_EQ(call.get(), &builtin_gallery());
}

}  // namespace
