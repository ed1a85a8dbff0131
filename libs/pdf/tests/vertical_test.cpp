// Vertical Japanese on the page: ideographs and kana stand upright, Latin
// letters lie on their side, tate-chu-yoko digits stand across the
// column, in the renderer's picture and in the PDF alike.
#include <gtest/gtest.h>

#include "page_pictures.hpp"
#include "pdf_fixture.hpp"

namespace qw::pdf {
namespace {

using testing::ink_box;
using testing::pdf_picture;
using testing::renderer_picture;

doc::Story& vertical_frame(testing::TestDoc& t, Box b, std::string_view text, double size) {
  doc::Story& story = t.d.stories[StoryId(t.text_frame(0, b, text))].mut();
  story.vertical = true;
  story.paras.edit(0).chars.font_family = "Noto Serif CJK JP";
  story.paras.edit(0).chars.size = size;
  ++story.rev;
  return story;
}

// A vertical page: three columns of running text with ruby, tate-chu-yoko
// and warichu, the one ideograph 一 set vertically and horizontally, a
// Latin "l" set vertically and a tate-chu-yoko year.
testing::TestDoc vertical_page() {
  testing::TestDoc t(1);
  const std::string base = "日本語の縦書きは右から左へ行が進みます。";
  std::string text;
  for (int i = 0; i < 6; ++i) text += base;
  text += "二〇二七年は2027年、割注の例をここに置く。Latin字も横に寝る。";
  doc::Story& story = vertical_frame(t, {72, 72, 372, 452}, text, 14);
  t.d.spreads[0].mut().items.back().mut().content.text()->options->columns = 3;
  const std::size_t ruby = text.find("日本"), tcy = text.find("2027"), warichu = text.find("割注の例");
  doc::CharRun before, r, between, digits, between2, w, rest;
  before.len = ruby;
  r.len = std::string_view("日本").size();
  r.format.mut().over.ruby = "にほん";
  between.len = tcy - ruby - r.len;
  digits.len = 4;
  digits.format.mut().over.tate_chu_yoko = true;
  between2.len = warichu - tcy - 4;
  w.len = std::string_view("割注の例").size();
  w.format.mut().over.warichu = true;
  rest.len = text.size() - warichu - w.len;
  story.chars = {before, r, between, digits, between2, w, rest};
  ++story.rev;
  vertical_frame(t, {420, 72, 500, 200}, "一", 44);
  vertical_frame(t, {520, 72, 600, 200}, "l", 44);
  // "年は2027年" at 30 points, the digits set across the column as one
  // tate-chu-yoko group.
  doc::Story& across = vertical_frame(t, {440, 420, 520, 700}, "年は2027年", 30);
  doc::CharRun year_before, year, year_after;
  year_before.len = std::string_view("年は").size();
  year.len = 4;
  year.format.mut().over.tate_chu_yoko = true;
  year_after.len = std::string_view("年").size();
  across.chars = {year_before, year, year_after};
  ++across.rev;
  doc::Story& flat = t.d.stories[StoryId(t.text_frame(0, {420, 300, 540, 380}, "一"))].mut();
  flat.paras.edit(0).chars.font_family = "Noto Serif CJK JP";
  flat.paras.edit(0).chars.size = 44;
  ++flat.rev;
  return t;
}

TEST(VerticalText, IdeographsStandUprightOnTheCanvasAndInThePdf) {
  const testing::TestDoc t = vertical_page();
  auto cache = compose::make_composition_cache();
  auto r = export_pdf_guarded(t.d, *cache, {});
  ASSERT_TRUE(r) << r.error().display();
  const std::string path = testing::write_temp(r->bytes, "vertical.pdf");
  for (const auto& [what, picture] : {std::pair{"PDF", pdf_picture(path)}, std::pair{"canvas", renderer_picture(t.d)}}) {
    SCOPED_TRACE(what);
    ASSERT_GT(picture.width, 0u);
    // 一 is wider than tall upright, as it is in the horizontal frame.
    const std::optional<Box> upright = ink_box(picture, {420, 72, 500, 200});
    const std::optional<Box> flat = ink_box(picture, {420, 300, 540, 380});
    ASSERT_TRUE(upright && flat);
    EXPECT_GT(upright->width(), 4 * upright->height()) << upright->width() << " x " << upright->height();
    EXPECT_NEAR(upright->width(), flat->width(), 3);
    // The digits stand across the column, one em along it: the column is
    // as wide as "2027" and four ems long.
    const std::optional<Box> group = ink_box(picture, {440, 420, 520, 700});
    ASSERT_TRUE(group);
    EXPECT_GT(group->width(), 1.5 * 30) << group->width();
    EXPECT_LT(group->height(), 4.5 * 30) << group->height();
    EXPECT_GE(group->y0, 420);
    // A Latin letter lies on its side: "l" is wider than tall.
    const std::optional<Box> sideways = ink_box(picture, {520, 72, 600, 200});
    ASSERT_TRUE(sideways);
    EXPECT_GT(sideways->width(), 2 * sideways->height()) << sideways->width() << " x " << sideways->height();
  }
}

}  // namespace
}  // namespace qw::pdf
