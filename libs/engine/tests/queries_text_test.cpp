/*
 * Checks the text side of the queries: deleting a range while changes are tracked, turning story
 * text into plain text, reading number lists from loosely typed JSON, and cutting runs and lines
 * out of larger lists. Ranges here are half-open and counted in characters of the story. The
 * expected values pin down which bad input is dropped and which is clamped, a difference that
 * callers can see in the length of the result.
 */
#include <gtest/gtest.h>

#include "doc_fixture.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/queries_records.hpp"
#include "qw/engine/queries_text.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::engine {
namespace {

// `inserted` and `deleted` are run indices counted from 0; the default SIZE_MAX matches no run, so
// runs({5, 5, 5}) marks nothing.
std::vector<doc::CharRun> runs(std::initializer_list<std::uint64_t> lengths, std::size_t inserted = SIZE_MAX,
                               std::size_t deleted = SIZE_MAX) {
  std::vector<doc::CharRun> out;
  std::size_t i = 0;
  for (auto len : lengths) {
    doc::CharRun r;
    r.len = len;
    if (i == inserted) r.format.mut().over.change = doc::ChangeMark::kInserted;
    if (i == deleted) r.format.mut().over.change = doc::ChangeMark::kDeleted;
    out.push_back(r);
    ++i;
  }
  return out;
}

// A tracked deletion removes tracked insertions outright and marks the rest
// deleted; the answer is the range's end less what was removed.
TEST(TrackedDeletion, RemovesInsertionsAndMarksTheRest) {
  struct Case {
    std::size_t start, end;
    // For 3..7 the plain "de" stays and is marked deleted while the inserted "fg" goes, so the
    // answer is 7 - 2 = 5. The reversed range 7..2 gives its start back.
    std::size_t answer;
    std::string text;
    std::vector<doc::ChangeMark> marks;  // of the runs left, in order
  };
  // "abcde" plain, "fgh" a tracked insertion, "ijkl" already deleted.
  const Case cases[] = {
      {5, 8, 5, "abcdeijkl", {doc::ChangeMark::kNone, doc::ChangeMark::kDeleted}},
      {0, 5, 5, "abcdefghijkl", {doc::ChangeMark::kDeleted, doc::ChangeMark::kInserted, doc::ChangeMark::kDeleted}},
      {3, 7, 5, "abcdehijkl",
       {doc::ChangeMark::kNone, doc::ChangeMark::kDeleted, doc::ChangeMark::kInserted, doc::ChangeMark::kDeleted}},
      {3, 3, 3, "abcdefghijkl", {doc::ChangeMark::kNone, doc::ChangeMark::kInserted, doc::ChangeMark::kDeleted}},
      {7, 2, 7, "abcdefghijkl", {doc::ChangeMark::kNone, doc::ChangeMark::kInserted, doc::ChangeMark::kDeleted}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    doc::Story story;
    story.text = "abcdefghijkl";
    story.chars = runs({5, 3, 4}, 1, 2);
    const std::uint64_t rev = story.rev;
    EXPECT_EQ(delete_range_tracked(story, c.start, c.end), c.answer);
    EXPECT_EQ(story.text, c.text);
    std::vector<doc::ChangeMark> marks;
    for (const doc::CharRun& run : story.chars)
      marks.push_back(run.format->over.change.value_or(doc::ChangeMark::kNone));
    EXPECT_EQ(marks, c.marks);
    // A range that deletes nothing changes nothing, its revision included.
    if (c.start >= c.end) {
      EXPECT_EQ(story.rev, rev);
    }
  }
}

// Story text as plain text drops the marker characters; a forced line
// break ends a line, or on one line becomes a space as a tab does.
TEST(PlainText, MarkersDropAndBreaksFollowTheForm) {
  struct Case {
    std::string_view story;
    std::string_view plain, single_line;
  };
  const Case cases[] = {
      {"a\u2028b\tc", "a\nb\tc", "a b c"},
      {"\ue00ax\ue1ffy\ue000", "xy", "xy"},
      {"\ue200\u2029", "\ue200\u2029", "\ue200\u2029"},  // past the markers: kept
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // The outputs start as "<", so a function that replaced the string instead of appending to it
    // would fail.
    std::string plain = "<", line = "<";
    append_plain_text(c.story, plain);
    append_single_line_text(c.story, line);
    EXPECT_EQ(plain, "<" + std::string(c.plain)) << c.story;
    EXPECT_EQ(line, "<" + std::string(c.single_line)) << c.story;
  }
}

TEST(QueriesText, ParameterLists) {
  EXPECT_EQ(collect_json_numbers({1, -2, 3.5, "4", nullptr}), (std::vector<double>{1.0, -2.0, 3.5}));
  auto nn = collect_json_non_negative_numbers({-3, 0.5, -0.0});
  ASSERT_EQ(nn.size(), 3u);
  EXPECT_EQ(nn, (std::vector<double>{0.0, 0.5, 0.0}));
  // -0.0 compares equal to 0.0, so the list check above cannot see a negative zero; the sign bit
  // can.
  EXPECT_FALSE(std::signbit(nn[2]));
  json::Array bands = {json::Value::array({0.2, 0.3}), json::Value::array({-1, 2}), json::Value::array({0.1}),
                       json::Value::array({0.1, 0.2, 0.3}), json::Value::array({0.4, "x", 0.5}), 7};
  // Values are clamped to 0..1, so {-1, 2} becomes {0, 1}. Entries that are not numbers are passed
  // over before the count is taken: {0.4, "x", 0.5} still gives a pair, while one or three numbers
  // give none.
  EXPECT_EQ(collect_stroke_bands(bands), (std::vector<std::pair<double, double>>{{0.2, 0.3}, {0, 1}, {0.4, 0.5}}));
  // 2.0 is left out although its value is whole, and so is the negative -1.
  EXPECT_EQ(collect_json_uint_items({3, -1, 2.0, 5}), (std::vector<std::uint64_t>{3, 5}));

  json::Value params = json::Value::object({{"grid", 1}, {"units", 2}, {"slugColor", 3}, {"Grid", 4}});
  auto entries = preference_entries(params);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, "grid");
  EXPECT_EQ(entries[1].key, "slugColor");
  EXPECT_TRUE(preference_entries(json::Value(5)).empty());
  EXPECT_TRUE(collect_json_numbers({}).empty());
}

TEST(QueriesText, RunAndLineSlices) {
  auto r = runs({5, 5, 5});
  auto over = char_runs_overlapping(r, 5, 10);
  // The range 5..10 only touches the runs 0..5 and 10..15 at their ends, which is no overlap.
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0].start, 5u);
  EXPECT_EQ(over[0].end_or_length, 10u);
  // An empty range inside a run overlaps it; at a boundary it overlaps none.
  EXPECT_EQ(char_runs_overlapping(r, 7, 7).size(), 1u);
  EXPECT_TRUE(char_runs_overlapping(r, 5, 5).empty());

  // Here end_or_length holds a length, not an end, and start is the run's own start rather than
  // the overlap's. Range 2..7 takes 2 characters of run 0..4 and 3 of run 4..10.
  auto lengths = char_run_overlap_lengths(runs({4, 6}), 2, 7);
  ASSERT_EQ(lengths.size(), 2u);
  EXPECT_EQ(lengths[0].start, 0u);
  EXPECT_EQ(lengths[0].end_or_length, 2u);
  EXPECT_EQ(lengths[1].start, 4u);
  EXPECT_EQ(lengths[1].end_or_length, 3u);

  struct Frame {
    std::vector<int> lines;
  };
  std::vector<Frame> frames = {{{1, 2}}, {{}}, {{3}}};
  // The middle frame has no lines but still counts, so the line of the third frame carries index
  // 2.
  auto lines = composed_lines_with_frame_index(frames);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].first, 0u);
  EXPECT_EQ(lines[1].first, 0u);
  EXPECT_EQ(lines[2].first, 2u);
  EXPECT_EQ(*lines[2].second, 3);

  EXPECT_EQ(subpath_points({{0, 1, 0.5}, {1, 2, 0.1}, {0, 3, 0.9}}, 0),
            (std::vector<std::pair<std::size_t, double>>{{1, 0.5}, {3, 0.9}}));
}

}  // namespace
}  // namespace qw::engine
