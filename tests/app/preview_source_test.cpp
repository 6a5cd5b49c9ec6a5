#include "app/preview_source.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/counting_waker.hpp"
#include "support/held_calls.hpp"

using namespace quillery;
using namespace std::chrono_literals;

namespace {

// A build on the worker that the test holds back (support/held_calls.hpp):
// each text the worker builds is recorded, and a text held waits until
// released. The model is one row holding the text it was built from.
class HeldBuild : public quillery::testing::HeldCalls<std::string> {
public:
    PreviewSource::Build build() {
        return [this](std::string_view text) {
            enter(std::string(text));
            PreviewModel model;
            model.blocks.push_back(PreviewBlock{.text = std::string(text)});
            return model;
        };
    }
};

std::string shown(const std::shared_ptr<const PreviewModel>& model) {
    return model && !model->blocks.empty() ? model->blocks[0].text : "(none)";
}

}  // namespace

// The real build: the model comes from the worker, a later frame shows it,
// and the window is woken for that frame.
TEST(PreviewSource, ShowsTheModelOfTheLastTextOnceBuilt) {
    auto waker = std::make_shared<quillery::testing::CountingWaker>();
    PreviewSource source(waker);
    (void)source.update("first");
    ASSERT_TRUE(source.test_wait(5s));
    const std::string text = "# Title\n\n- [ ] task";
    (void)source.update(text);
    ASSERT_TRUE(source.test_wait(5s));
    const auto model = source.update(text);
    ASSERT_TRUE(model);
    EXPECT_TRUE(source.current());
    EXPECT_TRUE(std::any_of(model->blocks.begin(), model->blocks.end(),
                            [](const PreviewBlock& b) { return b.task && b.text == "task"; }));
    EXPECT_GE(waker->count.load(), 2);
    (void)source.update("  ");
    ASSERT_TRUE(source.test_wait(5s));
    EXPECT_TRUE(source.update("  ")->empty);
}

// While the worker builds one text, the frame shows the older model and the
// texts given meanwhile wait: only the newest of them is built next.
TEST(PreviewSource, TheNewestTextIsBuiltNextAndTheOlderModelShowsMeanwhile) {
    HeldBuild held;
    PreviewSource source(nullptr, held.build());
    held.hold("b");
    EXPECT_EQ(shown(source.update("a")), "(none)");
    ASSERT_TRUE(source.test_wait(5s));
    EXPECT_EQ(shown(source.update("b")), "a");
    ASSERT_TRUE(held.started("b"));
    for (const char* text : {"c", "d", "e"}) {
        EXPECT_EQ(shown(source.update(text)), "a");
        EXPECT_FALSE(source.current());
    }
    held.release("b");
    ASSERT_TRUE(source.test_wait(5s));
    EXPECT_EQ(shown(source.update("e")), "e");
    EXPECT_EQ(held.calls(), (std::vector<std::string>{"a", "b", "e"}));
}

// Back to the text shown (an undo) while another is built: the shown model
// is current at once, and the model of the text in between, when it comes,
// is never shown over it.
TEST(PreviewSource, AModelOfAnOlderTextNeverReplacesANewerOne) {
    HeldBuild held;
    PreviewSource source(nullptr, held.build());
    (void)source.update("a");
    ASSERT_TRUE(source.test_wait(5s));
    held.hold("ab");
    (void)source.update("ab");
    ASSERT_TRUE(held.started("ab"));
    EXPECT_EQ(shown(source.update("a")), "a");
    EXPECT_TRUE(source.current());
    held.release("ab");
    // The worker hands "ab" over; the frames after it still show "a".
    std::this_thread::sleep_for(50ms);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(shown(source.update("a")), "a");
        EXPECT_TRUE(source.current());
    }
    EXPECT_EQ(held.calls(), (std::vector<std::string>{"a", "ab"}));
}

// Another draft opened: its text is built, and until its model comes the
// frame shows none rather than the previous draft's; the same text in another
// draft is a text of its own.
TEST(PreviewSource, AnotherDraftsModelNeverStandsInForTheOpenOne) {
    HeldBuild held;
    PreviewSource source(nullptr, held.build());
    (void)source.update("plan", "A");
    ASSERT_TRUE(source.test_wait(5s));
    EXPECT_EQ(shown(source.update("plan", "A")), "plan");
    held.hold("notes");
    EXPECT_EQ(shown(source.update("notes", "B")), "(none)");
    ASSERT_TRUE(held.started("notes"));
    EXPECT_EQ(shown(source.update("notes", "B")), "(none)");
    EXPECT_FALSE(source.current());
    held.release("notes");
    ASSERT_TRUE(source.test_wait(5s));
    EXPECT_EQ(shown(source.update("notes", "B")), "notes");
    // Back in A with B's text (a copy): built again, B's model is not A's.
    held.hold("notes");
    EXPECT_EQ(shown(source.update("notes", "A")), "(none)");
    held.release("notes");
    ASSERT_TRUE(source.test_wait(5s));
    EXPECT_EQ(shown(source.update("notes", "A")), "notes");
    EXPECT_TRUE(source.current());
}

// A model replaced by a newer one is not freed in a frame, where a long
// draft's thousands of blocks would take their time: the worker frees it
// after its next build, with no frame's help.
TEST(PreviewSource, AReplacedModelIsFreedByTheWorker) {
    HeldBuild held;
    PreviewSource source(nullptr, held.build());
    (void)source.update("a");
    ASSERT_TRUE(source.test_wait(5s));
    std::weak_ptr<const PreviewModel> first = source.update("a");
    (void)source.update("b");
    ASSERT_TRUE(source.test_wait(5s));
    EXPECT_EQ(shown(source.update("b")), "b");
    held.hold("c");
    (void)source.update("c");
    ASSERT_TRUE(held.started("c"));
    EXPECT_FALSE(first.expired());
    held.release("c");
    for (int i = 0; i < 500 && !first.expired(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(shown(source.update("c")), "c");
}

// Typing while the worker builds: the frames' texts go to the worker in a few
// copies, each taking a later text once neither the worker nor the frame
// holds it, and the copy the worker is building from is never written over.
TEST(PreviewSource, TypingReusesAFewCopiesAndNeverTheOneBeingBuilt) {
    HeldBuild held;
    PreviewSource source(nullptr, held.build());
    const std::string first(1000, 'a');
    (void)source.update(first);
    ASSERT_TRUE(source.test_wait(5s));
    const std::string building = first + "b";
    held.hold(building);
    (void)source.update(building);
    ASSERT_TRUE(held.started(building));
    std::string typed = building;
    for (int key = 0; key < 100; ++key) {
        typed += static_cast<char>('c' + key % 20);
        EXPECT_EQ(shown(source.update(typed)), first);
    }
    EXPECT_LE(source.test_copies(), 4u);
    held.hold(typed);
    held.release(building);
    ASSERT_TRUE(held.started(typed));
    EXPECT_EQ(shown(source.update(typed)), building);
    held.release(typed);
    ASSERT_TRUE(source.test_wait(5s));
    EXPECT_EQ(shown(source.update(typed)), typed);
    EXPECT_LE(source.test_copies(), 4u);
}

// Each model the worker builds says how it compares with the one built
// before it, so that the frame showing one after the other need not compare
// their blocks: an edit inside one paragraph leaves the blocks around it.
TEST(PreviewSource, AModelCarriesTheBlocksItSharesWithTheOneBuiltBefore) {
    PreviewSource source(nullptr);
    const std::string before = "# Title\n\nfirst paragraph\n\nsecond paragraph\n\n- [ ] task\n";
    (void)source.update(before);
    ASSERT_TRUE(source.test_wait(5s));
    const auto first = source.update(before);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->previous.expired());
    const std::string after = "# Title\n\nfirst paragraph\n\nsecond, edited paragraph\n\n- [ ] task\n";
    (void)source.update(after);
    ASSERT_TRUE(source.test_wait(5s));
    const auto second = source.update(after);
    ASSERT_TRUE(second && second != first);
    EXPECT_EQ(second->previous.lock(), first);
    EXPECT_EQ(second->previous_ends, alike_preview_ends(first->blocks, second->blocks));
    EXPECT_GT(second->previous_ends.head + second->previous_ends.tail, 0u);
    EXPECT_LT(second->previous_ends.head + second->previous_ends.tail, second->blocks.size());
}
