/*
 * Turns a cursor kind and a scale into an RGBA bitmap with a hotspot. A kind is first described as
 * vector shapes in design points, then tessellated into triangles through an ImGui draw list that
 * never reaches the screen, and finally rasterized here on the CPU in premultiplied colour.
 * render_cursor_image sizes the bitmap around the triangles, converts the pixels to straight alpha
 * and stores the result in a cache owned by the caller. set_canvas_cursor gives the window both
 * that image and a system cursor, because many kinds have no drawing of their own.
 */
#include "qw/desktop/canvas/cursor_images.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <imgui_internal.h>

#include "qw/desktop/shell/icons.hpp"
#include "qw/uikit/painter.hpp"

namespace qw::desktop {

namespace {

constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kBlack = IM_COL32(0, 0, 0, 255);

// One shape of a cursor drawing, in design points with the hotspot at the
// origin and y down.
struct CursorShape {
  // The kind decides which fields count: a segment reads points[0] and points[1] without checking
  // the size, and a circle ignores points and reads centre and radius.
  enum class Kind : std::uint8_t { path, segment, circle } kind = Kind::path;
  std::vector<ImVec2> points;  // path points, or a segment's two ends
  bool closed = false;
  ImU32 fill = 0;  // 0: no fill
  // In design points, so it grows with the scale just as the coordinates do. Paths and circles
  // skip the stroke when this is 0 or the stroke colour has no alpha.
  float stroke_width = 0;
  ImU32 stroke = 0;
  ImVec2 centre{0, 0};
  float radius = 0;
};

// Halo shapes (white, wide) are all drawn under the ink shapes.
struct CursorDrawing {
  std::vector<CursorShape> halo;
  std::vector<CursorShape> ink;
};

CursorShape stroked_path(std::vector<ImVec2> points, bool closed, float width, ImU32 color) {
  CursorShape s;
  s.points = std::move(points);
  s.closed = closed;
  s.stroke_width = width;
  s.stroke = color;
  return s;
}

CursorShape filled_path(std::vector<ImVec2> points, ImU32 color) {
  CursorShape s;
  s.points = std::move(points);
  s.closed = true;
  s.fill = color;
  return s;
}

CursorShape segment(float x1, float y1, float x2, float y2, float width, ImU32 color) {
  CursorShape s;
  s.kind = CursorShape::Kind::segment;
  s.points = {ImVec2(x1, y1), ImVec2(x2, y2)};
  s.stroke_width = width;
  s.stroke = color;
  return s;
}

CursorShape disc(ImVec2 centre, float radius, ImU32 fill, float stroke_width = 0, ImU32 stroke = 0) {
  CursorShape s;
  s.kind = CursorShape::Kind::circle;
  s.centre = centre;
  s.radius = radius;
  s.fill = fill;
  s.stroke_width = stroke_width;
  s.stroke = stroke;
  return s;
}

// Adds the same line twice: 3.0 wide in white, 1.2 wide in black. That leaves (3.0 - 1.2) / 2 =
// 0.9 points of white on each side, which keeps the line visible on a dark page.
void add_cursor_segment(CursorDrawing& d, float x1, float y1, float x2, float y2) {
  d.halo.push_back(segment(x1, y1, x2, y2, 3.0f, kWhite));
  d.ink.push_back(segment(x1, y1, x2, y2, 1.2f, kBlack));
}

// The outline is always closed. Strokes are centred on it, so the halo reaches 1.5 points outwards
// and the ink 0.5, leaving 1 point of white around the shape; the fill hides the inner half of the
// halo.
void add_cursor_polyline(CursorDrawing& d, const std::vector<ImVec2>& points) {
  d.halo.push_back(stroked_path(points, true, 3.0f, kWhite));
  d.ink.push_back(filled_path(points, kBlack));
  d.ink.push_back(stroked_path(points, true, 1.0f, kBlack));
}

// The tip is at the origin and is therefore the hotspot. The flag changes only the body's fill;
// the halo stays white and the outline black for both arrows.
void arrow_drawing(CursorDrawing& d, bool white) {
  const std::vector<ImVec2> p = {{0, 0}, {0, 15}, {3.8f, 11.4f}, {6.4f, 17}, {8.6f, 16}, {6.1f, 10.6f}, {11, 10.6f}};
  d.halo.push_back(stroked_path(p, true, 3.0f, kWhite));
  // Two convex parts: the head and the tail.
  const ImU32 body = white ? kWhite : kBlack;
  // The two parts share the edge from p[2] to p[5]. The outline is stroked afterwards around the
  // whole of p, so no black line crosses the body there.
  d.ink.push_back(filled_path({p[0], p[1], p[2], p[5], p[6]}, body));
  d.ink.push_back(filled_path({p[2], p[3], p[4], p[5]}, body));
  d.ink.push_back(stroked_path(p, true, 1.0f, kBlack));
}

// An open three-point head at an end of the rotation arc, pointing away
// from the arc along its tangent.
std::vector<ImVec2> arc_arrowhead(ImVec2 tip, ImVec2 direction) {
  // Expects a direction of unit length, since back and spread are multiplied by it. A tip at (0,
  // 0) pointing along (1, 0) has its base at (-3, 0) and gives (-3, 2.4), (0, 0), (-3, -2.4).
  const ImVec2 normal(-direction.y, direction.x);
  constexpr float back = 3.0f, spread = 2.4f;
  const ImVec2 base(tip.x - direction.x * back, tip.y - direction.y * back);
  return {ImVec2(base.x + normal.x * spread, base.y + normal.y * spread), tip,
          ImVec2(base.x - normal.x * spread, base.y - normal.y * spread)};
}

void rotation_drawing(CursorDrawing& d) {
  // Angles in radians, about 21.6 and 158.4 degrees. They add up to half a turn, so the arc is
  // symmetric about the vertical, and with y down it lies below the hotspot, which is the centre
  // of its circle.
  constexpr float a0 = 0.3769911f, a1 = 2.7646015f, r = 8.0f;
  std::vector<ImVec2> arc;
  // The inclusive bound gives 13 points for 12 steps of 11.4 degrees, so both exact ends are
  // present for the arrowheads to sit on.
  for (int i = 0; i <= 12; ++i) {
    const float a = a0 + static_cast<float>(i) * (a1 - a0) / 12.0f;
    arc.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  d.halo.push_back(stroked_path(arc, false, 3.2f, kWhite));
  d.ink.push_back(stroked_path(arc, false, 1.3f, kBlack));
  // The tangent of increasing angle is (-sin, cos): the start's head points
  // against it, the end's along it.
  const auto start = arc_arrowhead(arc.front(), ImVec2(std::sin(a0), -std::cos(a0)));
  const auto end = arc_arrowhead(arc.back(), ImVec2(-std::sin(a1), std::cos(a1)));
  for (const auto& head : {start, end}) {
    d.halo.push_back(stroked_path(head, false, 3.0f, kWhite));
    d.ink.push_back(stroked_path(head, false, 1.3f, kBlack));
  }
}

// Draws the same pen for each kind, with its tip on the hotspot, then a small badge at the lower
// right: a plus for 10, a minus for 11, a dot for 12 and a caret for 14. Kind 9 takes the default
// branch and stays plain.
void pen_drawing(CursorDrawing& d, CursorKind kind) {
  add_cursor_polyline(d, {{0, 0}, {4, 12}, {8, 16}, {16, 8}, {12, 4}});
  d.ink.push_back(segment(1, 1, 5.5f, 5.5f, 1.0f, kWhite));
  // Radius 0 with a stroke of 1.4 is drawn by tessellate as a filled dot of radius 0.7.
  d.ink.push_back(disc(ImVec2(6.5f, 6.5f), 0, 0, 1.4f, kWhite));
  add_cursor_segment(d, 10, 14, 14, 18);
  switch (kind) {
    case 10:
      add_cursor_segment(d, 16, 17, 22, 17);
      // This bar's white halo crosses the first bar but cannot cut through its ink, because the
      // halo list is drawn completely before the ink list.
      add_cursor_segment(d, 19, 14, 19, 20);
      break;
    case 11:
      add_cursor_segment(d, 16, 17, 22, 17);
      break;
    case 12:
      d.halo.push_back(disc(ImVec2(19, 17), 3.0f, kWhite));
      d.ink.push_back(disc(ImVec2(19, 17), 1.2f, kBlack));
      break;
    case 14:
      add_cursor_segment(d, 16, 20, 19, 14);
      add_cursor_segment(d, 19, 14, 22, 20);
      break;
    default:
      break;
  }
}

// Returns nullopt for a kind without a drawing, which makes render_cursor_image give no image. A
// kind added to pen_drawing must be listed here too, or it is never reached.
std::optional<CursorDrawing> drawing_for(CursorKind kind) {
  CursorDrawing d;
  switch (kind) {
    case 0:
    case 1:
      arrow_drawing(d, kind == 1);
      return d;
    case 8:
      rotation_drawing(d);
      return d;
    case 9:
    case 10:
    case 11:
    case 12:
    case 14:
      pen_drawing(d, kind);
      return d;
    default:
      return std::nullopt;
  }
}

// The toolkit's tessellation of one shape at `s` pixels per point, its
// smoothed edge one pixel wide.
void tessellate(ImDrawList& dl, const CursorShape& shape, float s) {
  // Coordinates are scaled before tessellation rather than the finished triangles after it, so the
  // smoothed edge stays one pixel wide at any scale.
  auto px = [s](ImVec2 p) { return ImVec2(p.x * s, p.y * s); };
  switch (shape.kind) {
    case CursorShape::Kind::path: {
      std::vector<ImVec2> pts;
      pts.reserve(shape.points.size());
      for (ImVec2 p : shape.points) pts.push_back(px(p));
      if (shape.fill) uikit::fill_polygon(&dl, pts, shape.fill);
      if (shape.stroke_width > 0 && (shape.stroke & IM_COL32_A_MASK))
        dl.AddPolyline(pts.data(), static_cast<int>(pts.size()), shape.stroke,
                       shape.closed ? ImDrawFlags_Closed : ImDrawFlags_None, shape.stroke_width * s);
      break;
    }
    case CursorShape::Kind::segment:
      dl.AddLine(px(shape.points[0]), px(shape.points[1]), shape.stroke, shape.stroke_width * s);
      break;
    case CursorShape::Kind::circle:
      if (shape.fill) dl.AddCircleFilled(px(shape.centre), shape.radius * s, shape.fill);
      if (shape.stroke_width > 0 && (shape.stroke & IM_COL32_A_MASK)) {
        // A stroked circle of no radius is a dot as wide as the stroke.
        if (shape.radius <= 0) dl.AddCircleFilled(px(shape.centre), shape.stroke_width * s * 0.5f, shape.stroke);
        else dl.AddCircle(px(shape.centre), shape.radius * s, shape.stroke, 0, shape.stroke_width * s);
      }
      break;
  }
}

struct Triangles {
  std::vector<RasterVertex> vertices;
  std::vector<std::uint32_t> indices;
};

Triangles tessellate_drawing(const CursorDrawing& d, float s) {
  ImDrawListSharedData shared;
  shared.SetCircleTessellationMaxError(0.30f);
  shared.CurveTessellationTol = 1.25f;
  shared.ClipRectFullscreen = ImVec4(-8192, -8192, 8192, 8192);
  // The flag for textured lines is left out on purpose of correctness: the rasterizer reads only
  // position and colour, so smoothing has to come from vertex alpha and not from a texture lookup.
  shared.InitialFlags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill;
  ImDrawList dl(&shared);
  // Creates the first draw command, which the primitives below add their indices to, so it has to
  // run before any shape is drawn.
  dl._ResetForNewFrame();
  dl.PushClipRectFullScreen();
  for (const auto& shape : d.halo) tessellate(dl, shape, s);
  for (const auto& shape : d.ink) tessellate(dl, shape, s);
  Triangles t;
  t.vertices.reserve(static_cast<std::size_t>(dl.VtxBuffer.Size));
  for (const ImDrawVert& v : dl.VtxBuffer) t.vertices.push_back({v.pos, v.col});
  // Indices are relative to their command's VtxOffset. Adding it makes them absolute in
  // t.vertices, and walking the commands in order keeps the drawing order, which the blending
  // depends on.
  for (const ImDrawCmd& cmd : dl.CmdBuffer)
    for (unsigned i = 0; i < cmd.ElemCount; ++i)
      t.indices.push_back(cmd.VtxOffset + dl.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)]);
  return t;
}

// std::isnormal turns away NaN, infinity, zero and subnormal values, so only a usable finite scale
// goes on to tessellation.
bool is_normal_positive(float s) { return std::isnormal(s) && s > 0; }

// Scales each channel by alpha: white at alpha 128 becomes about 0.502 in all four. Corner colours
// can then be interpolated and blended directly, without a division for each pixel.
std::array<float, 4> premultiplied(ImU32 c) {
  const float a = static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f;
  auto ch = [&](int shift) { return static_cast<float>((c >> shift) & 0xFF) / 255.0f * a; };
  return {ch(IM_COL32_R_SHIFT), ch(IM_COL32_G_SHIFT), ch(IM_COL32_B_SHIFT), a};
}

// Twice the signed area of (a, b, p) in exact double arithmetic: the
// coordinates are floats, so every product and difference is exact and a
// centre on an edge gives exactly 0 from both triangles that share it.
double edge(ImVec2 a, ImVec2 b, double px, double py) {
  // Positive when a, b, p turn clockwise on screen, as y points down: (0, 0), (1, 0), (0, 1) gives
  // 1.
  return (static_cast<double>(b.x) - a.x) * (py - a.y) - (static_cast<double>(b.y) - a.y) * (px - a.x);
}

// An edge owns the centres lying exactly on it when it runs down, or runs
// left when level; the same edge run the other way (by the neighbour on
// its other side) then owns none of them.
bool owns_its_centres(ImVec2 a, ImVec2 b) { return b.y > a.y || (b.y == a.y && b.x < a.x); }

}  // namespace

// The table is indexed by the kind's number, so its order must follow the kinds. A missing entry
// at the end would still compile and be zero-initialised. Numbers past the table give the arrow.
uikit::Cursor system_cursor_for_kind(CursorKind kind) {
  using uikit::Cursor;
  static constexpr Cursor kTable[kCursorKindCount] = {
      Cursor::arrow,         Cursor::arrow,       Cursor::move,        Cursor::crosshair,   Cursor::resize_ew,
      Cursor::resize_ns,     Cursor::resize_nwse, Cursor::resize_nesw, Cursor::alias,       Cursor::crosshair,
      Cursor::crosshair,     Cursor::crosshair,   Cursor::crosshair,   Cursor::crosshair,   Cursor::crosshair,
      Cursor::column_resize, Cursor::text,        Cursor::grab,        Cursor::grabbing,    Cursor::zoom_in,
      Cursor::zoom_out,      Cursor::crosshair,   Cursor::copy,        Cursor::alias,       Cursor::no_drop,
      Cursor::copy,          Cursor::not_allowed,
  };
  return kind < kCursorKindCount ? kTable[kind] : Cursor::arrow;
}

// Returns premultiplied pixels row by row from the top, transparent at the start. Triangles blend
// in index order, so later ones cover earlier ones. The optional callback runs once for each pixel
// a triangle writes, so overlapping triangles report the same pixel again. A negative width or
// height counts as 0 and gives an empty result.
std::vector<std::array<float, 4>> rasterize_triangles(std::span<const RasterVertex> vertices,
                                                      std::span<const std::uint32_t> indices, int width, int height,
                                                      void (*on_pixel)(void*, int, int), void* context) {
  std::vector<std::array<float, 4>> px(static_cast<std::size_t>(std::max(width, 0)) *
                                           static_cast<std::size_t>(std::max(height, 0)),
                                       std::array<float, 4>{0, 0, 0, 0});
  // Leftover indices that do not fill a triple are ignored, and a triple that points past the
  // vertices is skipped below.
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    if (indices[t] >= vertices.size() || indices[t + 1] >= vertices.size() || indices[t + 2] >= vertices.size())
      continue;
    RasterVertex v0 = vertices[indices[t]], v1 = vertices[indices[t + 1]], v2 = vertices[indices[t + 2]];
    double area = edge(v0.pos, v1.pos, v2.pos.x, v2.pos.y);
    // A triangle squeezed to a line covers nothing, and its area is the divisor for the weights
    // further down.
    if (std::abs(area) <= 0.000001) continue;
    // Gives every triangle the same winding, so that inside means all three weights are positive.
    // Colours and edge ownership are read after the swap, since it changes both the corners and
    // the direction of the edges.
    if (area < 0) {
      std::swap(v1, v2);
      area = -area;
    }
    const auto c0 = premultiplied(v0.color), c1 = premultiplied(v1.color), c2 = premultiplied(v2.color);
    const bool own0 = owns_its_centres(v1.pos, v2.pos);  // the edge opposite v0
    const bool own1 = owns_its_centres(v2.pos, v0.pos);
    const bool own2 = owns_its_centres(v0.pos, v1.pos);
    const float lo_x = std::min({v0.pos.x, v1.pos.x, v2.pos.x}), hi_x = std::max({v0.pos.x, v1.pos.x, v2.pos.x});
    const float lo_y = std::min({v0.pos.y, v1.pos.y, v2.pos.y}), hi_y = std::max({v0.pos.y, v1.pos.y, v2.pos.y});
    // Pixel centres lie at x + 0.5, hence the shift by half. A triangle from 2.3 to 4.2 tests
    // columns 1 to 4, slightly more than needed, and the inside test decides. The clamps keep the
    // index into px in range.
    const int x0 = std::max(0, static_cast<int>(std::floor(lo_x - 0.5f)));
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(hi_x - 0.5f)));
    const int y0 = std::max(0, static_cast<int>(std::floor(lo_y - 0.5f)));
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(hi_y - 0.5f)));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double cx = x + 0.5, cy = y + 0.5;
        // Each weight belongs to the corner opposite its edge. The three add up to area, so
        // dividing by it gives fractions that sum to 1.
        const double w0 = edge(v1.pos, v2.pos, cx, cy), w1 = edge(v2.pos, v0.pos, cx, cy),
                     w2 = edge(v0.pos, v1.pos, cx, cy);
        // A centre on an edge shared by two triangles is taken by one of them. If both took it, a
        // translucent colour would be blended twice and show as a seam.
        auto inside = [](double w, bool owns) { return w > 0 || (w == 0 && owns); };
        if (!inside(w0, own0) || !inside(w1, own1) || !inside(w2, own2)) continue;
        const float b0 = static_cast<float>(w0 / area), b1 = static_cast<float>(w1 / area),
                    b2 = static_cast<float>(w2 / area);
        auto& dst = px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
        std::array<float, 4> src;
        for (int i = 0; i < 4; ++i) src[i] = c0[i] * b0 + c1[i] * b1 + c2[i] * b2;
        // Source-over for premultiplied colour. Half-transparent white (0.5 in all four) over
        // opaque black gives 0.5 + 0.5 * 0 = 0.5 in each colour and 0.5 + 0.5 * 1 = 1 in alpha.
        for (int i = 0; i < 4; ++i) dst[i] = src[i] + (1 - src[3]) * dst[i];
        if (on_pixel) on_pixel(context, x, y);
      }
  }
  return px;
}

// Looks for an entry with exactly this kind and scale, and builds one if there is none. Returns
// nullopt for an unusable scale, a kind without a drawing or an oversized image; these failures
// are not cached, so they are worked out again on each call.
std::optional<CursorImage> render_cursor_image(CursorCache& cache, CursorKind kind, float scale) {
  for (const auto& e : cache.entries)
    if (e.kind == kind && e.scale == scale) return e.image;
  if (!is_normal_positive(scale)) return std::nullopt;
  std::optional<CursorDrawing> drawing = drawing_for(kind);
  if (!drawing) return std::nullopt;

  Triangles tris = tessellate_drawing(*drawing, scale);
  if (tris.vertices.empty()) return std::nullopt;
  ImVec2 lo = tris.vertices.front().pos, hi = lo;
  for (const auto& v : tris.vertices) {
    lo = ImVec2(std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y));
    hi = ImVec2(std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y));
  }
  // The bounds are widened to whole pixels and always include the pixel at the origin, so the
  // hotspot falls inside the image. With x from -1.5 to 12.3, ox is -2, the width is 13 + 2 = 15
  // and the hotspot is at column 2.
  const float ox = std::min(std::floor(lo.x), 0.0f), oy = std::min(std::floor(lo.y), 0.0f);
  const float w = std::max(std::ceil(hi.x), 1.0f) - ox, h = std::max(std::ceil(hi.y), 1.0f) - oy;
  // Written as a negated comparison so that NaN is refused too. It stands before the conversions
  // to int, and its limit lets the sizes fit in 16 bits.
  if (!(w <= 256) || !(h <= 256)) return std::nullopt;
  const int width = static_cast<int>(w), height = static_cast<int>(h);
  // The offsets are whole numbers, so the shapes keep their position relative to the pixel grid
  // and the smoothing is unaffected.
  for (auto& v : tris.vertices) v.pos = ImVec2(v.pos.x - ox, v.pos.y - oy);
  const auto pixels = rasterize_triangles(tris.vertices, tris.indices, width, height);

  CursorImage image;
  // The bytes are shared and const: the copy in the cache and the one returned point to the same
  // buffer.
  image.rgba = std::make_shared<const std::vector<std::uint8_t>>(unpremultiply_to_rgba8(pixels));
  image.width = static_cast<std::uint16_t>(width);
  image.height = static_cast<std::uint16_t>(height);
  image.hotspot_x = static_cast<std::uint16_t>(std::clamp(-ox, 0.0f, 65535.0f));
  image.hotspot_y = static_cast<std::uint16_t>(std::clamp(-oy, 0.0f, 65535.0f));

  // A full cache is emptied at once instead of dropping its oldest entry. Images already handed
  // out keep their pixels through the shared pointer.
  if (cache.entries.size() >= kCursorCacheLimit) cache.entries.clear();
  cache.entries.push_back({scale, kind, image});
  return image;
}

// Takes the interface zoom back out: 3 pixels per point at zoom 1.5 gives 2. The lower bound of
// 0.01 prevents a division by zero.
float cursor_scale(float pixels_per_point, float zoom_factor) {
  return pixels_per_point / std::max(zoom_factor, 0.01f);
}

uikit::Cursor set_canvas_cursor(uikit::Window& window, CursorCache& cache, CursorKind kind) {
  // The window's pixels per point include the interface scale; the cursor
  // is drawn at the screen's own density, as the system cursors are.
  const float s = cursor_scale(window.pixels_per_point(), window.zoom_factor());
  // Called even when there is no image, so an empty value is passed on for kinds that rely on the
  // system cursor set below.
  window.set_cursor_image(render_cursor_image(cache, kind, s));
  const uikit::Cursor system = system_cursor_for_kind(kind);
  window.set_frame_cursor(system);
  return system;
}

}  // namespace qw::desktop
