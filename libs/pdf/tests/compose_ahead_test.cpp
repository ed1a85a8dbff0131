// The stories an export composes ahead of its pages: each composed before
// the first page that shows it and released from the cache after the last,
// unless the cache held it before the export (what a window shows), with
// the file the same whatever the cache held.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "exporter.hpp"
#include "pdf_fixture.hpp"
#include "qw/compose/export_warnings.hpp"
#include "qw/doc/threading.hpp"

namespace qw::pdf {
namespace {

using testing::TestDoc;

// Four pages: story A starts on page 1 and goes on in a frame on page 3,
// B is on page 2 and C on page 4.
struct ThreadedPages {
  TestDoc t{4};
  std::uint64_t a = 0, b = 0, c = 0;

  ThreadedPages() {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Words that run on past the first frame of the story. ";
    a = t.text_frame(0, {72, 72, 300, 140}, text);
    const ItemId first = t.d.spreads[0]->items.back()->id;
    t.text_frame(2, {72, 72, 300, 400}, "");
    const ItemId second = t.d.spreads[2]->items.back()->id;
    EXPECT_TRUE(doc::thread_text_frames(t.d, first, second).has_value());
    b = t.text_frame(1, {72, 72, 300, 400}, "The second page's own story.");
    c = t.text_frame(3, {72, 72, 300, 400}, "The last page's own story.");
  }
};

std::set<std::uint64_t> held_stories(compose::CompositionCache& cache) {
  std::set<std::uint64_t> out;
  for (std::uint64_t s : compose::stories_held(cache).stories) out.insert(s);
  return out;
}

std::set<std::uint64_t> ids(const std::vector<StoryId>& stories) {
  std::set<std::uint64_t> out;
  for (StoryId s : stories) out.insert(s.value);
  return out;
}

TEST(PdfComposeAhead, EachStoryFromTheFirstPageShowingItToTheLast) {
  ThreadedPages f;
  using Pages = std::vector<std::set<std::uint64_t>>;
  const struct {
    const char* name;
    std::optional<std::vector<std::uint64_t>> pages;
    Pages first, last;
    bool without_b = false;  // page 2's frame names a story the document lacks
  } cases[] = {
      {"every page", std::nullopt, {{f.a}, {f.b}, {}, {f.c}}, {{}, {f.b}, {f.a}, {f.c}}},
      // A's second frame is on page 3: it stays until that page is written.
      {"pages 1 and 3", std::vector<std::uint64_t>{0, 2}, {{f.a}, {}}, {{}, {f.a}}},
      {"pages in another order", std::vector<std::uint64_t>{2, 1, 0}, {{f.a}, {f.b}, {}}, {{}, {f.b}, {f.a}}},
      {"page 2 alone", std::vector<std::uint64_t>{1}, {{f.b}}, {{f.b}}},
      {"a story the document lacks", std::nullopt, {{f.a}, {f.b}, {}, {f.c}}, {{}, {f.b}, {f.a}, {f.c}}, true},
  };
  for (const auto& c : cases) {
    doc::Document d = f.t.d;
    if (c.without_b) d.stories.erase(StoryId(f.b));
    PdfOptions options;
    options.pages = c.pages;
    auto plan = plan_pages(d, options);
    ASSERT_TRUE(plan.has_value()) << c.name;
    auto cache = compose::make_composition_cache();
    PdfWriter writer;
    PdfExporter ex{d, *cache, options, writer};
    const StoriesAhead ahead = prepare_ahead(ex, *plan);
    Pages first, last;
    for (const auto& s : ahead.first_shown) first.push_back(ids(s));
    for (const auto& s : ahead.last_shown) last.push_back(ids(s));
    EXPECT_EQ(first, c.first) << c.name;
    EXPECT_EQ(last, c.last) << c.name;
    // The first share holds every story of so short a document.
    std::set<std::uint64_t> shown;
    for (const auto& s : c.first) shown.insert(s.begin(), s.end());
    if (c.without_b) shown.erase(f.b);
    EXPECT_EQ(held_stories(*cache), shown) << c.name;
  }
}

TEST(PdfComposeAhead, AnExportLeavesTheCacheAsItFoundItAndWritesTheSameFile) {
  ThreadedPages f;
  PdfOptions options;
  options.fixed_creation_time = 1700000000;
  auto export_with = [&](compose::CompositionCache& cache) {
    auto r = export_pdf_guarded(f.t.d, cache, options);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().display());
    return r ? r->bytes : ByteVec{};
  };
  auto warm = compose::make_composition_cache();
  for (std::uint64_t s : {f.a, f.b, f.c}) (void)compose::compose_story_cached(*warm, f.t.d, StoryId(s));
  const ByteVec expected = export_with(*warm);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(held_stories(*warm), (std::set<std::uint64_t>{f.a, f.b, f.c}));

  const struct {
    const char* name;
    std::set<std::uint64_t> before;
  } cases[] = {
      {"cold", {}},
      {"the threaded story shown", {f.a}},
      {"two stories shown", {f.b, f.c}},
  };
  for (const auto& c : cases) {
    auto cache = compose::make_composition_cache();
    for (std::uint64_t s : c.before) (void)compose::compose_story_cached(*cache, f.t.d, StoryId(s));
    EXPECT_EQ(export_with(*cache), expected) << c.name;
    EXPECT_EQ(held_stories(*cache), c.before) << c.name;
  }
}

// Seventy pages, one story threaded through a frame on each of them and a
// page of its own story between: on several threads the stories are
// composed side by side and the pages' contents deflated on a thread of
// their own, and the file is the one a single thread writes.
TEST(PdfComposeAhead, TheFileIsTheSameOnOneThreadAsOnSeveral) {
  TestDoc t{70};
  std::string text;
  for (int i = 0; i < 900; ++i) text += "A long story set page after page in its threaded frames. ";
  t.text_frame(0, {72, 72, 300, 400}, text);
  ItemId last = t.d.spreads[0]->items.back()->id;
  for (std::size_t page = 1; page < 70; ++page) {
    if (page == 35) {
      t.text_frame(page, {72, 72, 300, 400}, "A page of its own story.");
      continue;
    }
    t.text_frame(page, {72, 72, 300, 400}, "");
    const ItemId next = t.d.spreads[page]->items.back()->id;
    ASSERT_TRUE(doc::thread_text_frames(t.d, last, next).has_value());
    last = next;
  }
  auto export_on = [&](std::size_t threads) {
    PdfOptions options;
    options.fixed_creation_time = 1700000000;
    options.threads = threads;
    auto cache = compose::make_composition_cache();
    auto r = export_pdf_guarded(t.d, *cache, options);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().display());
    return r ? r->bytes : ByteVec{};
  };
  const ByteVec one = export_on(1);
  ASSERT_FALSE(one.empty());
  EXPECT_NE(testing::text_of(one).find("/Count 70"), std::string::npos);
  for (std::size_t threads : {2, 3, 8}) EXPECT_EQ(export_on(threads), one) << threads << " threads";
}

// A long story is not composed whole ahead of its pages: its frames are
// composed a few at a time before the pages that show them and let go once
// the last page showing each is written (a spread of two pages shows its
// frame on both). The file and the warnings are those its whole
// composition gives: the characters without a glyph, on pages written and
// on none, and the overset.
TEST(PdfComposeAhead, ALongStoryIsComposedAsItsPagesAreWritten) {
  TestDoc t{7, true};
  std::string text;
  while (text.size() < kStreamedTextBytes + 4096)
    text += "A long story set frame after frame, \xD9\x85 among its words, through a thread of large frames.\n";
  const std::uint64_t story = t.text_frame(0, {36, 36, 1200, 1600}, text);
  ItemId last = t.d.spreads[0]->items.back()->id;
  for (std::size_t spread = 1; spread < t.d.spreads.size(); ++spread) {
    t.text_frame(spread, {36, 36, 1200, 1600}, "");
    const ItemId next = t.d.spreads[spread]->items.back()->id;
    ASSERT_TRUE(doc::thread_text_frames(t.d, last, next).has_value());
    last = next;
  }
  PdfOptions options;
  options.fixed_creation_time = 1700000000;
  auto warm = compose::make_composition_cache();
  (void)compose::compose_story_cached(*warm, t.d, StoryId(story));
  const auto held = export_pdf_guarded(t.d, *warm, options);
  ASSERT_TRUE(held.has_value()) << held.error().display();
  EXPECT_TRUE(held->story_warnings.empty()) << "a story the cache holds is read from there";

  auto cold = compose::make_composition_cache();
  const auto streamed = export_pdf_guarded(t.d, *cold, options);
  ASSERT_TRUE(streamed.has_value()) << streamed.error().display();
  EXPECT_TRUE(streamed->bytes == held->bytes);
  const compose::StoryWarnings* kept = streamed->story_warnings.find(t.d, StoryId(story));
  ASSERT_NE(kept, nullptr);
  const compose::StoryWarnings& told = *kept;
  const compose::StoryWarnings whole =
      compose::story_warnings(t.d, StoryId(story), *compose::compose_story_cached(*warm, t.d, StoryId(story)));
  EXPECT_EQ(told.key, whole.key);
  EXPECT_EQ(told.substitution, whole.substitution);
  EXPECT_EQ(told.missing, whole.missing);
  ASSERT_EQ(told.missing.size(), 1u);
  EXPECT_TRUE(held_stories(*cold).empty());

  // Page by page, as the export goes: never more than the frames of a
  // spread and the one after it are held.
  auto plan = plan_pages(t.d, options);
  ASSERT_TRUE(plan.has_value());
  auto cache = compose::make_composition_cache();
  PdfWriter writer;
  PdfExporter ex{t.d, *cache, options, writer};
  StoriesAhead ahead = prepare_ahead(ex, *plan);
  ASSERT_EQ(ahead.streamed.count(story), 1u);
  std::size_t most = 0;
  for (std::size_t page = 0; page < plan->size(); ++page) {
    compose_ahead(ex, ahead, page);
    if (const auto s = ahead.streamed.find(story); s != ahead.streamed.end()) most = std::max(most, s->second.taken.size());
    release_after_page(ex, ahead, page);
  }
  EXPECT_LE(most, 2u);
  EXPECT_TRUE(ahead.streamed.empty());
  ASSERT_NE(ex.story_warnings.find(t.d, StoryId(story)), nullptr);
  EXPECT_EQ(ex.story_warnings.find(t.d, StoryId(story))->missing, whole.missing);
}

}  // namespace
}  // namespace qw::pdf
