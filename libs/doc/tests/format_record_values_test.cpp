// The named JSON-value readers and writers of the records that commands
// exchange.
#include <gtest/gtest.h>

#include "qw/doc/record_values.hpp"

namespace qw::doc {
namespace {

// Expected texts are parsed so that the tests compare values. The line breaks inside the long
// literals and the order of the keys therefore do not matter.
json::Value parse(std::string_view text) { return json::parse(text).value(); }

TEST(FormatRecordValues, WritersGiveEveryKey) {
  // Three members are given here; the visibility, lock, print, guide and wrap flags in the
  // expected value come from the record's defaults.
  Layer layer{LayerId{3}, "Text", Rgb8{1, 2, 3}};
  EXPECT_EQ(layer_to_value(layer), parse(R"({"id":3,"name":"Text","color":[1,2,3],"visible":true,"locked":false,
      "printable":true,"showGuides":true,"suppressWrapWhenHidden":false})"));
  // The empty item list is written as [], and export is true without being set.
  EXPECT_EQ(article_to_value(Article{"Empty"}), parse(R"({"name":"Empty","items":[],"export":true})"));
  EXPECT_EQ(condition_to_value(Condition{"Draft", Rgb8{9, 9, 9}, false}),
            parse(R"({"name":"Draft","color":[9,9,9],"visible":false})"));
  EXPECT_EQ(xml_tag_to_value(XmlTag{"para", Rgb8{0, 0, 255}}), parse(R"({"name":"para","color":[0,0,255]})"));
  // Empty texts keep their keys, so a default tag still gives an object with two members.
  EXPECT_EQ(export_tag_to_value(ExportTag{}), parse(R"({"tag":"","class":""})"));
  EXPECT_EQ(intent_to_value(Intent::kWeb), json::Value("web"));
  EXPECT_EQ(blend_space_to_value(BlendSpace::kRgb), json::Value("rgb"));
}

TEST(FormatRecordValues, PresetsAndPreflightIssues) {
  // The size is in points, 72 to the inch: 210 mm x 72 / 25.4 gives 595.2755905511812. The units
  // member names a unit but does not convert the width and height that are written.
  PagePreset a4{"A4", 595.2755905511812, 841.8897637795277, Unit::kMillimeters, Intent::kPrint};
  EXPECT_EQ(document_preset_to_value(a4), json::Value::object({{"name", "A4"},
                                                               {"intent", "print"},
                                                               {"width", 595.2755905511812},
                                                               {"height", 841.8897637795277},
                                                               {"units", "millimeters"}}));
  PreflightIssue bare{"warning", "overset", "text does not fit"};
  // An issue without its last two members has three keys, so unset ones are left out instead of
  // being written as null.
  EXPECT_EQ(preflight_issue_to_value(bare).size(), 3u);
  PreflightIssue placed{"error", "missingLink", "a.png is missing", 12, 3};
  EXPECT_EQ(preflight_issue_to_value(placed)["item"], json::Value(12));
  EXPECT_EQ(preflight_issue_to_value(placed).size(), 5u);
  // The same warning is passed twice to show that issues are counted one by one and not merged:
  // one error, two warnings, three issues.
  auto result = preflight_result_to_value({bare, placed, bare});
  EXPECT_EQ(result["errors"], json::Value(1));
  EXPECT_EQ(result["warnings"], json::Value(2));
  EXPECT_EQ(result["issues"].size(), 3u);
}

TEST(FormatRecordValues, ReadersTakeBothFormsAndNameTheRecord) {
  // An empty array reads as the default grid because no member of it is required. The contents
  // entry below needs its style, so an empty object fails there.
  EXPECT_EQ(baseline_grid_from_value(parse("[]")).value(), BaselineGrid{});
  EXPECT_EQ(baseline_grid_from_value(parse("7")).error().message,
            "invalid type: integer `7`, expected struct BaselineGrid");
  EXPECT_EQ(toc_entry_from_value(parse("{}")).error().message, "missing field `style`");
  // Object and positional entries may be mixed within one array.
  auto entries = toc_entries_from_array(parse(R"([{"style":"H1"},["H2",1]])"));
  ASSERT_TRUE(entries) << entries.error().message;
  // The size must be asserted before the second entry is indexed.
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[1].style, "H2");
  // One bad entry fails the whole array; the good entry before it is not returned alone.
  EXPECT_FALSE(toc_entries_from_array(parse(R"([{"style":"H1"},{}])")));
  EXPECT_EQ(grid_relative_from_value(parse(R"({"topMargin":null})")).value(), GridRelative::kTopMargin);
  EXPECT_EQ(toc_page_number_from_value(json::Value("before")).value(), TocPageNumber::kBefore);
  EXPECT_EQ(intent_from_value(json::Value("mobile")).value(), Intent::kMobile);
  // Names match by exact case: rgb is the name written above, and RGB is refused.
  EXPECT_FALSE(blend_space_from_value(json::Value("RGB")));
  NumberedList list;
  list.name = "Figures";
  EXPECT_EQ(numbered_lists_from_array(json::Value::array({numbered_list_to_value(list)})).value(),
            std::vector<NumberedList>{list});
}

}  // namespace
}  // namespace qw::doc
