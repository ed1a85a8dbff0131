// Record selection, the record grid and image path candidates.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "qw/commands/datamerge/merge_records.hpp"

namespace qw::commands::datamerge {
namespace {

// Callers count records from 1 and the result counts from 0, so "one" with 5 gives 4. A range
// keeps the order it is written in and drops repeats and empty pieces: "2-4, 1,,2" gives 1,2,3,0
// and "3,1-3" gives 2,0,1.
TEST(RecordSelection, Cases) {
  struct Case {
    std::size_t count;
    const char* mode;
    std::uint32_t one;
    const char* range;
    // Left out, it sets no cap; 2 keeps the first two records, and 0 is an error rather than an
    // empty result.
    std::optional<std::uint32_t> limit;
    const char* expected;
  } cases[] = {
      {5, "all", 1, "", {}, "0,1,2,3,4"},
      {5, "one", 5, "", {}, "4"},
      {5, "one", 0, "", {}, "record 0 is out of range"},
      {5, "one", 6, "", {}, "record 6 is out of range"},
      {5, "range", 1, "2-4, 1,,2", {}, "1,2,3,0"},
      {5, "range", 1, "3,1-3", {}, "2,0,1"},
      {5, "range", 1, "4-2", {}, "range 4-2 is reversed"},
      {5, "range", 1, "+3", {}, "2"},
      {5, "range", 1, "3-", {}, "bad record \"\""},
      {5, "range", 1, "1-3-5", {}, "bad record \"3-5\""},
      {5, "range", 1, "-3", {}, "bad record \"\""},
      {5, "range", 1, "", {}, "no records"},
      {5, "range", 1, "  ", {}, "no records"},
      {5, "range", 1, "99999999999", {}, "bad record \"99999999999\""},
      {5, "All", 1, "", {}, "unknown records value \"All\""},
      {5, "all", 1, "", 2, "0,1"},
      {5, "all", 1, "", 0, "limit must be at least 1"},
      {0, "all", 1, "", {}, "no records"},
  };
  for (const Case& c : cases) {
    auto got = select_merge_records(c.count, c.mode, c.one, c.range, c.limit);
    // A success is joined with commas and a failure gives its message, so one expected column
    // serves both outcomes.
    EXPECT_EQ(got ? fmt::format("{}", fmt::join(*got, ",")) : got.error(), c.expected) << c.mode << " " << c.range;
  }
}

std::string slots(const RecordGrid& g) {
  std::string out;
  for (const RecordSlot& s : g.slots) out += fmt::format("({},{},{})", s.page, s.column, s.row);
  return fmt::format("{} pages {}{}", out, g.pages, g.one_per_page ? " alone" : "");
}

// The 100 by 50 box repeats every 110 across and 60 down. On the 300 by 200 page a third column
// would end at 320 and a fourth row at 230, so two columns and three rows fit and the seventh
// record opens page 1.
TEST(RecordGrid, Cases) {
  GridInput in;
  in.left = 0, in.top = 0, in.right = 100, in.bottom = 50;
  in.page_width = 300, in.page_height = 200;
  in.column_spacing = 10, in.row_spacing = 10;
  in.records = 7;
  EXPECT_EQ(slots(layout_record_grid(in)), "(0,0,0)(0,1,0)(0,0,1)(0,1,1)(0,0,2)(0,1,2)(1,0,0) pages 2");
  EXPECT_EQ(layout_record_grid(in).slots[3].dx, 110);
  EXPECT_EQ(layout_record_grid(in).slots[3].dy, 60);
  in.rows_first = false;
  EXPECT_EQ(slots(layout_record_grid(in)), "(0,0,0)(0,0,1)(0,0,2)(0,1,0)(0,1,1)(0,1,2)(1,0,0) pages 2");
  // A second column would now end at 590 and a second row at 390, so each record takes a page of
  // its own and the grid says so in its flag.
  in.right = 290, in.bottom = 190, in.records = 3;
  EXPECT_EQ(slots(layout_record_grid(in)), "(0,0,0)(1,0,0)(2,0,0) pages 3 alone");
  // The flag stays off for a single record, although no more than one fits on the page.
  in.records = 1;
  EXPECT_EQ(slots(layout_record_grid(in)), "(0,0,0) pages 1");
  in.records = 0;
  EXPECT_EQ(slots(layout_record_grid(in)), " pages 0");
  // A right edge past the limit by less than 0.01 still fits.
  in.right = 145.004, in.bottom = 250, in.column_spacing = 0, in.records = 2, in.rows_first = true;
  EXPECT_EQ(slots(layout_record_grid(in)), "(0,0,0)(0,1,0) pages 1");
}

TEST(ImagePaths, Candidates) {
  using V = std::vector<std::string>;
  EXPECT_EQ(resolve_merge_image_path("", "/doc", "/data"), V{});
  // The scheme is matched whatever its case, and a web address yields no file to try.
  EXPECT_EQ(resolve_merge_image_path("HTTPS://x/y.png", "/doc", "/data"), V{});
  EXPECT_EQ(resolve_merge_image_path("/img/a.png", "/doc", "/data"), (V{"/img/a.png"}));
  // The order is the order of trying: the document's folder comes before the data file's.
  EXPECT_EQ(resolve_merge_image_path(" a.png ", "/doc", "/data"), (V{"/doc/a.png", "/data/a.png"}));
  // The two folders differ only by the closing slash, so they count as one and the candidate isn't
  // listed twice.
  EXPECT_EQ(resolve_merge_image_path("a.png", "/doc", "/doc/"), (V{"/doc/a.png"}));
}

}  // namespace
}  // namespace qw::commands::datamerge
