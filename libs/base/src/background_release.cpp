#include "qw/base/background_release.hpp"

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace qw {

namespace {

class Releaser {
 public:
  // False when the value is to be destroyed by the caller.
  bool hand_over(std::unique_ptr<Releasable>& value) {
    std::lock_guard lock(lock_);
    if (!started() || waiting_.size() >= kMostReleasesWaiting) return false;
    waiting_.push_back(std::move(value));
    ++handed_;
    wake_.notify_one();
    return true;
  }

  void wait_until_done() {
    std::unique_lock lock(lock_);
    if (owner_ != ::getpid()) return;
    const std::size_t until = handed_;
    done_.wait(lock, [&] { return destroyed_ >= until; });
  }

 private:
  // Under lock_. The thread starts with the first value handed over; a
  // forked child has none of its parent's threads and destroys its own.
  bool started() {
    if (owner_ == ::getpid()) return true;
    if (owner_ != 0) return false;
    try {
      // Never joined: the releaser lives as long as the program, and values
      // still waiting at exit stay reachable from it.
      std::thread([this] { run(); }).detach();
    } catch (const std::system_error&) {
      return false;
    }
    owner_ = ::getpid();
    return true;
  }

  void run() {
    std::unique_lock lock(lock_);
    for (;;) {
      wake_.wait(lock, [&] { return !waiting_.empty(); });
      std::unique_ptr<Releasable> value = std::move(waiting_.front());
      waiting_.pop_front();
      lock.unlock();
      value.reset();
      lock.lock();
      ++destroyed_;
      done_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_, done_;
  std::deque<std::unique_ptr<Releasable>> waiting_;
  std::size_t handed_ = 0, destroyed_ = 0;
  pid_t owner_ = 0;
};

// Made once and never destroyed: its thread may still be destroying a value
// while the program's statics are.
Releaser& releaser() {
  static Releaser* const r = new Releaser;
  return *r;
}

}  // namespace

void release_in_background(std::unique_ptr<Releasable> value) {
  if (!value) return;
  if (!releaser().hand_over(value)) value.reset();
}

void wait_for_background_releases() { releaser().wait_until_done(); }

}  // namespace qw
