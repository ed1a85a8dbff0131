#pragma once
// Numbered jobs shared out among threads: each thread that takes jobs gets
// the next number not yet taken until none is left. The first exception a
// job throws is kept for the thread that waits for them all.
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>

namespace qw {

class JobNumbers {
 public:
  // Numbers from 0 again, no failure kept.
  void reset() {
    next_.store(0);
    std::lock_guard lock(failure_lock_);
    failure_ = nullptr;
  }
  // Runs fn(i) for the numbers below `count` this thread takes.
  void take(const std::function<void(std::size_t)>& fn, std::size_t count) {
    for (std::size_t i = next_.fetch_add(1); i < count; i = next_.fetch_add(1)) {
      try {
        fn(i);
      } catch (...) {
        std::lock_guard lock(failure_lock_);
        if (!failure_) failure_ = std::current_exception();
      }
    }
  }
  // Once every job has ended: throws the first failure again, if any, and
  // forgets it.
  void rethrow_failure() {
    std::exception_ptr failure;
    {
      std::lock_guard lock(failure_lock_);
      failure = std::exchange(failure_, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
  }

 private:
  std::atomic<std::size_t> next_{0};
  std::mutex failure_lock_;
  std::exception_ptr failure_;
};

// Runs fn(0) … fn(n - 1), some at once on threads started for the call:
// at most `most_threads` in all, the calling one included, and no more than
// the process may run at once (usable_cores). An exception of any run is thrown again here once all
// have ended.
void run_on_threads(std::size_t n, const std::function<void(std::size_t)>& fn, std::size_t most_threads = 8);

}  // namespace qw
