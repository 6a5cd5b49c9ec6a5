/*
 * Checks the functions behind the settings window without drawing it: snapping slider values, the
 * texts beside the controls, the library path as shown, and the Folder field's handling of typing.
 * Each takes plain values and is called directly, except that the library path is read from the
 * environment. The Folder field is the one with a memory, so its cases run as sequences of steps.
 */
#include "app/settings_window.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/env_scope.hpp"
#include "support/temp_dir.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

TEST(SettingsWindow, SlidersStayOnTheirStepsAndInTheirRange) {
    struct Case {
        const char* name;
        SliderRange range;
        float value;
        float expected;
    } cases[] = {
        {"font size between steps", FONT_SIZE_RANGE, 11.3f, 11.5f},
        {"font size above", FONT_SIZE_RANGE, 30.0f, 26.0f},
        {"font size below", FONT_SIZE_RANGE, 0.0f, 11.0f},
        {"font size not a number", FONT_SIZE_RANGE, std::numeric_limits<float>::quiet_NaN(), 11.0f},
        {"line height near a step", LINE_HEIGHT_RANGE, 1.1234f, 1.1f},
        {"line height at the top", LINE_HEIGHT_RANGE, 2.19f, 2.2f},
        {"line width between steps", LINE_WIDTH_RANGE, 431.0f, 440.0f},
        {"line width near the end", LINE_WIDTH_RANGE, 1599.0f, 1600.0f},
        {"line width infinite", LINE_WIDTH_RANGE, std::numeric_limits<float>::infinity(), 1600.0f},
    };
    // A value is rounded to a step and kept in the range: 11.3 becomes 11.5 and 30 becomes 26.
    // Infinity ends at the top, while NaN, which compares false with both ends and so would slip
    // through a plain clamp, gives the minimum.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float got = snap_to_step(c.value, c.range);
        // Steps such as 1.1 have no exact float, hence the tolerance. The two ends are compared
        // exactly, so a rounding error that carries the value just outside the range still fails.
        EXPECT_NEAR(got, c.expected, 1e-4);
        EXPECT_GE(got, c.range.min);
        EXPECT_LE(got, c.range.max);
    }
    // 365.6 must not round up to 366, past the end. The result is unsigned, so -3 has to become 0
    // before it is converted.
    EXPECT_EQ(snap_whole(365.6, TRASH_DAYS_RANGE), 365u);
    EXPECT_EQ(snap_whole(-3, TRASH_DAYS_RANGE), 0u);
    EXPECT_EQ(snap_whole(0, SYNC_MINUTES_RANGE), 1u) << "the interval never reaches 0 through its slider";
    EXPECT_EQ(snap_whole(12.4, BACKUPS_KEEP_RANGE), 12u);
}

TEST(SettingsWindow, MenuAndValueTexts) {
    EXPECT_EQ(new_draft_after_text(0), "Never");
    EXPECT_EQ(new_draft_after_text(7), "7 min away");
    // An hour is still given in minutes; only 0 has a word of its own.
    EXPECT_EQ(new_draft_after_text(60), "60 min away");
    EXPECT_EQ(never_formatter(0), "never");
    EXPECT_EQ(never_formatter(30), "30");
    EXPECT_EQ(capture_inside_note(), "Inside the app: Ctrl+Shift+N opens quick capture.");
}

TEST(SettingsWindow, TheLibraryPathReplacesBytesThatAreNotText) {
    TempDir dir;
    // A Linux file name may hold the byte 0xff, but text to be drawn must be UTF-8, so the shown
    // path has U+FFFD there.
    const auto data = dir.path() / "lib\xff";
    EnvScope env("QUILLERY_DATA_DIR", data.native());
    const std::string text = library_path_text();
    EXPECT_TRUE(text.ends_with("lib\uFFFD/drafts.sqlite")) << text;
}

// What the Folder field shows and stores across frames of typing.
TEST(SettingsWindow, ATypedFolderTakesEffectOnlyAsAWhole) {
    // The three flags of an event are, in order: the text changed in this frame, Enter was
    // pressed, the field was left.
    struct Step {
        FolderFieldEvent event;
        // nullopt means that no typing is pending, which differs from an empty string: a cleared
        // field holds "" until it is left, and that "" then becomes the folder.
        std::optional<std::string> typed;
        std::string sync_folder;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"typing, then Enter",
         {{{"/tm", true, false, false}, "/tm", "old"},
          {{"/tmp/notes", true, false, false}, "/tmp/notes", "old"},
          {{"/tmp/notes", false, true, true}, std::nullopt, "/tmp/notes"}}},
        {"typing, then leaving the field",
         {{{"/a", true, false, false}, "/a", "old"}, {{"/a", false, false, true}, std::nullopt, "/a"}}},
        {"cleared and left: sync off",
         {{{"", true, false, false}, "", "old"}, {{"", false, false, true}, std::nullopt, ""}}},
        {"not touched", {{{"old", false, false, false}, std::nullopt, "old"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values carry over from step to step and are checked after each, so a half-typed
        // "/tm" stored too early would show at once.
        std::optional<std::string> typed;
        std::string sync_folder = "old";
        for (const Step& step : c.steps) {
            folder_field_step(typed, sync_folder, step.event);
            EXPECT_EQ(typed, step.typed);
            EXPECT_EQ(sync_folder, step.sync_folder);
        }
    }
}

}  // namespace
