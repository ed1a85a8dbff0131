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
