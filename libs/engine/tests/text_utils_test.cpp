#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "qw/doc/attr_set.hpp"
#include "qw/doc/sample_text.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/describe.hpp"
#include "qw/engine/para_param.hpp"
#include "qw/engine/text_utils.hpp"

namespace qw::engine {
namespace {

// The cell texts of column 0 after a stable sort of the rows.
std::vector<std::string> sorted(std::vector<std::string> texts, bool descending, std::size_t column = 0) {
  std::vector<doc::Cell> cells;
  for (auto& t : texts) {
    doc::Cell c;
    c.text.text = t;
    cells.push_back(c);
  }
  CellGrid grid{cells, texts.size(), 1};
  std::vector<std::size_t> order(texts.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return compare_table_rows_by_column(grid, column, descending, a, b);
  });
  std::vector<std::string> out;
  for (auto i : order) out.push_back(texts[i]);
  return out;
}

TEST(TextUtils, TableRowOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(sorted({"10", "9", "1,000"}, false), (V{"9", "10", "1,000"}));
  EXPECT_EQ(sorted({"10", "9", "1,000"}, true), (V{"1,000", "10", "9"}));
  EXPECT_EQ(sorted({"cherry", "Banana", "apple"}, false), (V{"apple", "Banana", "cherry"}));
  EXPECT_EQ(sorted({"abc", "12"}, false), (V{"12", "abc"}));
  EXPECT_EQ(sorted({"5", ""}, false), (V{"", "5"}));
  EXPECT_EQ(sorted({"inf", " 3 ", "-2"}, false), (V{"-2", " 3 ", "inf"}));
  EXPECT_EQ(sorted({"b", "a"}, false, 4), (V{"b", "a"}));  // a column past the last keeps the order
  EXPECT_EQ(sorted({"x", "X", "x"}, false), (V{"x", "X", "x"}));
}

TEST(TextUtils, EscapesAndFilters) {
  struct Case {
    std::string_view in, out;
  } mecard[] = {{"a;b", "a\\;b"}, {"a:b", "a\\:b"}, {"a\\b", "a\\\\b"}, {"a,b", "a\\,b"}};
  for (const auto& c : mecard) EXPECT_EQ(escape_mecard_value(c.in), c.out);

  EXPECT_EQ(first_word("<!ELEMENT\tx"), "<!ELEMENT");
  EXPECT_EQ(first_word(" x"), "");
  EXPECT_EQ(first_word("word"), "word");
  EXPECT_EQ(one_line_preview("\n\t\uE00Eab\ncd", 60), "ab cd");
  EXPECT_EQ(one_line_preview(std::string(100, 'x'), 60).size(), 60u);
  EXPECT_EQ(first_chars("\u00E9t\u00E9", 2), "\u00E9t");
  EXPECT_EQ(strip_marker_characters("a\uE009b\uE200"), "ab\uE200");
  EXPECT_EQ(strip_private_use_characters("a\uE009b\uE200\uF8FF\uF900"), "ab\uF900");
}

TEST(Describe, ListBuilders) {
  EXPECT_EQ(item_gaps({Box{0, 0, 10, 10}, Box{15, 0, 20, 10}, Box{18, 0, 30, 10}}, true),
            (std::vector<double>{5, -2}));
  EXPECT_TRUE(item_gaps({Box{0, 0, 10, 10}}, true).empty());
  EXPECT_EQ(state_names(1, 3), (std::vector<std::string>{"State 1", "State 2", "State 3"}));
  EXPECT_TRUE(index_range(3, 2).empty());
  EXPECT_EQ(point_texts({Point{1, 2}}, 0.5, 0.25), (std::vector<std::string>{"1.500,2.250"}));
  EXPECT_EQ(pdf_duration_entries(2, 1.5), (std::vector<std::string>{"/Dur 1.50", "/Dur 1.50"}));
  auto numbered = numbered_rows(std::vector<std::string>{"a", "b"}, 10);
  EXPECT_EQ(numbered[1].first, 12u);
  std::vector<doc::Guide> guides(2);
  guides[0].orientation = doc::Orientation::kVertical;
  guides[0].position = 10;
  guides[1].position = 10;
  auto moved = guides_moved_to_page(guides, 0, 612);
  EXPECT_EQ(moved[0].position, 622);
  EXPECT_EQ(moved[1].position, 10);
}

TEST(Describe, SampleBodyText) {
  EXPECT_EQ(doc::kSampleBodyText.size(), 1713u);
  std::vector<std::string_view> paras;
  std::size_t start = 0;
  while (true) {
    std::size_t end = doc::kSampleBodyText.find('\n', start);
    paras.push_back(doc::kSampleBodyText.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  ASSERT_EQ(paras.size(), 6u);
  for (auto p : paras) EXPECT_FALSE(p.empty());
  EXPECT_EQ(paras[0].substr(0, 51), "Every page begins as an empty field of possibility.");
  EXPECT_EQ(first_paragraph_end(doc::kSampleBodyText), paras[0].size());
  EXPECT_EQ(first_paragraph_end("no breaks"), 9u);
}

TEST(ParaParam, ReadsAnObjectOfAttributes) {
  doc::ParaProps base = doc::default_para_props();
  for (const json::Value& empty : {json::Value::object({}), json::Value::object({{"para", nullptr}}),
                                   json::Value::object({{"para", json::Value::empty_object()}}), json::Value(3)}) {
    auto r = read_para_attrs_param("style.paragraph.edit", "para", empty, base);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, doc::ParaAttrs{});
  }
  for (const json::Value& bad : {json::Value("x"), json::Value(1), json::Value(true), json::Value::empty_array()}) {
    auto r = read_para_attrs_param("style.paragraph.edit", "para", json::Value::object({{"para", bad}}), base);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "invalid parameters for `style.paragraph.edit`: para must be an object of attributes");
  }
  auto unknown = read_para_attrs_param("style.paragraph.edit", "para",
                                       json::Value::object({{"para", json::Value::object({{"noSuchAttr", 1}})}}), base);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().text.rfind("para: ", 0), 0u);

  doc::ParaAttrs expected;
  ASSERT_TRUE(doc::set_para_attr_by_key(expected, "spaceBefore", json::Value(6.0)));
  auto ok = read_para_attrs_param("style.paragraph.edit", "para",
                                  json::Value::object({{"para", json::Value::object({{"spaceBefore", 6.0}})}}), base);
  ASSERT_TRUE(ok) << ok.error().display();
  EXPECT_EQ(*ok, expected);
}

}  // namespace
}  // namespace qw::engine
