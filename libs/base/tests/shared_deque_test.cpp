#include "qw/base/shared_deque.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace qw {
namespace {

using Names = SharedDeque<std::string>;

std::vector<std::string> values(const Names& d) { return {d.begin(), d.end()}; }
std::vector<std::string> values(const std::deque<std::string>& d) { return {d.begin(), d.end()}; }

// Every operation, run in a long seeded mix across many block boundaries
// (a sequence grown past several blocks, emptied from either end, grown
// again), gives what a std::deque gives; a copy taken before each operation
// keeps what it had, whatever the other does after.
TEST(SharedDeque, ActsAsADequeAndCopiesKeepTheirValues) {
  std::mt19937 random(151);
  Names d;
  std::deque<std::string> model;
  int counter = 0;
  for (int step = 0; step < 6000; ++step) {
    const Names copy = d;
    const std::vector<std::string> copy_values = values(model);
    // Phases that favour growing, then shrinking, so the size sweeps
    // from empty to several blocks and back.
    const bool growing = (step / 700) % 2 == 0;
    const unsigned op = random() % 10;
    if (model.empty() || (growing ? op < 5 : op < 2)) {
      d.push_back("v" + std::to_string(++counter));
      model.push_back("v" + std::to_string(counter));
    } else if (op < 7) {
      if (op % 2) {
        d.pop_front();
        model.pop_front();
      } else {
        EXPECT_EQ(d.take_back(), model.back());
        model.pop_back();
      }
    } else if (op == 7) {
      d.pop_back();
      model.pop_back();
    } else {
      const std::size_t i = random() % model.size();
      d.edit(i) += "!";
      model[i] += "!";
    }
    ASSERT_EQ(d.size(), model.size()) << step;
    ASSERT_EQ(d.empty(), model.empty());
    ASSERT_EQ(values(d), values(model)) << step;
    if (!model.empty()) {
      EXPECT_EQ(d.front(), model.front());
      EXPECT_EQ(d.back(), model.back());
    }
    ASSERT_EQ(values(copy), copy_values) << step;
  }
  d.clear();
  EXPECT_TRUE(d.empty());
  EXPECT_EQ(d.begin(), d.end());
}

// A copy of a long sequence shares it; the first edit of either copies no
// element it does not change: after a push, a pop at either end and an
// edit, every other element is still the other copy's very record.
TEST(SharedDeque, AnEditCopiesNoElementItDoesNotChange) {
  struct Case {
    const char* name;
    void (*edit)(Names&);
    std::size_t first_kept;  // the copy's element that is the edited one's first
    std::size_t kept;        // elements of the copy still shared, from first_kept on
  };
  const Case cases[] = {
      {"push_back", [](Names& d) { d.push_back("new"); }, 0, 1000},
      {"pop_back", [](Names& d) { d.pop_back(); }, 0, 999},
      {"take_back", [](Names& d) { (void)d.take_back(); }, 0, 999},
      {"pop_front", [](Names& d) { d.pop_front(); }, 1, 999},
      {"edit", [](Names& d) { d.edit(500) += "!"; }, 0, 1000},
      {"edit_back", [](Names& d) { d.edit_back() += "!"; }, 0, 1000},
  };
  Names original;
  for (int i = 0; i < 1000; ++i) original.push_back(std::to_string(i));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Names copy = original;
    EXPECT_TRUE(copy.shares(original));
    EXPECT_EQ(copy[500], "500");  // reading keeps sharing
    EXPECT_TRUE(copy.shares(original));
    c.edit(copy);
    EXPECT_FALSE(copy.shares(original));
    std::size_t shared = 0;
    for (std::size_t i = 0; i < c.kept && i < copy.size(); ++i)
      shared += copy.same_record(i, original, i + c.first_kept);
    const bool edits_one = std::string(c.name).starts_with("edit");
    EXPECT_EQ(shared, c.kept - (edits_one ? 1 : 0));
    EXPECT_EQ(original.size(), 1000u);
    EXPECT_EQ(original[500], "500");
    EXPECT_EQ(original.back(), "999");
  }
}

// An element no other holder shares is moved out whole by take_back; one
// still shared is copied, and the other holder keeps it.
TEST(SharedDeque, TakeBackMovesWhatItOwnsAndCopiesWhatItShares) {
  const std::string long_text(1000, 'x');
  Names own;
  own.push_back(long_text);
  const char* bytes = own.back().data();
  EXPECT_EQ(own.take_back().data(), bytes);
  EXPECT_TRUE(own.empty());

  Names d;
  d.push_back(long_text);
  const Names copy = d;
  EXPECT_EQ(d.take_back(), long_text);
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy.back(), long_text);
}

}  // namespace
}  // namespace qw
