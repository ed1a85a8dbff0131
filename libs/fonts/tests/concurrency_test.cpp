/*
 * Runs font lookups from several threads against one shared database and checks that they agree.
 * Each thread makes its own FontResolver, writes results only to its own slot of a vector sized
 * beforehand, and is joined before anything is compared, so the tests themselves need no lock.
 */
#include <thread>

#include <gtest/gtest.h>

#include "font_builder.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::fonts {
namespace {

// Render, export and interface threads share one database and its faces.
TEST(Concurrency, ThreadsShareFacesCachesAndInstances) {
  testing::TempDir dir;
  auto vf = testing::read_file(std::filesystem::path(QW_TEST_DATA_DIR) / "SourceSerif4Variable-Subset.ttf");
  testing::write_file(dir.path() / "vf.ttf", vf);
  auto db = build_font_database({dir.path().string()});
  // Taken from the file itself, so the test does not depend on what the subset font is called.
  const std::string family = enumerate_font_faces(vf).front().family;
  std::vector<FontFaceRef> instances(8);
  std::vector<std::size_t> outline_sizes(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      FontResolver r{db.get(), nullptr};
      // Even threads take Italic and odd ones Bold, so two faces are used by four threads each.
      // That is why the sizes are later compared with slot t % 2: thread 5 must match thread 1.
      auto face = resolve_font_face(r, "Source Serif 4", t % 2 ? "Bold" : "Italic");
      std::size_t total = 0;
      for (char32_t c = U'A'; c <= U'z'; ++c) {
        auto g = lookup_glyph_for_char(*face, c);
        total += get_cached_glyph_outline(*db, *face, g)->size();
        (void)face_has_char(*face, c + 0x100);
      }
      outline_sizes[t] = total;
      // All eight threads ask for the same variable font instance, possibly at the same moment.
      // They must end up with one shared face, not eight equal ones.
      instances[t] = resolve_font_face(r, family, "Regular{wght:555}");
      (void)find_fallback_face_for_char(r, 0x10FFF0, 0, std::nullopt);
      (void)export_traits(*face);
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(instances[t], instances[0]) << t;
    EXPECT_EQ(outline_sizes[t], outline_sizes[t % 2]) << t;
  }
  EXPECT_EQ(instances[0]->weight, 555);
  EXPECT_EQ(instances[0]->family, family);
  EXPECT_EQ(instances[0]->origin.kind, FontOriginKind::installed);
}

// Threads that miss the same character at once all find the installed face;
// none may remember the character as missing.
TEST(Concurrency, SimultaneousFallbackSearchesAgree) {
  testing::TempDir dir;
  testing::TestFont f;
  f.names = {{1, "Rare"}};
  f.cmap = {{0x10FF00, 1}};
  testing::write_file(dir.path() / "rare.ttf", f.build());
  // A new database each round starts with nothing remembered, so the six threads race for the
  // first search every time.
  for (int round = 0; round < 20; ++round) {
    auto db = build_font_database({dir.path().string()});
    std::vector<FontFaceRef> found(6);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
      threads.emplace_back([&, t] { found[t] = find_fallback_face_for_char({db.get(), nullptr}, 0x10FF00, 0, std::nullopt); });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 6; ++t) {
      // Stops the test on a null face, which the next line would otherwise dereference.
      ASSERT_TRUE(found[t]) << "round " << round << " thread " << t;
      EXPECT_EQ(found[t]->family, "Rare");
    }
    EXPECT_FALSE(db->missing_chars.contains(0x10FF00));
  }
}

}  // namespace
}  // namespace qw::fonts
