// Item effects and text frames drawn tile by tile, as the page renderer
// replays them: a drop shadow and an inner shadow on a large frame, and a
// frame of forty lines of text with and without its outlines cached.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <string_view>

#include "qw/color/swatches.hpp"
#include "qw/doc/document.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/render/item_paint.hpp"
#include "qw/render/text_draw.hpp"

namespace {

using namespace qw;
using namespace qw::render;

// Times two of the renderer's drawing calls over a 1440 × 900 picture at double scale. Each
// benchmark prepares its document, paint parameters and item or story before the timed loop, then
// passes a drawing callback to for_each_tile, which runs it on a fresh Cairo context per tile. The
// callback has to scale that context by the factor the paint parameters were made with, since the
// two are set separately.
constexpr int kWidth = 1440, kHeight = 900, kTile = 256;

// Calls `draw` once per tile of the picture, each tile on its own surface.
template <class F>
void for_each_tile(F&& draw) {
  // 1440 / 256 rounds up to 6 columns and 900 / 256 to 4 rows, so a picture is 24 tiles, the right
  // and bottom ones reaching past its edge.
  for (int y = 0; y < kHeight; y += kTile)
    for (int x = 0; x < kWidth; x += kTile) {
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kTile, kTile);
      // Lets callbacks draw in picture coordinates: the point (300, 10) lands on pixel (44, 10) of
      // the tile at x = 256.
      cairo_surface_set_device_offset(s, -x, -y);
      cairo_t* cr = cairo_create(s);
      draw(cr);
      cairo_destroy(cr);
      cairo_surface_destroy(s);
    }
}

doc::Document bench_document() {
  doc::Document d;
  d.swatches = color::build_default_swatches();
  return d;
}

void BM_ShadowedFrameTiled(benchmark::State& state) {
  const doc::Document d = bench_document();
  RenderOptions options;
  const double scale = 2;
  const PaintParams params =
      make_paint_params(d, options, Transform::scale(scale, scale), kWidth, kHeight);
  doc::Item item = doc::new_item(ItemId{1}, LayerId{1}, doc::Shape::kRectangle,
                                 geom::make_rect_path({60, 60}, {560, 360}));
  item.fill->swatch = "[Black]";
  // The argument, 5 or 40, is all that differs between the two rows.
  item.extras.mut().effects->drop_shadow = {true, "[Black]", 0.75f, 135, false, 7, static_cast<double>(state.range(0)),
                                            0};
  item.extras.mut().effects->inner_shadow.on = true;
  // Converted before the loop, so the time holds drawing alone.
  const geom::CurvePath path = geom::convert_path_data_to_bez_path(item.path);
  for (auto _ : state)
    for_each_tile([&](cairo_t* cr) {
      cairo_scale(cr, scale, scale);
      paint_item_with_effects(cr, params, item, path, Transform{}, [&](cairo_t* target) {
        paint_item_fill(target, params, item, path);
      });
    });
}
BENCHMARK(BM_ShadowedFrameTiled)->Arg(5)->Arg(40)->Unit(benchmark::kMillisecond);

compose::ComposedStoryRef text_story() {
  auto& db = fonts::font_database();
  const fonts::FontFaceRef face =
      fonts::resolve_font_face(fonts::get_font_resolver(db, 0), "Source Sans 3", "Regular");
  auto story = std::make_shared<compose::ComposedStory>();
  compose::GlyphStyle style;
  style.fill = "[Black]";
  story->styles.push_back(style);
  compose::ComposedFrame frame;
  frame.frame_id = 1;
  const std::string_view text = "The quick brown fox jumps over the lazy dog, again and again. ";
  // Turns font units into story units: at size 10, a face of 1000 units per em gives 0.01, and an
  // advance of 500 units moves x by 5.
  const double size = 10, scale = size / face->units_per_em;
  story->faces = {compose::GlyphFace{face, scale, scale}};
  for (int l = 0; l < 40; ++l) {
    compose::ComposedLine line;
    line.baseline = 80 + l * 12;
    line.ascent = 8;
    line.descent = 3;
    double x = 60;
    std::vector<compose::PlacedGlyph> glyphs;
    for (char ch : text) {
      compose::PlacedGlyph g;
      g.face = 0;
      // One char counts as one character only because the text is plain ASCII.
      g.glyph_id = fonts::lookup_glyph_for_char(*face, static_cast<char32_t>(ch));
      g.x = x;
      g.advance = fonts::get_glyph_advance(*face, g.glyph_id) * scale;
      x += g.advance;
      glyphs.push_back(g);
    }
    line.glyphs = compose::LineGlyphs(std::move(glyphs));
    line.end_x = x;
    frame.lines.push_back(std::move(line));
  }
  story->frames.push_back(std::move(frame));
  return story;
}

void BM_TextFrameTiled(benchmark::State& state) {
  const doc::Document d = bench_document();
  RenderOptions options;
  const PaintParams params = make_paint_params(d, options, Transform::scale(2, 2), kWidth, kHeight);
  const compose::ComposedStoryRef story = text_story();
  const bool cached = state.range(0) != 0;
  auto cache = std::make_unique<TextOutlineCache>();
  for (auto _ : state) {
    // Uncached rows start each iteration with an empty cache, yet its 24 tiles still share that
    // one; making and freeing it is timed too. Cached rows keep one cache, which the first
    // iteration finds empty.
    if (!cached) cache = std::make_unique<TextOutlineCache>();
    for_each_tile([&](cairo_t* cr) {
      cairo_scale(cr, 2, 2);
      draw_text_frame(cr, params, *cache, story, story->frames.front(), Transform{});
    });
  }
}
BENCHMARK(BM_TextFrameTiled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
