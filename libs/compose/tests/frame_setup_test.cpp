#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame_setup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"

namespace qw::compose {
namespace {

FrameSlot two_column_slot(bool vertical) {
  FrameSlot s;
  s.options.columns = 2;
  s.options.gutter = 10;
  s.content_min = {0, 0};
  s.content_max = {210, 100};
  s.vertical = vertical;
  s.frame_id = vertical ? 8 : 7;
  return s;
}

TEST(FrameSetup, ColumnOrderAndEmptyFrames) {
  const std::vector<FrameSlot> slots = {two_column_slot(false), two_column_slot(true)};
  doc::Story story;
  const std::vector<std::vector<Box>> ltr = frame_columns_in_order(slots, story);
  ASSERT_EQ(ltr.size(), 2u);
  ASSERT_EQ(ltr[0].size(), 2u);
  EXPECT_EQ(ltr[0][0].x0, 0);
  EXPECT_EQ(ltr[0][1].x0, 110);

  story.direction = doc::TextDirection::kRightToLeft;
  const std::vector<std::vector<Box>> rtl = frame_columns_in_order(slots, story);
  EXPECT_EQ(rtl[0][0].x0, 110);  // the right column fills first
  EXPECT_EQ(rtl[1][0].x0, 0);    // but not in a vertical frame

  const auto chain = std::make_shared<const std::vector<std::vector<Box>>>(rtl);
  std::vector<ComposedFrame> frames = new_composed_frames(slots, chain);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].columns, rtl[0]);
  EXPECT_EQ(frames[0].frame_id, 7u);
  EXPECT_FALSE(frames[0].vertical);
  EXPECT_TRUE(frames[1].vertical);
  EXPECT_TRUE(frames[1].lines.empty());
  EXPECT_EQ(new_composed_frames(slots, nullptr).at(1).columns.size(), 0u);

  // The frames read the chain's lists; a frame's columns edited, or a
  // copy's, are its own, and the chain and the other copies keep theirs.
  EXPECT_EQ(frames[1].columns.data(), (*chain)[1].data());
  ComposedFrame copy = frames[0];
  copy.columns.mut()[0].x0 = 55;
  frames[1].columns.push_back(Box{1, 2, 3, 4});
  EXPECT_EQ(copy.columns[0].x0, 55);
  EXPECT_EQ(frames[0].columns, rtl[0]);
  EXPECT_EQ((*chain)[0], rtl[0]);
  EXPECT_EQ((*chain)[1], rtl[1]);
  ASSERT_EQ(frames[1].columns.size(), rtl[1].size() + 1);
  ComposedFrame second = copy;
  second.columns.mut()[0].x1 = 66;
  EXPECT_EQ(copy.columns[0].x1, rtl[0][0].x1);
  EXPECT_EQ(second.columns[0].x0, 55);
}

doc::Story numbered_story(std::uint64_t id, std::string_view text, std::vector<std::optional<std::uint32_t>> start_at,
                          std::vector<bool> numbered) {
  doc::Story s = doc::new_story_with_text(id, text, {});
  for (std::size_t i = 0; i < s.paras.size(); ++i) {
    if (i < numbered.size() && numbered[i]) {
      s.paras.edit(i).para.list_type = doc::ListType::kNumbers;
      s.paras.edit(i).para.list_name = std::string("Steps");
    }
    if (i < start_at.size() && start_at[i]) s.paras.edit(i).para.start_at = start_at[i];
  }
  return s;
}

using Numbers = std::vector<std::optional<std::uint32_t>>;

TEST(ListNumbers, NamedListsCountedOverTheDocument) {
  doc::Document d = doc::new_document({});
  const doc::Story earlier = numbered_story(1, "a\nb\nc\nd", {}, {true, true, true, true});
  const doc::Story story =
      numbered_story(2, "one\ntwo\n\nthree\nplain\nfour", {std::nullopt, 5}, {true, true, true, true, false, true});
  d.stories[StoryId(1)] = doc::StoryRef(earlier);
  d.stories[StoryId(2)] = doc::StoryRef(story);

  // The empty numbered paragraph gets none and does not advance the count;
  // a paragraph outside the list does not restart a named list.
  EXPECT_EQ(named_list_numbers(d, story), (Numbers{1, 5, std::nullopt, 6, std::nullopt, 7}));

  d.settings.lists = {{"Steps", true}};
  EXPECT_EQ(named_list_numbers(d, story), (Numbers{5, 5, std::nullopt, 6, std::nullopt, 7}));
  // Repeated formats resolved once give the same numbers, also across an
  // empty paragraph and around one outside the list.
  const doc::Story runs = numbered_story(4, "p\nq\nr\n\ns\nt\nu", {}, {true, true, true, true, true, false, false});
  // Runs of paragraphs outside the list, passed over a run at a time,
  // before, between and after numbered ones.
  const doc::Story plain_runs =
      numbered_story(5, "a\nb\nc\nd\ne\nf\n\ng\nh", {}, {false, false, false, true, true, false, false, false, true});
  for (const doc::Story* s : {&story, &runs, &plain_runs}) {
    std::vector<bool> same(s->paras.size(), false);
    for (std::size_t i = 1; i < s->paras.size(); ++i) same[i] = s->paras[i] == s->paras[i - 1];
    Numbers repeated = named_list_numbers(d, *s, doc::story_paragraph_ranges(*s), same);
    repeated.resize(s->paras.size());  // it ends at the last numbered paragraph
    EXPECT_EQ(repeated, named_list_numbers(d, *s)) << s->id;
  }
  EXPECT_EQ(named_list_numbers(d, runs), (Numbers{1, 2, 3, std::nullopt, 4, std::nullopt, std::nullopt}));  // not in the document
  std::vector<bool> same(plain_runs.paras.size(), false);
  for (std::size_t i = 1; i < plain_runs.paras.size(); ++i) same[i] = plain_runs.paras[i] == plain_runs.paras[i - 1];
  EXPECT_EQ(named_list_numbers(d, plain_runs, doc::story_paragraph_ranges(plain_runs), same),
            (Numbers{std::nullopt, std::nullopt, std::nullopt, 1, 2, std::nullopt, std::nullopt, std::nullopt, 3}));

  // Counters carry over between calls of one composition.
  ListCounters counters;
  EXPECT_EQ(paragraph_list_numbers(d, story, 0, 1, counters), (Numbers{5}));
  EXPECT_EQ(paragraph_list_numbers(d, story, 3, 1, counters), (Numbers{6}));
  EXPECT_EQ(counters.at("Steps"), 6u);
  // Past the story's paragraphs: none.
  EXPECT_EQ(paragraph_list_numbers(d, story, 6, 2, counters), (Numbers{std::nullopt, std::nullopt}));

  // startAt 0 counts as 1; the counter stays at the largest number.
  ListCounters full{{"Steps", 4294967295u}};
  doc::Story edge = numbered_story(3, "x\ny\nz", {std::nullopt, std::nullopt, 0}, {true, true, true});
  EXPECT_EQ(paragraph_list_numbers(d, edge, 0, 3, full), (Numbers{4294967295u, 4294967295u, 1}));
}

TEST(LanguageRuns, OnlyRunsThatAreNotEnglish) {
  doc::Document d = doc::new_document({});
  doc::Story s = doc::new_story_with_text(1, "Hello ola xx yy\nnext", {});
  auto run = [](std::uint64_t len, std::optional<std::string> language) {
    doc::CharRun r;
    r.len = len;
    r.format.mut().over.language = std::move(language);
    return r;
  };
  s.chars = {run(6, "en-US"), run(4, "pt-BR"), run(3, "not a language!"), run(2, std::nullopt), run(5, "nb")};
  EXPECT_EQ(non_english_runs(d, s, 0, {0, 15}),
            (std::vector<LanguageSpan>{{6, 10, "pt-BR"}, {10, 13, "not a language!"}}));
  // A run overlapping the range is taken whole.
  EXPECT_EQ(non_english_runs(d, s, 0, {8, 9}), (std::vector<LanguageSpan>{{6, 10, "pt-BR"}}));
  EXPECT_EQ(non_english_runs(d, s, 1, {16, 20}), (std::vector<LanguageSpan>{{15, 20, "nb"}}));
  EXPECT_TRUE(non_english_runs(d, s, 5, {0, 20}).empty());
}

}  // namespace
}  // namespace qw::compose
