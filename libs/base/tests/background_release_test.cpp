#include "qw/base/background_release.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qw {
namespace {

// Holds the thread destroying a value until opened.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool opened = false;
  bool reached = false;
  void open() {
    std::lock_guard l(lock);
    opened = true;
    changed.notify_all();
  }
  void wait_until_reached() {
    std::unique_lock l(lock);
    changed.wait(l, [&] { return reached; });
  }
};

// Records the thread that destroys it.

struct Watched {
  std::thread::id* destroyed_on = nullptr;
  Gate* gate = nullptr;
  std::atomic<int>* destroyed = nullptr;
  Watched(std::thread::id* on, Gate* g, std::atomic<int>* count) : destroyed_on(on), gate(g), destroyed(count) {}
  Watched(Watched&& o) noexcept
      : destroyed_on(std::exchange(o.destroyed_on, nullptr)), gate(o.gate), destroyed(std::exchange(o.destroyed, nullptr)) {}
  ~Watched() {
    if (!destroyed) return;
    if (gate) {
      std::unique_lock l(gate->lock);
      gate->reached = true;
      gate->changed.notify_all();
      gate->changed.wait(l, [&] { return gate->opened; });
    }
    *destroyed_on = std::this_thread::get_id();
    destroyed->fetch_add(1);
  }
};

TEST(BackgroundRelease, ValuesAreDestroyedOnAnotherThreadInOrder) {
  std::vector<std::thread::id> on(3);
  std::atomic<int> destroyed{0};
  for (std::thread::id& id : on) release_in_background(Watched(&id, nullptr, &destroyed));
  wait_for_background_releases();
  EXPECT_EQ(destroyed.load(), 3);
  for (const std::thread::id& id : on) EXPECT_NE(id, std::this_thread::get_id());
  EXPECT_EQ(on[0], on[2]) << "one releasing thread";
}

// With the releasing thread busy and the most values waiting, one more is
// destroyed by the thread that lets go of it, so memory cannot pile up.
TEST(BackgroundRelease, OneTooManyIsDestroyedWhereItIsLetGoOf) {
  Gate gate;
  std::atomic<int> destroyed{0};
  std::vector<std::thread::id> on(kMostReleasesWaiting + 2);
  release_in_background(Watched(&on[0], &gate, &destroyed));
  gate.wait_until_reached();
  for (std::size_t i = 1; i <= kMostReleasesWaiting; ++i) release_in_background(Watched(&on[i], nullptr, &destroyed));
  EXPECT_EQ(destroyed.load(), 0);
  release_in_background(Watched(&on.back(), nullptr, &destroyed));
  EXPECT_EQ(destroyed.load(), 1);
  EXPECT_EQ(on.back(), std::this_thread::get_id());
  gate.open();
  wait_for_background_releases();
  EXPECT_EQ(destroyed.load(), static_cast<int>(on.size()));
}

// A forked child has none of its parent's threads: it destroys what it lets
// go of itself, and waiting returns at once.
TEST(BackgroundRelease, AForkedChildDestroysItsOwn) {
  std::thread::id parent_on;
  std::atomic<int> destroyed{0};
  release_in_background(Watched(&parent_on, nullptr, &destroyed));
  wait_for_background_releases();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::thread::id on;
    std::atomic<int> count{0};
    release_in_background(Watched(&on, nullptr, &count));
    wait_for_background_releases();
    _exit(count.load() == 1 && on == std::this_thread::get_id() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace qw
