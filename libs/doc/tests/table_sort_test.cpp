// Table rows sorted by one column: numbers as numbers, the rest as
// case-folded text, ties kept in order, and a stable merge sort that
// completes on columns where the pairwise rule is not transitive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "qw/doc/table_model.hpp"
#include "qw/doc/table_sort.hpp"

namespace qw::doc {
namespace {

// One column per row text; `extra` columns left empty.
Table column_table(const std::vector<std::string>& texts, std::size_t columns = 1) {
  Table t = new_table(1, texts.size(), columns, 0, 0, 100.0 * static_cast<double>(columns));
  for (std::size_t r = 0; r < texts.size(); ++r) t.cells[r * columns].text.text = texts[r];
  return t;
}

std::vector<std::string> sorted_texts(const Table& t, bool descending, std::size_t column = 0) {
  std::vector<std::size_t> rows(t.rows.size());
  std::iota(rows.begin(), rows.end(), 0);
  std::vector<std::string> out;
  for (std::size_t r : sort_rows_for_sort(t, column, descending, rows)) out.push_back(t.cells[r * t.columns.size()].text.text);
  return out;
}

using Texts = std::vector<std::string>;

TEST(TableSort, NumbersTextsAndTies) {
  struct Case {
    Texts in;
    bool descending;
    Texts out;
  };
  const Case cases[] = {
      {{"1,000", "10", "9"}, false, {"9", "10", "1,000"}},
      {{"10.50", "10.5", "2"}, false, {"2", "10.50", "10.5"}},        // a tie keeps its order
      {{"10.50", "10.5", "2"}, true, {"10.50", "10.5", "2"}},         // also descending
      {{"Cherry", "banana", "Apple"}, false, {"Apple", "banana", "Cherry"}},
      {{" +3 ", "-inf", "1e2", "NaN", "-0", "0"}, false, {"-inf", "-0", "0", " +3 ", "1e2", "NaN"}},
      {{"ÉCLAIR", "eclair", "éclair"}, false, {"eclair", "ÉCLAIR", "éclair"}},
      {{"b", "", "a"}, false, {"", "a", "b"}},                         // empty text first
      {{"12abc", "3"}, false, {"12abc", "3"}},                         // a word compares as text
      {{"1,2,3", "4"}, false, {"4", "1,2,3"}},                         // commas go: 123 > 4
      {{"++1", "0"}, false, {"++1", "0"}},                            // not a number: text "++1" < "0"
      {{"0x10", "2"}, false, {"0x10", "2"}},                           // no hexadecimal
      {{"\u00a05\u2003", "40"}, false, {"\u00a05\u2003", "40"}},        // Unicode white space trimmed
      // Beyond the doubles: the nearest double, an infinity or a zero of the
      // number's sign (1e400 ties with inf; -1e-400 is -0, before +0).
      {{"inf", "2", "1e400"}, false, {"2", "inf", "1e400"}},
      {{"2", "1e999", "3"}, true, {"1e999", "3", "2"}},
      {{"0", "-1e-400", "1e-400", "-1e400"}, false, {"-1e400", "-1e-400", "0", "1e-400"}},
      {{"nan(1)", "1"}, false, {"1", "nan(1)"}},                       // only the plain words: text "1" < "n"
  };
  for (const Case& c : cases) EXPECT_EQ(sorted_texts(column_table(c.in), c.descending), c.out) << c.in[0];
}

TEST(TableSort, CellsOutsideTheTableReadAsEmpty) {
  Table t = column_table({"b", "a"}, 2);
  t.cells[1].text.text = "z";  // row 0, column 1
  using Rows = std::vector<std::size_t>;
  EXPECT_EQ(sort_rows_for_sort(t, 1, false, Rows{0, 1}), (Rows{1, 0}));  // "" before "z"
  EXPECT_EQ(sort_rows_for_sort(t, 5, false, Rows{0, 1}), (Rows{0, 1}));  // both empty: a tie
  EXPECT_EQ(sort_rows_for_sort(t, 5, false, Rows{1, 0}), (Rows{1, 0}));
  EXPECT_EQ(sort_rows_for_sort(t, 0, false, Rows{0, 9}), (Rows{9, 0}));  // a row past the end is empty
  t.cells.pop_back();                                                    // a short cell list
  EXPECT_EQ(sort_rows_for_sort(t, 1, false, Rows{0, 1}), (Rows{1, 0}));
  EXPECT_EQ(sort_rows_for_sort(t, 0, true, Rows{1, 0}), (Rows{0, 1}));
}

TEST(TableSort, RandomColumnsSortStablyAndMixedOnesComplete) {
  std::mt19937 rng(36);
  const Texts numbers = {"9", "10", "1,000", "-2.5", "0", "7e3", "10.0", "inf"};
  const Texts words = {"apple", "Apple", "banana", "Éclair", "zebra", "", "1a", "b2"};
  for (bool descending : {false, true}) {
    // Numbers only, many ties: fully ordered, ties in their first order.
    Texts texts;
    for (int i = 0; i < 10000; ++i) texts.push_back(numbers[rng() % numbers.size()]);
    Table t = column_table(texts);
    std::vector<std::size_t> rows(texts.size());
    std::iota(rows.begin(), rows.end(), 0);
    std::vector<std::size_t> order = sort_rows_for_sort(t, 0, descending, rows);
    // Each neighbouring pair sorted again keeps its order (the later row
    // never sorts before the earlier one), and a pair that ties, sorted in
    // either order, stands as given: then the earlier row came first.
    for (std::size_t i = 1; i < order.size(); ++i) {
      const std::vector<std::size_t> pair = {order[i - 1], order[i]}, swapped = {order[i], order[i - 1]};
      ASSERT_EQ(sort_rows_for_sort(t, 0, descending, pair), pair) << i;
      if (sort_rows_for_sort(t, 0, descending, swapped) == swapped) {
        ASSERT_LT(order[i - 1], order[i]) << i;
      }
    }

    // Numbers and words mixed: the rule is not transitive; the sort still
    // completes and gives every row once, the same way every time.
    texts.clear();
    for (int i = 0; i < 10000; ++i) texts.push_back(rng() % 2 ? numbers[rng() % numbers.size()] : words[rng() % words.size()]);
    t = column_table(texts);
    order = sort_rows_for_sort(t, 0, descending, rows);
    std::vector<std::size_t> seen = order;
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, rows);
    EXPECT_EQ(sort_rows_for_sort(t, 0, descending, rows), order);  // the same every time
  }
}

}  // namespace
}  // namespace qw::doc
