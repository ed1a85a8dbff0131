// Swatches, tints and gradients as the paints of the PDF writer.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "exporter.hpp"
#include "qw/color/convert.hpp"
#include "qw/color/gradient.hpp"
#include "qw/color/swatches.hpp"
#include "qw/doc/doc_lookups.hpp"
#include "qw/doc/lookup.hpp"

namespace qw::pdf {
namespace {

// Turns colours and swatch names into the writer's solid and gradient paints. fill_paint and
// text_paint build gradients from a stop list and send everything else to swatch_paint, which
// follows tints down to the swatch they are based on. to_pdf_color chooses the device space, and
// ex.convert_cmyk decides whether CMYK becomes RGB. An empty result means there is nothing to
// paint with, as for an unknown name.
std::uint8_t unit_byte(double v) {
  // std::clamp lets a NaN through, and converting that to an integer is undefined.
  if (std::isnan(v)) v = 0;
  return static_cast<std::uint8_t>(std::round(std::clamp(v, 0.0, 1.0) * 255.0));
}

// The 255 is a full tint: a process paint has its tint mixed into the colour beforehand.
SolidPaint process(const doc::Color& c, bool convert) { return SolidPaint{SolidPaint::Kind::kProcess, to_pdf_color(c, convert), {}, 255}; }

std::optional<SolidPaint> process_of_name(PdfExporter& ex, std::string_view name, float tint) {
  const std::optional<doc::Color> c = color::resolve_swatch_color(ex.doc.swatches, name, tint);
  if (!c) return std::nullopt;
  return process(*c, ex.convert_cmyk);
}

}  // namespace

std::uint8_t tint_byte(float tint) {
  const double t = std::isnan(tint) ? 0.0 : std::clamp(static_cast<double>(tint), 0.0, 1.0);
  // The tint as a byte: 0.25 gives 63.75 and so 64.
  return static_cast<std::uint8_t>(std::clamp(std::round(t * 255.0), 0.0, 255.0));
}

DeviceColor to_pdf_color(const doc::Color& color, bool convert_cmyk) {
  if (const auto* rgb = color.as_rgb()) return DeviceColor::rgb(unit_byte(rgb->r), unit_byte(rgb->g), unit_byte(rgb->b));
  if (const auto* cmyk = color.as_cmyk()) {
    if (convert_cmyk) {
      const color::Rgb r = color::convert_color_to_display_rgb(color);
      return DeviceColor::rgb(unit_byte(r.r), unit_byte(r.g), unit_byte(r.b));
    }
    return DeviceColor::cmyk(unit_byte(cmyk->c), unit_byte(cmyk->m), unit_byte(cmyk->y), unit_byte(cmyk->k));
  }
  const auto* gray = color.as_gray();
  // A gray swatch counts ink and the device counts light, hence the inversion: k = 0.25 becomes
  // 0.75, or 191. A colour of no known kind ends up white.
  return DeviceColor::gray(unit_byte(1.0 - (gray ? gray->k : 0.0f)));
}

std::optional<SolidPaint> swatch_paint(PdfExporter& ex, std::string_view name, float tint) {
  const std::string asked(name);
  // The product of the tints met on the way down, for paints that carry their own tint.
  // process_of_name starts again from the asked name and so gets the original tint instead.
  float accumulated = tint;
  std::string current = asked;
  // The limit ends a chain of tints that leads back to itself.
  for (int step = 0; step < 8; ++step) {
    const doc::Swatch* s = doc::swatch_by_name(ex.doc, current);
    if (s == nullptr) return std::nullopt;
    switch (s->value.kind()) {
      case doc::SwatchKind::kNone:
        return std::nullopt;
      case doc::SwatchKind::kPaper:
        // Paper is zero ink here whatever the tint; otherwise it takes the colour of its swatch.
        if (ex.doc.settings.intent == doc::Intent::kPrint || ex.options.standard == PdfStandard::kX4)
          return process(doc::Color::cmyk(0, 0, 0, 0), ex.convert_cmyk);
        return process_of_name(ex, asked, tint);
      case doc::SwatchKind::kRegistration:
        return SolidPaint{SolidPaint::Kind::kRegistration, to_pdf_color(doc::Color::cmyk(1, 1, 1, 1), ex.convert_cmyk),
                          {}, tint_byte(accumulated)};
      case doc::SwatchKind::kColor: {
        const auto& c = std::get<doc::SwatchValue::Color>(s->value.value);
        if (c.color_type == doc::ColorType::kProcess) return process_of_name(ex, asked, tint);
        // The ink may be an alias of another. The other swatch is used only if it exists and is
        // itself a spot colour; otherwise the first one stays.
        const auto [ink, to_process] = doc::resolve_ink_alias(ex.doc.inks, s->name);
        const doc::Swatch* used = s;
        if (const doc::Swatch* target = doc::swatch_by_name(ex.doc, ink);
            target != nullptr && target->value.kind() == doc::SwatchKind::kColor &&
            std::get<doc::SwatchValue::Color>(target->value.value).color_type == doc::ColorType::kSpot)
          used = target;
        const doc::Color& color = std::get<doc::SwatchValue::Color>(used->value.value).color;
        // An ink set to process loses its own plate, so the tint has to go into the colour.
        if (to_process) return process(color::apply_tint(color, accumulated), ex.convert_cmyk);
        // A spot paint keeps the colour at full strength, with the ink's name and the tint beside
        // it.
        return SolidPaint{SolidPaint::Kind::kSpot, to_pdf_color(color, ex.convert_cmyk), used->name,
                          tint_byte(accumulated)};
      }
      case doc::SwatchKind::kTint: {
        const auto& t = std::get<doc::SwatchValue::Tint>(s->value.value);
        // Asking for 0.5 of a swatch that is a 0.4 tint of a spot colour gives 0.2, which is
        // written as byte 51.
        accumulated *= t.tint;
        current = t.base;
        continue;
      }
      case doc::SwatchKind::kGradient:
        return process_of_name(ex, asked, tint);
    }
  }
  // The eighth swatch of a chain is a tint again.
  return process_of_name(ex, asked, tint);
}

std::optional<Paint> fill_paint(PdfExporter& ex, const doc::Fill& fill, const Box& box, const Transform& xf) {
  const doc::Swatch* s = doc::swatch_by_name(ex.doc, fill.swatch);
  if (s == nullptr || s->value.kind() != doc::SwatchKind::kGradient) {
    std::optional<SolidPaint> solid = swatch_paint(ex, fill.swatch, fill.tint);
    if (!solid) return std::nullopt;
    return Paint::of(std::move(*solid));
  }
  const doc::Gradient& gradient = std::get<doc::SwatchValue::Gradient>(s->value.value).gradient;
  std::vector<color::PlainStop> stops = color::expand_gradient_midpoints(gradient.stops);
  // The code below takes the first stop without a check, so an empty list must end here.
  if (stops.empty()) return std::nullopt;

  // A gray stop beside CMYK stops becomes black ink alone, so k = 0.3 turns into 0, 0, 0, 0.3. The
  // gradient then stays in CMYK and avoids the RGB fallback.
  if (!ex.convert_cmyk && std::any_of(stops.begin(), stops.end(), [](const color::PlainStop& p) { return p.color.as_cmyk(); }))
    for (color::PlainStop& p : stops)
      if (const auto* g = p.color.as_gray()) p.color = doc::Color::cmyk(0, 0, 0, g->k);
  bool any_rgb = false, any_cmyk = false, any_gray = false;
  for (const color::PlainStop& p : stops) {
    any_rgb |= p.color.as_rgb() != nullptr;
    any_cmyk |= p.color.as_cmyk() != nullptr;
    any_gray |= p.color.as_gray() != nullptr;
  }
  const int kinds = int(any_rgb) + int(any_cmyk) + int(any_gray);
  // Under conversion CMYK and RGB stops both come out as RGB, so only a gray stop makes the mix
  // uneven.
  const bool uniform = kinds <= 1 || (ex.convert_cmyk && !any_gray);
  std::vector<GradientStopPaint> out;
  if (!uniform) {
    ex.add_warning_once(fmt::format(
        "gradient '{}': mixed color spaces converted to RGB (colour appearance and separations may change)", fill.swatch));
  }
  float previous = 0;
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const color::PlainStop& p = stops[i];
    DeviceColor c;
    if (!uniform && !p.color.as_rgb()) {
      const color::Rgb r = color::convert_color_to_display_rgb(p.color);
      c = DeviceColor::rgb(unit_byte(r.r), unit_byte(r.g), unit_byte(r.b));
    } else {
      c = to_pdf_color(p.color, ex.convert_cmyk);
    }
    float offset = std::isnan(p.offset) ? 1.0f : p.offset;
    // Offsets may not fall: 0.5 followed by 0.3 becomes 0.5 and 0.5. A NaN offset counts as 1 and
    // so moves the stops after it to 1 as well.
    if (i > 0) offset = std::max(offset, previous);
    offset = std::clamp(offset, 0.0f, 1.0f);
    previous = offset;
    const float opacity = std::isnan(p.opacity) ? 1.0f : std::clamp(p.opacity, 0.0f, 1.0f);
    out.push_back({offset, c, opacity});
  }
  // Stops of one paint share one device space (CMYK with RGB under PDF/A
  // conversion has already become RGB).
  const DeviceColor::Space space = out.front().color.space;
  for (GradientStopPaint& g : out)
    if (g.color.space != space) {
      g.color = DeviceColor::rgb(g.color.c[0], g.color.c[1], g.color.c[2]);
    }

  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  const double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
  Paint paint;
  if (gradient.kind == doc::GradientKind::kRadial) {
    // Height over width of the box, which gives the ellipse its shape; a box without area gets a
    // circle.
    const double k = (w > 1e-9 && h > 1e-9) ? h / w : 1.0;
    Point centre{cx, cy};
    double rx, ry;
    if (fill.gradient_vector) {
      const Point s0 = fill.gradient_vector->start, e0 = fill.gradient_vector->end;
      centre = s0;
      // Dividing the y distance by k measures it along the wide axis, so the end point lies on the
      // ellipse. In a 200 by 100 box, an end 40 straight above or below the start gives rx = 80
      // and ry = 40.
      rx = std::sqrt(std::pow((e0.y - s0.y) / k, 2) + std::pow(e0.x - s0.x, 2));
      ry = k * rx;
    } else if (w > 1e-9 && h > 1e-9) {
      rx = w / 2;
      ry = h / 2;
    } else {
      rx = ry = std::max(std::max(w, h), 0.001) / 2;
    }
    // Never 0, as it divides ry below.
    const double r = std::max(rx, 0.001);
    paint.kind = Paint::Kind::kRadial;
    paint.radial.focal = centre;
    paint.radial.center = centre;
    paint.radial.radius = r;
    // A vertical scale by ry / r about the line y = centre y.
    const double sy = ry / r;
    // The last term keeps the centre in place: with sy = 0.5 and a centre y of 50 it is 25, so 50
    // maps to 50 and 150 to 100.
    paint.radial.xf = xf * Transform{1, 0, 0, sy, 0, centre.y - sy * centre.y};
    paint.radial.stops = std::move(out);
  } else {
    Point start, end;
    if (fill.gradient_vector) {
      start = fill.gradient_vector->start;
      end = fill.gradient_vector->end;
    } else {
      const double theta = fill.gradient_angle.value_or(0) * std::numbers::pi / 180.0;
      // Half the length of the box along the gradient's direction. A 200 by 100 box gives 100 at 0
      // degrees and 50 at 90, so the line reaches from edge to edge.
      double l = (w * std::abs(std::cos(theta)) + h * std::abs(std::sin(theta))) / 2;
      // A box without size would put both ends on one point.
      if (!(l > 1e-9)) l = std::max(std::max(w, h), 0.001) / 2;
      // The signs of y are reversed, so a positive angle runs towards smaller y.
      start = {cx - l * std::cos(theta), cy + l * std::sin(theta)};
      end = {cx + l * std::cos(theta), cy - l * std::sin(theta)};
    }
    paint.kind = Paint::Kind::kLinear;
    paint.linear.start = start;
    paint.linear.end = end;
    paint.linear.xf = xf;
    paint.linear.stops = std::move(out);
  }
  return paint;
}

std::optional<Paint> text_paint(PdfExporter& ex, std::string_view name, const Transform& t, const Box& default_box,
                                float tint) {
  const doc::Swatch* s = doc::swatch_by_name(ex.doc, name);
  // A transform that is all but flat can't be inverted, so its text is painted through
  // swatch_paint.
  if (s != nullptr && s->value.kind() == doc::SwatchKind::kGradient && std::abs(t.determinant()) > 1e-12) {
    doc::Fill fill;
    fill.swatch = std::string(name);
    fill.tint = tint;
    // When text_bounds is set, the gradient spans those bounds and not the default box.
    const Box box = ex.text_bounds.value_or(default_box);
    // The inverse undoes t, so the gradient stays laid out in the coordinates of the box.
    return fill_paint(ex, fill, box, t.invert().value_or(Transform{}));
  }
  std::optional<SolidPaint> solid = swatch_paint(ex, name, tint);
  if (!solid) return std::nullopt;
  return Paint::of(std::move(*solid));
}

}  // namespace qw::pdf
