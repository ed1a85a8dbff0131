/*
 * Applies a long run of random calls to a SortedMap and a std::map and requires the same answers
 * from both. Each step draws a key and one call, makes that call on both maps, then compares size
 * and lookup for that key. The full contents are compared only after the run, before and after a
 * bulk erase. A second test uses fixed entries for the rules on missing keys, kept values and
 * copies.
 */
#include "qw/base/sorted_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qw {
namespace {

using Map = SortedMap<std::uint64_t, std::string>;

// Both overloads give a plain vector of pairs in iteration order, so the two map types can be
// compared with ==, order included.
std::vector<std::pair<std::uint64_t, std::string>> entries_of(const Map& m) { return {m.begin(), m.end()}; }
std::vector<std::pair<std::uint64_t, std::string>> entries_of(const std::map<std::uint64_t, std::string>& m) {
  return {m.begin(), m.end()};
}

// Every call answers what std::map's answers, keys coming in rising, in the
// middle and at the front, over a long run of mixed edits.
TEST(SortedMap, AnswersAsAnOrderedMapDoes) {
  Map m;
  std::map<std::uint64_t, std::string> want;
  std::mt19937_64 random(175);
  for (int step = 0; step < 4000; ++step) {
    // Every third key rises past all earlier ones (step 3 gives 1003), so it belongs at the end;
    // the others fall in 0 to 599 and often meet a key already present.
    const std::uint64_t key = step % 3 == 0 ? 1000 + static_cast<std::uint64_t>(step) : random() % 600;
    const std::string value = std::to_string(step);
    switch (random() % 7) {
      case 0: {
        auto [it, added] = m.emplace(key, value);
        auto [wit, wadded] = want.emplace(key, value);
        ASSERT_EQ(added, wadded);
        // When the key was present, both iterators must show the old value, not the new one.
        ASSERT_EQ(it->second, wit->second);
        break;
      }
      case 1: {
        auto [it, added] = m.insert_or_assign(key, value);
        ASSERT_EQ(added, want.insert_or_assign(key, value).second);
        ASSERT_EQ(it->second, value);
        break;
      }
      // A missing key first gets an empty string, so the entry becomes "x"; a present one grows by
      // "x".
      case 2: m[key] += "x", want[key] += "x"; break;
      case 3: ASSERT_EQ(m.erase(key), want.erase(key)); break;
      case 4: {
        auto it = m.find(key);
        auto wit = want.find(key);
        ASSERT_EQ(it == m.end(), wit == want.end());
        if (wit != want.end()) {
          // Erasing by iterator answers the entry after the erased one, which may be read only
          // when it isn't the end.
          auto next = m.erase(it);
          auto wnext = want.erase(wit);
          ASSERT_EQ(next == m.end(), wnext == want.end());
          if (wnext != want.end()) {
            ASSERT_EQ(next->first, wnext->first);
          }
        }
        break;
      }
      case 5: {
        auto lower = m.lower_bound(key);
        auto upper = m.upper_bound(key);
        // The end has no key to read, so 0 is compared in its place. With keys 5 and 9, asking for
        // 5 gives 5 here and 9 from upper_bound.
        ASSERT_EQ(lower == m.end() ? 0 : lower->first, want.lower_bound(key) == want.end() ? 0 : want.lower_bound(key)->first);
        ASSERT_EQ(upper == m.end() ? 0 : upper->first, want.upper_bound(key) == want.end() ? 0 : want.upper_bound(key)->first);
        break;
      }
      default: {
        auto [it, added] = m.try_emplace(key, value);
        ASSERT_EQ(added, want.try_emplace(key, value).second);
        ASSERT_EQ(it->first, key);
        break;
      }
    }
    ASSERT_EQ(m.size(), want.size());
    ASSERT_EQ(m.contains(key), want.contains(key));
    ASSERT_EQ(m.count(key), want.count(key));
  }
  EXPECT_EQ(entries_of(m), entries_of(want));
  const std::size_t gone = erase_if(m, [](const auto& e) { return e.first % 2 == 1; });
  EXPECT_EQ(gone, std::erase_if(want, [](const auto& e) { return e.first % 2 == 1; }));
  EXPECT_EQ(entries_of(m), entries_of(want));
}

// at refuses a missing key as std::map's does; equality is by the entries,
// and an added value never replaces the one a key holds but by assignment.
TEST(SortedMap, AtEqualityAndKeptValues) {
  // The entries are given out of order and must come out sorted by key.
  Map a{{3, "c"}, {1, "a"}, {2, "b"}};
  EXPECT_EQ(entries_of(a), (std::vector<std::pair<std::uint64_t, std::string>>{{1, "a"}, {2, "b"}, {3, "c"}}));
  EXPECT_EQ(a.at(2), "b");
  EXPECT_THROW((void)a.at(4), std::out_of_range);
  EXPECT_THROW((void)std::as_const(a).at(0), std::out_of_range);
  EXPECT_FALSE(a.emplace(2, "z").second);
  EXPECT_FALSE(a.insert({2, "z"}).second);
  EXPECT_EQ(a.at(2), "b");
  Map b = a;
  EXPECT_EQ(a, b);
  b.insert_or_assign(2, "z");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.at(2), "b");
  // The hint points at the end although key 0 belongs at the front; the entry must still land in
  // key order.
  EXPECT_TRUE(a.emplace_hint(a.end(), 0, "o") == a.begin());
  EXPECT_EQ(a.begin()->second, "o");
  a.clear();
  EXPECT_TRUE(a.empty());
}

}  // namespace
}  // namespace qw
