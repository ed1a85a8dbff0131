#include "qw/render/display_list.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "qw/base/fault.hpp"
#include "qw/render/rasterizer.hpp"
#include "render_fixtures.hpp"

namespace qw::render {
namespace {

using testing::pixel;
using testing::Px;

geom::CurvePath rect(double x0, double y0, double x1, double y1) {
  geom::CurvePath p;
  p.move_to({x0, y0});
  p.line_to({x1, y0});
  p.line_to({x1, y1});
  p.line_to({x0, y1});
  p.close_path();
  return p;
}

TEST(DisplayList, LayersClipClearAndPlacePixels) {
  DisplayList list;
  // Red over the whole picture, then a layer clipped even-odd to a ring
  // that clears what lies under it.
  list.fill_rect({0, 0, 100, 200}, Transform{}, Paint::solid({1, 0, 0, 1}));
  geom::CurvePath ring = rect(10, 10, 90, 190);
  ring.append(rect(30, 30, 70, 170));
  LayerStyle clear;
  clear.composite = Composite::kDestinationOut;
  clear.clip = LayerClip{make_path(ring), Transform{}, FillRule::kEvenOdd};
  list.push_layer(std::move(clear));
  list.fill_rect({0, 0, 100, 200}, Transform{}, Paint::solid({0, 0, 0, 1}));
  list.pop_layer();
  // A 2 × 2 picture placed across a tile boundary (tiles are 64 rows).
  auto pm = std::make_shared<images::Pixmap>();
  pm->width = 2;
  pm->height = 2;
  pm->pixels = {0, 0, 255, 255, 0, 0, 255, 255, 0, 128, 0, 128, 0, 128, 0, 128};
  list.draw_pixmap(pm, 50, 63);
  // A layer at half opacity in a band of its own.
  LayerStyle half;
  half.opacity = 0.5f;
  list.push_layer(std::move(half));
  list.fill_path(make_path(rect(0, 0, 10, 10)), Transform::translate(0, 180), Paint::solid({0, 0, 1, 1}));
  list.pop_layer();
  EXPECT_EQ(list.open_layers(), 0);

  RasterWorkers workers(3);
  const images::Pixmap p = rasterize_display_list(list, 100, 200, workers);
  const struct {
    const char* name;
    std::uint32_t x, y;
    Px expected;
  } cases[] = {
      {"outside the ring", 5, 5, {255, 0, 0, 255}},
      {"in the ring: cleared", 20, 100, {0, 0, 0, 0}},
      {"in the hole", 50, 100, {255, 0, 0, 255}},
      {"pixels above the boundary", 51, 63, {0, 0, 255, 255}},
      {"half-opaque pixels below the boundary over red", 50, 64, {127, 128, 0, 255}},
      {"half-opaque blue over red", 5, 185, {127, 0, 128, 255}},
  };
  for (const auto& c : cases) {
    const Px got = pixel(p, c.x, c.y);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 1) << c.name << " channel " << i;
  }
}

// Pictures come out in RGBA whatever their width (drawn many pixels a
// step, the rest one by one).
TEST(DisplayList, PicturesOfEveryWidthHoldRgbaBytes) {
  for (std::uint32_t width = 1; width <= 41; ++width) {
    DisplayList list;
    // Distinct channels, and a column of another colour at the right end.
    list.fill_rect({0, 0, static_cast<double>(width), 3}, Transform{}, Paint::solid({1, 0.4f, 0, 1}));
    list.fill_rect({width - 1.0, 0, static_cast<double>(width), 3}, Transform{}, Paint::solid({0, 0, 1, 1}));
    RasterWorkers workers(2);
    images::Pixmap p = rasterize_display_list(list, width, 3, workers);
    for (std::uint32_t x = 0; x < width; ++x) {
      const Px want = x + 1 == width ? Px{0, 0, 255, 255} : Px{255, 102, 0, 255};
      ASSERT_EQ(pixel(p, x, 1), want) << "width " << width << ", x " << x;
    }
  }
}

// Each worker draws its tiles of a fresh picture in bytes of its own that
// it keeps from tile to tile: a picture drawn after another shows nothing
// of the tiles drawn before it, on the calling thread or on workers.
TEST(DisplayList, AFreshPictureShowsNothingOfTheLastOne) {
  DisplayList red, corner;
  red.fill_rect({0, 0, 301, 150}, Transform{}, Paint::solid({1, 0, 0, 1}));
  corner.fill_rect({0, 0, 2, 2}, Transform{}, Paint::solid({0, 0, 1, 0.5}));
  for (std::uint16_t threads : {0, 3}) {
    RasterWorkers workers(threads);
    for (int i = 0; i < 3; ++i) rasterize_display_list(red, 301, 150, workers);
    const images::Pixmap p = rasterize_display_list(corner, 301, 150, workers);
    const std::size_t shown = static_cast<std::size_t>(
        std::count_if(p.pixels.begin(), p.pixels.end(), [](std::uint8_t b) { return b != 0; }));
    EXPECT_EQ(shown, 4u * 2u) << threads << " threads";  // four half-blue pixels: blue and alpha set
    EXPECT_EQ(pixel(p, 1, 1), (Px{0, 0, 128, 128})) << threads << " threads";
  }
}

// A page's background and shadow lie under its opaque paper: they are not
// drawn where the paper covers whole pixels, and the picture is the one
// drawn in full. The paper a hair short of opaque (which cairo rounds to
// opaque) is not taken as covering, and draws everything under it.
TEST(DisplayList, RectanglesUnderAnOpaqueOneLeaveThePictureAsItWas) {
  const struct {
    const char* name;
    Transform page;
    std::vector<Box> papers;
  } cases[] = {
      {"whole units", Transform{}, {{20, 10, 280, 190}}},
      {"scaled, moved by a fraction", Transform{1.37, 0, 0, 1.37, 3.3, -7.45}, {{10.2, 10.7, 190.9, 120.3}}},
      {"two papers side by side", Transform{0.91, 0, 0, 0.91, 0.5, 0.25}, {{5, 5, 150.3, 200}, {150.3, 5, 300, 180}}},
      {"reaching out of the picture", Transform{2, 0, 0, 2, -31.7, -13.1}, {{0, 0, 400, 400}}},
      {"no whole pixel", Transform{}, {{40.2, 40.2, 40.8, 300}}},
      {"turned: not taken as covering", Transform{0.8, 0.6, -0.6, 0.8, 120, 0}, {{0, 0, 150, 150}}},
  };
  for (const auto& c : cases) {
    auto make = [&](double paper_alpha) {
      DisplayList list;
      list.fill_rect({0, 0, 300, 250}, Transform{}, Paint::solid({0.9, 0.9, 0.9, 1}));
      for (const Box& p : c.papers)
        list.fill_rect({p.x0 + 3, p.y0 + 3, p.x1 + 3, p.y1 + 3}, c.page, Paint::solid({0, 0, 0, 90.0 / 255.0}));
      for (const Box& p : c.papers) list.fill_rect(p, c.page, Paint::solid({1, 1, 1, paper_alpha}));
      // Drawn over the paper, and a translucent rectangle under it in a layer.
      list.fill_path(make_path(rect(50.5, 60.25, 90.75, 70)), c.page, Paint::solid({0, 0, 1, 1}));
      return list;
    };
    const DisplayList covering = make(1), drawn_whole = make(1 - 1e-9);
    for (std::uint16_t threads : {0, 3}) {
      RasterWorkers workers(threads);
      EXPECT_TRUE(rasterize_display_list(covering, 300, 250, workers) ==
                  rasterize_display_list(drawn_whole, 300, 250, workers))
          << c.name << ", " << threads << " threads";
    }
  }
}

TEST(DisplayList, PopWithoutPushIsAFault) {
  DisplayList list;
  EXPECT_THROW(list.pop_layer(), InternalFault);
  list.push_layer({});
  EXPECT_EQ(list.open_layers(), 1);
  list.clear();
  EXPECT_EQ(list.open_layers(), 0);
  EXPECT_TRUE(list.empty());
}

TEST(DisplayList, RoutinesAreCalledOnlyInTilesTheyReach) {
  DisplayList list;
  std::atomic<int> calls{0};
  list.draw(Transform{}, Box{0, 0, 10, 10}, [&](cairo_t*, const DrawEnv& env) {
    ++calls;
    EXPECT_LT(env.area.y0, 10);
  });
  RasterWorkers workers(0);
  rasterize_display_list(list, 50, 640, workers);
  EXPECT_EQ(calls.load(), 1);
}


// A job that throws does not stop the others; the run throws it once all
// have ended, and the next run starts clean.
TEST(RasterWorkers, AFailingJobIsThrownOnceEveryJobHasRun) {
  RasterWorkers workers(3);
  for (int round = 0; round < 3; ++round) {
    std::atomic<int> ran{0};
    EXPECT_THROW(workers.run(64,
                             [&](std::size_t i) {
                               ++ran;
                               if (i % 16 == 5) throw std::runtime_error("job failed");
                             }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 64);
    std::atomic<int> clean{0};
    EXPECT_NO_THROW(workers.run(64, [&](std::size_t) { ++clean; }));
    EXPECT_EQ(clean.load(), 64);
  }
}

// A run of fewer jobs than threads still has a thread for each: every job
// of each run is held until all of that run's have started, which only
// happens when the caller and a woken worker for each other job draw at
// once. Runs of every size follow one another, small after large.
TEST(RasterWorkers, ARunOfFewJobsWakesAWorkerForEachBesideTheCallers) {
  RasterWorkers workers(5);
  const std::size_t threads = std::size_t{workers.count()} + 1;
  for (int round = 0; round < 20; ++round) {
    for (std::size_t jobs = 1; jobs <= threads + 2; ++jobs) {
      std::mutex mutex;
      std::condition_variable all_in;
      std::size_t started = 0;
      bool together = true;
      const std::size_t at_once = std::min(jobs, threads);
      workers.run(jobs, [&](std::size_t) {
        std::unique_lock lock(mutex);
        ++started;
        all_in.notify_all();
        if (!all_in.wait_for(lock, std::chrono::seconds(10), [&] { return started >= at_once; })) together = false;
      });
      EXPECT_EQ(started, jobs) << "round " << round;
      EXPECT_TRUE(together) << jobs << " jobs did not run at once, round " << round;
    }
  }
}

// The threads other than the caller's that take part in a run: as many
// jobs as threads, each held until all have started, so every thread takes
// exactly one.
std::set<std::thread::id> worker_threads(RasterWorkers& workers) {
  std::mutex mutex;
  std::condition_variable all_in;
  std::set<std::thread::id> seen;
  const std::size_t threads = std::size_t{workers.count()} + 1;
  workers.run(threads, [&](std::size_t) {
    std::unique_lock lock(mutex);
    seen.insert(std::this_thread::get_id());
    all_in.notify_all();
    all_in.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() == threads; });
  });
  seen.erase(std::this_thread::get_id());
  return seen;
}

// Tiles are drawn costliest first by the last picture of the same size:
// the costs are kept per size, and the order leaves every byte as it was.
TEST(RasterWorkers, TilesCostliestLastTimeAreDrawnFirstToTheSameBytes) {
  DisplayList list;
  list.fill_rect({0, 0, 50, 640}, Transform{}, Paint::solid({0.9, 0.9, 0.9, 1}));
  list.fill_path(make_path(rect(3.5, 10.25, 46.5, 600.5)), Transform{}, Paint::solid({0.2, 0.4, 0.6, 0.7}));
  // A slow routine in the third band of 64 rows.
  list.draw(Transform{}, Box{0, 140, 50, 180}, [](cairo_t*, const DrawEnv&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  });
  RasterWorkers alone(0), workers(3);
  const images::Pixmap expected = rasterize_display_list(list, 50, 640, alone);
  EXPECT_TRUE(rasterize_display_list(list, 50, 640, workers) == expected) << "in tile order";
  const std::vector<float> costs = workers.tile_costs(50, 640, 10);
  ASSERT_EQ(costs.size(), 10u);
  EXPECT_EQ(std::max_element(costs.begin(), costs.end()) - costs.begin(), 2) << "the slow band";
  EXPECT_TRUE(rasterize_display_list(list, 50, 640, workers) == expected) << "costliest first";
  for (float cost : workers.tile_costs(60, 640, 10)) EXPECT_EQ(cost, 0) << "another size starts afresh";
}

// The heap's bytes in use, in the allocator's pools and in blocks of their
// own.
std::size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The bytes the threads draw a picture's tiles in go with the drawing: a
// wide picture drawn on four threads (a row of tiles is 1 MB) leaves the
// heap as it found it once the picture is gone, where each thread kept its
// tile bytes for good.
TEST(RasterWorkers, TheBytesTilesAreDrawnInGoWithTheDrawing) {
  DisplayList list;
  list.fill_rect({0, 0, 4096, 1024}, Transform{}, Paint::solid({0.2, 0.4, 0.6, 0.7}));
  RasterWorkers workers(3);
  ASSERT_EQ(worker_threads(workers).size(), 3u);
  const std::size_t before = heap_in_use();
  const std::size_t picture = std::size_t{4096} * 1024 * 4;
  {
    const images::Pixmap p = rasterize_display_list(list, 4096, 1024, workers);
    EXPECT_EQ(pixel(p, 4095, 1023), (Px{35, 71, 107, 179}));
    EXPECT_GE(heap_in_use(), before + picture);
  }
  EXPECT_LT(heap_in_use(), before + 256 * 1024);
}

// A dropped set of workers waits for the next set of its size: the threads
// are the same, never those of a set still in use, and a set of another
// size starts its own.
TEST(RasterWorkers, DroppedThreadsServeTheNextSetOfTheirSize) {
  std::set<std::thread::id> first;
  {
    RasterWorkers workers(3);
    first = worker_threads(workers);
    ASSERT_EQ(first.size(), 3u);
  }
  RasterWorkers again(3);
  EXPECT_EQ(worker_threads(again), first);
  RasterWorkers meanwhile(3);
  const std::set<std::thread::id> other = worker_threads(meanwhile);
  EXPECT_EQ(other.size(), 3u);
  for (const std::thread::id& id : other) EXPECT_FALSE(first.contains(id));
  RasterWorkers smaller(2);
  EXPECT_EQ(smaller.count(), 2);
  EXPECT_EQ(worker_threads(smaller).size(), 2u);
}

}  // namespace
}  // namespace qw::render
