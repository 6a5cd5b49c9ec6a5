#include "base/recycled.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace quillery;

namespace {

using Floats = std::vector<float>;
constexpr std::size_t LARGE = Recycled<Floats>::MIN_BYTES / sizeof(float);

Floats made(std::size_t size) {
    Floats buffer = Recycled<Floats>::take(size);
    buffer.assign(size, 1.0f);
    return buffer;
}

}  // namespace

// A large buffer let go of is handed whole, emptied, to the next take it
// fits; of those kept, the smallest that fits; a take larger than any makes a
// new one with an eighth more room.
TEST(Recycled, HandsBackTheSmallestKeptBufferThatFits) {
    std::thread([] {
        Floats small = made(LARGE), big = made(4 * LARGE);
        EXPECT_GE(big.capacity(), 4 * LARGE + LARGE / 2);
        const float* small_memory = small.data();
        const float* big_memory = big.data();
        Recycled<Floats>::give(std::move(small));
        Recycled<Floats>::give(std::move(big));
        EXPECT_EQ(Recycled<Floats>::test_kept(), 2u);

        Floats next = Recycled<Floats>::take(2 * LARGE);
        EXPECT_EQ(next.data(), big_memory);
        EXPECT_TRUE(next.empty());
        next = Recycled<Floats>::take(LARGE);
        EXPECT_EQ(next.data(), small_memory);
        EXPECT_EQ(Recycled<Floats>::test_kept(), 0u);
    }).join();
}

// Small buffers are not kept; of more large ones than are kept, the largest
// stay. Each thread keeps its own.
TEST(Recycled, KeepsAFewLargeBuffersPerThread) {
    std::thread([] {
        Recycled<Floats>::give(Floats(16, 1.0f));
        EXPECT_EQ(Recycled<Floats>::test_kept(), 0u);
        std::vector<const float*> memory;
        for (std::size_t size : {2 * LARGE, LARGE, 3 * LARGE}) {
            Floats buffer = made(size);
            memory.push_back(buffer.data());
            Recycled<Floats>::give(std::move(buffer));
        }
        ASSERT_EQ(Recycled<Floats>::test_kept(), Recycled<Floats>::KEPT);
        std::thread([] { EXPECT_EQ(Recycled<Floats>::test_kept(), 0u); }).join();
        EXPECT_EQ(Recycled<Floats>::take(LARGE).data(), memory[0]);  // the smallest kept: 2 × LARGE
        EXPECT_EQ(Recycled<Floats>::take(LARGE).data(), memory[2]);
        EXPECT_EQ(Recycled<Floats>::test_kept(), 0u);  // the smallest was dropped for the larger ones
    }).join();
}
