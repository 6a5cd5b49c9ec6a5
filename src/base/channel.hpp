#pragma once
// A first-in first-out queue between threads with one sending end and one
// receiving end, each of which may be dropped. Either end learns when the
// other is gone: a send into a queue whose receiver is gone fails, and a
// receive from an empty queue whose sender is gone reports Closed instead of
// waiting for ever.
//
//   auto [tx, rx] = make_channel<int>();        // unlimited room
//   auto [reply_tx, reply_rx] = make_channel<int>(1);  // room for one value
//   tx.send(5);                                  // false: receiver gone or full
//   if (auto v = rx.try_receive()) ...           // never waits
//   auto r = rx.receive_until(deadline);         // waits; r.status says why it ended
//
// The type of the values only needs to be complete where send or receive is
// used, so headers can name Sender<T> with a forward-declared T.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quillery {

namespace detail {
template <class T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> items;
    std::size_t capacity = 0;  // 0: unlimited
    bool sender_alive = true;
    bool receiver_alive = true;
};
}  // namespace detail

template <class T>
class Sender {
public:
    Sender() = default;
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            drop();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    ~Sender() { drop(); }

    // Queues the value; false (the value is dropped) when the receiver is gone
    // or the queue is full. Never waits.
    bool send(T value) {
        if (!state_) return false;
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver_alive) return false;
            if (state_->capacity != 0 && state_->items.size() >= state_->capacity) return false;
            state_->items.push_back(std::move(value));
        }
        state_->ready.notify_one();
        return true;
    }

    bool receiver_alive() const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        return state_->receiver_alive;
    }

private:
    void drop() {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            state_->sender_alive = false;
        }
        state_->ready.notify_all();
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
public:
    enum class Status { Value, Timeout, Closed };
    struct Received {
        Status status = Status::Closed;
        std::optional<T> value;  // set when status is Value
    };

    Receiver() = default;
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            drop();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { drop(); }

    explicit operator bool() const { return state_ != nullptr; }

    // The oldest queued value, without waiting.
    std::optional<T> try_receive() {
        if (!state_) return std::nullopt;
        std::lock_guard lock(state_->mutex);
        return pop_locked();
    }

    // Waits for a value until `deadline`; Closed when the queue is empty and
    // the sender is gone.
    template <class Clock, class Duration>
    Received receive_until(std::chrono::time_point<Clock, Duration> deadline) {
        if (!state_) return {};
        std::unique_lock lock(state_->mutex);
        state_->ready.wait_until(lock, deadline,
                                 [&] { return !state_->items.empty() || !state_->sender_alive; });
        if (auto v = pop_locked()) return {Status::Value, std::move(v)};
        if (!state_->sender_alive) return {};
        return {Status::Timeout, std::nullopt};
    }

private:
    std::optional<T> pop_locked() {
        if (state_->items.empty()) return std::nullopt;
        std::optional<T> v(std::move(state_->items.front()));
        state_->items.pop_front();
        return v;
    }
    void drop() {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
            state_->items.clear();
        }
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

// A new queue; `capacity` 0 means unlimited room.
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity = 0) {
    auto state = std::make_shared<detail::ChannelState<T>>();
    state->capacity = capacity;
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace quillery
