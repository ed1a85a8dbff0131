#include <gtest/gtest.h>

#include "marker_texts.hpp"
#include "qw/doc/anchored.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::compose {
namespace {

TEST(MarkerTexts, EndnoteNumbersContinueAcrossParagraphsAndStories) {
  doc::EndnoteOptions o;
  o.start_at = 1;
  o.prefix = "[";
  o.suffix = "]";
  o.style = doc::NumberStyle::kLowerRoman;
  // "a\uE00Fb\n\uE00Fc\uE00F": one endnote in the first paragraph, two in the second.
  const std::string text = "a\xEE\x80\x8F" "b\n\xEE\x80\x8F" "c\xEE\x80\x8F";
  auto first = endnote_reference_texts(o, 0, text, 0, 5);
  EXPECT_EQ(first, (std::map<std::uint64_t, std::string>{{1, "[i]"}}));
  auto second = endnote_reference_texts(o, 3, text, 6, text.size());
  EXPECT_EQ(second, (std::map<std::uint64_t, std::string>{{6, "[v]"}, {10, "[vi]"}}));
}

TEST(MarkerTexts, AnchoredObjectBoxes) {
  doc::Story s;
  s.text = "x\xEE\x80\x8Ey\n\xEE\x80\x8E\xEE\x80\x8E";  // one marker, then two
  auto object = [](double w, double h, doc::AnchorPosition pos) {
    doc::AnchoredObject o;
    o.item = doc::new_item(ItemId(1), LayerId(1), doc::Shape::kRectangle, geom::make_rect_path({0, 0}, {w, h}));
    o.position = pos;
    return qw::Shared<doc::AnchoredObject>(o);
  };
  s.extras.mut().objects.mut().push_back(object(20, 10, doc::InlinePosition{-3}));
  s.extras.mut().objects.mut().push_back(object(40, 30, doc::AboveLinePosition{doc::AnchorAlign::kLeft, 4, 6}));
  auto first = anchored_object_boxes(s, 0, 5);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first.at(1), (AnchoredBox{true, -3, 0, 20, 10, 0, false}));
  auto second = anchored_object_boxes(s, 6, s.text.size());
  ASSERT_EQ(second.size(), 1u) << "the third marker has no object";
  EXPECT_EQ(second.at(6), (AnchoredBox{false, 0, 1, 40, 30, 10, false}));
}

// The markers of a range are those that start in it, among characters
// that share their first bytes (U+E00F beside the object marker U+E00E)
// and others of several bytes; those before it count for its first number.
TEST(MarkerTexts, AMarkerCountsWhereItStarts) {
  doc::Story s;
  // "é" U+E00E U+E00F U+E00E "\n" U+E00E: markers at 2, 8 and 12.
  s.text = "\xC3\xA9\xEE\x80\x8E\xEE\x80\x8F\xEE\x80\x8E\n\xEE\x80\x8E";
  for (int i = 0; i < 3; ++i) {
    doc::AnchoredObject o;
    o.item = doc::new_item(ItemId(1 + i), LayerId(1), doc::Shape::kRectangle,
                           geom::make_rect_path({0, 0}, {10.0 * (i + 1), 10}));
    s.extras.mut().objects.mut().push_back(qw::Shared<doc::AnchoredObject>(o));
  }
  struct Case {
    std::uint64_t start, end;
    std::map<std::uint64_t, std::size_t> objects;  // offset: object
  };
  const Case cases[] = {
      {0, 2, {}},                          // ends where the first marker starts
      {0, 3, {{2, 0}}},                    // ends within it: it starts in the range
      {3, 9, {{8, 1}}},                    // the U+E00F between is no marker
      {9, 12, {}},                         // the line feed alone
      {12, s.text.size(), {{12, 2}}},      // two markers before the range
      {0, s.text.size() + 5, {{2, 0}, {8, 1}, {12, 2}}},
  };
  for (const Case& c : cases) {
    std::map<std::uint64_t, std::size_t> got;
    for (const auto& [at, box] : anchored_object_boxes(s, c.start, c.end)) got[at] = box.object;
    EXPECT_EQ(got, c.objects) << c.start << ".." << c.end;
  }
}

TEST(MarkerTexts, LeadingOfTheParagraphEnd) {
  doc::Styles styles;
  doc::Story s;
  s.text = "ab\ncd";
  s.chars = {doc::CharRun{}, doc::CharRun{}};
  s.chars[0].len = 3;
  s.chars[0].format.mut().over.size = 20;
  s.chars[1].len = 2;
  s.chars[1].format.mut().over.leading = doc::Leading::points(30);
  doc::CharProps base;
  base.size = 10;
  EXPECT_DOUBLE_EQ(paragraph_end_leading(styles, s, 2, base, 1.2), 24);
  EXPECT_DOUBLE_EQ(paragraph_end_leading(styles, s, 4, base, 1.2), 30);
  EXPECT_DOUBLE_EQ(paragraph_end_leading(styles, s, 5, base, 1.2), 12) << "no run holds the text end";
}

}  // namespace
}  // namespace qw::compose
