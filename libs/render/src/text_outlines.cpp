#include "qw/render/text_outlines.hpp"

namespace qw::render {

LineOutlines line_outlines(fonts::FontDatabase&, std::span<const compose::GlyphStyle>,
                           const compose::ComposedLine&, bool) {
  return {};
}

FrameOutlines TextOutlineCache::frame_outlines(const compose::ComposedStoryRef&,
                                               const compose::ComposedFrame&) {
  return std::make_shared<const std::vector<LineOutlines>>();
}
void TextOutlineCache::next_generation() {
  std::lock_guard lock(mutex_);
  ++generation_;
}
std::size_t TextOutlineCache::total_cost() const {
  std::lock_guard lock(mutex_);
  return total_;
}
std::size_t TextOutlineCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

SwatchPaint swatch_paint(const PaintParams&, std::string_view, float) { return {}; }
Box text_gradient_box(const doc::Document&, const compose::ComposedFrame&) { return {0, 0, 1, 1}; }
void fill_and_stroke_glyphs(cairo_t*, const PaintParams&, const Box&, const geom::CurvePath&,
                            const SwatchPaint&, const SwatchPaint&, double, bool) {}

}  // namespace qw::render
