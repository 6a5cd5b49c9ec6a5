#pragma once
// Calls on a worker thread that a test holds back: every call records its
// key, and a call whose key is held waits until the test releases it.
//
//     HeldCalls<int> calls;
//     calls.hold(1);
//     ... the worker's function calls calls.enter(job) first ...
//     ASSERT_TRUE(calls.started(1));   // the worker is in job 1 now
//     calls.release(1);

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

namespace quillery::testing {

template <class Key>
class HeldCalls {
public:
    // The worker's side: records `key`, then waits while it is held.
    void enter(const Key& key) {
        std::unique_lock lock(mutex_);
        calls_.push_back(key);
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_.contains(key); });
    }
    void hold(const Key& key) {
        std::lock_guard lock(mutex_);
        held_.insert(key);
    }
    void release(const Key& key) {
        {
            std::lock_guard lock(mutex_);
            held_.erase(key);
        }
        changed_.notify_all();
    }
    // Waits up to 5 s until a call with `key` has begun.
    bool started(const Key& key) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5),
                                 [&] { return std::find(calls_.begin(), calls_.end(), key) != calls_.end(); });
    }
    // The keys of all calls so far, in order.
    std::vector<Key> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<Key> held_;
    std::vector<Key> calls_;
};

}  // namespace quillery::testing
