/*
 * Runs the same random edits on a SmallVector and a std::vector and compares the two after every
 * step, so std::vector defines the right answer. Each round starts with both empty and passes them
 * through the edits together; a new edit must change both or the comparison fails. The other tests
 * pin down where a single element is stored and how the list passes through JSON.
 */
#include "qw/base/small_vector.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "qw/base/json_codec.hpp"

namespace qw {
namespace {

using Ids = SmallVector<std::uint64_t>;

// A failed ASSERT here returns from this helper alone, not from the test that called it.
void expect_same(const Ids& got, const std::vector<std::uint64_t>& want, const std::string& where) {
  ASSERT_EQ(got.size(), want.size()) << where;
  EXPECT_TRUE(got == want) << where;
  EXPECT_EQ(got.vec(), want) << where;
  EXPECT_GE(got.capacity(), got.size()) << where;
}

// Random edits, copies and moves give the elements a std::vector given the
// same edits holds, across the change from one element in place to many on
// the heap and back.
TEST(SmallVector, EditsAsAVectorDoes) {
  const unsigned seed = 20270102;
  std::mt19937 rng(seed);
  // A plain remainder is used because the standard distributions may give different numbers in
  // different libraries, while the same seed then replays the same edits. n must not be 0.
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int round = 0; round < 200; ++round) {
    Ids v;
    std::vector<std::uint64_t> want;
    for (int step = 0; step < 40; ++step) {
      const std::uint64_t x = rng() % 1000;
      // Operations 5 to 11 come up only when there is an element, since several of them erase,
      // read or pick an existing one.
      const std::size_t op = pick(want.empty() ? 5 : 12);
      std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round) + " step " +
                          std::to_string(step) + " op " + std::to_string(op);
      switch (op) {
        case 0: v.push_back(x); want.push_back(x); break;
        case 1: v.assign(pick(4), x); want.assign(v.size(), x); break;
        case 2: {
          // The extra 1 lets the position be the end: with three elements it is 0 to 3. n may be
          // 0, an insert that must change nothing.
          const std::size_t at = pick(want.size() + 1), n = pick(3);
          v.insert(v.begin() + at, n, x);
          want.insert(want.begin() + static_cast<std::ptrdiff_t>(at), n, x);
          break;
        }
        case 3: v.resize(pick(5), x); want.resize(v.size(), x); break;
        case 4: v = std::vector<std::uint64_t>{x, x + 1}; want = {x, x + 1}; break;
        case 5: {
          const std::size_t at = pick(want.size());
          v.erase(v.begin() + at);
          want.erase(want.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        }
        case 6: v.pop_back(); want.pop_back(); break;
        case 7: {
          // Inserting the vector's own elements.
          const std::size_t at = pick(want.size() + 1);
          v.insert(v.begin() + at, v.begin(), v.end());
          // std::vector doesn't allow inserting a range of itself, so the expected side inserts
          // from a copy.
          const std::vector<std::uint64_t> all = want;
          want.insert(want.begin() + static_cast<std::ptrdiff_t>(at), all.begin(), all.end());
          break;
        }
        // The argument refers to an element of v itself, so its value has to survive the move to a
        // larger block.
        case 8: v.push_back(v.front()); want.push_back(want.front()); break;
        case 9: {
          Ids copy = v;
          v.clear();
          v = copy;
          Ids moved = std::move(copy);
          EXPECT_TRUE(copy.empty()) << where;
          expect_same(moved, want, where);
          break;
        }
        case 10: {
          // want stays untouched here: a move out, a move back and a shrink must leave the
          // elements as they were.
          Ids moved(std::move(v));
          v = std::move(moved);
          v.shrink_to_fit();
          break;
        }
        case 11: {
          const std::uint64_t gone = want[pick(want.size())];
          EXPECT_EQ(erase(v, gone), std::erase(want, gone)) << where;
          break;
        }
      }
      expect_same(v, want, where);
      // Stops at the first step that differs, as every later one would fail too.
      if (HasFailure()) return;
    }
  }
}

// One element stays in place; a second moves the elements to the heap.
TEST(SmallVector, OneElementTakesNoHeapBlock) {
  Ids one{7};
  EXPECT_EQ(one.capacity(), 1u);
  EXPECT_EQ(one.data(), &one.front());
  // The element's address is the object's own address, which shows that it lies inside the object.
  EXPECT_EQ(static_cast<const void*>(one.data()), static_cast<const void*>(&one));
  one.push_back(8);
  EXPECT_GE(one.capacity(), 2u);
  EXPECT_NE(static_cast<const void*>(one.data()), static_cast<const void*>(&one));
  EXPECT_EQ(sizeof(Ids), 16u);
}

// Stored as the list it stands for, from a tree and from a cursor.
TEST(SmallVector, ReadsAndWritesAsAList) {
  struct Holder {
    Ids ids;
  };
  const auto record = json::Record<Holder>("Holder").field("ids", &Holder::ids);
  // Covers an empty list, one element held in place and three on the heap.
  for (const std::vector<std::uint64_t>& ids : {std::vector<std::uint64_t>{}, {5}, {5, 6, 7}}) {
    Holder h{Ids(ids)};
    json::Writer w;
    record.write(w, h);
    const std::string text = *std::move(w).finish();
    json::Value v = *json::parse(text);
    Holder back;
    ASSERT_TRUE(record.read(v, back, {}));
    EXPECT_TRUE(back.ids == ids) << text;
    json::Cursor c(text);
    Holder streamed;
    ASSERT_TRUE(record.read_from(c, streamed, {}));
    EXPECT_TRUE(streamed.ids == ids) << text;
  }
  json::Value bad = *json::parse(R"({"ids":[1,"x"]})");
  Holder h;
  EXPECT_FALSE(record.read(bad, h, {}));
}

}  // namespace
}  // namespace qw
