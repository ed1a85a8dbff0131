#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "word_positions.hpp"

namespace qw::compose {
namespace {

std::vector<std::uint32_t> positions_of(const WordPositions& table, std::uint8_t code, std::string_view word) {
  std::vector<std::uint32_t> out{999};  // what was there before stays
  if (!table.append_positions(code, word, out)) return {};
  out.erase(out.begin());
  return out;
}

// Words with no, few and many positions, positions past 16 bits, a word
// longer than a short string, words of whole 8-byte steps and one word
// under two languages: each comes back as added, through the table's
// growth from empty to thousands.
TEST(WordPositions, WordsComeBackAsAdded) {
  struct Row {
    std::uint8_t code;
    std::string word;
    std::vector<std::uint32_t> positions;
  };
  std::vector<Row> rows = {
      {255, "hyphenation", {2, 6}},
      {255, "a", {}},
      {2, "hyphenation", {3}},
      {255, "seven", {1, 2, 3, 4, 5, 6}},
      {255, "eightfold", {1, 2, 3, 4, 5, 6, 7}},
      {255, "faraway", {70000}},
      {255, "eightchr", {4}},             // whole 8-byte steps of the hash, no rest
      {255, "sixteencharacter", {3, 7}},
      {0, "antidisestablishmentarianism", {2, 4, 7, 9, 13, 17, 20, 22, 24}},
  };
  for (std::uint32_t n = 0; n < 5000; ++n) rows.push_back({255, "w" + std::to_string(n), {n % 7, n % 5 + 7}});
  WordPositions table(12345);
  EXPECT_TRUE(positions_of(table, 255, "hyphenation").empty());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    table.add(rows[i].code, rows[i].word, rows[i].positions);
    ASSERT_EQ(positions_of(table, rows[i].code, rows[i].word), rows[i].positions) << rows[i].word;
  }
  EXPECT_EQ(table.size(), rows.size());
  for (const Row& r : rows) {
    std::vector<std::uint32_t> out;
    ASSERT_TRUE(table.append_positions(r.code, r.word, out)) << r.word;
    EXPECT_EQ(out, r.positions) << r.word << " in language " << int(r.code);
  }
  std::vector<std::uint32_t> out;
  EXPECT_FALSE(table.append_positions(1, "hyphenation", out));
  EXPECT_FALSE(table.append_positions(255, "w5000", out));
  EXPECT_FALSE(table.append_positions(255, "", out));
  EXPECT_TRUE(out.empty());

  table.clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_FALSE(table.append_positions(255, "hyphenation", out));
  table.add(255, "hyphenation", std::vector<std::uint32_t>{5});
  EXPECT_EQ(positions_of(table, 255, "hyphenation"), (std::vector<std::uint32_t>{5}));
}

}  // namespace
}  // namespace qw::compose
