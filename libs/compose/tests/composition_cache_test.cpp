#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "composer_core.hpp"
#include "qw/base/utf8.hpp"
#include "qw/compose/cache_release.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/anchored.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::compose {
namespace {

// Four pages of 600 × 800; stories get one frame each unless told otherwise.
struct Fixture {
  doc::Document d;
  std::uint64_t next = 1000;
  CompositionCacheRef cache = make_composition_cache();

  Fixture() {
    doc::NewDocumentOptions o;
    o.pages = 4;
    o.page_width = 600;
    o.page_height = 800;
    d = doc::new_document(o);
  }

  std::uint64_t add_item(std::size_t spread, doc::Item item, bool parent = false) {
    auto& list = parent ? d.parents : d.spreads;
    list.at(spread).mut().items.push_back(doc::ItemRef(std::move(item)));
    return list.at(spread)->items.back()->id.value;
  }

  doc::Item plain(Box b) {
    return doc::new_item(ItemId(++next), d.layers.front().id, doc::Shape::kRectangle,
                         geom::make_rect_path({b.x0, b.y0}, {b.x1, b.y1}));
  }

  std::uint64_t frame(std::size_t spread, std::uint64_t story, bool parent = false) {
    doc::Item it = plain({100, 100, 300, 400});
    doc::TextFrame tf;
    tf.story = StoryId(story);
    tf.options = doc::default_text_frame_options();
    it.content.value = tf;
    return add_item(spread, std::move(it), parent);
  }

  std::uint64_t wrap_shape(std::size_t spread) {
    doc::Item it = plain({0, 0, 50, 50});
    it.extras.mut().wrap->mode = doc::WrapMode::kBoundingBox;
    return add_item(spread, std::move(it));
  }

  void story(std::uint64_t id, std::string text, std::vector<std::uint64_t> frames) {
    doc::Story s;
    s.id = id;
    s.text = std::move(text);
    s.chars.front().len = s.text.size();
    s.frames = std::move(frames);
    d.stories[StoryId(id)] = doc::StoryRef(std::move(s));
  }

  // An edit as a command makes it: the earlier snapshot keeps its records.
  doc::Document type_into(std::uint64_t id, std::string_view more) {
    doc::Document before = d;
    doc::Story& s = doc::story_make_mut(d.stories[StoryId(id)]);
    s.text += more;
    s.chars.front().len = s.text.size();
    ++s.rev;
    return before;
  }

  ComposedStoryRef get(std::uint64_t id, std::optional<std::uint64_t> page = std::nullopt) {
    return compose_story_cached(*cache, d, StoryId(id), page);
  }
};

TEST(CompositionCache, UnchangedStoryGivesTheSameSharedComposition) {
  Fixture f;
  f.story(5, "Hello", {f.frame(0, 5)});
  ComposedStoryRef a = f.get(5);
  ComposedStoryRef b = f.get(5);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->story, 5u);
  ASSERT_EQ(a->frames.size(), 1u);
}

// A composition read once (an export's) is the cached one, an edit after
// it still resumes to what a cold composition gives, and it is released
// unless the cache held it before the pass.
TEST(CompositionCache, ACompositionReadOnceIsTheCachedOneAndResumesAfterAnEdit) {
  Fixture f;
  // One paragraph that goes on from the first frame into the second.
  std::string text;
  for (int n = 0; n < 60; ++n) text += "Words of a paragraph that runs on through its frame, " + std::to_string(n) + ". ";
  f.story(5, text, {f.frame(0, 5), f.frame(1, 5)});
  const ComposedStoryRef once = compose_story_once(*f.cache, f.d, StoryId(5));
  EXPECT_EQ(*once, *compose_story_cached(*make_composition_cache(), f.d, StoryId(5)));

  f.type_into(5, " Typed after the export.");
  const ComposedStoryRef resumed = f.get(5);
  EXPECT_EQ(*resumed, *compose_story_cached(*make_composition_cache(), f.d, StoryId(5)));

  const HeldStories held = stories_held(*f.cache);
  release_story(*f.cache, held, StoryId(5));
  EXPECT_TRUE(f.cache->stories.contains(StoryMapKey{5, std::nullopt}));
  release_story(*f.cache, HeldStories{}, StoryId(5));
  EXPECT_FALSE(f.cache->stories.contains(StoryMapKey{5, std::nullopt}));
}

// A figure anchored in one frame at a custom place over the frame beside
// it pushes that frame's text aside by its wrap, as a page item there
// would: the text of another story, and the next frame of its own story.
// The other story follows the figure's story through the cache.
struct WrappingFigure {
  Fixture f;
  std::uint64_t beside = 0;

  // Story 5 in the frame at 100..300 holds the figure, 200 × 60 at the
  // frame's top, 220 pt to the right: over 320..520, where `beside` is.
  explicit WrappingFigure(bool threaded) {
    doc::Item right = f.plain({320, 100, 520, 400});
    doc::TextFrame tf;
    tf.story = StoryId(threaded ? 5 : 6);
    tf.options = doc::default_text_frame_options();
    right.content.value = tf;
    beside = f.add_item(0, std::move(right));
    std::string text = "Anchor\xEE\x80\x8E";
    for (int n = 0; n < (threaded ? 90 : 4); ++n) text += "words that run on ";
    std::vector<std::uint64_t> frames = {f.frame(0, 5)};
    if (threaded) frames.push_back(beside);
    f.story(5, text, frames);
    if (!threaded) f.story(6, "Text beside the figure, which must stand below it.", {beside});
    doc::AnchoredObject figure;
    figure.item = f.plain({0, 0, 200, 60});
    figure.item.extras.mut().wrap->mode = doc::WrapMode::kJumpObject;
    doc::CustomPosition at;
    at.x_relative = at.y_relative = doc::AnchorRelative::kTextFrame;
    at.x_offset = 220;
    figure.position = at;
    doc::story_make_mut(f.d.stories[StoryId(5)]).extras.mut().objects.mut().push_back(Shared<doc::AnchoredObject>(figure));
  }

  doc::AnchoredObject& figure() {
    doc::Story& s = doc::story_make_mut(f.d.stories[StoryId(5)]);
    ++s.rev;
    return s.extras.mut().objects.mut()[0].mut();
  }

  // The first baseline in the frame beside.
  double first_baseline(std::uint64_t story) {
    const ComposedStoryRef c = f.get(story);
    for (const ComposedFrame& frame : c->frames)
      if (frame.frame_id == beside && !frame.lines.empty()) return frame.lines.front().baseline;
    return -1;
  }
};

TEST(AnchoredWrap, PushesTheTextOfAnotherStorysFrameAndFollowsTheFiguresStory) {
  WrappingFigure w(false);
  EXPECT_GT(w.first_baseline(6), 160);  // below the figure
  const ComposedStoryRef below = w.f.get(6);
  EXPECT_EQ(w.f.get(6).get(), below.get());

  const double under = w.first_baseline(6);
  std::get<doc::CustomPosition>(w.figure().position).y_offset = 10;  // now 110..170
  EXPECT_NEAR(w.first_baseline(6), under + 10, 0.01);
  w.figure().item.extras.mut().wrap->mode = doc::WrapMode::kNone;
  EXPECT_LT(w.first_baseline(6), 130);
  // The story composed cold agrees with the cache.
  EXPECT_EQ(*w.f.get(6), *compose_story_cached(*make_composition_cache(), w.f.d, StoryId(6)));
}

TEST(AnchoredWrap, PushesTheTextOfTheNextFrameOfItsOwnStory) {
  WrappingFigure w(true);
  EXPECT_GT(w.first_baseline(5), 160);
  w.figure().item.extras.mut().wrap->mode = doc::WrapMode::kNone;
  EXPECT_LT(w.first_baseline(5), 130);
}

// Each story is composed for the other's wrap without the other's wrap of
// its own, so that neither composes the other without end.
TEST(AnchoredWrap, TwoStoriesWrappingIntoEachOtherPushEachOther) {
  WrappingFigure w(false);
  // Story 6 holds a figure over story 5's frame too.
  doc::Story& six = doc::story_make_mut(w.f.d.stories[StoryId(6)]);
  six.text = "Mirror\xEE\x80\x8E" + six.text;
  six.chars.front().len = six.text.size();
  doc::AnchoredObject mirror = *doc::story_by_id(w.f.d, StoryId(5))->extras->objects[0];
  std::get<doc::CustomPosition>(mirror.position).x_offset = -220;
  six.extras.mut().objects.mut().push_back(Shared<doc::AnchoredObject>(mirror));
  const double five = [&] {
    const ComposedStoryRef c = w.f.get(5);
    return c->frames.at(0).lines.empty() ? -1.0 : c->frames.at(0).lines.front().baseline;
  }();
  EXPECT_GT(five, 160);
  EXPECT_GT(w.first_baseline(6), 160);
}

// The stories whose anchored objects wrap into a story's frames: those
// with a wrapping object and a frame on one of its spreads, whether the
// document holds a few stories (looked through whole) or many (found
// through the spreads), and alike while a scope holds the document.
TEST(AnchoredWrap, StoriesWrappingIntoAStory) {
  struct Case {
    const char* name;
    std::size_t more_stories;
    bool wraps;
    std::size_t spread;  // of the figure's story's frame
    std::vector<StoryId> into_six;
  } cases[] = {
      {"few, wrapping", 0, true, 0, {StoryId(5)}},
      {"few, not wrapping", 0, false, 0, {}},
      {"few, wrapping on another spread", 0, true, 1, {}},
      {"many, wrapping", 40, true, 0, {StoryId(5)}},
      {"many, not wrapping", 40, false, 0, {}},
      {"many, wrapping on another spread", 40, true, 1, {}},
  };
  for (const Case& c : cases) {
    WrappingFigure w(false);
    if (!c.wraps) w.figure().item.extras.mut().wrap->mode = doc::WrapMode::kNone;
    if (c.spread != 0) {
      doc::Story& five = doc::story_make_mut(w.f.d.stories[StoryId(5)]);
      five.frames = {w.f.frame(c.spread, 5)};
    }
    for (std::size_t k = 0; k < c.more_stories; ++k) {
      const std::uint64_t id = 100 + k;
      w.f.story(id, "More", {w.f.frame(k % 2, id)});
    }
    const doc::Document& d = w.f.d;
    // Looked for alone, and from the lists of a held snapshot.
    for (bool held : {false, true}) {
      std::optional<doc::SnapshotScope> still;
      if (held) still.emplace(d);
      EXPECT_EQ(doc::held_snapshot(d) != nullptr, held);
      EXPECT_EQ(stories_wrapping_into(d, *doc::story_by_id(d, StoryId(6)), *doc::item_index(d)), c.into_six)
          << c.name << held;
      // Its own figure never counts for the story that holds it.
      EXPECT_TRUE(stories_wrapping_into(d, *doc::story_by_id(d, StoryId(5)), *doc::item_index(d)).empty())
          << c.name << held;
    }
    EXPECT_EQ(doc::held_snapshot(d), nullptr);
  }
}

TEST(CompositionCache, MissingStoryIsEmptyAndNotStored) {
  Fixture f;
  ComposedStoryRef a = f.get(99);
  EXPECT_EQ(a->story, 99u);
  EXPECT_TRUE(a->frames.empty());
  EXPECT_TRUE(f.cache->stories.empty());
  EXPECT_FALSE(peek_composed_story(*f.cache, f.d, StoryId(99)));
}

TEST(CompositionCache, AnEditComposesAgainAndKeepsThePreviousForOlderSnapshots) {
  Fixture f;
  f.story(5, "Hello", {f.frame(0, 5)});
  ComposedStoryRef old = f.get(5);
  doc::Document before = f.type_into(5, " world");
  ComposedStoryRef now = f.get(5);
  EXPECT_NE(old.get(), now.get());
  EXPECT_EQ(now->text_length, 11u);

  // The renderer still finds what it drew for the older snapshot.
  auto seen = peek_composed_story(*f.cache, before, StoryId(5));
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->get(), old.get());
  auto current = peek_composed_story(*f.cache, f.d, StoryId(5));
  ASSERT_TRUE(current);
  EXPECT_EQ(current->get(), now.get());
}

TEST(CompositionCache, ParentPageStoryHasOneEntryPerPage) {
  Fixture f;
  f.story(7, "Header", {f.frame(0, 7, /*parent=*/true)});
  ComposedStoryRef p3 = f.get(7, 2);
  ComposedStoryRef p4 = f.get(7, 3);
  EXPECT_NE(p3.get(), p4.get());
  EXPECT_EQ(f.get(7, 2).get(), p3.get());
  EXPECT_EQ(f.get(7, 3).get(), p4.get());
  EXPECT_EQ(f.cache->stories.size(), 2u);

  if (f.d.sections.empty()) f.d.sections.push_back(doc::Section{});
  f.d.sections.front().prefix = "B-";
  EXPECT_NE(f.get(7, 2).get(), p3.get());
  EXPECT_NE(f.get(7, 3).get(), p4.get());
}

TEST(CompositionCache, WrapObjectsInvalidateOnlyStoriesOnTheirSpread) {
  Fixture f;
  f.story(5, "Text", {f.frame(0, 5)});
  const std::uint64_t near = f.wrap_shape(0);
  const std::uint64_t far = f.wrap_shape(1);
  ComposedStoryRef a = f.get(5);

  doc::Document snapshot = f.d;  // as after a command: records shared
  doc::item_make_mut(f.d.spreads.at(1).mut().items.back()).xf = Transform::translate(5, 5);
  ASSERT_EQ(f.d.spreads.at(1)->items.back()->id.value, far);
  EXPECT_EQ(f.get(5).get(), a.get());

  snapshot = f.d;
  doc::item_make_mut(f.d.spreads.at(0).mut().items.back()).xf = Transform::translate(5, 5);
  ASSERT_EQ(f.d.spreads.at(0)->items.back()->id.value, near);
  EXPECT_NE(f.get(5).get(), a.get());
}

// A story through more frames than a key lists one by one (a book's
// chain): its frames and the wrap on their spreads stand in the key as one
// part, which an edit of the text leaves alone (the composition resumes)
// and which follows a frame or a wrapping item on one of those spreads,
// but not one on a spread the story does not reach.
TEST(CompositionCache, AStoryOfManyFramesFollowsItsFramesAndTheWrapOnTheirSpreads) {
  Fixture f;
  std::vector<std::uint64_t> frames;
  for (std::size_t i = 0; i < 20; ++i) frames.push_back(f.frame(i % 2, 5));
  f.story(5, "Text", frames);
  const std::uint64_t near = f.wrap_shape(1);
  const std::uint64_t far = f.wrap_shape(2);
  ComposedStoryRef a = f.get(5);
  ASSERT_EQ(a->frames.size(), 20u);
  EXPECT_EQ(f.get(5).get(), a.get());

  doc::Document snapshot = f.type_into(5, " more");
  const std::uint64_t resumed = f.cache->resumed.load();
  ComposedStoryRef typed = f.get(5);
  EXPECT_NE(typed.get(), a.get());
  EXPECT_EQ(f.cache->resumed.load(), resumed + 1) << "an edit of the text resumes";
  EXPECT_EQ(f.get(5).get(), typed.get());

  auto moved = [&](std::size_t spread, std::uint64_t id) {
    snapshot = f.d;  // as after a command: records shared
    for (doc::ItemRef& item : f.d.spreads.at(spread).mut().items)
      if (item->id.value == id) doc::item_make_mut(item).xf = Transform::translate(5, 5);
  };
  ComposedStoryRef last = typed;
  moved(2, far);
  EXPECT_EQ(f.get(5).get(), last.get()) << "a wrapping item on a spread without the story's frames";
  moved(1, near);
  EXPECT_NE(f.get(5).get(), last.get()) << "a wrapping item on a spread of the story's frames";
  last = f.get(5);
  moved(0, frames[4]);
  EXPECT_NE(f.get(5).get(), last.get()) << "one of the story's frames";
}

TEST(CompositionCache, HidingAConditionInvalidatesEveryStory) {
  Fixture f;
  f.story(5, "Text", {f.frame(0, 5)});
  f.story(6, "More", {f.frame(1, 6)});
  f.d.conditions.push_back(doc::Condition{"Draft", {}, true});
  ComposedStoryRef a = f.get(5), b = f.get(6);
  EXPECT_EQ(f.get(5).get(), a.get());
  f.d.conditions.front().visible = false;
  EXPECT_NE(f.get(5).get(), a.get());
  EXPECT_NE(f.get(6).get(), b.get());
}

TEST(CompositionCache, OnlyStoriesWithCrossReferencesFollowOtherStories) {
  Fixture f;
  f.story(5, "See \xEE\x80\x8C", {f.frame(0, 5)});
  doc::story_make_mut(f.d.stories[StoryId(5)]).extras.mut().xrefs.mut().push_back(Shared<doc::CrossRef>(doc::CrossRef{1, "Page"}));
  f.story(6, "Plain", {f.frame(1, 6)});
  f.story(8, "Other", {f.frame(2, 8)});
  int built = 0;
  f.cache->build_anchor_pages = [&](const doc::Document&, const ComposeStoryFn&) -> Rc<AnchorPageMap> {
    ++built;
    return nullptr;
  };
  ComposedStoryRef with = f.get(5), without = f.get(6);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(f.get(5).get(), with.get());
  EXPECT_EQ(built, 1);  // the map is kept under the document's fingerprint

  f.type_into(8, "!");
  EXPECT_NE(f.get(5).get(), with.get());
  EXPECT_EQ(built, 2);
  EXPECT_EQ(f.get(6).get(), without.get());
}

TEST(CompositionCache, StoriesThatFeedTheDocumentWideResultsTheyReadAreComposedOnce) {
  Fixture f;
  // Story 5 holds a text anchor and a cross-reference to it: building the
  // anchor page map composes story 5, which reads the map being built.
  f.story(5, "Target\xEE\x80\x8B, see \xEE\x80\x8C.", {f.frame(0, 5)});
  doc::Story& s = doc::story_make_mut(f.d.stories[StoryId(5)]);
  s.extras.mut().anchors.mut().push_back(Shared<doc::TextAnchor>(doc::TextAnchor{77, "t"}));
  s.extras.mut().xrefs.mut().push_back(Shared<doc::CrossRef>(doc::CrossRef{77, "Page Number"}));
  // Story 6 shows a running header taken from story 5's paragraph style.
  f.d.text_variables.push_back(
      {"Header", doc::RunningHeader{"[Basic Paragraph]", doc::RunningHeaderUse::FirstOnPage, false}, "", ""});
  std::string marker;
  utf8::append(marker, 0xE100 + static_cast<char32_t>(f.d.text_variables.size() - 1));
  f.story(6, marker, {f.frame(1, 6)});

  ComposedStoryRef header = f.get(6);
  ComposedStoryRef both = f.get(5);
  EXPECT_TRUE(f.cache->anchor_pages && f.cache->anchor_pages->second);
  EXPECT_TRUE(f.cache->running_headers && f.cache->running_headers->second);
  EXPECT_EQ(f.get(5).get(), both.get());
  EXPECT_EQ(f.get(6).get(), header.get());
}

// A pass over every story of a document of more stories than the sweep's
// least threshold finds the pass before kept (each story composed once);
// once the document holds few stories, the next insertion drops what was
// not used recently.
TEST(CompositionCache, SweepKeepsWhatTheDocumentUsesAndDropsTheRest) {
  Fixture f;
  const std::uint64_t many = 2 * kCacheSweepThreshold;
  for (std::uint64_t id = 1; id <= many; ++id) f.story(id, "", {});
  std::vector<ComposedStoryRef> first;
  for (std::uint64_t id = 1; id <= many; ++id) first.push_back(f.get(id));
  for (std::uint64_t id = 1; id <= many; ++id) ASSERT_EQ(f.get(id).get(), first[id - 1].get()) << "story " << id;
  ASSERT_EQ(f.cache->stories.size(), many);

  for (std::uint64_t id = 1; id < many; ++id) f.d.stories.erase(StoryId(id));
  f.story(many + 1, "", {});
  ComposedStoryRef recent = f.get(many);
  f.get(many + 1);  // a miss: the insertion sweeps
  EXPECT_FALSE(f.cache->stories.contains(StoryMapKey{1, std::nullopt}));
  EXPECT_TRUE(f.cache->stories.contains(StoryMapKey{many, std::nullopt}));
  EXPECT_TRUE(f.cache->stories.contains(StoryMapKey{many + 1, std::nullopt}));
  EXPECT_LE(f.cache->stories.size(), kCacheKeepRecent + 1);
  EXPECT_EQ(f.get(many).get(), recent.get());
}

// A parent page's story is kept for each page of a document of more pages
// than the sweep's least threshold.
TEST(CompositionCache, SweepKeepsAParentPageStoryForEveryPage) {
  Fixture f;
  doc::NewDocumentOptions o;
  o.pages = 2 * kCacheSweepThreshold;
  o.facing_pages = false;
  f.d = doc::new_document(o);
  f.story(7, "Header", {f.frame(0, 7, /*parent=*/true)});
  std::vector<ComposedStoryRef> first;
  for (std::uint64_t page = 0; page < o.pages; ++page) first.push_back(f.get(7, page));
  for (std::uint64_t page = 0; page < o.pages; ++page) ASSERT_EQ(f.get(7, page).get(), first[page].get()) << "page " << page;
}

TEST(CompositionCache, ThreadsShareOneCache) {
  Fixture f;
  for (std::uint64_t id = 1; id <= 8; ++id) f.story(id, "Text " + std::to_string(id), {f.frame(0, id)});
  std::vector<std::thread> threads;
  std::vector<std::vector<ComposedStoryRef>> seen(4);
  for (std::size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round)
        for (std::uint64_t id = 1; id <= 8; ++id) seen[t].push_back(f.get(id));
    });
  for (std::thread& t : threads) t.join();
  // Every thread got a composition of the story it asked for; once all are
  // stored, every request is a hit on one shared result.
  for (const auto& list : seen)
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->story, i % 8 + 1);
  for (std::uint64_t id = 1; id <= 8; ++id) EXPECT_EQ(f.get(id).get(), f.get(id).get());
  EXPECT_EQ(f.cache->stories.size(), 8u);
}

// After a composition of a text without section markers or text variables,
// the text is read for them only where an edit changed it: a variable typed
// in, or one made by changing the last bytes of another private character,
// keys the composition as a read of the whole text does (by the document's
// variables and page count).
TEST(CompositionCache, MarkersAnEditBringsInAreFoundInTheChangedBytes) {
  struct Case {
    std::string name;
    std::function<void(doc::PieceText&)> edit;
  };
  auto typing = [](std::size_t at) {
    return [at](doc::PieceText& text) {
      std::string marker;
      utf8::append(marker, 0xE100);
      text.insert(at, marker);
    };
  };
  const std::string text = "Some words, a column break \xEE\x80\x82 and more words after it.";
  const std::size_t column_break = text.find('\xEE');
  const std::vector<Case> cases = {
      {"a text variable typed at the start", typing(0)},
      {"a text variable typed in the middle", typing(12)},
      {"a text variable typed at the end", typing(text.size())},
      {"a column break made a text variable by its last bytes",
       [column_break](doc::PieceText& t) {
         t.replace(column_break + 1, 2, "\x84\x80");
       }},
  };
  const StoryMapKey entry{5, std::nullopt};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.d.text_variables.push_back({"Note", doc::Custom{"short"}, "", ""});
    f.story(5, text, {f.frame(0, 5)});
    const std::vector<std::uint64_t> plain = (f.get(5), f.cache->stories.at(entry).key.values);
    doc::Document before = f.d;
    doc::Story& s = doc::story_make_mut(f.d.stories[StoryId(5)]);
    c.edit(s.text);
    s.chars.front().len = s.text.size();
    ++s.rev;
    f.get(5);
    CompositionCacheRef fresh = make_composition_cache();
    compose_story_cached(*fresh, f.d, StoryId(5));
    EXPECT_EQ(f.cache->stories.at(entry).key.values, fresh->stories.at(entry).key.values);
    EXPECT_GT(f.cache->stories.at(entry).key.values.size(), plain.size()) << "the variables are not in the key";
  }
}

// The cache vouches for a story's text holding no markers only when it
// composed that very text and found none: not before any composition, not
// for a text edited since, not for one with a text variable or a section
// marker.
TEST(CompositionCache, KnowsAStoryFreeOfMarkersOnlyForTheTextItComposed) {
  std::string variable, section;
  utf8::append(variable, 0xE100);
  utf8::append(section, 0xE001);
  struct Case {
    std::string name;
    std::string text;
    bool composed, edited_after, known;
  };
  const std::vector<Case> cases = {
      {"plain text composed", "Plain words.", true, false, true},
      {"plain text never composed", "Plain words.", false, false, false},
      {"plain text edited after its composition", "Plain words.", true, true, false},
      {"a text variable", "Words " + variable + " and more.", true, false, false},
      {"a section marker", "Words " + section + " and more.", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.d.text_variables.push_back({"Note", doc::Custom{"short"}, "", ""});
    f.story(5, c.text, {f.frame(0, 5)});
    if (c.composed) f.get(5);
    if (c.edited_after) (void)f.type_into(5, " More.");
    EXPECT_EQ(known_marker_free(*f.cache, f.d, StoryId(5)), c.known);
  }
  Fixture f;
  EXPECT_FALSE(known_marker_free(*f.cache, f.d, StoryId(77)));  // no such story
}

TEST(CompositionCache, FingerprintFollowsStoriesSpreadsAndStyles) {
  Fixture f;
  f.story(5, "Text", {f.frame(0, 5)});
  const std::uint64_t a = document_fingerprint(f.d);
  EXPECT_EQ(document_fingerprint(f.d), a);
  doc::Document copy = f.d;
  EXPECT_EQ(document_fingerprint(copy), a);  // a snapshot shares every record
  f.type_into(5, "!");
  EXPECT_NE(document_fingerprint(f.d), a);
  const std::uint64_t b = document_fingerprint(f.d);
  doc::Document before = f.d;
  f.d.spreads.at(1).mut().allow_shuffle = false;
  EXPECT_NE(document_fingerprint(f.d), b);
}

// ---- changed frames ----

// The glyphs of a one-glyph line with its glyph at x and y.
LineGlyphs one_glyph(double x, double y = 0) {
  PlacedGlyph g;
  g.x = x;
  g.glyph_id = 4;
  g.text_length = 1;
  return LineGlyphs({g}, {y});
}

ComposedFrame frame_with_line(std::uint64_t id, double glyph_x) {
  ComposedFrame f;
  f.frame_id = id;
  ComposedLine l;
  l.start = 0;
  l.end = 1;
  l.baseline = 12;
  l.glyphs = one_glyph(glyph_x);
  f.lines.push_back(l);
  return f;
}

TEST(ChangedFrames, NamesFramesThatDifferAppearOrDisappear) {
  ComposedStory a;
  a.frames = {frame_with_line(1, 0), frame_with_line(2, 0), frame_with_line(3, 0)};
  EXPECT_TRUE(changed_frames(a, a).empty());

  ComposedStory b = a;
  b.frames[1].lines.mut()[0].glyphs = one_glyph(1e-10, 1e-10);  // within tolerance
  EXPECT_TRUE(changed_frames(a, b).empty());
  b.frames[1].lines.mut()[0].glyphs = one_glyph(0.5);
  EXPECT_EQ(changed_frames(a, b), (std::vector<std::uint64_t>{2}));
  b.frames[1].lines.mut()[0].glyphs = one_glyph(0, -3);  // raised off the baseline
  EXPECT_EQ(changed_frames(a, b), (std::vector<std::uint64_t>{2}));

  ComposedStory c = a;
  c.frames.pop_back();
  c.frames.push_back(frame_with_line(4, 0));
  EXPECT_EQ(changed_frames(a, c), (std::vector<std::uint64_t>{4, 3}));

  // Frames are matched by id wherever they stand, to the first of an id.
  ComposedStory reordered = a;
  std::swap(reordered.frames[0], reordered.frames[2]);
  EXPECT_TRUE(changed_frames(a, reordered).empty());
  ComposedStory first_alike, first_apart;
  first_alike.frames = {frame_with_line(2, 0), frame_with_line(1, 0), frame_with_line(2, 0.5), frame_with_line(3, 0)};
  first_apart.frames = {frame_with_line(2, 0.5), frame_with_line(1, 0), frame_with_line(2, 0), frame_with_line(3, 0)};
  EXPECT_TRUE(changed_frames(first_alike, a).empty());
  EXPECT_EQ(changed_frames(first_apart, a), (std::vector<std::uint64_t>{2}));

  ComposedStory with_table = a;
  with_table.frames[0].tables.push_back(nullptr);
  EXPECT_EQ(changed_frames(with_table, with_table), (std::vector<std::uint64_t>{1}));

  ComposedStory restyled = a;
  restyled.styles.push_back(GlyphStyle{});
  EXPECT_EQ(changed_frames(a, restyled), (std::vector<std::uint64_t>{1, 2, 3}));

  ComposedStory shaded = a;
  shaded.frames[2].rects.push_back(ColorRect{"Red", {0, 0, 1, 1}, 1});
  EXPECT_EQ(changed_frames(a, shaded), (std::vector<std::uint64_t>{3}));

  // Text that only moved (typed before it) draws as it did, whether the
  // lines were taken over or set again; lines whose ranges moved apart
  // did not only move.
  ComposedStory typed = a;
  typed.frames[1].lines = FrameLines::moved(a.frames[1].lines, 3, 0);
  typed.frames[2].lines.mut()[0].start += 3;
  typed.frames[2].lines.mut()[0].end += 3;
  EXPECT_TRUE(changed_frames(a, typed).empty());
  typed.frames[2].lines.mut()[0].end += 1;
  EXPECT_EQ(changed_frames(a, typed), (std::vector<std::uint64_t>{3}));
}

}  // namespace
}  // namespace qw::compose
