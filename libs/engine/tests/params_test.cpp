/*
 * Parses small JSON arrays and passes them to the collectors, which keep the elements of the
 * expected kind and drop the others without an error.
 */
#include <gtest/gtest.h>

#include "qw/engine/list_edits.hpp"
#include "qw/engine/params.hpp"

namespace qw::engine {
namespace {

json::Array parse_array(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v) << text;
  return *v->as_array();
}

TEST(Collectors, SkipWrongKinds) {
  // The float 2.0 is dropped although it is whole; of the six elements only 3 and 5 remain.
  EXPECT_EQ(collect_json_uints(parse_array(R"([3, -1, 2.0, "4", 5, null])")), (std::vector<std::uint64_t>{3, 5}));
  EXPECT_EQ(collect_json_uints(parse_array("[18446744073709551615]")),
            (std::vector<std::uint64_t>{18446744073709551615ull}));
  using P = std::pair<double, double>;
  // A point needs two leading numbers: [3] is dropped, while [5,6,7] gives (5, 6).
  EXPECT_EQ(collect_json_points(parse_array(R"([[1,2],[3],[4,"a"],[5,6,7],{"x":1,"y":2}])")),
            (std::vector<P>{{1, 2}, {5, 6}}));
  EXPECT_EQ(collect_json_points(parse_array("[[-1, 2.5]]")), (std::vector<P>{{-1.0, 2.5}}));
  // The no-break space is trimmed too, É is lowered, and a blank word vanishes.
  EXPECT_EQ(collect_dictionary_words(parse_array(R"(["  ÉCOLE Word\u00a0", "   ", 5])")),
            (std::vector<std::string>{"école word"}));
  EXPECT_EQ(collect_json_string_array(parse_array(R"(["a", 1, "b"])")), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(collect_json_uints({}).empty());

  auto obj = json::parse(R"({"size": null, "leading": 12, "fill": null})");
  ASSERT_TRUE(obj);
  EXPECT_EQ(collect_null_keys_of_json_object(*obj->as_object()), (std::vector<std::string>{"fill", "size"}));
}

TEST(Collectors, TocLevelsCountEveryPosition) {
  auto entries = collect_toc_entries_from_style_names(
      parse_array(R"([1, "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"])"));
  std::vector<int> levels;
  for (const auto& e : entries) levels.push_back(e.level);
  // The leading 1 yields no entry but uses up level 1, so "a" gets 2; from "h" on, levels stay at
  // 9.
  EXPECT_EQ(levels, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9}));
  EXPECT_EQ(entries[0].style, "a");
}

}  // namespace
}  // namespace qw::engine
