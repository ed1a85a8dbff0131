// A long document's own spreads are freed on the releasing thread when the
// document goes; spreads a snapshot still holds stay its own at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "qw/base/background_release.hpp"
#include "qw/doc/document.hpp"

namespace qw::doc {
namespace {

// Keeps the releasing thread busy until opened.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool reached = false, opened = false;
};
struct Blocker {
  std::shared_ptr<Gate> gate;
  Blocker(Blocker&&) noexcept = default;
  explicit Blocker(std::shared_ptr<Gate> g) : gate(std::move(g)) {}
  ~Blocker() {
    if (!gate) return;
    std::unique_lock l(gate->lock);
    gate->reached = true;
    gate->changed.notify_all();
    gate->changed.wait(l, [&] { return gate->opened; });
  }
};

// Keeps the releasing thread busy while it lives.
class BusyReleaser {
 public:
  BusyReleaser() : gate_(std::make_shared<Gate>()) {
    release_in_background(Blocker(gate_));
    std::unique_lock l(gate_->lock);
    gate_->changed.wait(l, [&] { return gate_->reached; });
  }
  ~BusyReleaser() {
    std::lock_guard l(gate_->lock);
    gate_->opened = true;
    gate_->changed.notify_all();
  }

 private:
  std::shared_ptr<Gate> gate_;
};

Document with_spreads(std::size_t count) {
  Document d;
  for (std::size_t i = 0; i < count; ++i) d.spreads.push_back(SpreadHandle(Spread{.id = i + 1}));
  return d;
}

std::vector<std::weak_ptr<const Spread>> watch(const Document& d) {
  std::vector<std::weak_ptr<const Spread>> w;
  for (const SpreadHandle& s : d.spreads) w.push_back(s.ptr());
  return w;
}

std::size_t alive(const std::vector<std::weak_ptr<const Spread>>& w) {
  return static_cast<std::size_t>(std::count_if(w.begin(), w.end(), [](const auto& p) { return !p.expired(); }));
}

TEST(DocumentRelease, ALongDocumentsOwnSpreadsGoOnTheReleasingThread) {
  std::vector<std::weak_ptr<const Spread>> short_one, long_one;
  {
    BusyReleaser busy;
    {
      Document few = with_spreads(10);
      short_one = watch(few);
      Document many = with_spreads(200);
      long_one = watch(many);
    }
    EXPECT_EQ(alive(short_one), 0u) << "a short document frees its spreads where it goes";
    EXPECT_EQ(alive(long_one), 200u) << "handed over, behind the busy releasing thread";
  }
  wait_for_background_releases();
  EXPECT_EQ(alive(long_one), 0u);
}

TEST(DocumentRelease, SpreadsASnapshotHoldsStayItsOwnAtOnce) {
  Document kept = with_spreads(200);
  {
    BusyReleaser busy;
    {
      Document snapshot = kept;
      // One spread changed in the snapshot: only that one is its own.
      snapshot.spreads[7].mut().allow_shuffle = false;
    }
    for (const SpreadHandle& s : kept.spreads) ASSERT_FALSE(s.is_shared()) << "spread " << s->id;
    // Half the spreads shared, half the document's own: the shared ones are
    // the other holder's alone as soon as the document goes.
    {
      Document mixed = with_spreads(200);
      for (std::size_t i = 0; i < 100; ++i) mixed.spreads[i] = kept.spreads[i];
    }
    for (const SpreadHandle& s : kept.spreads) EXPECT_FALSE(s.is_shared()) << "spread " << s->id;
  }
  wait_for_background_releases();
  for (std::size_t i = 0; i < kept.spreads.size(); ++i) {
    EXPECT_EQ(kept.spreads[i]->id, i + 1);
    EXPECT_TRUE(kept.spreads[i]->allow_shuffle);
  }
}

}  // namespace
}  // namespace qw::doc
