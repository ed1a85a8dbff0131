#include "qw/render/glyph_masks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "paint_fixture.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"
#include "qw/render/glyph_mask_sums.hpp"
#include "qw/render/page_renderer.hpp"
#include "qw/render/text_draw.hpp"

namespace qw::render {
namespace {

fonts::FontFaceRef serif() {
  auto& db = fonts::font_database();
  return fonts::resolve_font_face(fonts::get_font_resolver(db, 0), "Source Serif 4", "Regular");
}

// One frame with one line of `text` at `size` points from (x, baseline),
// in a single style; `whole` rounds every glyph's x to a whole point.
compose::ComposedStoryRef one_line(std::string_view text, double x, double baseline, double size,
                                   compose::GlyphStyle style, bool whole = false) {
  const fonts::FontFaceRef face = serif();
  const double scale = size / face->units_per_em;
  compose::ComposedLine line;
  line.baseline = baseline;
  line.ascent = size * 0.8;
  line.descent = size * 0.25;
  std::vector<compose::PlacedGlyph> glyphs;
  for (char ch : text) {
    compose::PlacedGlyph g;
    g.face = 0;
    g.glyph_id = fonts::lookup_glyph_for_char(*face, static_cast<char32_t>(ch));
    g.x = whole ? std::round(x) : x;
    g.advance = fonts::get_glyph_advance(*face, g.glyph_id) * scale;
    x += g.advance;
    glyphs.push_back(g);
  }
  line.glyphs = compose::LineGlyphs(std::move(glyphs));
  line.end_x = x;
  auto story = std::make_shared<compose::ComposedStory>();
  story->styles = {std::move(style)};
  story->faces = {compose::GlyphFace{face, scale, scale}};
  compose::ComposedFrame frame;
  frame.frame_id = 700;
  frame.lines = {std::move(line)};
  story->frames.push_back(std::move(frame));
  return story;
}

compose::GlyphStyle black() {
  compose::GlyphStyle s;
  s.fill = "[Black]";
  return s;
}

// The picture of `story` drawn through `view` into 320 × 80 pixels, its
// glyphs from `masks`, or as outlines without.
std::vector<std::uint8_t> draw(const compose::ComposedStoryRef& story, const Transform& view,
                               GlyphMaskCache* masks) {
  const doc::Document doc = testing::paint_document();
  const RenderOptions options;
  testing::Canvas c(320, 80);
  cairo_matrix_t m;
  cairo_matrix_init(&m, view.a, view.b, view.c, view.d, view.e, view.f);
  cairo_set_matrix(c.cr, &m);
  TextOutlineCache outlines({}, masks);
  const PaintParams p = make_paint_params(doc, options, view, c.width, c.height);
  draw_text_frame(c.cr, p, outlines, story, story->frames.front(), Transform{});
  return c.bytes();
}

struct Difference {
  int largest = 0;        // channel levels
  std::size_t total = 0;  // levels over all channels
  std::size_t inked = 0;  // pixels
};

Difference compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  Difference d;
  for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
    int most = 0;
    for (int k = 0; k < 4; ++k) most = std::max(most, std::abs(int(a[i + k]) - int(b[i + k])));
    d.largest = std::max(d.largest, most);
    d.total += most;
    d.inked += a[i + 3] != 0;
  }
  return d;
}

TEST(GlyphMasks, DrawWhatTheOutlinesDraw) {
  struct Case {
    const char* name;
    double x, baseline, size;
    Transform view;
    bool whole;       // every glyph on a whole pixel
    int largest;      // levels of difference allowed in a pixel
    double average;   // and on average over the inked pixels
  };
  // On whole pixels the masks hold the outlines' coverage, but where
  // neighbours overlap; off them, each origin moves by at most 1/32 pixel.
  const Case cases[] = {
      {"whole pixels", 10, 40, 24, Transform{}, true, 8, 0.1},
      {"whole pixels, scaled", 5, 20, 12, Transform{2, 0, 0, 2, 0, 0}, true, 8, 0.1},
      {"fractional", 10.37, 40.61, 17.3, Transform{1.13, 0, 0, 1.13, 0.29, 0.71}, false, 40, 6},
      {"small", 3.21, 12.4, 6.2, Transform{0.77, 0, 0, 0.77, 0, 0}, false, 40, 6},
  };
  for (const Case& c : cases) {
    const auto story =
        one_line("Quirewright fits type, kerned.", c.x, c.baseline, c.size, black(), c.whole);
    GlyphMaskCache masks;
    const auto outlines = draw(story, c.view, nullptr);
    const auto from_masks = draw(story, c.view, &masks);
    EXPECT_GT(masks.size(), 10u) << c.name;
    const Difference d = compare(outlines, from_masks);
    EXPECT_GT(d.inked, 150u) << c.name;
    EXPECT_LE(d.largest, c.largest) << c.name;
    EXPECT_LE(double(d.total), c.average * double(d.inked)) << c.name;
    // Masks kept from the first drawing draw the same bytes again.
    EXPECT_EQ(draw(story, c.view, &masks), from_masks) << c.name;
  }
}

// A drawing thread keeps the masks it looked up; a cache that dropped its
// masks, or a new cache at the same place, is asked (and filled) again.
TEST(GlyphMasks, DrawingAsksACacheThatDroppedItsMasks) {
  const auto story = one_line("Quirewright fits type, kerned.", 10, 40, 24, black(), true);
  GlyphMaskCache masks;
  const auto first = draw(story, Transform{}, &masks);
  const std::size_t kept = masks.size();
  ASSERT_GT(kept, 10u);
  masks.clear();
  EXPECT_EQ(draw(story, Transform{}, &masks), first);
  EXPECT_EQ(masks.size(), kept);
}

// A view drawn after a mark keeps its masks when the caches let go of the
// rest; the masks of what was drawn before it go although this thread's
// drawing drew them last, and the view draws again from what is kept.
TEST(GlyphMasks, AViewDrawnAfterAMarkKeepsItsMasksWhenTheRestGo) {
  const auto passed = one_line("Omvex Rodove, pages scrolled past", 10, 40, 30, black(), true);
  const auto shown = one_line("Quirewright fits type, kerned.", 10, 40, 24, black(), true);
  GlyphMaskCache alone;
  const auto picture = draw(shown, Transform{}, &alone);

  GlyphMaskCache masks;
  draw(passed, Transform{}, &masks);
  const std::uint64_t mark = masks.use_mark();
  EXPECT_EQ(draw(shown, Transform{}, &masks), picture);
  EXPECT_GT(masks.release_unused_since(mark), 0u);
  EXPECT_EQ(masks.size(), alone.size()) << "the masks of the view alone";
  const std::size_t drawn = masks.drawn();
  EXPECT_EQ(draw(shown, Transform{}, &masks), picture);
  EXPECT_EQ(masks.drawn(), drawn) << "no mask of the view drawn again";
}

// A thread that drew before a mark and nothing after (a raster worker no
// tile of the view came to, the interface thread after a patch) holds no
// mask past the release; what a thread drew after the mark stays.
TEST(GlyphMasks, AThreadThatDrawsNothingAfterAMarkLetsGoOfItsMasks) {
  const auto passed = one_line("Omvex Rodove, pages scrolled past", 10, 40, 30, black(), true);
  GlyphMaskCache masks;
  std::mutex mutex;
  std::condition_variable changed;
  bool drawn = false, done = false;
  std::thread idle([&] {
    draw(passed, Transform{}, &masks);
    std::unique_lock lock(mutex);
    drawn = true;
    changed.notify_all();
    changed.wait(lock, [&] { return done; });  // alive, its list kept, drawing nothing
  });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return drawn; });
  }
  ASSERT_GT(masks.size(), 10u);
  const std::uint64_t mark = masks.use_mark();
  EXPECT_GT(masks.release_unused_since(mark), 0u);
  EXPECT_EQ(masks.size(), 0u) << "the idle thread's list held its masks";
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  changed.notify_all();
  idle.join();

  // Drawn on this thread after the mark: kept by the release.
  const auto picture = draw(passed, Transform{}, &masks);
  const std::size_t kept = masks.size();
  EXPECT_EQ(masks.release_unused_since(mark), 0u);
  EXPECT_EQ(masks.size(), kept);
  EXPECT_EQ(draw(passed, Transform{}, &masks), picture);
}

TEST(GlyphMasks, OutlinesWhereMasksDoNotApply) {
  compose::GlyphStyle stroked = black();
  stroked.stroke = "Red";
  stroked.stroke_weight = 0.5;
  compose::GlyphStyle skewed = black();
  skewed.skew = 12;
  struct Case {
    const char* name;
    compose::GlyphStyle style;
    double size;
    Transform view;
  };
  const Case cases[] = {
      {"stroked", stroked, 20, Transform{}},
      {"skewed", skewed, 20, Transform{}},
      {"rotated view", black(), 20, Transform::rotate(0.1)},
      {"mirrored view", black(), 20, Transform{-1, 0, 0, 1, 320, 0}},
      {"too large", black(), 190, Transform{}},
  };
  for (const Case& c : cases) {
    const auto story = one_line("Hxg", 20, 60, c.size, c.style);
    GlyphMaskCache masks;
    EXPECT_EQ(draw(story, c.view, &masks), draw(story, c.view, nullptr)) << c.name;
    EXPECT_EQ(masks.size(), 0u) << c.name;
  }
}

// The masks listed before a picture are those its drawing asks for: drawn
// into the cache first, the drawing then draws none of its own.
TEST(GlyphMasks, CollectedBeforeDrawingAreTheOnesTheDrawingUses) {
  compose::GlyphStyle stroked = black();
  stroked.stroke = "Red";
  stroked.stroke_weight = 0.5;
  compose::GlyphStyle skewed = black();
  skewed.skew = 12;
  compose::GlyphStyle unpainted = black();
  unpainted.fill = "[None]";
  struct Case {
    const char* name;
    compose::GlyphStyle style;
    double x, baseline, size;
    Transform view;
    double greeking;
    bool listed;  // masks are listed at all
  };
  const Transform fractional{1.13, 0, 0, 1.13, 0.29, 0.71};
  const Case cases[] = {
      {"plain", black(), 10.37, 40.61, 17.3, fractional, 0, true},
      {"scaled up", black(), 5, 20, 12, Transform{2, 0, 0, 2, 0, 0}, 0, true},
      {"half outside the picture", black(), 180, 40, 20, fractional, 0, true},
      {"stroked", stroked, 10, 60, 20, Transform{}, 0, false},
      {"skewed", skewed, 10, 60, 20, Transform{}, 0, false},
      {"no fill", unpainted, 10, 60, 20, Transform{}, 0, false},
      {"greeked", black(), 10, 60, 20, Transform{}, 100, false},
      {"outside the picture", black(), 400, 60, 20, Transform{}, 0, false},
      {"rotated view", black(), 10, 60, 20, Transform::rotate(0.1), 0, false},
      {"too large", black(), 10, 60, 190, Transform{}, 0, false},
  };
  const doc::Document doc = testing::paint_document();
  for (const Case& c : cases) {
    const auto story = one_line("Quirewright fits type, kerned.", c.x, c.baseline, c.size, c.style);
    RenderOptions options;
    options.greeking = c.greeking;
    const PaintParams p = make_paint_params(doc, options, c.view, 320, 80);
    GlyphMaskCache masks;
    TextOutlineCache outlines({}, &masks);
    std::vector<GlyphMaskRequest> wanted;
    collect_text_frame_masks(p, outlines, story, story->frames.front(), Transform{}, c.view, wanted);
    if (!c.listed) {
      EXPECT_TRUE(wanted.empty()) << c.name;
      continue;
    }
    EXPECT_GT(wanted.size(), 5u) << c.name;
    for (const GlyphMaskRequest& r : wanted) {
      EXPECT_EQ(r.cache, &masks) << c.name;
      masks.mask(r.key, *r.outline);
    }
    // Each key listed once.
    EXPECT_EQ(masks.size(), wanted.size()) << c.name;

    testing::Canvas canvas(320, 80);
    cairo_matrix_t m;
    cairo_matrix_init(&m, c.view.a, c.view.b, c.view.c, c.view.d, c.view.e, c.view.f);
    cairo_set_matrix(canvas.cr, &m);
    draw_text_frame(canvas.cr, p, outlines, story, story->frames.front(), Transform{});
    EXPECT_EQ(masks.drawn(), wanted.size()) << c.name;
    EXPECT_GT(canvas.ink_bounds()[0], -1) << c.name;

    std::vector<GlyphMaskRequest> again;
    collect_text_frame_masks(p, outlines, story, story->frames.front(), Transform{}, c.view, again);
    EXPECT_TRUE(again.empty()) << c.name;
  }
}

TEST(GlyphMaskCache, StaysWithinItsBytesAndKeepsWhatIsUsed) {
  const fonts::FontFaceRef face = serif();
  auto& db = fonts::font_database();
  GlyphMaskCache cache({.bytes = 64 * 1024});
  GlyphMaskKey hot{face->id, fonts::lookup_glyph_for_char(*face, U'e'), 0.02, 0.02, 3, 5};
  const fonts::GlyphOutline hot_outline = fonts::get_cached_glyph_outline(db, *face, hot.glyph);
  const GlyphMaskRef first = cache.mask(hot, *hot_outline);
  std::size_t made = 1;
  for (char32_t ch = U'A'; ch <= U'z'; ++ch)
    for (std::uint8_t phase = 0; phase < kGlyphMaskPhasesX; ++phase, ++made) {
      const GlyphMaskKey key{face->id, fonts::lookup_glyph_for_char(*face, ch), 0.03, 0.03, phase, 0};
      cache.mask(key, *fonts::get_cached_glyph_outline(db, *face, key.glyph));
      if (phase % 4 == 0) {
        EXPECT_EQ(cache.mask(hot, *hot_outline), first);  // still kept
      }
      EXPECT_LE(cache.total_bytes(), 64u * 1024);
    }
  EXPECT_LT(cache.size(), made);
  EXPECT_GT(cache.size(), 0u);
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.total_bytes(), 0u);
}

TEST(GlyphMaskCache, LetsGoOfTheMasksNoDrawingUsedSinceAMark) {
  const fonts::FontFaceRef face = serif();
  auto& db = fonts::font_database();
  GlyphMaskCache cache;
  auto key = [&](char32_t ch) { return GlyphMaskKey{face->id, fonts::lookup_glyph_for_char(*face, ch), 0.02, 0.02, 0, 0}; };
  auto ask = [&](char32_t ch) {
    const GlyphMaskKey k = key(ch);
    return cache.mask(k, *fonts::get_cached_glyph_outline(db, *face, k.glyph));
  };
  // Pages scrolled past drew a, b, c; a drawing still holds c.
  ask(U'a');
  ask(U'b');
  const GlyphMaskRef held = ask(U'c');
  const std::uint64_t mark = cache.use_mark();
  // The view drawn after the mark uses b and d.
  ask(U'b');
  ask(U'd');
  const std::uint64_t generation = cache.generation();
  const std::size_t bytes = cache.total_bytes();
  const std::size_t freed = cache.release_unused_since(mark);
  EXPECT_GT(freed, 0u);
  EXPECT_EQ(cache.total_bytes(), bytes - freed);
  EXPECT_FALSE(cache.contains(key(U'a'))) << "not used since, held by nothing else";
  EXPECT_TRUE(cache.contains(key(U'b')));
  EXPECT_TRUE(cache.contains(key(U'c'))) << "a drawing holds it";
  EXPECT_TRUE(cache.contains(key(U'd')));
  EXPECT_GT(cache.generation(), generation) << "what was kept under the old generation may be gone";
  // Nothing more to let go of: the generation stays.
  const std::uint64_t now = cache.generation();
  EXPECT_EQ(cache.release_unused_since(mark), 0u);
  EXPECT_EQ(cache.generation(), now);
}

// The sums of a line's masks kept for the pictures to come go once their
// cache drops masks (let go of as unused, evicted past its bytes, cleared):
// none of them could be taken again, and after a long scroll they
// were what the drawing held of the pages scrolled past. A release that
// drops nothing keeps them, and the line is drawn the same from either.
TEST(GlyphMaskCache, SumsOfALinesMasksGoWhenTheirCacheDropsMasks) {
  const fonts::FontFaceRef face = serif();
  auto& db = fonts::font_database();
  const double scale = 14.0 / face->units_per_em;
  std::vector<UprightGlyph> line;
  double x = 4.25;
  for (char32_t ch : std::u32string(U"sums of masks")) {
    UprightGlyph g;
    g.face = face->id;
    g.glyph = fonts::lookup_glyph_for_char(*face, ch);
    g.outline = fonts::get_cached_glyph_outline(db, *face, g.glyph);
    g.scale_x = scale;
    g.scale_y = -scale;
    g.x = x;
    g.y = 20.5;
    outline_ink(*g.outline, g);
    x += fonts::get_glyph_advance(*face, g.glyph) * scale;
    line.push_back(g);
  }
  // The line drawn in black on a white picture; its pixels.
  auto draw = [&](GlyphMaskCache& cache) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 140, 30);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    EXPECT_TRUE(fill_glyph_masks(cr, cache, line));
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> pixels(data, data + cairo_image_surface_get_stride(surface) * 30);
    cairo_surface_destroy(surface);
    return pixels;
  };
  const std::size_t before = kept_group_coverage_bytes();

  GlyphMaskCache cache;
  std::uint64_t mark = cache.use_mark();
  const std::vector<unsigned char> first = draw(cache);
  const std::size_t kept = kept_group_coverage_bytes();
  ASSERT_GT(kept, before) << "the line's sum is kept";
  // Every mask used since the mark: nothing to drop, the sum stays and is
  // drawn from.
  EXPECT_EQ(cache.release_unused_since(mark), 0u);
  EXPECT_EQ(kept_group_coverage_bytes(), kept);
  EXPECT_EQ(draw(cache), first);
  // The masks not used since a mark let go of: the sum goes with them, and
  // the line drawn again is the same.
  mark = cache.use_mark();
  EXPECT_GT(cache.release_unused_since(mark), 0u);
  EXPECT_EQ(kept_group_coverage_bytes(), before);
  EXPECT_EQ(draw(cache), first);
  EXPECT_EQ(kept_group_coverage_bytes(), kept);
  cache.clear();
  EXPECT_EQ(kept_group_coverage_bytes(), before) << "cleared";

  // Masks evicted past the cache's bytes.
  GlyphMaskCache small({.bytes = 64 * 1024});
  EXPECT_EQ(draw(small), first);
  ASSERT_GT(kept_group_coverage_bytes(), before);
  for (char32_t ch = U'A'; ch <= U'Z'; ++ch)
    for (std::uint8_t phase = 0; phase < kGlyphMaskPhasesX; ++phase) {
      const GlyphMaskKey k{face->id, fonts::lookup_glyph_for_char(*face, ch), 0.05, 0.05, phase, 0};
      small.mask(k, *fonts::get_cached_glyph_outline(db, *face, k.glyph));
    }
  EXPECT_EQ(kept_group_coverage_bytes(), before) << "evicted";
}

// The masks a drawing lacks are listed once each, after every way a cache
// lets go of masks: what one lookup found kept is never taken as kept once
// the cache dropped masks, nor in another cache.
TEST(GlyphMaskCache, MissingMasksAreListedAfterEveryDrop) {
  const fonts::FontFaceRef face = serif();
  auto& db = fonts::font_database();
  std::vector<UprightGlyph> glyphs;
  for (char32_t ch : std::u32string(U"abcab")) {
    UprightGlyph g;
    g.face = face->id;
    g.glyph = fonts::lookup_glyph_for_char(*face, ch);
    g.outline = fonts::get_cached_glyph_outline(db, *face, g.glyph);
    glyphs.push_back(g);
  }
  std::vector<GlyphMaskPlacement> placed;
  for (const UprightGlyph& g : glyphs) placed.push_back({&g, 0, 0, GlyphMaskKey{g.face, g.glyph, 0.02, 0.02, 0, 0}});
  auto listed = [&](GlyphMaskCache& cache) {
    std::vector<GlyphMaskRequest> out;
    missing_glyph_masks(cache, placed, out);
    std::vector<std::uint32_t> ids;
    for (const GlyphMaskRequest& r : out) ids.push_back(r.key.glyph);
    return ids;
  };
  auto draw_all = [&](GlyphMaskCache& cache) {
    for (const GlyphMaskPlacement& p : placed) cache.mask(p.key, *p.glyph->outline);
  };
  const std::vector<std::uint32_t> all{glyphs[0].glyph, glyphs[1].glyph, glyphs[2].glyph};

  GlyphMaskCache cache;
  EXPECT_EQ(listed(cache), all) << "an empty cache, each key once";
  draw_all(cache);
  EXPECT_EQ(listed(cache), std::vector<std::uint32_t>{}) << "all drawn";
  EXPECT_EQ(listed(cache), std::vector<std::uint32_t>{}) << "asked again";
  cache.clear();
  EXPECT_EQ(listed(cache), all) << "cleared";

  draw_all(cache);
  EXPECT_TRUE(listed(cache).empty());
  GlyphMaskCache other;
  EXPECT_EQ(listed(other), all) << "another cache";
  EXPECT_TRUE(listed(cache).empty());

  // Drawn before a mark, not used since: let go.
  const std::uint64_t mark = cache.use_mark();
  cache.mask(placed[1].key, *placed[1].glyph->outline);
  ASSERT_GT(cache.release_unused_since(mark), 0u);
  EXPECT_EQ(listed(cache), (std::vector<std::uint32_t>{glyphs[0].glyph, glyphs[2].glyph})) << "released";

  // Evicted by masks of other keys past its bytes.
  GlyphMaskCache small({.bytes = 16 * 1024});
  draw_all(small);
  EXPECT_TRUE(listed(small).empty());
  for (char32_t ch = U'A'; ch <= U'Z'; ++ch)
    for (std::uint8_t phase = 0; phase < kGlyphMaskPhasesX; ++phase) {
      const GlyphMaskKey k{face->id, fonts::lookup_glyph_for_char(*face, ch), 0.05, 0.05, phase, 0};
      small.mask(k, *fonts::get_cached_glyph_outline(db, *face, k.glyph));
    }
  std::vector<std::uint32_t> lacking;
  for (std::uint32_t id : all)
    if (!small.contains(GlyphMaskKey{face->id, id, 0.02, 0.02, 0, 0})) lacking.push_back(id);
  ASSERT_FALSE(lacking.empty()) << "the test's masks were to be evicted";
  EXPECT_EQ(listed(small), lacking) << "evicted";
}

TEST(GlyphMaskCache, ThreadsGetTheMasksOneThreadDraws) {
  const fonts::FontFaceRef face = serif();
  auto& db = fonts::font_database();
  std::vector<GlyphMaskKey> keys;
  for (char32_t ch : std::u32string_view(U"abcdefghijklmnop"))
    for (std::uint8_t phase = 0; phase < 8; ++phase)
      keys.push_back({face->id, fonts::lookup_glyph_for_char(*face, ch), 0.024, 0.024, phase, phase});
  std::vector<GlyphMask> expected;
  for (const GlyphMaskKey& k : keys)
    expected.push_back(draw_glyph_mask(k, *fonts::get_cached_glyph_outline(db, *face, k.glyph)));
  // Small enough that threads evict each other's masks while they read.
  GlyphMaskCache cache({.bytes = 48 * 1024});
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round)
        for (std::size_t i = 0; i < keys.size(); ++i) {
          const std::size_t k = (i * 7 + t * 13 + round) % keys.size();
          const GlyphMaskRef m =
              cache.mask(keys[k], *fonts::get_cached_glyph_outline(db, *face, keys[k].glyph));
          if (!m || m->coverage != expected[k].coverage || m->left != expected[k].left ||
              m->top != expected[k].top || m->width != expected[k].width)
            ++wrong;
        }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_LE(cache.total_bytes(), 48u * 1024);
}

// A page whose text frame holds at least `chars` characters of one
// sentence over and over.
doc::Document text_page(std::size_t chars) {
  doc::NewDocumentOptions o;
  o.pages = 1;
  o.primary_text_frame = true;
  doc::Document d = doc::new_document(o);
  std::string text;
  while (text.size() < chars) text += "Stored letters and other symbols are retrieved and ordered for display. ";
  for (auto& [id, story] : d.stories) doc::insert_text_at(story.mut(), 0, text);
  return d;
}

// A page of text drawn on worker threads and on the calling thread, with
// masks made meanwhile by either, gives the same bytes.
TEST(GlyphMasks, PicturesAreTheSameOnAnyNumberOfThreads) {
  doc::Document d = text_page(3000);
  auto renderer = [](const char* count) {
    ::setenv("QUIREWRIGHT_RENDER_THREADS", count, 1);
    auto r = create_page_renderer();
    ::unsetenv("QUIREWRIGHT_RENDER_THREADS");
    return r;
  };
  auto single = renderer("0"), threaded = renderer("7");
  const StoryComposer composer = uncached_story_composer();
  const RenderOptions options;
  GlyphMaskCache& masks = glyph_mask_cache();
  for (double scale : {1.0, 1.61, 2.0}) {
    masks.clear();
    // The workers draw every mask of a new size once, before the tiles,
    // and exactly the masks the calling thread alone draws.
    std::size_t before = masks.drawn();
    auto a = render_page_to_pixmap(*threaded, d, composer, 0, false, scale, options);
    const std::size_t threaded_drawn = masks.drawn() - before, threaded_kept = masks.size();
    auto b = render_page_to_pixmap(*single, d, composer, 0, false, scale, options);
    masks.clear();
    before = masks.drawn();
    auto c = render_page_to_pixmap(*single, d, composer, 0, false, scale, options);
    ASSERT_TRUE(a && b && c);
    EXPECT_GT(single->glyphs_drawn, 1000u);
    EXPECT_GT(masks.size(), 50u);
    EXPECT_EQ(threaded_drawn, threaded_kept) << "scale " << scale;
    EXPECT_EQ(threaded_kept, masks.size()) << "scale " << scale;
    EXPECT_EQ(masks.drawn() - before, masks.size()) << "scale " << scale;
    EXPECT_TRUE(a->pixels == b->pixels) << "scale " << scale;
    EXPECT_TRUE(b->pixels == c->pixels) << "scale " << scale;
  }
}

// The masks of a line are added up once and drawn from that sum by every
// tile the line crosses and by the pictures after it: a view moved by whole
// pixels (its lines cut by other tiles), one at another size and back, and
// one drawn after the masks were dropped (everything summed anew) all give
// the bytes that the first picture gives.
TEST(GlyphMasks, LinesSummedOnceDrawTheSameInEveryTileAndView) {
  const doc::Document d = text_page(2000);
  const compose::CompositionCacheRef cache = compose::make_composition_cache();
  const StoryComposer composer = cached_story_composer(*cache);
  const RenderOptions options;
  const RenderTarget target{doc::SpreadRef::doc(0), Transform{}};
  auto renderer = create_page_renderer(3);
  auto picture = [&](const Transform& view) {
    return rasterize_page(*renderer, d, composer, std::span(&target, 1), 400, 300, view, options);
  };
  auto moved = [](double scale, double dy) { return Transform{scale, 0, 0, scale, -20.25, -30.5 + dy}; };
  const images::Pixmap first = picture(moved(1.37, 0));
  ASSERT_GT(renderer->glyphs_drawn, 500u);
  // Moved down by 37 pixels: row y of the first is row y + 37 here.
  const images::Pixmap down = picture(moved(1.37, 37));
  const std::size_t row = std::size_t{400} * 4;
  EXPECT_TRUE(std::equal(first.pixels.begin(), first.pixels.begin() + (300 - 37) * row,
                         down.pixels.begin() + 37 * row));
  EXPECT_FALSE(picture(moved(1.61, 0)) == first);
  EXPECT_TRUE(picture(moved(1.37, 0)) == first) << "after another size";
  glyph_mask_cache().clear();
  EXPECT_TRUE(picture(moved(1.37, 0)) == first) << "after the masks were dropped";
}

// Text is looked over for masks to draw ahead only when the view places
// its glyphs at phases not seen since the mask cache last dropped any.
TEST(GlyphMasks, ListedAheadOnlyForNewPhases) {
  doc::NewDocumentOptions o;
  o.pages = 1;
  o.primary_text_frame = true;
  doc::Document d = doc::new_document(o);
  for (auto& [id, story] : d.stories)
    doc::insert_text_at(story.mut(), 0, "Stored letters and other symbols are retrieved and ordered for display.");
  auto renderer = create_page_renderer();
  // Composed once: the text outlines are kept per composition.
  const compose::CompositionCacheRef cache = compose::make_composition_cache();
  const StoryComposer composer = cached_story_composer(*cache);
  const RenderOptions options;
  const RenderTarget target{doc::SpreadRef::doc(0), Transform{}};
  auto collectors = [&](const Transform& view) {
    rasterize_page(*renderer, d, composer, std::span(&target, 1), 400, 300, view, options);
    return renderer->kept_context->list.mask_collectors().size();
  };
  const Transform view{1.37, 0, 0, 1.37, -20.25, -30.5};
  auto moved = [&](double dx, double dy) { return Transform{1.37, 0, 0, 1.37, -20.25 + dx, -30.5 + dy}; };
  struct Step {
    const char* name;
    Transform view;
    bool clear_masks;
    bool listed;
  };
  const Step steps[] = {
      {"first picture", view, false, true},
      {"the same again", view, false, false},
      {"moved by whole pixels", moved(7, -3), false, false},
      {"moved by half a pixel", moved(0.5, 0), false, true},
      {"another size", Transform{1.5, 0, 0, 1.5, -20, -30}, false, true},
      {"masks dropped", Transform{1.5, 0, 0, 1.5, -20, -30}, true, true},
  };
  for (const Step& step : steps) {
    if (step.clear_masks) glyph_mask_cache().clear();
    EXPECT_EQ(collectors(step.view) > 0, step.listed) << step.name;
  }
}

}  // namespace
}  // namespace qw::render
