#include "qw/render/blur_cache.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "../src/blur.hpp"
#include "qw/render/page_renderer.hpp"
#include "render_fixtures.hpp"

namespace qw::render {
namespace {

using testing::letter_document;
using testing::rect_item;

// A block of full coverage inside a `width` × `height` surface with rows
// padded to a multiple of 4, as cairo lays out its alpha surfaces.
Coverage block(std::uint32_t width, std::uint32_t height, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
               std::uint32_t y1) {
  Coverage c;
  c.width = width;
  c.height = height;
  c.stride = (width + 3) / 4 * 4;
  c.bytes.assign(std::size_t{c.stride} * height, 0);
  for (std::uint32_t y = y0; y < y1; ++y)
    for (std::uint32_t x = x0; x < x1; ++x) c.bytes[std::size_t{y} * c.stride + x] = 255;
  return c;
}

std::vector<std::uint8_t> blurred_directly(Coverage c, double sigma) {
  detail::gaussian_blur(c.bytes.data(), static_cast<int>(c.width), static_cast<int>(c.height),
                        static_cast<int>(c.stride), 1, sigma);
  return c.bytes;
}

TEST(BlurredCoverageCache, AnswersOnlyTheSameCoverageAndDeviation) {
  BlurredCoverageCache cache;
  const Coverage base = block(30, 20, 8, 5, 21, 14);
  const CoverageRef first = cache.blurred(base, 2.5);
  EXPECT_EQ(first->bytes, blurred_directly(base, 2.5));
  EXPECT_EQ(cache.blurred(base, 2.5), first) << "the same coverage is found again";
  EXPECT_EQ(cache.hits(), 1u);

  struct Case {
    const char* name;
    std::function<void(Coverage&, double&)> change;
  };
  const Case cases[] = {
      {"one byte", [](Coverage& c, double&) { c.bytes[7 * c.stride + 3] = 1; }},
      {"deviation", [](Coverage&, double& sigma) { sigma = 2.5000001; }},
      {"same bytes, rows cut otherwise",
       [](Coverage& c, double&) {
         c.width = 20;
         c.stride = 20;
         c.height = 30;
       }},
      {"coverage moved", [](Coverage& c, double&) { c = block(30, 20, 9, 5, 22, 14); }},
  };
  for (const Case& k : cases) {
    Coverage changed = base;
    double sigma = 2.5;
    k.change(changed, sigma);
    const CoverageRef got = cache.blurred(changed, sigma);
    EXPECT_NE(got, first) << k.name;
    EXPECT_EQ(got->bytes, blurred_directly(changed, sigma)) << k.name;
    EXPECT_EQ(got->width, changed.width) << k.name;
    EXPECT_EQ(got->stride, changed.stride) << k.name;
  }
  EXPECT_EQ(cache.hits(), 1u);
}

TEST(BlurredCoverageCache, StaysWithinItsBudget) {
  // Each entry holds 2 × 64 × 64 bytes: 8 KiB.
  BlurredCoverageCache cache({80000, 60000});
  CoverageRef kept_last;
  for (std::uint32_t i = 0; i < 12; ++i) {
    kept_last = cache.blurred(block(64, 64, i, 0, i + 20, 30), 3);
    EXPECT_LE(cache.total_bytes(), 80000u) << "after entry " << i;
  }
  EXPECT_GE(cache.size(), 7u);
  // The most recent entry is kept, the oldest is gone.
  EXPECT_EQ(cache.blurred(block(64, 64, 11, 0, 31, 30), 3), kept_last);
  const std::uint64_t hits = cache.hits();
  cache.blurred(block(64, 64, 0, 0, 20, 30), 3);
  EXPECT_EQ(cache.hits(), hits);

  // Coverage above a quarter of the low mark is blurred but not kept.
  const std::size_t before = cache.size();
  const Coverage large = block(100, 100, 10, 10, 90, 90);
  EXPECT_EQ(cache.blurred(large, 3)->bytes, blurred_directly(large, 3));
  EXPECT_EQ(cache.size(), before);
}

// An idle window's release keeps the blurs asked for since the mark, found
// again as before, and lets go of the rest; a blur handed out stays with
// whoever holds it.
TEST(BlurredCoverageCache, AReleaseKeepsTheBlursAskedForSinceTheMark) {
  BlurredCoverageCache cache;
  const Coverage a = block(64, 64, 4, 4, 30, 30), b = block(64, 64, 10, 10, 50, 40), c = block(64, 64, 0, 0, 9, 9);
  const CoverageRef kept = cache.blurred(a, 3);
  const CoverageRef dropped = cache.blurred(b, 3);
  const std::uint64_t mark = cache.use_mark();
  EXPECT_EQ(cache.blurred(a, 3), kept);
  cache.blurred(c, 3);
  // Each entry holds its coverage and its blur: 2 × 64 × 64 bytes.
  EXPECT_EQ(cache.release_unused_since(mark), 2u * 64 * 64);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.total_bytes(), 2u * 2 * 64 * 64);
  EXPECT_EQ(dropped->bytes, blurred_directly(b, 3));
  const std::uint64_t hits = cache.hits();
  EXPECT_EQ(cache.blurred(a, 3), kept);
  EXPECT_EQ(cache.hits(), hits + 1);
  EXPECT_NE(cache.blurred(b, 3), dropped) << "blurred again";
  EXPECT_EQ(cache.hits(), hits + 1);
  // Nothing asked for since a mark: everything goes.
  cache.release_unused_since(cache.use_mark());
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.total_bytes(), 0u);
}

TEST(BlurredCoverageCache, ThreadsAskingAtOnceGetTheSameBlur) {
  BlurredCoverageCache cache;
  const Coverage c = block(200, 120, 40, 30, 160, 90);
  const std::vector<std::uint8_t> expected = blurred_directly(c, 6);
  std::vector<CoverageRef> got(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i) threads.emplace_back([&, i] { got[i] = cache.blurred(c, 6); });
  for (std::thread& t : threads) t.join();
  for (const CoverageRef& g : got) EXPECT_EQ(g->bytes, expected);
  EXPECT_EQ(cache.size(), 1u);
}

// The process's cache is shared by every renderer: a changed effect or item
// must draw what it draws with nothing kept, whatever was blurred before.
TEST(BlurredCoverageCache, AChangedItemNeverShowsAKeptShadow) {
  doc::Document d = letter_document();
  doc::ItemRef item = rect_item(d, 700, {100, 120, 260, 240}, "Green");
  item.mut().extras.mut().effects->drop_shadow.on = true;
  item.mut().extras.mut().effects->drop_shadow.size = 10;
  item.mut().extras.mut().effects->outer_glow.on = true;
  item.mut().extras.mut().effects->outer_glow.size = 6;
  testing::add_to_first_spread(d, item);

  struct Case {
    const char* name;
    std::function<void(doc::Item&)> change;
  };
  const Case cases[] = {
      {"shadow size", [](doc::Item& i) { i.extras.mut().effects->drop_shadow.size = 14; }},
      {"shadow spread", [](doc::Item& i) { i.extras.mut().effects->drop_shadow.spread = 40; }},
      {"shadow colour", [](doc::Item& i) { i.extras.mut().effects->drop_shadow.color = "Blue"; }},
      {"shadow opacity", [](doc::Item& i) { i.extras.mut().effects->drop_shadow.opacity = 0.3f; }},
      {"shadow distance", [](doc::Item& i) { i.extras.mut().effects->drop_shadow.distance = 3; }},
      {"glow size", [](doc::Item& i) { i.extras.mut().effects->outer_glow.size = 9; }},
      {"path",
       [](doc::Item& i) {
         i.path = geom::make_rect_path({100, 120}, {263, 240});
       }},
      {"fill removed", [](doc::Item& i) { i.fill->swatch = "[None]"; }},
  };
  const StoryComposer composer = uncached_story_composer();
  RenderOptions o;
  o.paper = true;
  ::setenv("QUIREWRIGHT_RENDER_THREADS", "3", 1);
  auto warm = create_page_renderer();
  ::unsetenv("QUIREWRIGHT_RENDER_THREADS");
  for (double scale : {1.0, 1.5}) {
    const auto before = render_page_to_pixmap(*warm, d, composer, 0, false, scale, o);
    ASSERT_TRUE(before);
    for (const Case& k : cases) {
      doc::Document changed = d;
      k.change(changed.spreads.front().mut().items.back().mut());
      // Blurs of the original are kept; then nothing is.
      ASSERT_TRUE(render_page_to_pixmap(*warm, d, composer, 0, false, scale, o));
      const auto kept = render_page_to_pixmap(*warm, changed, composer, 0, false, scale, o);
      blurred_coverage_cache().clear();
      const auto cold = render_page_to_pixmap(*create_page_renderer(0), changed, composer, 0, false, scale, o);
      ASSERT_TRUE(kept && cold);
      EXPECT_TRUE(kept->pixels == cold->pixels) << k.name << " at " << scale;
      EXPECT_FALSE(kept->pixels == before->pixels) << k.name << " at " << scale;
    }
    // A fresh renderer drawing what another drew finds its blurs.
    ASSERT_TRUE(render_page_to_pixmap(*create_page_renderer(0), d, composer, 0, false, scale, o));
    const std::uint64_t hits = blurred_coverage_cache().hits();
    const auto again = render_page_to_pixmap(*create_page_renderer(0), d, composer, 0, false, scale, o);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->pixels == before->pixels) << scale;
    EXPECT_GT(blurred_coverage_cache().hits(), hits) << scale;
  }
}

}  // namespace
}  // namespace qw::render
