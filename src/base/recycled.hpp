#pragma once
// Large buffers kept for reuse by the thread that let go of them.
//
// Typing into a long draft makes, on every keystroke, a new highlighting and
// a new layout of the whole text (a few megabytes: the text, its sections,
// its rows and each character's place) and frees those of the keystroke
// before. Through the allocator, the freed blocks are split by whatever else
// the frame allocates meanwhile (the preview's copy of the text), the next
// keystroke's blocks no longer fit in them, and the heap grows into fresh
// pages: hundreds of page faults in one frame, each costing microseconds to
// tens of them. Kept here instead, a freed buffer is handed whole to the next
// layout, whose pages are mapped already.
//
//   std::vector<float> xs = Recycled<std::vector<float>>::take(n);   // empty, room for n or more
//   ...
//   Recycled<std::vector<float>>::give(std::move(xs));              // kept when large
//
// Only buffers of at least MIN_BYTES are kept, at most KEPT of a type on a
// thread; a new one is made with an eighth more room than asked for, so that
// it still fits the same text after some typing.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace quillery {

// `Buffer` is std::string or a std::vector.
template <class Buffer>
class Recycled {
public:
    static constexpr std::size_t MIN_BYTES = 256 * 1024;
    static constexpr std::size_t KEPT = 2;

    // An empty buffer with room for at least `size` elements: the smallest
    // kept one with that room, else a new one.
    static Buffer take(std::size_t size) {
        Buffer buffer;
        std::vector<Buffer>* shelved = shelf();  // made before anything is given to it
        if (shelved == nullptr || size * sizeof(typename Buffer::value_type) < MIN_BYTES) {
            buffer.reserve(size);
            return buffer;
        }
        std::vector<Buffer>& kept = *shelved;
        auto best = kept.end();
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (it->capacity() >= size && (best == kept.end() || it->capacity() < best->capacity())) best = it;
        if (best != kept.end()) {
            buffer = std::move(*best);
            kept.erase(best);
            buffer.clear();
            return buffer;
        }
        buffer.reserve(size + size / 8);
        return buffer;
    }

    // Keeps `buffer` for a later take() when it is large, in place of the
    // smallest kept one when KEPT are kept already.
    static void give(Buffer&& buffer) {
        if (buffer.capacity() * sizeof(typename Buffer::value_type) < MIN_BYTES) return;
        std::vector<Buffer>* shelved = shelf();
        if (shelved == nullptr) return;
        std::vector<Buffer>& kept = *shelved;
        if (kept.size() < KEPT) {
            kept.push_back(std::move(buffer));
            return;
        }
        const auto smallest = std::min_element(kept.begin(), kept.end(), [](const Buffer& a, const Buffer& b) {
            return a.capacity() < b.capacity();
        });
        if (smallest->capacity() < buffer.capacity()) *smallest = std::move(buffer);
    }

    // The buffers kept on this thread (tests).
    static std::size_t test_kept() { return shelf() ? shelf()->size() : 0; }
    // Lets go of the buffers kept on this thread (tests).
    static void test_clear() {
        if (shelf()) shelf()->clear();
    }

private:
    // The thread's shelf; null once the thread's exit destroyed it (a buffer
    // given back by a static's destructor then simply goes).
    static std::vector<Buffer>* shelf() {
        thread_local bool gone = false;
        if (gone) return nullptr;
        struct Shelf {
            std::vector<Buffer> kept;
            bool& gone;
            ~Shelf() { gone = true; }
        };
        thread_local Shelf shelf{{}, gone};
        return &shelf.kept;
    }
};

}  // namespace quillery
