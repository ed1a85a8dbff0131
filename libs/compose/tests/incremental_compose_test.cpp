// Recomposition after an edit: random edit sequences on the fixtures, each
// edited story composed through the cache (which recomposes only from the
// edited paragraph until the rest falls back into place) and compared with
// a cold composition of the same state after every edit: the same frames,
// lines, glyph positions and glyph styles, and the same frames named as
// changed since the composition before the edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "composition_fixtures.hpp"
#include "composition_trail.hpp"
#include "prepared_memory.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/composition_compare.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/lookup.hpp"

namespace qw::compose {
namespace {

// ---- the edits ----

// A random offset at a character start.
std::size_t random_offset(const doc::Story& s, std::mt19937_64& rng) {
  return doc::normalize_offset(s.text, std::uniform_int_distribution<std::size_t>(0, s.text.size())(rng));
}

// One random edit of the story; its description.
std::string random_edit(doc::Story& s, std::mt19937_64& rng) {
  const std::size_t at = random_offset(s, rng);
  switch (std::uniform_int_distribution<int>(0, 11)(rng)) {
    case 0:
    case 1:
    case 2:
    case 3:
      doc::insert_text_at(s, at, "x");
      return fmt::format("type x at {}", at);
    case 4:
      doc::insert_text_at(s, at, " quire");
      return fmt::format("type a word at {}", at);
    case 5: {
      const std::size_t end = doc::normalize_offset(s.text, at + 1 + rng() % 20);
      doc::delete_story_range(s, at, end);
      return fmt::format("delete {}-{}", at, end);
    }
    case 6:
      doc::insert_text_at(s, at, "\n");
      return fmt::format("new paragraph at {}", at);
    case 7: {
      // Two paragraphs joined, a few characters either side gone.
      const std::size_t feed = s.text.find('\n', at);
      if (feed == std::string::npos) return "nothing to join";
      const std::size_t from = doc::normalize_offset(s.text, feed >= 3 ? feed - 3 : 0);
      const std::size_t to = doc::normalize_offset(s.text, feed + 3);
      doc::delete_story_range(s, from, to);
      return fmt::format("join paragraphs, delete {}-{}", from, to);
    }
    case 8: {
      const std::size_t p = doc::paragraph_index_at(s, at);
      if (p >= s.paras.size()) return "no paragraph";
      s.paras.edit(p).para.space_before = static_cast<double>(rng() % 3) * 7;
      return fmt::format("space before paragraph {}", p);
    }
    case 9: {
      // Larger type over a range of characters.
      const std::size_t end = doc::normalize_offset(s.text, at + 1 + rng() % 40);
      doc::split_char_run_at(s, at);
      doc::split_char_run_at(s, end);
      std::size_t run_start = 0;
      for (doc::CharRun& r : s.chars) {
        if (run_start >= at && run_start + r.len <= end) r.format.mut().over.size = 15.0;
        run_start += r.len;
      }
      doc::normalize_char_runs(s);
      return fmt::format("size 15 over {}-{}", at, end);
    }
    case 10:
      doc::insert_text_at(s, at, doc::marker_text(0xE002));
      return fmt::format("column break at {}", at);
    default:
      doc::insert_text_at(s, at, kSample.substr(0, 300));
      return fmt::format("paste 300 bytes at {}", at);
  }
}

// ---- the property ----

struct Outcome {
  std::size_t edits = 0;
  std::uint64_t resumed = 0;
};

// Runs `edits` random edits on story 1 of `pages` under `seed`, checking
// every composition; the number of compositions that resumed.
Outcome check_edit_sequence(StoryPages& pages, std::uint64_t seed, std::size_t edits) {
  std::mt19937_64 rng(seed);
  CompositionCacheRef cache = make_composition_cache();
  const StoryId id(1);
  Outcome outcome;
  ComposedStoryRef before = compose_story_cached(*cache, pages.d, id);
  for (std::size_t n = 0; n < edits; ++n) {
    doc::Story& story = pages.d.stories[id].mut();
    const std::string edit = random_edit(story, rng);
    doc::bump_rev(story);
    SCOPED_TRACE(fmt::format("seed {} edit {}: {}", seed, n, edit));
    const ComposedStoryRef now = compose_story_cached(*cache, pages.d, id);
    const ComposedStory cold = compose_story(pages.d, id, {});
    const std::string d = composition_difference(*now, cold);
    EXPECT_TRUE(d.empty()) << d;
    if (!d.empty()) break;
    if (now->styles == cold.styles) {
      EXPECT_EQ(changed_frames(*before, *now), changed_frames(*before, cold));
    }
    before = now;
    ++outcome.edits;
  }
  outcome.resumed = cache->resumed.load();
  return outcome;
}

// The first frames of a composition, as one stopped after them holds them.
ComposedStory first_frames(const ComposedStory& whole, std::size_t n) {
  ComposedStory part = whole;
  part.frames.resize(std::min(n, part.frames.size()));
  part.overset.reset();
  part.partial = true;
  return part;
}

// As check_edit_sequence, with the story read part of the way after most
// edits, as a drawing of one frame reads it: what is answered is the whole
// cold composition or its first frames, and reading on (a later frame, or
// everything) gives the rest of it. Counts the partial answers.
std::size_t check_partial_reads(StoryPages& pages, std::uint64_t seed, std::size_t edits) {
  std::mt19937_64 rng(seed);
  CompositionCacheRef cache = make_composition_cache();
  const StoryId id(1);
  std::size_t partial = 0;
  (void)compose_story_cached(*cache, pages.d, id);
  for (std::size_t n = 0; n < edits; ++n) {
    doc::Story& story = pages.d.stories[id].mut();
    const std::string edit = random_edit(story, rng);
    doc::bump_rev(story);
    SCOPED_TRACE(fmt::format("seed {} edit {}: {}", seed, n, edit));
    const ComposedStory cold = compose_story(pages.d, id, {});
    const std::vector<std::uint64_t>& frames = pages.d.stories.at(id)->frames;
    // Up to three reads, each further on or whole.
    std::size_t from = 0;
    for (int read = 0; read < 3; ++read) {
      const bool whole = rng() % 4 == 0;
      const std::size_t at = from + rng() % (frames.size() - from);
      const ComposedStoryRef now =
          whole ? compose_story_cached(*cache, pages.d, id) : compose_story_through(*cache, pages.d, id, frames[at]);
      const std::string d = composition_difference(*now, now->partial ? first_frames(cold, now->frames.size()) : cold);
      EXPECT_TRUE(d.empty()) << (whole ? "whole read: " : "read through frame ") << at << ": " << d;
      if (!d.empty()) return partial;
      if (now->partial) {
        ++partial;
        EXPECT_FALSE(whole) << "a whole read is answered in whole";
        EXPECT_TRUE(std::any_of(now->frames.begin(), now->frames.end(),
                                [&](const ComposedFrame& f) { return f.frame_id == frames[at]; }))
            << "the frame read is there";
      }
      if (whole || !now->partial) break;
      from = at;
    }
  }
  // The last state read whole.
  const std::string d = composition_difference(*compose_story_cached(*cache, pages.d, id), compose_story(pages.d, id, {}));
  EXPECT_TRUE(d.empty()) << d;
  return partial;
}

// A long story threaded through five frames over two pages: two columns, a
// text wrap, paragraphs with rules, shading and space around them, a frame
// justified to its centre and one with column rules.
void build_threaded(StoryPages& p) {
  std::string text;
  for (int i = 0; i < 4; ++i) text += kSample + (i < 3 ? "\n" : "");
  const std::uint64_t a = p.frame(0, {36, 36, 576, 300}, 2);
  const std::uint64_t b = p.frame(0, {36, 320, 300, 756});
  const std::uint64_t c = p.frame(0, {320, 320, 576, 756});
  const std::uint64_t d = p.frame(1, {36, 36, 576, 300});
  const std::uint64_t e = p.frame(1, {36, 320, 576, 756}, 3);  // d and e are the spread's last two items
  p.story(1, text, {a, b, c, d, e});
  // A picture the text of frame b flows around.
  doc::Item obstacle = doc::new_item(ItemId(++p.next), p.d.layers.front().id, doc::Shape::kRectangle,
                                     geom::make_rect_path({150, 400}, {260, 480}));
  obstacle.extras.mut().wrap->mode = doc::WrapMode::kBoundingBox;
  obstacle.extras.mut().wrap->offsets = doc::Insets{6, 6, 6, 6};
  p.d.spreads.at(0).mut().items.push_back(doc::ItemRef(std::move(obstacle)));
  // The two frames just added to the second page.
  std::vector<doc::ItemRef>& second = p.d.spreads.at(1).mut().items;
  second.at(second.size() - 2).mut().content.text()->options->vertical_justification =
      doc::VerticalJustification::kCenter;
  second.back().mut().content.text()->options->column_rule = true;
  doc::Story& s = p.d.stories[StoryId(1)].mut();
  for (std::size_t i = 0; i < s.paras.size(); ++i) {
    if (i % 4 == 1) s.paras.edit(i).para.space_after = 8.0;
    if (i % 5 == 2) s.paras.edit(i).para.rule_above = doc::Rule{true, 2, "Text Color", 1, true, 4, 0, 0};
    if (i % 7 == 3) {
      s.paras.edit(i).para.shading_on = true;
      s.paras.edit(i).para.shading_color = std::string("[Black]");
    }
  }
}

// A story through short frames at one place on each of four pages, with
// paragraphs of other spacing, indents and leading: an edit that adds or
// removes a line pushes every later paragraph on, and those that stay
// whole in one frame are placed again with their lines.
void build_pages(StoryPages& p) {
  std::string text;
  for (int i = 0; i < 3; ++i) text += kSample + (i < 2 ? "\n" : "");
  std::vector<std::uint64_t> frames;
  for (std::size_t page = 0; page < 4; ++page) frames.push_back(p.frame(page, {36, 36, 576, 300}));
  p.story(1, text, frames);
  doc::Story& s = p.d.stories[StoryId(1)].mut();
  for (std::size_t i = 0; i < s.paras.size(); ++i) {
    if (i % 3 == 1) s.paras.edit(i).para.space_before = 6.0;
    if (i % 4 == 2) s.paras.edit(i).para.first_line_indent = 12.0;
    if (i % 5 == 3) s.paras.edit(i).chars.size = 14.0;
  }
  // Paragraphs that show the number of the page they are set on.
  const std::vector<doc::ByteRange> ranges = doc::story_paragraph_ranges(s);
  for (std::size_t i = ranges.size(); i-- > 0;)
    if (i % 4 == 1) doc::insert_text_at(s, ranges[i].first, "Page " + doc::marker_text(0xE000) + ": ");
}

TEST(IncrementalCompose, RandomEditsMatchColdComposition) {
  struct Case {
    std::string name;
    std::function<void(StoryPages&)> build;
    bool resumes;  // most of its compositions resume
  };
  std::vector<Case> cases;
  for (const Fixture& f : fixtures()) {
    // Spanning and split paragraphs, footnotes and tables compose whole.
    const bool whole = f.name == "columns" || f.name == "footnotes" || f.name == "table";
    cases.push_back({f.name, f.build, !whole});
  }
  cases.push_back({"threaded", build_threaded, true});
  cases.push_back({"pages", build_pages, true});
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    StoryPages pages(4);
    cases[i].build(pages);
    const Outcome o = check_edit_sequence(pages, 0x51ED0000 + i, 60);
    if (cases[i].resumes) {
      EXPECT_GT(o.resumed, o.edits / 2) << "too few compositions resumed";
    } else {
      EXPECT_EQ(o.resumed, 0u);
    }
  }
}

TEST(IncrementalCompose, CompositionsReadPartWayAreThoseOfTheWholeStory) {
  std::size_t partial = 0;
  for (const auto& [name, build] : std::vector<std::pair<std::string, std::function<void(StoryPages&)>>>{
           {"threaded", build_threaded}, {"pages", build_pages}}) {
    SCOPED_TRACE(name);
    StoryPages pages(4);
    build(pages);
    partial += check_partial_reads(pages, 0x9A27, 80);
  }
  EXPECT_GT(partial, 10u) << "edits that move later lines stop at the frame read";
}

// Edits told to the cache as the engine tells its typing (where the bytes
// changed, found here from the two texts), one to three between two
// compositions, into either of two stories; now and then an edit is not
// told, or a record told of is changed again in place without a word (its
// revision raised): every composition, whole or read part of the way, is
// the cold one.
TEST(IncrementalCompose, ToldTextChangesMatchColdComposition) {
  StoryPages pages(4);
  build_pages(pages);
  std::vector<std::uint64_t> second;
  for (std::size_t page = 0; page < 2; ++page) second.push_back(pages.frame(page, {36, 320, 576, 756}));
  std::string text;
  for (int i = 0; i < 2; ++i) text += kSample + (i < 1 ? "\n" : "");
  pages.story(2, text, second);
  CompositionCacheRef cache = make_composition_cache();
  auto tell = [&](const std::shared_ptr<const doc::Story>& was, const std::shared_ptr<const doc::Story>& now) {
    const std::size_t common = std::min(was->text.size(), now->text.size());
    const std::size_t start = same_bytes(was->text, now->text, common, false);
    const std::size_t end = same_bytes(was->text, now->text, common - start, true);
    note_text_change(*cache, was, now, start, was->text.size() - start - end, now->text.size() - start - end);
  };
  const std::uint64_t seed = 0x7E11;
  std::mt19937_64 rng(seed);
  for (StoryId id : {StoryId(1), StoryId(2)}) (void)compose_story_cached(*cache, pages.d, id);
  std::size_t told = 0;
  for (int n = 0; n < 80; ++n) {
    const StoryId id(rng() % 3 == 0 ? 2 : 1);
    std::string edits;
    for (std::uint64_t k = 0, count = 1 + rng() % 3; k < count; ++k) {
      const std::shared_ptr<const doc::Story> was = pages.d.stories.at(id).ptr();
      doc::Story& story = pages.d.stories[id].mut();
      edits += random_edit(story, rng) + "; ";
      doc::bump_rev(story);
      const std::uint64_t how = rng() % 8;
      if (how == 0) continue;
      tell(was, pages.d.stories.at(id).ptr());
      ++told;
      if (how == 1) {
        doc::Story& again = pages.d.stories[id].mut();
        doc::insert_text_at(again, random_offset(again, rng), "y");
        doc::bump_rev(again);
        edits += "y typed, not told; ";
      }
    }
    SCOPED_TRACE(fmt::format("seed {:#x} edit {} of story {}: {}", seed, n, id.value, edits));
    const ComposedStory cold = compose_story(pages.d, id, {});
    const std::vector<std::uint64_t>& frames = pages.d.stories.at(id)->frames;
    const ComposedStoryRef now = rng() % 2 ? compose_story_cached(*cache, pages.d, id)
                                           : compose_story_through(*cache, pages.d, id, frames[rng() % frames.size()]);
    const std::string d = composition_difference(*now, now->partial ? first_frames(cold, now->frames.size()) : cold);
    ASSERT_TRUE(d.empty()) << d;
  }
  for (StoryId id : {StoryId(1), StoryId(2)}) {
    const std::string d =
        composition_difference(*compose_story_cached(*cache, pages.d, id), compose_story(pages.d, id, {}));
    EXPECT_TRUE(d.empty()) << d;
  }
  EXPECT_GT(told, 100u);
  EXPECT_GT(cache->resumed.load(), 40u) << "most compositions resumed";
}

// A change told that does not lead from the record composed to the one
// now, or that does not fit the records' lengths, is not taken for one:
// the texts are compared and the composition is the cold one.
TEST(IncrementalCompose, ToldChangesThatDoNotFitAreLeftAside) {
  struct Case {
    std::string name;
    // Tells the cache something of the edit from `was` to `now`, which
    // typed "x" at `at`.
    std::function<void(CompositionCache&, const std::shared_ptr<const doc::Story>&,
                        const std::shared_ptr<const doc::Story>&, std::size_t)>
        tell;
    // The record told of is then changed in place (its revision raised).
    bool changed_again = false;
  };
  const std::vector<Case> cases = {
      {"a change longer than the text it makes",
       [](CompositionCache& c, const auto& was, const auto& now, std::size_t) {
         note_text_change(c, was, now, 0, 0, now->text.size() + 5);
       }},
      {"a change past the text's end",
       [](CompositionCache& c, const auto& was, const auto& now, std::size_t) {
         note_text_change(c, was, now, was->text.size() + 1, 0, 1);
       }},
      {"a change from another record",
       [](CompositionCache& c, const auto& was, const auto& now, std::size_t) {
         auto other = std::make_shared<const doc::Story>(*was);
         note_text_change(c, other, now, 0, 0, 1);
       }},
      {"a change to the record before it was changed again",
       [](CompositionCache& c, const auto& was, const auto& now, std::size_t at) {
         note_text_change(c, was, now, at, 0, 1);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoryPages pages(4);
    build_pages(pages);
    const StoryId id(1);
    CompositionCacheRef cache = make_composition_cache();
    (void)compose_story_cached(*cache, pages.d, id);
    const std::shared_ptr<const doc::Story> was = pages.d.stories.at(id).ptr();
    doc::Story& story = pages.d.stories[id].mut();
    const std::size_t at = story.text.size() / 2;
    doc::insert_text_at(story, at, "x");
    doc::bump_rev(story);
    c.tell(*cache, was, pages.d.stories.at(id).ptr(), at);
    if (c.changed_again) {
      doc::Story& again = pages.d.stories[id].mut();
      ASSERT_EQ(&again, &story) << "the record is changed in place";
      doc::insert_text_at(again, 2, "y");
      doc::bump_rev(again);
    }
    const std::string d =
        composition_difference(*compose_story_cached(*cache, pages.d, id), compose_story(pages.d, id, {}));
    EXPECT_TRUE(d.empty()) << d;
  }
}

// Between two keystrokes told to the cache, a change of what the story is
// set in or around: the composition after the second keystroke, read part
// of the way and whole, is the cold one. What was kept from the
// compositions before (the frames' part of the key list, the frames'
// columns) must not be taken over.
TEST(IncrementalCompose, ChangesBetweenKeystrokesAreComposed) {
  struct Case {
    std::string name;
    std::function<void(StoryPages&)> change;
    std::function<void(StoryPages&)> prepare;  // before the story is first composed
  };
  // The story's frame on the page (spread) given, for a change.
  auto frame_on = [](StoryPages& p, std::size_t spread) -> doc::ItemRef& {
    std::vector<doc::ItemRef>& items = p.d.spreads.at(spread).mut().items;
    for (doc::ItemRef& item : items)
      if (const doc::TextFrame* tf = item->content.text(); tf && tf->story == StoryId(1)) return item;
    return items.front();
  };
  const std::vector<Case> cases = {
      {"a frame made narrower",
       [&](StoryPages& p) {
         doc::item_make_mut(frame_on(p, 1)).path = geom::make_rect_path({36, 36}, {400, 300});
       }},
      {"a frame moved down",
       [&](StoryPages& p) { doc::item_make_mut(frame_on(p, 0)).xf = Transform::translate(0, 40); }},
      {"a frame given two columns",
       [&](StoryPages& p) { doc::item_make_mut(frame_on(p, 2)).content.text()->options->columns = 2; }},
      {"a shape the text wraps around added",
       [](StoryPages& p) {
         doc::Item shape = doc::new_item(ItemId(++p.next), p.d.layers.front().id, doc::Shape::kRectangle,
                                         geom::make_rect_path({36, 100}, {300, 200}));
         shape.extras.mut().wrap->mode = doc::WrapMode::kBoundingBox;
         p.d.spreads.at(1).mut().items.push_back(doc::ItemRef(std::move(shape)));
       }},
      {"the layer of a shape the text wraps around hidden",
       [](StoryPages& p) { p.d.layers.back().visible = false; },
       [](StoryPages& p) {
         doc::Layer layer = p.d.layers.front();
         layer.id = LayerId(++p.next);
         layer.name = "Shapes";
         p.d.layers.push_back(layer);
         doc::Item shape = doc::new_item(ItemId(++p.next), layer.id, doc::Shape::kRectangle,
                                         geom::make_rect_path({36, 100}, {300, 200}));
         shape.extras.mut().wrap->mode = doc::WrapMode::kBoundingBox;
         p.d.spreads.at(1).mut().items.push_back(doc::ItemRef(std::move(shape)));
       }},
      {"the paragraph styles given space before",
       [](StoryPages& p) {
         for (doc::ParagraphStyle& style : p.d.styles.mut().paragraph) style.para.space_before = 9.0;
       }},
      {"the frames threaded in another order",
       [](StoryPages& p) {
         auto& frames = p.d.stories[StoryId(1)].mut().frames;
         std::swap(frames[1], frames[2]);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoryPages pages(4);
    build_pages(pages);
    if (c.prepare) c.prepare(pages);
    const StoryId id(1);
    CompositionCacheRef cache = make_composition_cache();
    (void)compose_story_cached(*cache, pages.d, id);
    std::size_t at = pages.d.stories.at(id)->text.size() / 3;
    auto keystroke = [&] {
      const std::shared_ptr<const doc::Story> was = pages.d.stories.at(id).ptr();
      doc::Story& story = pages.d.stories[id].mut();
      doc::insert_text_at(story, at, "x");
      doc::bump_rev(story);
      note_text_change(*cache, was, pages.d.stories.at(id).ptr(), at, 0, 1);
      ++at;
    };
    auto check = [&](const std::string& when) {
      SCOPED_TRACE(when);
      const ComposedStory cold = compose_story(pages.d, id, {});
      const std::vector<std::uint64_t>& frames = pages.d.stories.at(id)->frames;
      const ComposedStoryRef part = compose_story_through(*cache, pages.d, id, frames[1]);
      const std::string d = composition_difference(*part, part->partial ? first_frames(cold, part->frames.size()) : cold);
      EXPECT_TRUE(d.empty()) << "read through the second frame: " << d;
      const std::string whole = composition_difference(*compose_story_cached(*cache, pages.d, id), cold);
      EXPECT_TRUE(whole.empty()) << "read whole: " << whole;
    };
    keystroke();
    check("the first keystroke");
    const doc::Document snapshot = pages.d;  // as after a command: records shared
    c.change(pages);
    check("the change");
    keystroke();
    check("the keystroke after the change");
  }
}

// A resume point finds the first paragraph an edit touched from the lines
// composed before, wherever in its paragraph the edit lies, and whether the
// text now holds a text-variable marker from the changed bytes alone (the
// text before held none), a marker whose last bytes changed included.
TEST(IncrementalCompose, ResumePointsReadOnlyTheChangedBytes) {
  StoryPages pages(4);
  build_threaded(pages);
  const StoryId id(1);
  doc::Story& base = pages.d.stories[id].mut();
  const std::size_t section = doc::story_paragraph_ranges(base)[3].first + 4;
  doc::insert_text_at(base, section, doc::marker_text(0xE001));
  const TracedComposition was = compose_story_traced(pages.d, id, {}, nullptr, nullptr, std::nullopt);
  ASSERT_TRUE(was.trail);
  const doc::Story& story = *pages.d.stories.at(id);
  const std::vector<doc::ByteRange> ranges = doc::story_paragraph_ranges(story);
  ASSERT_GT(ranges.size(), 5u);
  struct Case {
    std::string name;
    std::function<void(doc::Story&)> edit;
    std::size_t paragraph;
    bool variables;
  };
  auto typing = [](std::size_t at, std::string text) {
    return [at, text](doc::Story& s) { doc::insert_text_at(s, at, text); };
  };
  const std::vector<Case> cases = {
      {"a letter in the first paragraph", typing(3, "x"), 0, false},
      {"a letter at a paragraph's start", typing(ranges[2].first, "x"), 2, false},
      {"a letter before a paragraph's line feed", typing(ranges[4].second, "x"), 4, false},
      {"a letter at the story's end", typing(story.text.size(), "x"), ranges.size() - 1, false},
      {"a text variable", typing(ranges[5].first + 2, doc::marker_text(0xE100)), 5, true},
      {"a section marker made a text variable by its last bytes",
       [section](doc::Story& s) {
         s.text.replace(section + 1, 2, "\x84\x80");
       },
       3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Story now = story;
    c.edit(now);
    const std::optional<ResumePoint> point = find_resume_point(*was.result, *was.trail, now, *was.trail->slots);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->first, c.paragraph);
    EXPECT_EQ(point->has_variables, c.variables);
  }
}

// Texts are compared a block of bytes at a time: the first difference is
// found wherever it lies against the blocks, from either end.
TEST(IncrementalCompose, SharedBytesFromEitherEnd) {
  const std::string base(700, 'a');
  struct Case {
    std::size_t at;  // the byte that differs, from the compared end
    std::size_t limit;
    std::size_t want;
  } cases[] = {{0, 700, 0}, {1, 700, 1}, {255, 700, 255}, {256, 700, 256}, {257, 700, 257},
               {511, 700, 511}, {512, 700, 512}, {699, 700, 699}, {600, 300, 300}, {5, 3, 3}};
  for (const Case& c : cases) {
    for (bool from_end : {false, true}) {
      std::string other = base;
      other[from_end ? other.size() - 1 - c.at : c.at] = 'b';
      EXPECT_EQ(same_bytes(base, other, c.limit, from_end), c.want) << c.at << (from_end ? " from the end" : "");
    }
  }
  // Long texts: a difference in a long stretch, at its edges and past it.
  const std::string book(300'000, 'a');
  const std::size_t kStretch = 64 * 1024;
  for (std::size_t at : {std::size_t{0}, kStretch - 1, kStretch, kStretch + 1, 2 * kStretch + 300, book.size() - 1}) {
    for (bool from_end : {false, true}) {
      std::string other = book;
      other[from_end ? other.size() - 1 - at : at] = 'b';
      EXPECT_EQ(same_bytes(book, other, book.size(), from_end), at) << at << (from_end ? " from the end" : "");
      EXPECT_EQ(same_bytes(book, other, at / 2, from_end), at / 2) << at << " limited";
    }
  }
  // Texts of different lengths compare from their own ends.
  EXPECT_EQ(same_bytes("xx" + base, "y" + base, 701, true), 700u);
  EXPECT_EQ(same_bytes(base, base, 700, false), 700u);
  // Bytes known to agree are skipped; the comparison goes on past them and
  // never beyond the limit.
  struct Known {
    std::size_t at, known, limit, want;
  } known_cases[] = {{300, 0, 700, 300}, {300, 299, 700, 300}, {300, 300, 700, 300}, {600, 10, 700, 600},
                     {600, 500, 550, 550}, {600, 650, 550, 550}};
  for (const Known& c : known_cases) {
    for (bool from_end : {false, true}) {
      std::string other = base;
      other[from_end ? other.size() - 1 - c.at : c.at] = 'b';
      EXPECT_EQ(same_bytes(base, other, c.limit, from_end, c.known), c.want)
          << c.at << " known " << c.known << (from_end ? " from the end" : "");
    }
  }
}

// A resumed composition remembers what its text shares with the whole
// composition it settles into, so that the keystroke after one that stopped
// in view does not compare the text with that one's from the start again.
TEST(IncrementalCompose, ResumedTrailsKnowWhatTheyShareWithTheWholeComposition) {
  StoryPages pages(4);
  build_threaded(pages);
  const StoryId id(1);
  const TracedComposition whole = compose_story_traced(pages.d, id, {}, nullptr, nullptr, std::nullopt);
  ASSERT_TRUE(whole.trail);
  const std::size_t size = pages.d.stories.at(id)->text.size();
  const std::size_t at = doc::story_paragraph_ranges(*pages.d.stories.at(id))[2].first + 3;
  doc::Story& story = pages.d.stories[id].mut();
  ASSERT_NE(story.text[at], '#');
  ASSERT_NE(story.text[at - 1], '#');
  doc::insert_text_at(story, at, "#");
  doc::bump_rev(story);
  const TracedComposition now = compose_story_traced(pages.d, id, {}, &whole, &whole, story.frames.front());
  ASSERT_TRUE(now.resumed);
  ASSERT_TRUE(now.trail);
  EXPECT_EQ(now.trail->whole_story.lock(), whole.trail->story);
  EXPECT_EQ(now.trail->with_whole.start, at);
  EXPECT_EQ(now.trail->with_whole.end, size - at);
}

// A trail knows the whole composition's story by its address alone: once
// that composition goes, the story's text goes with it, however long the
// trails of the compositions resumed from it live.
TEST(IncrementalCompose, ATrailDoesNotKeepTheStoryItResumedFromAlive) {
  StoryPages pages(4);
  build_threaded(pages);
  const StoryId id(1);
  auto whole = std::make_unique<TracedComposition>(compose_story_traced(pages.d, id, {}, nullptr, nullptr, std::nullopt));
  ASSERT_TRUE(whole->trail);
  const std::weak_ptr<const doc::Story> first = whole->trail->story;
  const std::size_t at = doc::story_paragraph_ranges(*pages.d.stories.at(id))[2].first + 3;
  doc::Story& story = pages.d.stories[id].mut();  // a copy: the trail shares the first
  doc::insert_text_at(story, at, "#");
  doc::bump_rev(story);
  const TracedComposition now = compose_story_traced(pages.d, id, {}, whole.get(), whole.get(), std::nullopt);
  ASSERT_TRUE(now.resumed);
  ASSERT_TRUE(now.trail);
  EXPECT_EQ(now.trail->whole_story.lock(), first.lock());
  whole.reset();
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(now.trail->whole_story.lock(), nullptr);
}

// A typed character recomposes its own paragraph; the lines before and after
// it are taken over from the earlier composition with their glyphs shared,
// not copied, and read the same (story offsets moved by the typed byte).
TEST(IncrementalCompose, LinesTakenOverShareTheirGlyphs) {
  StoryPages pages(3);
  std::string text;
  for (int i = 0; i < 6; ++i) text += kSample + (i < 5 ? "\n" : "");
  pages.story(1, text, {pages.frame(0, {36, 36, 576, 756}), pages.frame(1, {36, 36, 576, 756}),
                        pages.frame(2, {36, 36, 576, 756})});
  CompositionCacheRef cache = make_composition_cache();
  const StoryId id(1);
  const ComposedStoryRef before = compose_story_cached(*cache, pages.d, id);

  // A space doubled in the third paragraph: its line breaks stay close.
  doc::Story& story = pages.d.stories[id].mut();
  const std::size_t third = story.text.find('\n', story.text.find('\n') + 1) + 1;
  const std::size_t at = story.text.find(' ', third + 20);
  ASSERT_LT(at, story.text.find('\n', third));
  doc::insert_text_at(story, at, " ");
  doc::bump_rev(story);
  const ComposedStoryRef now = compose_story_cached(*cache, pages.d, id);
  ASSERT_EQ(cache->resumed.load(), 1u);
  EXPECT_EQ(composition_difference(*now, compose_story(pages.d, id, {})), "");

  std::size_t shared = 0, lines = 0;
  ASSERT_EQ(now->frames.size(), before->frames.size());
  for (std::size_t f = 0; f < now->frames.size(); ++f) {
    const std::vector<ComposedLine>& was = before->frames[f].lines;
    const std::vector<ComposedLine>& is = now->frames[f].lines;
    for (std::size_t i = 0; i < is.size(); ++i) {
      if (is[i].paragraph == 2) continue;
      ++lines;
      SCOPED_TRACE(fmt::format("frame {} line {}", f, i));
      ASSERT_LT(i, was.size());
      const bool after = is[i].paragraph > 2;
      EXPECT_EQ(is[i].start, was[i].start + (after ? 1 : 0));
      if (!is[i].glyphs.shares(was[i].glyphs)) continue;
      ++shared;
      for (std::size_t g = 0; g < is[i].glyphs.size(); ++g)
        EXPECT_EQ(glyph_text_start(is[i], is[i].glyphs.unpack()[g]), glyph_text_start(was[i], was[i].glyphs.unpack()[g]) + (after ? 1 : 0));
    }
  }
  EXPECT_GT(lines, 100u);
  EXPECT_EQ(shared, lines);
}

// Words typed into the first paragraph add a line to it: every later line
// of the story moves down, and the paragraphs that still stand whole in
// one frame keep their lines, the same glyphs placed lower, where a cold
// composition sets them.
TEST(IncrementalCompose, ParagraphsPushedOnKeepTheirLines) {
  StoryPages pages(4);
  build_pages(pages);
  CompositionCacheRef cache = make_composition_cache();
  const StoryId id(1);
  const ComposedStoryRef before = compose_story_cached(*cache, pages.d, id);

  doc::Story& story = pages.d.stories[id].mut();
  const std::string words = " quire quire quire quire quire quire quire quire quire quire quire quire quire";
  doc::insert_text_at(story, story.text.find('\n'), words);
  doc::bump_rev(story);
  const ComposedStoryRef now = compose_story_cached(*cache, pages.d, id);
  ASSERT_EQ(cache->resumed.load(), 1u);
  EXPECT_EQ(composition_difference(*now, compose_story(pages.d, id, {})), "");
  ASSERT_EQ(before->frames.size(), now->frames.size());
  // Text of the first frame moved on to the second.
  EXPECT_LT(now->frames[0].text_end, before->frames[0].text_end + words.size());

  // The earlier lines by their text start, moved by the typed words.
  std::map<std::uint64_t, const ComposedLine*> was;
  for (const ComposedFrame& f : before->frames)
    for (const ComposedLine& line : f.lines) was[line.start + words.size()] = &line;
  std::size_t later = 0, kept = 0;
  for (std::size_t f = 1; f < now->frames.size(); ++f) {
    for (const ComposedLine& line : now->frames[f].lines) {
      ++later;
      auto it = was.find(line.start);
      if (it == was.end() || !line.glyphs.shares(it->second->glyphs)) continue;
      ++kept;
      EXPECT_NE(line.baseline, it->second->baseline) << "line at " << line.start << " did not move";
    }
  }
  EXPECT_GT(later, 40u);
  EXPECT_GT(kept, later / 2);
}

// A story through equal short frames on eight pages, justified and
// ragged paragraphs in turn: most paragraphs cross a frame's foot somewhere.
void build_equal_frames(StoryPages& p) {
  std::string text;
  for (int i = 0; i < 5; ++i) text += kSample + (i < 4 ? "\n" : "");
  std::vector<std::uint64_t> frames;
  for (std::size_t page = 0; page < 8; ++page) frames.push_back(p.frame(page, {36, 36, 576, 236}));
  p.story(1, text, frames);
  doc::Story& s = p.d.stories[StoryId(1)].mut();
  for (std::size_t i = 0; i < s.paras.size(); ++i)
    if (i % 2 == 1) s.paras.edit(i).para.align = doc::Align::kLeftJustified;
}

// The byte at which a paragraph of the story's composition crosses from
// frame `f` into the next, inside that paragraph's text.
std::size_t inside_paragraph_crossing(const ComposedStory& c, std::size_t f) {
  const std::vector<ComposedLine>& last = c.frames.at(f).lines;
  return static_cast<std::size_t>(last.back().start) + 3;
}

// The paragraph crossing from frame `f` into the next.
std::size_t crossing_paragraph(const ComposedStory& c, std::size_t f) { return c.frames.at(f).lines.back().paragraph; }

// Every other frame of the story, from the second on, `width` points wide.
void set_frame_widths(doc::Document& d, const doc::Story& story, double width) {
  for (std::size_t i = 1; i < d.spreads.size(); i += 2)
    for (doc::ItemRef& item : d.spreads.at(i).mut().items)
      if (std::find(story.frames.begin(), story.frames.end(), item->id.value) != story.frames.end())
        item.mut().path = geom::make_rect_path({36, 36}, {36 + width, 236});
}

// Edits one after another on one cache, each of which pushes or pulls the
// paragraphs after it across the frames' feet: every composition after an
// edit is the one a cold composition of the same text gives, the
// paragraphs pushed across a frame's foot keep the earlier lines that still
// fit above it, and those set again take the shaped form the composition
// before kept of them and its lines where they are set the same: after the
// paragraph was edited, restyled or its frames made narrower, those made
// since.
TEST(IncrementalCompose, ParagraphsPushedAcrossFrameFeetMatchColdComposition) {
  StoryPages pages(8);
  build_equal_frames(pages);
  CompositionCacheRef cache = make_composition_cache();
  const StoryId id(1);
  ComposedStoryRef before = compose_story_cached(*cache, pages.d, id);
  ASSERT_FALSE(before->overset);
  const std::string words = " quire quire quire quire quire quire quire quire quire quire quire quire";
  struct Edit {
    std::string name;
    std::function<void(doc::Story&, const ComposedStory&)> apply;
    bool resumes = true;  // the frames are the same, so the composition resumes
    bool takes = false;   // paragraphs after it are set from the shaped form kept before
  };
  // Words in the first paragraph that push every later paragraph on by a
  // line or two.
  auto push_on = [&](doc::Story& s, const ComposedStory&) { doc::insert_text_at(s, 40, words + words); };
  const std::vector<Edit> edits = {
      {"words typed add a line", [&](doc::Story& s, const ComposedStory&) { doc::insert_text_at(s, 40, words); }},
      {"more words typed at the same place",
       [&](doc::Story& s, const ComposedStory&) { doc::insert_text_at(s, 40, words); }},
      {"one letter typed", [](doc::Story& s, const ComposedStory&) { doc::insert_text_at(s, 60, "x"); }},
      {"words deleted remove a line",
       [&](doc::Story& s, const ComposedStory&) { doc::delete_story_range(s, 40, 40 + words.size()); }},
      {"a paragraph split",
       [](doc::Story& s, const ComposedStory&) { doc::insert_text_at(s, s.text.find(' ', 200), "\n"); }},
      {"two paragraphs joined",
       [](doc::Story& s, const ComposedStory&) {
         const std::size_t feed = s.text.find('\n');
         doc::delete_story_range(s, feed, feed + 1);
       }},
      {"words typed where a paragraph crosses a frame's foot",
       [&](doc::Story& s, const ComposedStory& c) { doc::insert_text_at(s, inside_paragraph_crossing(c, 2), words); }},
      {"words that push the edited paragraph across the foot again", push_on, true, true},
      {"larger type inside a paragraph crossing a frame's foot",
       [](doc::Story& s, const ComposedStory& c) {
         const std::size_t at = inside_paragraph_crossing(c, 3), end = doc::normalize_offset(s.text, at + 30);
         doc::split_char_run_at(s, at);
         doc::split_char_run_at(s, end);
         std::size_t run_start = 0;
         for (doc::CharRun& r : s.chars) {
           if (run_start >= at && run_start + r.len <= end) r.format.mut().over.size = 14.0;
           run_start += r.len;
         }
       }},
      {"words that push the restyled paragraph on", push_on, true, true},
      {"the paragraph style of a paragraph crossing a frame's foot changed",
       [](doc::Story& s, const ComposedStory& c) { s.paras.edit(crossing_paragraph(c, 4)).chars.size = 13.0; }},
      {"words that push the changed paragraph on", push_on, true, true},
      {"every other frame made narrower",
       [&](doc::Story& s, const ComposedStory&) { set_frame_widths(pages.d, s, 480); }, false},
      {"words that push the paragraphs on between frames of two widths", push_on, true, true},
      {"space before a paragraph moves the frame breaks",
       [](doc::Story& s, const ComposedStory&) { s.paras.edit(1).para.space_before = 30.0; }},
      {"words typed at the very end",
       [&](doc::Story& s, const ComposedStory&) { doc::insert_text_at(s, s.text.size(), words); }},
      {"text pasted until it runs out of frames",
       [](doc::Story& s, const ComposedStory&) { doc::insert_text_at(s, 100, kSample.substr(0, 900)); }},
      {"words typed while it is overset",
       [&](doc::Story& s, const ComposedStory&) { doc::insert_text_at(s, 20, words); }},
  };
  std::size_t kept_heads = 0, taken = 0;
  std::uint64_t resumed = 0;
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    doc::Story& story = pages.d.stories[id].mut();
    edit.apply(story, *before);
    doc::bump_rev(story);
    const ComposedStoryRef now = compose_story_cached(*cache, pages.d, id);
    resumed += edit.resumes;
    EXPECT_EQ(cache->resumed.load(), resumed);
    {
      std::lock_guard lock(cache->stories_lock);
      const std::shared_ptr<const CompositionTrail>& trail = cache->stories.at(StoryMapKey{id.value, {}}).trail;
      ASSERT_TRUE(trail && trail->prepared);
      taken += trail->prepared->taken;
      if (edit.takes) {
        EXPECT_GT(trail->prepared->taken, 0u);
      }
    }
    const ComposedStory cold = compose_story(pages.d, id, {});
    const std::string d = composition_difference(*now, cold);
    EXPECT_TRUE(d.empty()) << d;
    if (!d.empty()) break;
    // A paragraph that now crosses from a frame into the next and starts
    // below the top of the first, and whose first lines were there before.
    for (std::size_t f = 0; f + 1 < now->frames.size(); ++f) {
      const std::vector<ComposedLine>& lines = now->frames[f].lines;
      const std::vector<ComposedLine>& next = now->frames[f + 1].lines;
      if (lines.empty() || next.empty() || lines.back().paragraph != next.front().paragraph ||
          lines.front().paragraph == lines.back().paragraph)
        continue;
      const std::vector<ComposedLine>& was = before->frames[f].lines;
      for (const ComposedLine& w : was)
        if (lines.back().glyphs.shares(w.glyphs) && w.baseline != lines.back().baseline) ++kept_heads;
    }
    before = now;
  }
  EXPECT_GT(kept_heads, 3u);
  EXPECT_GT(taken, 10u);
}

}  // namespace
// A resumed composition takes the paragraphs of the text before and
// searches only the changed bytes for line feeds: the ranges are those of
// the whole text searched, for line feeds added, removed and moved, at
// either end and with the agreement known only in part.
// Typing that pushed a paragraph newly across a frame's foot, read in view
// (the composition stops after that frame, and the whole one the tail is
// taken from is older): the next keystroke takes that paragraph's shaped
// form from the composition it resumes from instead of shaping it again,
// and composes what a cold composition gives.
TEST(IncrementalCompose, AParagraphPushedAcrossAFootInViewIsShapedOnce) {
  // Short paragraphs, as a book's: each fits in a frame, so the one pushed
  // across the first frame's foot crossed none before.
  StoryPages pages(8);
  std::string text;
  for (int p = 0; p < 60; ++p) {
    if (p > 0) text += '\n';
    for (int w = 0; w < 18 + (p * 7) % 23; ++w) text += w == 0 ? "Quire" : " quire";
  }
  std::vector<std::uint64_t> frames;
  for (std::size_t page = 0; page < 8; ++page) frames.push_back(pages.frame(page, {36, 36, 576, 236}));
  pages.story(1, text, frames);
  CompositionCacheRef cache = make_composition_cache();
  const StoryId id(1);
  const ComposedStoryRef whole = compose_story_cached(*cache, pages.d, id);
  const std::uint64_t first_frame = pages.d.stories.at(id)->frames.front();
  // Words in the first paragraph until another paragraph crosses the first
  // frame's foot.
  std::string words;
  for (int n = 0; n < 40; ++n) {
    words += " quire";
    doc::Document probe = pages.d;
    doc::insert_text_at(probe.stories[id].mut(), 40, words);
    const ComposedStory cold = compose_story(probe, id, {});
    const std::size_t crossing = crossing_paragraph(cold, 0);
    if (crossing != crossing_paragraph(*whole, 0) && cold.frames[1].lines.front().paragraph == crossing) break;
  }
  doc::Story& story = pages.d.stories[id].mut();
  doc::insert_text_at(story, 40, words);
  doc::bump_rev(story);
  ASSERT_TRUE(compose_story_through(*cache, pages.d, id, first_frame)->partial);
  doc::Story& typed = pages.d.stories[id].mut();
  doc::insert_text_at(typed, 45, "x");
  doc::bump_rev(typed);
  const ComposedStoryRef now = compose_story_through(*cache, pages.d, id, first_frame);
  ASSERT_TRUE(now->partial);
  {
    std::lock_guard lock(cache->stories_lock);
    const std::shared_ptr<const CompositionTrail>& trail = cache->stories.at(StoryMapKey{id.value, {}}).trail;
    ASSERT_TRUE(trail && trail->prepared);
    EXPECT_GT(trail->prepared->taken, 0u);
  }
  const ComposedStory cold = compose_story(pages.d, id, {});
  const std::string d = composition_difference(*now, first_frames(cold, now->frames.size()));
  EXPECT_TRUE(d.empty()) << d;
  const std::string rest = composition_difference(*compose_story_cached(*cache, pages.d, id), cold);
  EXPECT_TRUE(rest.empty()) << rest;
}

TEST(IncrementalCompose, ParagraphRangesFollowTheChangedBytes) {
  struct Case {
    std::string name, was, now;
  };
  const std::string text = "First paragraph\nSecond one\n\nFourth, after an empty one\nLast";
  const std::vector<Case> cases = {
      {"a letter typed", text, "First paragraph\nSecond xone\n\nFourth, after an empty one\nLast"},
      {"a paragraph made", text, "First paragraph\nSecond\n one\n\nFourth, after an empty one\nLast"},
      {"two paragraphs joined", text, "First paragraphSecond one\n\nFourth, after an empty one\nLast"},
      {"a line feed at the start", text, "\n" + text},
      {"a line feed at the end", text, text + "\n"},
      {"the last paragraph gone", text, "First paragraph\nSecond one\n\nFourth, after an empty one"},
      {"everything gone", text, ""},
      {"out of nothing", "", text},
      {"the same text", text, text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Story was, now;
    was.text = c.was;
    now.text = c.now;
    const std::size_t common = std::min(c.was.size(), c.now.size());
    const std::size_t start = same_bytes(c.was, c.now, common, false);
    const std::size_t end = same_bytes(c.was, c.now, common - start, true);
    const std::vector<doc::ByteRange> want = doc::story_paragraph_ranges(now);
    for (const TextAgreement known : {TextAgreement{start, end}, TextAgreement{start / 2, end / 3}, TextAgreement{}})
      EXPECT_EQ(paragraph_ranges_from(ParagraphRanges(doc::story_paragraph_ranges(was)), was.text, now.text, known).vec(),
                want)
          << "agreeing over " << known.start << " and " << known.end;
  }
}

// A book's paragraph ranges are taken over in chunks with the move of each
// edit added: a seeded run of keystrokes, line feeds typed and deleted and
// spans cut across paragraphs of a text of some thousand paragraphs, each
// list made from the one before (so that moves add up, and the chunks line
// up or not), reads as the ranges found afresh.
TEST(IncrementalCompose, ParagraphRangesTakenOverInChunksReadAsFoundAfresh) {
  const std::uint64_t seed = 0xB00C5;
  std::mt19937_64 rng(seed);
  std::string text;
  for (int p = 0; p < 1200; ++p) text += (p % 7 == 3 ? std::string() : "Paragraph " + std::to_string(p)) + "\n";
  text += "The end";
  auto afresh = [](const std::string& t) {
    doc::Story s;
    s.text = t;
    return doc::story_paragraph_ranges(s);
  };
  ParagraphRanges ranges{afresh(text)};
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
    std::string now = text;
    const std::size_t at = rng() % (now.size() + 1);
    switch (rng() % 4) {
      case 0: now.insert(at, "x"); break;
      case 1: now.insert(at, "\n"); break;
      case 2: now.erase(at, std::min<std::size_t>(1, now.size() - at)); break;
      default: now.erase(at, std::min<std::size_t>(rng() % 600, now.size() - at)); break;
    }
    const std::size_t common = std::min(text.size(), now.size());
    const std::size_t start = same_bytes(text, now, common, false);
    const std::size_t end = same_bytes(text, now, common - start, true);
    ParagraphRanges next =
        paragraph_ranges_from(ranges, doc::PieceText(text), doc::PieceText(now), TextAgreement{start, end});
    ASSERT_EQ(next.vec(), afresh(now));
    ranges = std::move(next);
    text = std::move(now);
  }
}

// The paragraph starts a composition hands on are shared in chunks: a
// seeded run of the edits a composer makes (starts pushed and edited, cut
// back on a rollback, taken over from another list, moved or not) reads as
// plain lists do, and a copy keeps what it held when the other is edited.
TEST(IncrementalCompose, ParagraphStartsSharedInChunksReadAsPlainLists) {
  const std::uint64_t seed = 0x57A27;
  std::mt19937_64 rng(seed);
  auto start = [&rng](std::size_t row) {
    ParagraphStart s;
    s.frame = rng() % 50;
    s.lines = rng() % 1000;
    s.row_start.paragraph = row;
    return s;
  };
  auto same = [](const StartList& list, const std::vector<ParagraphStart>& plain) {
    if (list.size() != plain.size()) return false;
    for (std::size_t i = 0; i < plain.size(); ++i)
      if (list[i].frame != plain[i].frame || list[i].lines != plain[i].lines ||
          list[i].row_start.paragraph != plain[i].row_start.paragraph)
        return false;
    return true;
  };
  const std::size_t kChunk = StartList::kChunk;
  StartList list, other;
  std::vector<ParagraphStart> plain, other_plain;
  for (std::size_t i = 0; i < 3 * kChunk + 17; ++i) {
    other.push_back(start(i));
    other_plain.push_back(other[i]);
  }
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(fmt::format("seed {:#x} step {}", seed, step));
    const StartList kept = list;
    const std::vector<ParagraphStart> kept_plain = plain;
    switch (rng() % 6) {
      case 0:
      case 1:
        plain.push_back(start(plain.size()));
        list.push_back(plain.back());
        break;
      case 2:
        if (!plain.empty()) {
          const std::size_t i = rng() % plain.size();
          plain[i].lines = list.mut(i).lines = rng() % 1000;
        }
        break;
      case 3: {
        // Cut back at, inside or past a chunk's end, grown with empty starts.
        const std::size_t n = std::min<std::size_t>(rng() % (plain.size() + 3), plain.size() + 2);
        plain.resize(n);
        list.resize(n);
        break;
      }
      case 4: {
        const std::size_t n = rng() % (other_plain.size() + 1);
        plain.assign(other_plain.begin(), other_plain.begin() + static_cast<std::ptrdiff_t>(n));
        list.assign_prefix(other, n);
        break;
      }
      default: {
        // The tail of the other list after the starts kept: in step with
        // them (shared) or moved by paragraphs added or removed.
        const std::int64_t shift = rng() % 2 ? 0 : static_cast<std::int64_t>(rng() % 5) - 2;
        const auto first = static_cast<std::int64_t>(plain.size()) - shift;
        if (first < 0 || first > static_cast<std::int64_t>(other_plain.size())) break;
        const auto from = static_cast<std::size_t>(first);
        for (std::size_t i = from; i < other_plain.size(); ++i) {
          ParagraphStart s = other_plain[i];
          if (s.row_start.paragraph >= from) s.row_start.paragraph += static_cast<std::size_t>(shift);
          plain.push_back(s);
        }
        list.append_moved(other, from, shift);
        break;
      }
    }
    ASSERT_TRUE(same(list, plain));
    ASSERT_TRUE(same(kept, kept_plain)) << "a copy changed with the list it was copied from";
    ASSERT_TRUE(same(other, other_plain)) << "the list taken from changed";
  }
}

}  // namespace qw::compose
