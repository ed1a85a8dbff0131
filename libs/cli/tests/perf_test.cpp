/*
 * Checks the parts of the performance command one by one: reading the machine's load, the verdict,
 * the options, the printed table and the median, then the documents that are built to be measured.
 * Most of the small tests are tables of cases run through one function. The document tests build
 * from a set of options and count what came out, and the longest one drives a built book through
 * an engine that shares its composition cache with the test. The bench options at the end are
 * checked by running the whole program.
 */
#include <gtest/gtest.h>

#include "cli_test_support.hpp"
#include "qw/cli/perf.hpp"
#include "qw/commands/registry.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/piece_text.hpp"
#include "qw/engine/execute.hpp"

namespace qw::cli {
namespace {

// The load is the first number found in the text, with or without braces or words before it; text
// without a number gives nullopt, not 0.
TEST(PerfLoad, LoadTextParsing) {
  struct Case {
    const char* text;
    std::optional<double> load;
  };
  // The last row puts a no-break space and an em space around the number, so splitting at ASCII
  // blanks alone would not find 3.25.
  const Case cases[] = {
      {"0.52 0.48 0.40 1/523 12345\n", 0.52},
      {"{ 1.52 1.20 0.98 }\n", 1.52},
      {"{1.52 1.20 0.98}", 1.52},
      {"x 2.5", 2.5},
      {"", std::nullopt},
      {"no numbers here", std::nullopt},
      {"{ }", std::nullopt},
      {"\u00a0 3.25\u2003", 3.25},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_load_average(c.text), c.load) << c.text;
}

TEST(PerfLoad, BusyAboveThreeQuartersOfTheCores) {
  // The limit is 0.75 times the cores and must be exceeded: with 8 cores it is 6.0, so 6.01 is
  // busy and 6.0 is not. An unknown load counts as idle.
  EXPECT_TRUE(machine_is_busy(6.01, 8));
  EXPECT_FALSE(machine_is_busy(6.0, 8));
  EXPECT_FALSE(machine_is_busy(std::nullopt, 1));
  EXPECT_TRUE(machine_is_busy(0.8, 1));
}

TEST(PerfVerdict, StrictFailsOnlyOnAnIdleMachine) {
  struct Case {
    std::size_t over;
    bool strict, busy;
    bool fails;
  };
  // Failure needs three things together: a budget exceeded, strict mode and a machine that is not
  // busy. The third row alone has them all.
  const Case cases[] = {
      {0, true, false, false}, {2, false, false, false}, {2, true, false, true},
      {2, true, true, false},  {0, false, true, false},
  };
  for (const Case& c : cases) {
    Outcome o = perf_verdict(c.over, c.strict, c.busy);
    EXPECT_EQ(!o, c.fails) << c.over << c.strict << c.busy;
    if (!o) {
      // The 2 is literal because the only failing row has two budgets over; a failing row with
      // another count would need its own text.
      EXPECT_EQ(o.error(), "2 budget(s) exceeded");
    }
  }
}

TEST(PerfOptions, ValuesAndErrors) {
  // A repeated option keeps its last value, so --pages ends as 9. A leading plus and a zero are
  // both accepted, and --frames, not given here, keeps its default of 10.
  auto parsed = parse_perf_options(std::vector<std::string>{"--pages", "+7", "--runs", "0", "--strict", "--chars", "0",
                                                            "--pages", "9"});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->pages, 9u);
  EXPECT_EQ(parsed->runs, 0u);
  EXPECT_EQ(parsed->chars, 0u);
  EXPECT_EQ(parsed->frames, 10u);
  EXPECT_TRUE(parsed->strict);

  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The twenty-digit number is above the 64-bit maximum and is refused like text that is no
  // number. A value joined with `=` is not split off, so the whole argument is reported as
  // unknown.
  const Case cases[] = {
      {{"--pages"}, "--pages needs a number"},
      {{"--pages", "-3"}, "--pages needs a number"},
      {{"--pages", "+"}, "--pages needs a number"},
      {{"--runs", "99999999999999999999"}, "--runs needs a number"},
      {{"--fast"}, "unknown perf option `--fast`"},
      {{"--runs=5"}, "unknown perf option `--runs=5`"},
  };
  for (const Case& c : cases) {
    auto r = parse_perf_options(c.args);
    ASSERT_FALSE(r) << c.error;
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST(PerfTable, RowsStatusAndSummary) {
  // Fields in order: name, whether there is a budget, budget, measured time, processor time.
  // Measured 16 against a budget of 16 is still ok, since only a greater time is over; the last
  // row leaves its processor time at 0.
  std::vector<ScenarioResult> rows = {
      {"equal is fine", true, 16, 16, 12.5},
      {"too slow", true, 8, 8.5, 20},
      {"no budget", false, 0, 3.14159},
  };
  Console console;
  console.out = std::tmpfile();
  print_budget_table(console, rows, false);
  std::string text = testing::read_all(console.out);
  std::fclose(console.out);
  // Names are padded to 60 columns; "equal is fine" has 13 letters and spaces, so 47 blanks follow
  // it. The 52 and 51 below come from the shorter names in the same way.
  std::string pad(60 - 13, ' ');
  EXPECT_EQ(text, "\n  " + std::string(60, ' ') + "    measured    processor     budget\n"
                  "  equal is fine" + pad + "    16.00 ms     12.50 ms      16 ms  ok\n"
                  "  too slow" + std::string(52, ' ') + "     8.50 ms     20.00 ms       8 ms  OVER\n"
                  "  no budget" + std::string(51, ' ') + "     3.14 ms      0.00 ms       \u2014     \n"
                  "1 budget(s) exceeded\n");

  // A fresh file for the second table, so that the text read back holds only the output made with
  // the busy flag set.
  console.out = std::tmpfile();
  print_budget_table(console, rows, true);
  text = testing::read_all(console.out);
  std::fclose(console.out);
  EXPECT_TRUE(text.ends_with("1 over budget, but the machine is busy: re-run when idle.\n"));
  // The row without a budget is not counted, although its 3.14 ms is above the 0 in its budget
  // field.
  EXPECT_EQ(count_over_budget(rows), 1u);
}

TEST(PerfScenarios, MedianIsTheMiddleOfTheSortedRuns) {
  // The result is the element at index size / 2 after sorting, and an even count is not averaged:
  // {3, 1} sorts to 1, 3 and index 1 gives 3.
  EXPECT_EQ(median_of_runs({5}), 5);
  EXPECT_EQ(median_of_runs({3, 1}), 3);
  EXPECT_EQ(median_of_runs({9, 1, 5}), 5);
  EXPECT_EQ(median_of_runs({7, 1, 5, 3, 2, 6, 4}), 4);
}

TEST(PerfScenarios, KeystrokesKeepTheRunLengthsWhole) {
  doc::Story story;
  // Six bytes, since the accented letter takes two. The middle, byte 3, falls just after it, so
  // the first x goes there; with seven bytes the middle is still 3 and the second x goes before
  // the first.
  story.text = "h\u00e9llo";
  story.chars = {doc::CharRun{0}, doc::CharRun{6}};
  type_perf_keystroke(story, 0);
  EXPECT_EQ(story.text, "h\u00e9xllo");
  type_perf_keystroke(story, 1);
  EXPECT_EQ(story.text, "h\u00e9xxllo");
  // Both letters belong to the run that covers the middle: the empty run stays at 0 and the other
  // grows from 6 to 8, so the lengths still add up to the text size. Each keystroke raises the
  // revision once.
  EXPECT_EQ(story.chars[0].len, 0u);
  EXPECT_EQ(story.chars[1].len, 8u);
  EXPECT_EQ(story.rev, 2u);

  // The middle byte inside a character: the letter goes before it.
  doc::Story accent;
  accent.text = "\u00e9";
  accent.chars = {doc::CharRun{2}};
  type_perf_keystroke(accent, 0);
  EXPECT_EQ(accent.text, "x\u00e9");

  // An empty story: its only run takes the letter.
  doc::Story empty;
  empty.chars = {doc::CharRun{0}};
  type_perf_keystroke(empty, 5);
  EXPECT_EQ(empty.text, "x");
  EXPECT_EQ(empty.chars[0].len, 1u);
}

// Counts items over all spreads by the kind of their content: graphics when `graphic` is true,
// text frames otherwise. An item with neither content is counted in neither call.
std::size_t count_items(const doc::Document& d, bool graphic) {
  std::size_t n = 0;
  for (const auto& spread : d.spreads)
    for (const auto& item : spread->items) n += graphic ? item->content.graphic() != nullptr : item->content.text() != nullptr;
  return n;
}

TEST(PerfDocument, ShapeOfTheSyntheticDocument) {
  PerfOptions options;
  options.pages = 6;
  options.frames = 20;  // 120 frames: three threaded runs of at most 50
  options.chars = 30000;
  options.images = 13;
  auto a = build_synthetic_document(options);
  ASSERT_TRUE(a) << a.error();
  auto b = build_synthetic_document(options);
  ASSERT_TRUE(b);
  b->created = a->created;  // the clock at the time of the build
  b->modified = a->modified;
  EXPECT_EQ(*a, *b);  // the same options give the same document, text included
  std::size_t pages = 0;
  for (const auto& s : a->spreads) pages += s->pages.size();
  EXPECT_EQ(pages, 6u);
  EXPECT_EQ(a->stories.size(), 3u);
  EXPECT_EQ(a->assets.size(), 25u);
  EXPECT_EQ(count_items(*a, true), 13u);
  EXPECT_EQ(count_items(*a, false), 120u);
  for (const auto& [id, story] : a->stories) {
    // The 30000 characters are shared among three stories, so each holds at least 10000 bytes. The
    // bound is a minimum because a story ends at a space or a paragraph end, not at an exact
    // count.
    EXPECT_GE(story->text.size(), 10000u);
    EXPECT_TRUE(story->text.ends_with(" ") || story->text.ends_with(".\n"));
    // The cast matters: std::isupper is undefined for negative values, which a plain char can
    // hold.
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(story->text[0])));
  }
  // Gradient bands are recognized by the name of their fill swatch; there is one for each of the 6
  // pages.
  std::size_t bands = 0;
  for (const auto& s : a->spreads)
    for (const auto& item : s->items) bands += item->fill->swatch == "Perf Gradient";
  EXPECT_EQ(bands, 6u);
}

TEST(PerfDocument, ZeroCountsStillBuild) {
  PerfOptions options;
  options.pages = 0;
  options.frames = 0;
  options.chars = 0;
  options.images = 0;
  auto d = build_synthetic_document(options);
  ASSERT_TRUE(d) << d.error();
  // A frame count of 0 is raised to one, while characters and images really stay at zero. The 25
  // assets do not depend on the number of images: 13 images above gave 25 too.
  EXPECT_EQ(count_items(*d, false), 1u);
  EXPECT_EQ(count_items(*d, true), 0u);
  EXPECT_EQ(d->assets.size(), 25u);
  for (const auto& [id, story] : d->stories) EXPECT_EQ(story->text, "");
}

// The header names what was built: no pages or frames still build one of
// each, with its band.
TEST(PerfDocument, HeaderCountsWhatWasBuilt) {
  struct Case {
    std::uint64_t pages, frames, chars, images;
    const char* header;
  };
  // Frames are given per page but printed as a total, 3 x 4 = 12. Characters are printed in
  // thousands and cut, not rounded up, so 2500 shows as 2k; the build time of 12.4 ms shows as 12.
  const Case cases[] = {
      {0, 0, 0, 0,
       "Omvex Rodove performance budgets \u2014 synthetic: 1 pages, 1 text frames in 1 threaded stories, 0k chars, "
       "0 images (25 assets), 1 gradients (built in 12 ms)\n"},
      {3, 4, 2500, 2,
       "Omvex Rodove performance budgets \u2014 synthetic: 3 pages, 12 text frames in 1 threaded stories, 2k chars, "
       "2 images (25 assets), 3 gradients (built in 12 ms)\n"},
  };
  for (const Case& c : cases) {
    PerfOptions options;
    options.pages = c.pages;
    options.frames = c.frames;
    options.chars = c.chars;
    options.images = c.images;
    auto d = build_synthetic_document(options);
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(perf_header_line(options, *d, 12.4), c.header) << c.pages << " pages";
  }
}

// The typing row's book: one story through a frame on each page, in page
// order, all of its text set (a book whose text overflowed would time a
// keystroke in text that is never laid out).
TEST(PerfDocument, OneStoryBookFlowsThroughEveryPageAndFits) {
  auto d = build_one_story_book(12, 4500);
  ASSERT_TRUE(d) << d.error();
  ASSERT_EQ(d->stories.size(), 1u);
  const doc::Story& story = *d->stories.begin()->second;
  EXPECT_GE(story.text.size(), 12u * 4500);
  // Ids are gathered in spread and item order. Comparing the whole list with the story's own chain
  // checks the order and also that no text frame stands outside it.
  std::vector<std::uint64_t> frames;
  for (const auto& spread : d->spreads)
    for (const auto& item : spread->items)
      if (item->content.text()) frames.push_back(item->id.value);
  EXPECT_EQ(doc::total_pages(*d), 12u);
  EXPECT_EQ(story.frames, frames);
  compose::CompositionCacheRef cache = compose_all_stories_cold(*d, 1);
  const compose::ComposedStoryRef composed = compose::compose_story_cached(*cache, *d, d->stories.begin()->first);
  EXPECT_FALSE(composed->overset);
  EXPECT_EQ(composed->frames.size(), 12u);
}

// Keys typed, deleted and undone in the middle of the book, each followed
// by the composition of the spread in view as the desktop draws it, read
// the bytes at the caret and the pieces they change: none joins the
// story's whole text into one string.
TEST(PerfDocument, KeysInTheOneStoryBookJoinNoWholeText) {
  auto built = build_one_story_book(60, 4700);
  ASSERT_TRUE(built) << built.error();
  const StoryId id = built->stories.begin()->first;
  // Precondition for the join count below: only a text split into several pieces can show whether
  // something joined them.
  ASSERT_GE(built->stories.begin()->second->text.piece_count(), 3u);
  const std::size_t at = built->stories.begin()->second->text.size() / 2;
  compose::CompositionCacheRef cache = compose_all_stories_cold(*built, 1);
  const compose::ComposedStoryRef cold = compose::compose_story_cached(*cache, *built, id);
  // The view is the frame after the one holding the caret. With frames ending at 100, 200 and 300
  // and the caret at 150, the loop stops at the second frame and takes the third. The last frame
  // is the fallback, and the bound i + 1 < size keeps the look ahead inside the list.
  std::uint64_t view = cold->frames.back().frame_id;
  for (std::size_t i = 0; i + 1 < cold->frames.size(); ++i)
    if (cold->frames[i].text_end > at) {
      view = cold->frames[i + 1].frame_id;
      break;
    }
  engine::Engine engine = commands::make_engine();
  // The engine gets the cache that already holds the cold composition, so commands and the
  // compositions below work on the same one.
  engine.composition_cache = cache;
  // The document moves into the slot here, so the story id, caret and view had to be read before.
  // From now on it is reached through engine.slots[0].
  engine::add_document_slot(engine, engine::make_document_slot(std::move(*built), std::nullopt));
  // Anchor and focus at the same offset make a bare caret, the place where the first key acts.
  ASSERT_TRUE(engine::execute_command(engine, "text.select",
                                      json::Value::object({{"story", id.value}, {"anchor", at}, {"focus", at}})));
  struct Key {
    std::string_view command;
    json::Value params;
  };
  // The order matters: the plain delete after "\n" takes the new paragraph out again, and undo and
  // redo then act on the edits made just before them.
  const Key keys[] = {
      {"text.insert", json::Value::object({{"text", "x"}, {"raw", true}})},
      {"text.insert", json::Value::object({{"text", " "}, {"raw", true}})},
      {"text.insert", json::Value::object({{"text", "word"}, {"raw", true}})},
      {"text.delete", json::Value::empty_object()},
      {"text.delete", json::Value::object({{"forward", true}})},
      {"text.delete", json::Value::object({{"word", true}})},
      {"text.delete", json::Value::object({{"forward", true}, {"word", true}})},
      {"text.insert", json::Value::object({{"text", "\n"}, {"raw", true}})},
      {"text.delete", json::Value::empty_object()},
      {"edit.undo", json::Value::empty_object()},
      {"edit.redo", json::Value::empty_object()},
  };
  // Read after the setup, so that joins made while building, composing or selecting do not count
  // against the keys.
  const std::uint64_t joins = doc::piece_text_joins();
  // Later rounds type into text that the earlier ones have already edited, so the pieces are no
  // longer as they were built.
  for (int round = 0; round < 3; ++round)
    for (const Key& key : keys) {
      SCOPED_TRACE(::testing::Message() << "round " << round << ", key " << (&key - keys) << ": " << key.command);
      auto r = engine::execute_command(engine, key.command, key.params);
      ASSERT_TRUE(r) << r.error().display();
      (void)compose::compose_story_through(*cache, *engine.slots[0].document, id, view);
      // Checked after both the command and the composition, so a join in either one fails under
      // the trace of the key that caused it.
      EXPECT_EQ(doc::piece_text_joins(), joins);
    }
}

}  // namespace
}  // namespace qw::cli

namespace qw::cli {
namespace {

TEST(BenchOptions, ErrorsBeforeAnythingIsPrinted) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The first argument after `bench` must be the file: an option standing there is refused by
  // name, even with a file behind it. Option errors come before the file is read, so the names
  // need not exist.
  const Case cases[] = {
      {{"bench"}, "usage: omlayout-cli bench FILE [--runs N]"},
      {{"bench", "a.quirewright", "b.quirewright"}, "unknown bench option `b.quirewright`"},
      {{"bench", "a.quirewright", "--runs"}, "--runs needs a number"},
      {{"bench", "a.quirewright", "--runs", "-1"}, "--runs needs a number"},
      {{"bench", "--fast", "a.quirewright"}, "unknown bench option `--fast`"},
  };
  for (const Case& c : cases) {
    auto r = testing::run_program(c.args);
    EXPECT_EQ(r.status, 1) << c.error;
    EXPECT_EQ(r.out, "") << c.error;
    EXPECT_EQ(r.err, "omlayout-cli: " + c.error + "\n");
  }
}

}  // namespace
}  // namespace qw::cli
