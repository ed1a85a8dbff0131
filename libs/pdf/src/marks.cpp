// Printer's marks outside the trim box: crop marks along the trim edges,
// bleed marks on the lines of the bleed box, and one line of page
// information in the registration colour.
#include <algorithm>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "exporter.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/font_face.hpp"
#include "qw/compose/shape_engine.hpp"

namespace qw::pdf {

// Works out where the printer's marks go and draws them on the page's surface. draw_marks takes
// one distance from mark_gap, strokes the lines of mark_segments as a single path and sets the
// information line beyond the same distance, all in one paint. The distance is the largest of the
// mark offset and the bleed insets in force, so one value serves all four sides. Shaping results
// pass through shaped_glyphs_to_pdf_glyphs before the surface can show them.
double mark_gap(const doc::Document& document, const PdfOptions& options) {
  const doc::PageInsets& b = document.settings.bleed;
  // An inset counts as 0 when bleed is off or the value is NaN, which would upset the comparison
  // in std::max. An offset of 6 with insets of 9, 9, 0 and 9 gives 9, and 6 with bleed off.
  auto raise = [&](double v) { return options.bleed && !std::isnan(v) ? std::max(v, 0.0) : 0.0; };
  return std::max({options.mark_offset, 0.0, raise(b.top), raise(b.bottom), raise(b.inside), raise(b.outside)});
}

std::vector<MarkSegment> mark_segments(const PlannedPage& page, double d, const PdfOptions& options) {
  std::vector<MarkSegment> out;
  const double x0 = page.trim.x0, y0 = page.trim.y0, x1 = page.trim.x1, y1 = page.trim.y1;
  if (options.crop_marks) {
    // Two strokes for each corner, in line with the trim edges and starting d away from them. With
    // a trim x0 of 0 and d = 9, the left strokes run from -9 to -27.
    constexpr double L = 18;
    out.push_back({{x0 - d, y0}, {x0 - d - L, y0}});
    out.push_back({{x0, y0 - d}, {x0, y0 - d - L}});
    out.push_back({{x0 - d, y1}, {x0 - d - L, y1}});
    out.push_back({{x0, y1 + d}, {x0, y1 + d + L}});
    out.push_back({{x1 + d, y0}, {x1 + d + L, y0}});
    out.push_back({{x1, y0 - d}, {x1, y0 - d - L}});
    out.push_back({{x1 + d, y1}, {x1 + d + L, y1}});
    out.push_back({{x1, y1 + d}, {x1, y1 + d + L}});
  }
  const double bx0 = page.bleed.x0, by0 = page.bleed.y0, bx1 = page.bleed.x1, by1 = page.bleed.y1;
  // Without a bleed on at least one side these marks would only repeat the crop marks. One side is
  // enough to draw all eight.
  if (options.bleed_marks && (bx0 < x0 || by0 < y0 || x1 < bx1 || y1 < by1)) {
    // Shorter than the crop marks, but starting at the same distance from the trim, not from the
    // bleed box.
    constexpr double L = 9;
    out.push_back({{x0 - d, by0}, {x0 - d - L, by0}});
    out.push_back({{bx0, y0 - d}, {bx0, y0 - d - L}});
    out.push_back({{x0 - d, by1}, {x0 - d - L, by1}});
    out.push_back({{bx0, y1 + d}, {bx0, y1 + d + L}});
    out.push_back({{x1 + d, by0}, {x1 + d + L, by0}});
    out.push_back({{bx1, y0 - d}, {bx1, y0 - d - L}});
    out.push_back({{x1 + d, by1}, {x1 + d + L, by1}});
    out.push_back({{bx1, y1 + d}, {bx1, y1 + d + L}});
  }
  return out;
}

std::vector<PdfGlyph> shaped_glyphs_to_pdf_glyphs(std::span<const compose::EngineGlyph> glyphs, std::size_t text_length,
                                                  double units_per_em) {
  std::vector<PdfGlyph> out;
  out.reserve(glyphs.size());
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const std::uint64_t c = glyphs[i].cluster;
    std::size_t end = text_length;
    // Glyphs of one cluster share its text range, which ends where the next cluster starts. For
    // clusters 0, 0, 2 and a text of 5 bytes, the first two glyphs cover 0 to 2 and the third 2 to
    // 5.
    for (std::size_t j = i + 1; j < glyphs.size(); ++j)
      if (glyphs[j].cluster != c) {
        if (glyphs[j].cluster > c) end = static_cast<std::size_t>(glyphs[j].cluster);
        break;
      }
    PdfGlyph g;
    g.id = glyphs[i].glyph_id;
    g.text_start = static_cast<std::size_t>(std::min<std::uint64_t>(c, text_length));
    // Keeps the range from running backwards.
    g.text_end = std::max(end, g.text_start);
    // Font units become fractions of an em: 500 of 1000 gives 0.5. The font size is applied later
    // by show_glyphs.
    g.x_advance = static_cast<float>(glyphs[i].x_advance / units_per_em);
    g.x_offset = static_cast<float>(glyphs[i].x_offset / units_per_em);
    g.y_offset = static_cast<float>(glyphs[i].y_offset / units_per_em);
    out.push_back(g);
  }
  return out;
}

std::string page_info_text(std::string_view title, std::string_view label, std::optional<std::int64_t> created) {
  std::string out = fmt::format("{}    Page {}", title, label);
  if (created) {
    const std::time_t t = static_cast<std::time_t>(*created);
    std::tm tm{};
    // Uses UTC and a local tm, so the text doesn't depend on the time zone of the machine.
    gmtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so 86400 seconds print as 1970-01-02 00:00. The
    // clamp holds the year to four digits.
    out += fmt::format("    {:04}-{:02}-{:02} {:02}:{:02} UTC", std::clamp(tm.tm_year + 1900, 0, 9999), tm.tm_mon + 1,
                       tm.tm_mday, tm.tm_hour, tm.tm_min);
  }
  return out;
}

namespace {

// The page information line at 6 points from its baseline origin; left out
// when the face is missing or can't be embedded.
void draw_page_info(PdfExporter& ex, Surface& surface, const Paint& paint, Point origin, const std::string& text) {
  fonts::FontResolver resolver{&fonts::font_database(), nullptr};
  const fonts::FontFaceRef face = fonts::find_font_face(resolver, "Source Sans 3", "Regular");
  if (!face) return;
  const std::optional<PdfFontRef> font = get_pdf_font(ex, *face, face);
  if (!font) return;
  // One run shaped with no features, context or language: the face's own
  // kerning and ligatures apply as in any shaped line.
  const std::vector<compose::EngineGlyph> shaped = compose::shape_with_engine_plain(*face, text, {}, {});
  // The text ranges are byte offsets into this very string, so show_glyphs must be given the same
  // text.
  const std::vector<PdfGlyph> glyphs = shaped_glyphs_to_pdf_glyphs(shaped, text.size(), face->units_per_em);
  // Pushed only after the early returns, so each push meets its pop.
  surface.push_transform(Transform::translate(origin.x, origin.y));
  surface.show_glyphs(*font, 6, glyphs, text, &paint, nullptr, StrokeStyle{});
  surface.pop();
}

}  // namespace

void draw_marks(PdfExporter& ex, Surface& surface, const PlannedPage& page, std::string_view title,
                std::optional<std::int64_t> created) {
  const PdfOptions& o = ex.options;
  if (!o.crop_marks && !o.bleed_marks && !o.page_info) return;
  const double d = mark_gap(ex.doc, o);
  SolidPaint registration;
  registration.color = to_pdf_color(doc::Color::cmyk(1, 1, 1, 1), ex.convert_cmyk);
  const Paint paint = Paint::of(registration);

  geom::CurvePath path;
  for (const MarkSegment& s : mark_segments(page, d, o)) {
    path.move_to(s.from);
    path.line_to(s.to);
  }
  // Page information alone, or bleed marks without a bleed, leaves the path empty.
  if (!path.commands.empty()) {
    StrokeStyle st;
    const float w = static_cast<float>(o.mark_weight);
    // Thinner weights are raised to 0.05; a NaN fails the comparison and gets 0.05 too.
    st.width = w >= 0.05f ? w : 0.05f;
    st.cap = 0;
    st.join = 0;
    st.miter_limit = 4;
    surface.stroke_path(path, paint, st);
  }
  // Starts to the right of the crop mark at the trim's x0: with x0 = 0, y1 = 800 and d = 9 the
  // origin is 15, 819.
  if (o.page_info)
    draw_page_info(ex, surface, paint, {page.trim.x0 + d + 6, page.trim.y1 + d + 10},
                   page_info_text(title, page.label, created));
}

}  // namespace qw::pdf
