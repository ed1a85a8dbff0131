#include "qw/render/image_cache.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace qw::render {
namespace {

doc::AssetBytes asset_bytes(std::uint8_t tag) { return doc::AssetBytes(std::vector<std::uint8_t>{tag}); }

images::Pixmap blank(std::uint32_t w, std::uint32_t h) {
  return images::Pixmap{w, h, images::PixelBytes(std::size_t{w} * h * 4, 200)};
}

// A decoder that makes a picture of the given size (or fails) and counts
// its calls.
struct FakeDecoder {
  std::uint32_t width = 1000, height = 800;
  bool fail = false;
  std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
  ImageDecoder fn() const {
    return [self = *this](images::Bytes, std::uint32_t) -> std::optional<images::Pixmap> {
      ++*self.calls;
      if (self.fail) return std::nullopt;
      return blank(self.width, self.height);
    };
  }
};

TEST(ImageCache, ChoosesTheCoarsestSufficientLevel) {
  struct Case {
    const char* name;
    std::uint32_t width, height;
    double placed_width, scale;
    std::uint32_t expected_width;
  };
  const Case cases[] = {
      // density 1 pixel a point
      {"density below 2.4× the need", 1000, 800, 1000, 0.45, 1000},
      {"from 2.4× on level 1", 1000, 800, 1000, 0.4, 500},
      {"from 4.8× on level 2", 1000, 800, 1000, 0.2, 250},
      {"stops at 64 pixels", 1000, 800, 1000, 0.001, 62},
      {"64 pixels wide stays at level 0", 64, 800, 1000, 0.0001, 64},
      {"placed width 0 halves to the size limit", 1000, 800, 0, 1, 62},
      {"odd sizes use the nominal factor", 1001, 1001, 1001, 0.2, 250},
  };
  for (const Case& c : cases) {
    FakeDecoder dec{c.width, c.height};
    DecodedImageCache cache(dec.fn());
    PixmapRef img = cache.image_for_resolution(asset_bytes(1), 0, c.placed_width, c.scale);
    ASSERT_TRUE(img) << c.name;
    EXPECT_EQ(img->width, c.expected_width) << c.name;
  }
}

// Only the levels drawn are held: the full-size decode and the halvings
// on the way to the level drawn go once it is made, unless the full size
// was itself asked for.
TEST(ImageCache, HoldsTheLevelsDrawnAndNotTheStepsToThem) {
  FakeDecoder dec;
  DecodedImageCache cache(dec.fn());
  const doc::AssetBytes asset = asset_bytes(1);
  PixmapRef a = cache.image_for_resolution(asset, 0, 1000, 0.2);
  PixmapRef b = cache.image_for_resolution(asset, 0, 1000, 0.2);
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->width, 250u);
  EXPECT_EQ(*dec.calls, 1);
  EXPECT_FALSE(cache.find_image_level(asset, 0, 0));
  EXPECT_FALSE(cache.find_image_level(asset, 0, 1));
  EXPECT_EQ(cache.total_bytes(), 250u * 200 * 4);

  // Smaller still: halved from the level held, with no decode.
  PixmapRef smaller = cache.image_for_resolution(asset, 0, 1000, 0.1);
  ASSERT_TRUE(smaller);
  EXPECT_EQ(smaller->width, 125u);
  EXPECT_EQ(*dec.calls, 1);
  EXPECT_EQ(cache.find_image_level(asset, 0, 2), a);
  EXPECT_EQ(cache.total_bytes(), (250u * 200 + 125 * 100) * 4);

  // Larger: decoded again, and the full size is again only a step.
  PixmapRef larger = cache.image_for_resolution(asset, 0, 1000, 0.4);
  ASSERT_TRUE(larger);
  EXPECT_EQ(larger->width, 500u);
  EXPECT_EQ(*dec.calls, 2);
  EXPECT_FALSE(cache.find_image_level(asset, 0, 0));

  // The full size asked for is held, and later halvings leave it, whether
  // it was asked for first or drawn at full size first.
  PixmapRef full = cache.decoded_image(asset, 1);
  EXPECT_EQ(*dec.calls, 3);
  EXPECT_EQ(cache.image_for_resolution(asset, 1, 1000, 0.2)->width, 250u);
  EXPECT_EQ(cache.find_image_level(asset, 1, 0), full);
  EXPECT_EQ(*dec.calls, 3);
  const doc::AssetBytes other = asset_bytes(3);
  EXPECT_EQ(cache.image_for_resolution(other, 0, 1000, 1)->width, 1000u);
  cache.image_for_resolution(other, 0, 1000, 0.2);
  EXPECT_TRUE(cache.find_image_level(other, 0, 0));

  // A copy of the reference is the same asset; equal bytes in another
  // buffer are another.
  const doc::AssetBytes same_copy = asset;
  const int before = *dec.calls;
  cache.decoded_image(same_copy, 1);
  EXPECT_EQ(*dec.calls, before);
  cache.decoded_image(asset_bytes(1), 1);
  EXPECT_EQ(*dec.calls, before + 1);
}

// A halved decoder that reads the size from a header and makes a level
// straight (or fails), counting both.
struct FakeHalvedDecoder {
  std::uint32_t width = 1000, height = 800;
  bool fail = false;
  std::shared_ptr<std::atomic<int>> sizes = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> decodes = std::make_shared<std::atomic<int>>(0);
  HalvedImageDecoder fn() const {
    return {[self = *this](images::Bytes, std::uint32_t) -> std::optional<images::PixelSize> {
              ++*self.sizes;
              return images::PixelSize{self.width, self.height};
            },
            [self = *this](images::Bytes, std::uint32_t, std::uint8_t level) -> std::optional<images::Pixmap> {
              ++*self.decodes;
              if (self.fail) return std::nullopt;
              return blank(self.width >> level, self.height >> level);
            }};
  }
};

TEST(ImageCache, DecodesStraightToTheLevelDrawnWhereItCan) {
  FakeDecoder dec;
  FakeHalvedDecoder halved;
  DecodedImageCache cache(dec.fn(), {}, halved.fn());
  const doc::AssetBytes asset = asset_bytes(1);
  PixmapRef a = cache.image_for_resolution(asset, 0, 1000, 0.2);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->width, 250u);
  EXPECT_EQ(*halved.decodes, 1);
  EXPECT_EQ(*dec.calls, 0);
  EXPECT_EQ(cache.total_bytes(), 250u * 200 * 4);
  // Held, and the level's size known: smaller is halved from it, with no
  // header read or decode.
  EXPECT_EQ(cache.image_for_resolution(asset, 0, 1000, 0.2), a);
  EXPECT_EQ(cache.image_for_resolution(asset, 0, 1000, 0.1)->width, 125u);
  EXPECT_EQ(*halved.sizes, 1);
  EXPECT_EQ(*halved.decodes, 1);
  EXPECT_EQ(*dec.calls, 0);
  // The full size drawn is decoded whole.
  EXPECT_EQ(cache.image_for_resolution(asset_bytes(2), 0, 1000, 1)->width, 1000u);
  EXPECT_EQ(*dec.calls, 1);

  // Where the halved decoder fails, the picture is decoded whole and halved.
  FakeDecoder dec2;
  FakeHalvedDecoder refusing;
  refusing.fail = true;
  DecodedImageCache fallback(dec2.fn(), {}, refusing.fn());
  PixmapRef b = fallback.image_for_resolution(asset, 0, 1000, 0.2);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->width, 250u);
  EXPECT_EQ(*dec2.calls, 1);
  EXPECT_FALSE(fallback.find_image_level(asset, 0, 0));

  // A file that fails both ways is remembered as failed: it is not read
  // again on every redraw.
  FakeDecoder broken;
  broken.fail = true;
  DecodedImageCache failing(broken.fn(), {}, refusing.fn());
  EXPECT_FALSE(failing.image_for_resolution(asset, 0, 1000, 0.2));
  const int sizes = *refusing.sizes, decodes = *refusing.decodes;
  EXPECT_FALSE(failing.image_for_resolution(asset, 0, 1000, 0.2));
  EXPECT_EQ(*refusing.sizes, sizes);
  EXPECT_EQ(*refusing.decodes, decodes);
  EXPECT_EQ(*broken.calls, 1);
}

// The raster threads drawing tiles of one picture ask for its image at
// once: one decodes (and halves), the others wait for its pixels instead of
// each decoding (and holding) a copy; a failed decode is seen by all the
// same.
TEST(ImageCache, ThreadsAskingAtOnceShareOneDecode) {
  for (bool fail : {false, true})
    for (double scale : {1.0, 0.2}) {
      std::atomic<int> calls{0};
      DecodedImageCache cache([&](images::Bytes, std::uint32_t) -> std::optional<images::Pixmap> {
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (fail) return std::nullopt;
        return blank(1000, 800);
      });
      const doc::AssetBytes asset = asset_bytes(1);
      std::vector<PixmapRef> got(8);
      std::vector<std::thread> threads;
      for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] {
          got[i] = scale == 1.0 ? cache.decoded_image(asset, 0) : cache.image_for_resolution(asset, 0, 1000, scale);
        });
      for (std::thread& t : threads) t.join();
      const std::string what = std::string(fail ? "failing" : "decoding") + (scale == 1.0 ? "" : ", halved");
      EXPECT_EQ(calls.load(), 1) << what;
      for (const PixmapRef& p : got) EXPECT_EQ(p, got.front()) << what;
      EXPECT_EQ(got.front() != nullptr, !fail) << what;
      if (!fail) {
        EXPECT_EQ(cache.total_bytes(), std::uint64_t{got.front()->width} * got.front()->height * 4) << what;
      }
    }
}

TEST(ImageCache, FailuresAreRememberedUpToTheirLimit) {
  FakeDecoder dec;
  dec.fail = true;
  DecodedImageCache cache(dec.fn());
  const doc::AssetBytes broken = asset_bytes(1);
  EXPECT_FALSE(cache.image_for_resolution(broken, 0, 100, 1));
  EXPECT_FALSE(cache.decoded_image(broken, 0));
  EXPECT_EQ(*dec.calls, 1);

  std::vector<doc::AssetBytes> others;
  for (int i = 0; i < 63; ++i) {
    others.push_back(asset_bytes(2));
    EXPECT_FALSE(cache.decoded_image(others.back(), 0));
  }
  EXPECT_FALSE(cache.decoded_image(broken, 0));
  EXPECT_EQ(*dec.calls, 64);  // still remembered: 64 records
  others.push_back(asset_bytes(3));
  EXPECT_FALSE(cache.decoded_image(others.back(), 0));  // pushes the oldest out
  EXPECT_FALSE(cache.decoded_image(broken, 0));
  EXPECT_EQ(*dec.calls, 66);
}

TEST(ImageCache, EvictsLeastRecentlyUsedDownToTheLowMark) {
  FakeDecoder dec;
  DecodedImageCache cache(dec.fn(), ImageCacheLimits{1000, 800, 64});
  const doc::AssetBytes a = asset_bytes(1), b = asset_bytes(2), c = asset_bytes(3), d = asset_bytes(4);
  cache.store_image_level(a, 0, 0, std::make_shared<const images::Pixmap>(blank(10, 10)));  // 400
  cache.store_image_level(b, 0, 0, std::make_shared<const images::Pixmap>(blank(10, 10)));
  EXPECT_TRUE(cache.find_image_level(a, 0, 0));  // a is now the most recent
  cache.store_image_level(c, 0, 0, std::make_shared<const images::Pixmap>(blank(10, 10)));
  EXPECT_FALSE(cache.find_image_level(b, 0, 0));
  EXPECT_TRUE(cache.find_image_level(a, 0, 0));
  EXPECT_TRUE(cache.find_image_level(c, 0, 0));
  EXPECT_EQ(cache.total_bytes(), 800u);

  // Replacing a level corrects the total by the replaced cost.
  cache.store_image_level(c, 0, 0, std::make_shared<const images::Pixmap>(blank(5, 5)));
  EXPECT_EQ(cache.total_bytes(), 500u);

  // One image above the low mark on its own evicts the rest but stays.
  cache.store_image_level(d, 0, 0, std::make_shared<const images::Pixmap>(blank(20, 20)));
  EXPECT_TRUE(cache.find_image_level(d, 0, 0));
  EXPECT_FALSE(cache.find_image_level(a, 0, 0));
  EXPECT_FALSE(cache.find_image_level(c, 0, 0));
  EXPECT_EQ(cache.total_bytes(), 1600u);
}

TEST(ImageCache, LetsGoOfThePicturesNotDrawnSinceAMark) {
  FakeDecoder dec;
  DecodedImageCache cache(dec.fn());
  const doc::AssetBytes shown = asset_bytes(1), passed = asset_bytes(2), halved = asset_bytes(3);
  // Pages scrolled past: two pictures, one drawn at a halved level.
  ASSERT_TRUE(cache.image_for_resolution(passed, 0, 1000, 1.0));
  ASSERT_TRUE(cache.image_for_resolution(halved, 0, 1000, 0.2));
  // The view drawn whole after the mark shows one of them and a new one.
  const std::uint64_t mark = cache.use_mark();
  ASSERT_TRUE(cache.image_for_resolution(shown, 0, 1000, 1.0));
  ASSERT_TRUE(cache.image_for_resolution(halved, 0, 1000, 0.2));
  const std::uint64_t freed = cache.release_unused_since(mark);
  EXPECT_EQ(freed, 1000u * 800 * 4) << "the picture not drawn since";
  EXPECT_FALSE(cache.find_image_level(passed, 0, 0));
  EXPECT_TRUE(cache.find_image_level(shown, 0, 0));
  EXPECT_EQ(cache.total_bytes(), 1000u * 800 * 4 + 250u * 200 * 4);
  // Asked for again, the picture let go of decodes again.
  const int calls = *dec.calls;
  EXPECT_TRUE(cache.image_for_resolution(passed, 0, 1000, 1.0));
  EXPECT_EQ(*dec.calls, calls + 1);
  // A mark with nothing drawn after it lets go of everything.
  EXPECT_EQ(cache.release_unused_since(cache.use_mark()), 2u * 1000 * 800 * 4 + 250u * 200 * 4);
  EXPECT_EQ(cache.total_bytes(), 0u);
}

TEST(ImageCache, NewLimitsApplyAtOnce) {
  FakeDecoder dec;
  DecodedImageCache cache(dec.fn());
  const doc::AssetBytes a = asset_bytes(1), b = asset_bytes(2), c = asset_bytes(3);
  for (const doc::AssetBytes* asset : {&a, &b, &c})
    cache.store_image_level(*asset, 0, 0, std::make_shared<const images::Pixmap>(blank(10, 10)));  // 400 each
  cache.set_limits(ImageCacheLimits{1000, 500, 64});
  EXPECT_EQ(cache.total_bytes(), 400u) << "the most recent alone";
  EXPECT_TRUE(cache.find_image_level(c, 0, 0));
}

}  // namespace
}  // namespace qw::render
