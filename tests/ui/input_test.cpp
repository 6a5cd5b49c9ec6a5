/*
 * Checks how raw window events become a frame's input. InputQueue spreads waiting events over
 * frames; FrameInput offers one frame's events to its handlers, and consume_key takes a press away
 * from those that ask later and reports it to the callback. The last tests check that keys and
 * their names lead to each other.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/input.hpp"
#include "key_input.hpp"

using namespace quillery;
using quillery::testing::CTRL;
using quillery::testing::press;

namespace {

RawInput release(Key key) {
    // The code is made as press makes it by default, 1000 plus the key's number, so both events of
    // one key carry the same code.
    return {.kind = RawInput::Kind::Release, .code = 1000 + static_cast<int>(key), .key = key};
}
RawInput character(char32_t c) { return {.kind = RawInput::Kind::Char, .character = c}; }

}  // namespace

TEST(FrameInput, AConsumedPressIsGoneForLaterHandlersWhileALookedAtOneStays) {
    std::vector<int> hidden;
    FrameInput input({press(Key::K, CTRL), press(Key::Escape)}, CTRL,
                     [&](const RawInput& raw) { hidden.push_back(raw.code); });

    // A handler only looks at Escape: it stays for everyone after it.
    EXPECT_TRUE(input.key_pressed(Key::Escape));
    // The palette shortcut takes Ctrl+K.
    EXPECT_FALSE(input.consume_key({}, Key::K)) << "plain K must not take Ctrl+K";
    // Succeeds only if the refused request above left the press in place.
    EXPECT_TRUE(input.consume_key(CTRL, Key::K));

    // Later handlers and widgets.
    EXPECT_FALSE(input.key_pressed(Key::K));
    // One press can be taken once; the second request finds nothing.
    EXPECT_FALSE(input.consume_key(CTRL, Key::K));
    EXPECT_TRUE(input.key_pressed(Key::Escape));
    ASSERT_EQ(input.presses().size(), 1u);
    EXPECT_EQ(input.presses()[0].key, Key::Escape);
    EXPECT_EQ(hidden, std::vector<int>{1000 + static_cast<int>(Key::K)}) << "only the consumed press is hidden";
}

TEST(FrameInput, ExtraShiftOrAltDoNotPreventAMatchButTheCommandKeyMustAgree) {
    // Alt must be held when it is asked for, extra Shift or Alt is let through, and Command has to
    // agree. So Alt+F fails a request for Ctrl+F but meets one for plain F.
    FrameInput input({press(Key::N, {.command = true, .shift = true}), press(Key::F, {.alt = true})}, {});
    EXPECT_FALSE(input.consume_key({.command = true, .alt = true}, Key::N)) << "Alt was not held";
    EXPECT_TRUE(input.consume_key(CTRL, Key::N)) << "extra Shift is allowed";
    EXPECT_FALSE(input.consume_key(CTRL, Key::F)) << "Command was not held";
    EXPECT_TRUE(input.consume_key({}, Key::F));
}

TEST(FrameInput, ReleasesAreNotPressesAndCharactersAreKept) {
    FrameInput input({release(Key::A), character(U'é'), character(U'x')}, {});
    EXPECT_TRUE(input.presses().empty());
    // Compared as UTF-32, where é is a single element, and in the order of arrival.
    EXPECT_EQ(input.characters(), U"éx");
}

TEST(InputQueue, QuickEventsAreSpreadOverFramesSoNoPressIsLost) {
    InputQueue queue;
    // Ten quick presses of one key within one frame's time.
    for (int i = 0; i < 10; ++i) {
        queue.push(press(Key::F5));
        queue.push(release(Key::F5));
    }
    int frames = 0, presses = 0;
    // The limit of 100 ends the loop should the queue never run empty; ten presses and ten
    // releases need 20 frames.
    while (!queue.empty() && frames < 100) {
        for (const auto& event : queue.take_frame()) presses += event.kind == RawInput::Kind::Press;
        ++frames;
    }
    EXPECT_EQ(presses, 10);
    EXPECT_EQ(frames, 20) << "each press and each release gets a frame of its own";
}

TEST(InputQueue, AChordStaysTogetherAndCharactersWaitBehindKeys) {
    InputQueue queue;
    RawInput ctrl = press(Key::A, {}, 341);
    // press always fills in a key, so it is cleared here to leave the event of a bare modifier.
    ctrl.key.reset();
    ctrl.modifier_key = true;
    queue.push(ctrl);
    queue.push(press(Key::Q, CTRL));
    queue.push(character(U'q'));
    // The modifier does not use up the frame for Q, so both come out together, while the character
    // is held back for the next call.
    const auto first = queue.take_frame();
    ASSERT_EQ(first.size(), 2u) << "Ctrl and Q in one frame";
    const auto second = queue.take_frame();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].kind, RawInput::Kind::Char);
}

TEST(KeyNames, EveryKeyHasANameThatLeadsBackToIt) {
    // Runs over the whole enum, so a key without a usable name fails here, as does one that shares
    // its name with another key, since the lookup can return only one of them.
    for (int i = 0; i < KEY_COUNT; ++i) {
        const auto key = static_cast<Key>(i);
        EXPECT_EQ(key_from_name(key_name(key)), key) << key_name(key);
    }
}

TEST(KeyNames, LookupIsExact) {
    struct Case {
        const char* name;
        std::optional<Key> key;
    };
    // One key may have several names, as "1" and "Num1" do, but case counts and F35 is the last
    // function key. An unknown or empty name gives nullopt.
    const Case cases[] = {
        {"K", Key::K},          {"k", std::nullopt},         {"Escape", Key::Escape},
        {"escape", std::nullopt}, {"ESCAPE", std::nullopt},  {"1", Key::Num1},
        {"Num1", Key::Num1},    {"=", Key::Equals},          {"+", Key::Plus},
        {",", Key::Comma},      {"F35", Key::F35},           {"F36", std::nullopt},
        {"", std::nullopt},     {"ArrowUp", Key::ArrowUp},
    };
    for (const auto& c : cases) EXPECT_EQ(key_from_name(c.name), c.key) << '"' << c.name << '"';
}
