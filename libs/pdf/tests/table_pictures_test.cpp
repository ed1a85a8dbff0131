// A table cell's inline picture on the canvas and in the PDF: the page
// renderer draws the objects anchored in a cell's text, as the PDF does.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "page_pictures.hpp"
#include "pdf_fixture.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"

namespace qw::pdf {
namespace {

using testing::Grey;
using testing::pdf_picture;
using testing::renderer_picture;

// A table whose first cell holds an inline picture whose linked file is
// missing, beside a cell of text: the canvas draws the picture's
// placeholder where the PDF does.
TEST(TableCells, InlinePicturesDrawOnTheCanvasAsInThePdf) {
  testing::TestDoc t(1);
  doc::Story& story = t.d.stories[StoryId(t.text_frame(0, {72, 72, 540, 400}, "Codes"))].mut();
  doc::Table table = doc::table_from_text(++t.next, {{"", "CODE 5"}}, doc::default_para_format(), doc::CharFormat{}, 300);
  doc::insert_table_into_story(story, story.text.size(), std::move(table));
  doc::Story& cell = story.extras.mut().tables.mut().begin()->second.mut().cells[0].text;
  const doc::AssetId missing = t.asset("display.png", "image/png", {});
  doc::AnchoredObject picture;
  picture.item = t.graphic_item({0, 0, 60, 40}, missing);
  picture.position = doc::InlinePosition{};
  doc::insert_anchored_object(cell, 0, std::move(picture));
  ++story.rev;

  auto cache = compose::make_composition_cache();
  auto r = export_pdf_guarded(t.d, *cache, {});
  ASSERT_TRUE(r) << r.error().display();
  const std::string path = testing::write_temp(r->bytes, "table_picture.pdf");
  const Grey pdf = pdf_picture(path), canvas = renderer_picture(t.d);
  ASSERT_GT(pdf.width, 0u);
  ASSERT_EQ(canvas.width, pdf.width);
  ASSERT_EQ(canvas.height, pdf.height);
  // The placeholder's grey in the first cell, in both pictures, over the
  // same box.
  struct Found {
    std::size_t pixels = 0;
    Box box{1e9, 1e9, -1e9, -1e9};
  };
  // The placeholder's fill (grey 228) where it is flat: a pixel whose
  // neighbours are all of it, away from the smoothing of the text's and
  // the rules' edges.
  auto placeholder = [](const Grey& g) {
    auto fill = [&](std::uint32_t x, std::uint32_t y) {
      const int v = g.pixels[std::size_t{y} * g.width + x];
      return v >= 224 && v <= 232;
    };
    Found f;
    for (std::uint32_t y = 73; y < 199; ++y)
      for (std::uint32_t x = 73; x < 399; ++x) {
        bool flat = true;
        for (int dy = -1; dy <= 1 && flat; ++dy)
          for (int dx = -1; dx <= 1 && flat; ++dx) flat = fill(x + dx, y + dy);
        if (!flat) continue;
        ++f.pixels;
        f.box = {std::min(f.box.x0, double(x)), std::min(f.box.y0, double(y)), std::max(f.box.x1, x + 1.0),
                 std::max(f.box.y1, y + 1.0)};
      }
    return f;
  };
  const Found in_pdf = placeholder(pdf), on_canvas = placeholder(canvas);
  EXPECT_GT(in_pdf.pixels, 1200u);
  EXPECT_NEAR(double(on_canvas.pixels), double(in_pdf.pixels), 150);
  EXPECT_NEAR(in_pdf.box.width(), 60, 4);
  EXPECT_NEAR(in_pdf.box.height(), 40, 4);
  for (const auto& [a, b] : {std::pair{in_pdf.box.x0, on_canvas.box.x0}, std::pair{in_pdf.box.y0, on_canvas.box.y0},
                             std::pair{in_pdf.box.x1, on_canvas.box.x1}, std::pair{in_pdf.box.y1, on_canvas.box.y1}})
    EXPECT_NEAR(a, b, 1.5);
}

}  // namespace
}  // namespace qw::pdf
