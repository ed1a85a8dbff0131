#include "qw/base/shared_vector.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "qw/base/json_codec.hpp"

namespace qw {
namespace {

using Names = SharedVector<std::string>;

// Copies share their elements until one is edited; reading never copies,
// every editing call does when shared, and the other copy keeps its values.
TEST(SharedVector, CopiesShareUntilOneIsEdited) {
  struct Case {
    std::string name;
    void (*edit)(Names&);
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"index", [](Names& v) { v[1] = "B"; }, {"a", "B", "c"}},
      {"front", [](Names& v) { v.front() = "A"; }, {"A", "b", "c"}},
      {"back", [](Names& v) { v.back() = "C"; }, {"a", "b", "C"}},
      {"iteration", [](Names& v) { for (std::string& s : v) s += "!"; }, {"a!", "b!", "c!"}},
      {"push_back", [](Names& v) { v.push_back("d"); }, {"a", "b", "c", "d"}},
      {"insert", [](Names& v) { v.insert(v.begin() + 1, 2, "x"); }, {"a", "x", "x", "b", "c"}},
      {"erase", [](Names& v) { v.erase(v.begin(), v.begin() + 2); }, {"c"}},
      {"erase_if", [](Names& v) { erase_if(v, [](const std::string& s) { return s == "b"; }); }, {"a", "c"}},
      {"resize", [](Names& v) { v.resize(1); }, {"a"}},
      {"clear", [](Names& v) { v.clear(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Names original{"a", "b", "c"};
    Names copy = original;
    EXPECT_TRUE(copy.shares(original));
    // Reads through a const path keep sharing.
    EXPECT_EQ(std::as_const(copy)[1], "b");
    EXPECT_EQ(*std::as_const(copy).begin(), "a");
    EXPECT_TRUE(copy.shares(original));
    c.edit(copy);
    EXPECT_FALSE(copy.shares(original));
    EXPECT_EQ(copy, c.want);
    EXPECT_EQ(original, (std::vector<std::string>{"a", "b", "c"}));
  }
}

// A position taken from the shared elements before an edit still names the
// same place once the edit made them the vector's own.
TEST(SharedVector, PositionsFromTheSharedElementsSurviveTheCopy) {
  const Names original{"a", "b", "c"};
  Names copy = original;
  copy.insert(std::as_const(copy).begin() + 2, "x");
  EXPECT_EQ(copy, (std::vector<std::string>{"a", "b", "x", "c"}));
  Names other = original;
  other.erase(std::as_const(other).begin() + 1);
  EXPECT_EQ(other, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(original, (std::vector<std::string>{"a", "b", "c"}));
}

// A vector no copy shares is edited in place; an edit that removes nothing
// leaves it shared.
TEST(SharedVector, SoleOwnerEditsInPlaceAndNoOpEditsKeepSharing) {
  Names v{"a", "b"};
  v[1] = "B";
  v.push_back("c");
  EXPECT_EQ(v, (std::vector<std::string>{"a", "B", "c"}));
  EXPECT_EQ(v.size(), 3u);
  Names copy = v;
  EXPECT_EQ(erase_if(copy, [](const std::string& s) { return s.empty(); }), 0u);
  EXPECT_TRUE(copy.shares(v));

  Names empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.begin(), empty.end());
  EXPECT_FALSE(empty.shares(Names{}));
  EXPECT_EQ(empty, Names{});
}

TEST(SharedVector, ReadsAndWritesAsAJsonList) {
  const Names v{"a", "b"};
  EXPECT_EQ(json::Codec<Names>::to_value(v), json::Codec<std::vector<std::string>>::to_value({"a", "b"}));
  json::Value list = json::Codec<std::vector<std::string>>::to_value({"x", "y", "z"});
  Names read;
  ASSERT_TRUE(json::Codec<Names>::read(list, read, {}));
  EXPECT_EQ(read, (std::vector<std::string>{"x", "y", "z"}));
  json::Value wrong = json::Value(3);
  EXPECT_FALSE(json::Codec<Names>::read(wrong, read, {}));
  EXPECT_EQ(read.size(), 3u);
}

}  // namespace
}  // namespace qw
