#pragma once
// Small cairo helpers shared by the drawing files of this library.
#include <cairo.h>

#include <cmath>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/color/swatch.hpp"

namespace qw::render::detail {

inline cairo_matrix_t to_cairo(const Transform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.e, t.f);
  return m;
}

inline Transform from_cairo(const cairo_matrix_t& m) {
  return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

inline Transform current_matrix(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  return from_cairo(m);
}

inline void set_matrix(cairo_t* cr, const Transform& t) {
  const cairo_matrix_t m = to_cairo(t);
  cairo_set_matrix(cr, &m);
}

cairo_operator_t blend_operator(color::BlendMode blend);

// Dash lengths cairo can draw: finite, none negative and not all zero.
// Anything else would put the drawing context into an error state and lose
// everything drawn after it.
inline bool usable_dashes(const std::vector<double>& dashes) {
  bool any = false;
  for (double d : dashes) {
    if (!std::isfinite(d) || d < 0) return false;
    any = any || d > 0;
  }
  return any;
}

// Runs `draw` between cairo_save and cairo_restore.
template <class F>
void saved(cairo_t* cr, F&& draw) {
  cairo_save(cr);
  draw();
  cairo_restore(cr);
}

}  // namespace qw::render::detail
