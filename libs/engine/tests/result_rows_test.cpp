#include <gtest/gtest.h>

#include "qw/engine/result_rows.hpp"

namespace qw::engine {
namespace {

TEST(ResultRows, ContoursBecomeClosedCornerSubpaths) {
  auto sub = contours_to_subpaths({{{0, 0}, {10, 0}, {10, 10}}, {}}, 1, 1, Transform{});
  ASSERT_EQ(sub.size(), 2u);
  EXPECT_TRUE(sub[0].closed);
  ASSERT_EQ(sub[0].anchors.size(), 3u);
  EXPECT_EQ(sub[0].anchors[1], doc::AnchorRepr::corner(Point{10, 0}));
  EXPECT_TRUE(sub[1].anchors.empty());
  auto scaled = contours_to_subpaths({{{1, 1}}}, 2, 3, Transform::translate(5, 0));
  EXPECT_EQ(scaled[0].anchors[0].p, (Point{7, 3}));
}

TEST(ResultRows, PlaceIntoFrameCombinesTransforms) {
  doc::Item item;
  item.xf = Transform::translate(1, 2);
  auto placed = place_into_frame({doc::ItemRef(item)}, Transform{2, 0, 0, 2, 100, 0}, {3, 4});
  EXPECT_EQ(placed[0]->xf.apply({0, 0}), (Point{108, 12}));
}

TEST(ResultRows, RowsAndWarnings) {
  EXPECT_EQ(missing_alt_text_warning("photo.jpg"),
            "photo.jpg: no alt text (Object Export Options); exported as decorative (alt=\"\")");
  EXPECT_EQ(document_fonts_warning("x.ttf skipped"), "Document Fonts: x.ttf skipped");
  EXPECT_EQ(toc_entry_rows({{2, "Intro", "iv"}})[0],
            json::Value::object({{"level", 2}, {"page", "iv"}, {"text", "Intro"}}));

  std::vector<PdfLayer> layers = {{"A", true}, {"B", false}};
  auto shown = pdf_layer_rows(layers, {});
  EXPECT_EQ(shown[1], json::Value::object({{"default", false}, {"name", "B"}, {"visible", false}}));
  auto with_hidden = pdf_layer_rows(layers, {"A"});
  EXPECT_EQ(with_hidden[0]["visible"], json::Value(false));
  EXPECT_EQ(with_hidden[1]["visible"], json::Value(true));

  auto rec = recovery_entry_rows({{7, json::Value::object({{"uid", 1}, {"path", "x"}})}});
  EXPECT_EQ(rec[0], json::Value::object({{"path", "x"}, {"uid", 7}}));

  std::vector<doc::ParagraphStyle> generated = {{"TOC Level 1"}, {"TOC Level 2"}}, existing = {{"TOC Level 1"}};
  auto missing = missing_toc_level_styles(generated, existing);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].name, "TOC Level 2");

  auto paras = styled_xml_paragraphs({{"title", "  Hello "}, {"p", "x"}}, {{"title", "Heading"}});
  EXPECT_EQ(paras[0], (std::pair<std::optional<std::string>, std::string>{"Heading", "Hello"}));
  EXPECT_FALSE(paras[1].first);

  EXPECT_EQ(content_model_names({"(", "title", "|", "#PCDATA", ")", "para", ")|*", ""}),
            (std::vector<std::string>{"title", "para"}));
  EXPECT_TRUE(reserved_device_name("COM1", 1));
  EXPECT_TRUE(reserved_device_name("Lpt9", 9));
  for (int d = 1; d <= 9; ++d) EXPECT_FALSE(reserved_device_name("com10", d));
}

}  // namespace
}  // namespace qw::engine

#include "qw/doc/swatch.hpp"
#include "qw/engine/json_forms.hpp"

namespace qw::engine {
namespace {

TEST(JsonForms, EnumNamesAndArrays) {
  std::vector<std::string_view> models = {"rgb", "cmyk", "gray"};
  EXPECT_EQ(read_enum_name(json::Value("cmyk"), models).value(), 1u);
  for (std::string_view bad : {"Gray", "RGB"}) {
    auto r = read_enum_name(json::Value(bad), models);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message.rfind("unknown variant `" + std::string(bad) + "`", 0), 0u) << r.error().message;
  }
  auto number = read_enum_name(json::Value(1), models);
  ASSERT_FALSE(number);
  EXPECT_EQ(number.error().message.rfind("invalid type: integer `1`", 0), 0u) << number.error().message;

  EXPECT_EQ(four_numbers_to_json({1, NAN, INFINITY, 2.5}), json::Value::array({1.0, nullptr, nullptr, 2.5}));
  EXPECT_EQ(*json::to_compact(rgb_to_json(255, 0, 128)), "[255,0,128]");
  EXPECT_EQ(*json::to_compact(json::Value(0.1f)), "0.10000000149011612");
}

}  // namespace
}  // namespace qw::engine
