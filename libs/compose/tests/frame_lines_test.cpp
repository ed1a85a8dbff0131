// The lines of a composed frame: shared between copies until edited, and
// moved lines made from an earlier frame's on first read.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "qw/compose/composed_story.hpp"

namespace qw::compose {
namespace {

ComposedLine line_at(std::uint64_t start, std::uint64_t end, std::uint64_t paragraph) {
  ComposedLine line;
  line.start = start;
  line.end = end;
  line.paragraph = paragraph;
  line.baseline = 12.0 * static_cast<double>(paragraph + 1);
  return line;
}

FrameLines three_lines() { return FrameLines({line_at(10, 20, 1), line_at(20, 31, 1), line_at(31, 40, 2)}); }

TEST(FrameLines, CopiesShareUntilEdited) {
  const FrameLines a = three_lines();
  FrameLines b = a;
  EXPECT_EQ(b.text_shift_from(a), 0);
  EXPECT_EQ(&a.vec(), &b.vec());
  b.mut()[0].baseline = 1;
  EXPECT_NE(&a.vec(), &b.vec());
  EXPECT_EQ(a[0].baseline, 24.0);
  EXPECT_FALSE(b.text_shift_from(a));
  EXPECT_FALSE(a == b);
}

// Moves add up, read as the lines moved by hand would, and answer their
// count and text range without being made.
TEST(FrameLines, MovedLinesReadAsMovedByHand) {
  const FrameLines a = three_lines();
  const FrameLines once = FrameLines::moved(a, 5, 1);
  const FrameLines twice = FrameLines::moved(once, -2, 0);
  std::vector<ComposedLine> by_hand = a.vec();
  for (ComposedLine& line : by_hand) move_line(line, 3, 1);
  EXPECT_EQ(twice.size(), 3u);
  EXPECT_EQ(twice.text_range(), (std::pair<std::uint64_t, std::uint64_t>{13, 43}));
  EXPECT_EQ(twice.text_shift_from(a), 3);
  EXPECT_EQ(twice.text_shift_from(once), -2);
  EXPECT_EQ(twice.vec(), by_hand);
  EXPECT_TRUE(twice == FrameLines(by_hand));
  EXPECT_FALSE(twice == a);
  // No move at all is the same list.
  EXPECT_EQ(&FrameLines::moved(a, 0, 0).vec(), &a.vec());
  // Moving back to the start gives the lines again, paragraph shift apart.
  EXPECT_FALSE(FrameLines::moved(once, -5, 0) == a);
  EXPECT_TRUE(FrameLines::moved(once, -5, -1) == a);
}

// Editing moved lines makes them a list of their own; the earlier frame's
// lines stay as they were.
TEST(FrameLines, EditingMovedLinesLeavesTheEarlierOnesAlone) {
  const FrameLines a = three_lines();
  FrameLines b = FrameLines::moved(a, 1, 0);
  b.push_back(line_at(41, 50, 3));
  EXPECT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0].start, 11u);
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].start, 10u);
  EXPECT_FALSE(b.text_shift_from(a));
}

// Threads reading moved lines at once all see them made once.
TEST(FrameLines, MovedLinesReadFromThreads) {
  std::vector<ComposedLine> many;
  for (std::uint64_t i = 0; i < 2000; ++i) many.push_back(line_at(10 * i, 10 * i + 10, i));
  const FrameLines a{std::move(many)};
  const FrameLines moved = FrameLines::moved(a, 7, 2);
  std::vector<const ComposedLine*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&, t] { seen[t] = moved.data(); });
  for (std::thread& t : threads) t.join();
  for (const ComposedLine* p : seen) EXPECT_EQ(p, seen.front());
  EXPECT_EQ(moved[1999].start, 19997u);
  EXPECT_EQ(moved[1999].paragraph, 2001u);
}

}  // namespace
}  // namespace qw::compose
