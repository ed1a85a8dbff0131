#pragma once
// An unbounded first-in first-out channel between threads: any number of
// senders (copies share the channel), one receiver. Each end notices when
// the other is gone: a send to a channel whose receiver was dropped fails,
// and a blocking receive returns nothing once every sender was dropped and
// the queue is empty.
//
//   auto [tx, rx] = make_channel<Job>();
//   std::thread([rx = std::move(rx)]() mutable { while (auto job = rx.receive()) run(*job); }).detach();
//   tx.send(job);   // false when the thread has ended
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace qw {

namespace detail {
template <class T>
struct ChannelState {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> queue;
  std::size_t senders = 0;
  bool receiver = true;
};
}  // namespace detail

template <class T>
class ChannelReceiver;

template <class T>
class ChannelSender {
 public:
  ChannelSender() = default;  // sends nowhere
  ChannelSender(const ChannelSender& other) : state_(other.state_) { attach(); }
  ChannelSender(ChannelSender&& other) noexcept : state_(std::move(other.state_)) {}
  ChannelSender& operator=(ChannelSender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~ChannelSender() { detach(); }

  // Queues the value; false (the value dropped) when the receiver is gone.
  bool send(T value) const {
    if (!state_) return false;
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->receiver) return false;
      state_->queue.push_back(std::move(value));
    }
    state_->ready.notify_one();
    return true;
  }
  // Whether a receiver could still take what is sent.
  bool connected() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->receiver;
  }

 private:
  template <class U>
  friend std::pair<ChannelSender<U>, ChannelReceiver<U>> make_channel();
  explicit ChannelSender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) { attach(); }
  void attach() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  void detach() {
    if (!state_) return;
    bool last = false;
    {
      std::lock_guard lock(state_->mutex);
      last = --state_->senders == 0;
    }
    if (last) state_->ready.notify_all();
    state_.reset();
  }
  std::shared_ptr<detail::ChannelState<T>> state_;
};

// What a receive without waiting found.
enum class ChannelPoll : unsigned char { value, empty, disconnected };

template <class T>
class ChannelReceiver {
 public:
  ChannelReceiver() = default;  // receives nothing
  ChannelReceiver(ChannelReceiver&&) noexcept = default;
  ChannelReceiver& operator=(ChannelReceiver&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ChannelReceiver(const ChannelReceiver&) = delete;
  ChannelReceiver& operator=(const ChannelReceiver&) = delete;
  ~ChannelReceiver() { close(); }

  // Waits for the next value; nothing once the queue is empty and every
  // sender is gone.
  std::optional<T> receive() {
    if (!state_) return std::nullopt;
    std::unique_lock lock(state_->mutex);
    state_->ready.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
    return pop(lock);
  }
  // Waits at most `timeout` for the next value. Nothing when none came in
  // time or every sender is gone with the queue empty; `poll` tells the two
  // apart. The wait is one timed sleep: no wake before a value or the end.
  template <class Rep, class Period>
  std::optional<T> receive_for(std::chrono::duration<Rep, Period> timeout, ChannelPoll* poll = nullptr) {
    return take([&](std::unique_lock<std::mutex>& lock) {
      state_->ready.wait_for(lock, timeout, [&] { return !state_->queue.empty() || state_->senders == 0; });
    }, poll);
  }
  // The next value if one is queued, without waiting; `poll` tells an empty
  // queue from a disconnected one.
  std::optional<T> try_receive(ChannelPoll* poll = nullptr) {
    return take([](std::unique_lock<std::mutex>&) {}, poll);
  }

 private:
  template <class U>
  friend std::pair<ChannelSender<U>, ChannelReceiver<U>> make_channel();
  explicit ChannelReceiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
  // The next value, if one is queued after `wait` (called with the lock
  // held), and what was found.
  template <class Wait>
  std::optional<T> take(Wait&& wait, ChannelPoll* poll) {
    auto set = [&](ChannelPoll p) {
      if (poll) *poll = p;
    };
    if (!state_) {
      set(ChannelPoll::disconnected);
      return std::nullopt;
    }
    std::unique_lock lock(state_->mutex);
    wait(lock);
    std::optional<T> value = pop(lock);
    set(value ? ChannelPoll::value : state_->senders == 0 ? ChannelPoll::disconnected : ChannelPoll::empty);
    return value;
  }
  std::optional<T> pop(std::unique_lock<std::mutex>&) {
    if (state_->queue.empty()) return std::nullopt;
    std::optional<T> value(std::move(state_->queue.front()));
    state_->queue.pop_front();
    return value;
  }
  void close() {
    if (!state_) return;
    std::deque<T> dropped;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver = false;
      dropped.swap(state_->queue);
    }
    state_.reset();
  }
  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<ChannelSender<T>, ChannelReceiver<T>> make_channel() {
  auto state = std::make_shared<detail::ChannelState<T>>();
  ChannelSender<T> sender(state);
  return {std::move(sender), ChannelReceiver<T>(std::move(state))};
}

}  // namespace qw
