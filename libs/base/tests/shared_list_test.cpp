#include "qw/base/shared_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "qw/base/json_codec.hpp"
#include "qw/base/memory_budget.hpp"
#include "qw/base/record_pool.hpp"

namespace qw {
namespace {

using Names = SharedList<std::string>;

std::vector<std::string> values(const Names& l) { return {l.begin(), l.end()}; }

// Elements added by value take the record of an equal neighbour, n copies
// of one value are one record, and elements taken from another list's
// iterators keep that list's records.
TEST(SharedList, EqualNeighboursAndCopiesShareOneRecord) {
  Names l;
  for (const char* s : {"a", "a", "a", "b", "b", "a"}) l.push_back(s);
  EXPECT_EQ(values(l), (std::vector<std::string>{"a", "a", "a", "b", "b", "a"}));
  EXPECT_EQ(l.distinct_records(), 3u);  // a, b, and the a after the b
  EXPECT_TRUE(l.same_record(0, l, 2));
  EXPECT_FALSE(l.same_record(0, l, 5));

  const Names many(1000, std::string(100, 'x'));
  EXPECT_EQ(many.distinct_records(), 1u);
  Names grown = many;
  grown.insert(grown.begin() + 10, 5, std::string(100, 'x'));  // equal to its neighbours
  grown.resize(2000);
  EXPECT_EQ(grown.size(), 2000u);
  EXPECT_EQ(grown.distinct_records(), 2u);

  const Names part(many.begin() + 100, many.begin() + 200);
  EXPECT_EQ(part.size(), 100u);
  EXPECT_TRUE(part.same_record(0, many, 0));
}

// Copies share the list until one is edited; edit() copies only the one
// record, edit_each copies each distinct record once, so elements that
// shared a record share its edited copy; the other copy keeps its values.
TEST(SharedList, EditsCopyTheRecordsTheyChange) {
  Names original;
  for (int i = 0; i < 6; ++i) original.push_back(i < 3 ? "a" : "b");
  ASSERT_EQ(original.distinct_records(), 2u);

  Names one = original;
  EXPECT_TRUE(one.shares(original));
  EXPECT_EQ(one[1], "a");  // reading keeps sharing, const or not
  EXPECT_TRUE(one.shares(original));
  one.edit(1) += "!";
  EXPECT_EQ(values(one), (std::vector<std::string>{"a", "a!", "a", "b", "b", "b"}));
  EXPECT_EQ(one.distinct_records(), 3u);
  EXPECT_TRUE(one.same_record(0, original, 0));

  Names each = original;
  EXPECT_EQ(each.edit_each([](std::string& s) {
              if (s == "a") s = "A";
            }),
            3u);
  EXPECT_EQ(values(each), (std::vector<std::string>{"A", "A", "A", "b", "b", "b"}));
  EXPECT_EQ(each.distinct_records(), 2u);
  EXPECT_TRUE(each.same_record(3, original, 3));  // left equal: the record is kept

  Names range = original;
  range.edit_each(1, 4, [](std::string& s) { s += "?"; });
  EXPECT_EQ(values(range), (std::vector<std::string>{"a", "a?", "a?", "b?", "b", "b"}));
  EXPECT_EQ(range.distinct_records(), 4u);

  Names nothing = original;
  EXPECT_EQ(nothing.edit_each([](std::string&) {}), 0u);
  EXPECT_TRUE(nothing.shares(original));

  EXPECT_EQ(values(original), (std::vector<std::string>{"a", "a", "a", "b", "b", "b"}));
}

TEST(SharedList, InsertEraseAndEquality) {
  Names l{"a", "b", "c"};
  l.insert(l.begin() + 1, std::string("x"));
  l.erase(l.begin());
  l.set(2, "b");  // equal to its neighbour
  EXPECT_EQ(values(l), (std::vector<std::string>{"x", "b", "b"}));
  EXPECT_TRUE(l.same_record(1, l, 2));
  erase_if(l, [](const std::string& s) { return s == "x"; });
  EXPECT_EQ(l, (Names{"b", "b"}));
  EXPECT_FALSE(l == (Names{"b"}));
  l.clear();
  EXPECT_TRUE(l.empty());
}

// Read from JSON, equal elements are one record, through the context's
// pools when it has them (so two lists share too) or the list's own; the
// budget is charged a reference for each shared element and the record
// once, and a list past the budget is refused with its message.
TEST(SharedList, JsonListsPoolEqualElementsWithinTheBudget) {
  json::Array a;
  for (int i = 0; i < 1000; ++i) a.push_back(json::Value(std::string(i % 2 ? "odd element" : "even element")));
  const json::Value list{a};

  json::Value v = list;
  Names read;
  ASSERT_TRUE(json::Codec<Names>::read(v, read, {}));
  EXPECT_EQ(read.size(), 1000u);
  EXPECT_EQ(read.distinct_records(), 2u);
  EXPECT_EQ(json::Codec<Names>::to_value(read), list);

  RecordPools pools;
  MemoryBudget budget("the list", 100);
  json::ReadContext ctx;
  ctx.pools = &pools;
  ctx.budget = &budget;
  Names first, second;
  v = list;
  ASSERT_TRUE(json::Codec<Names>::read(v, first, ctx));
  v = list;
  ASSERT_TRUE(json::Codec<Names>::read(v, second, ctx));
  EXPECT_TRUE(first.same_record(0, second, 0));
  EXPECT_LT(budget.used(), 2 * 1000 * sizeof(Shared<std::string>) + 2 * (sizeof(std::string) + 64));

  MemoryBudget small("the list", 10, 4000);
  ctx.budget = &small;
  v = list;
  Names refused;
  auto r = json::Codec<Names>::read(v, refused, ctx);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, small.refusal());
  EXPECT_TRUE(small.exceeded());
}

// A budget is spent once past its limit, whatever is given back later, and
// its limit grows with the input above the floor.
TEST(MemoryBudget, ChargesRefundsAndLimits) {
  MemoryBudget b("the input", 10, 100);
  EXPECT_TRUE(b.charge(60));
  b.refund(20);
  EXPECT_TRUE(b.charge(60));
  EXPECT_EQ(b.used(), 100u);
  EXPECT_FALSE(b.charge(1));
  b.refund(50);
  EXPECT_FALSE(b.charge(0));
  EXPECT_EQ(b.refusal(),
            "the input would take more than 100 bytes of memory to read, too much for its 10 bytes; it was not read");

  EXPECT_EQ(budget_limit_for(0), kBudgetFloor);
  EXPECT_EQ(budget_limit_for(kBudgetFloor), kBudgetFloor * kBudgetBytesPerInputByte);
  EXPECT_EQ(budget_limit_for(~std::uint64_t{0}), ~std::uint64_t{0});
}

// Records that hash alike but differ are kept apart; past a few in one
// bucket a record is given a holder of its own rather than pooled.
struct Collider {
  int v = 0;
  bool operator==(const Collider&) const = default;
};
std::size_t record_hash(const Collider&) { return 7; }

TEST(RecordPool, CollidingRecordsStayApartAndBucketsStayShort) {
  RecordPool<Collider> pool;
  bool made = false;
  const Shared<Collider> a = pool.share(Collider{1}, &made);
  EXPECT_TRUE(made);
  EXPECT_TRUE(pool.share(Collider{1}, &made).same_as(a));
  EXPECT_FALSE(made);
  for (int i = 2; i < 20; ++i) EXPECT_EQ(pool.share(Collider{i})->v, i);
  // The twentieth was never kept: asking again gives a new holder.
  EXPECT_FALSE(pool.share(Collider{19}).same_as(pool.share(Collider{19})));
  EXPECT_TRUE(pool.share(Collider{2}).same_as(pool.share(Collider{2})));
}

}  // namespace
}  // namespace qw
