/*
 * Adds shapes, meshes and text to an ImGui draw list, mostly by writing vertices and indices
 * straight into its buffers. Such code reserves the exact counts first, then reads the current
 * vertex index as its base, then writes. Concave polygons are cut into triangles here, while
 * convex ones go to ImGui's own fill. Text is laid out by the window's fonts and drawn as one
 * textured quad per visible glyph from the window's atlas.
 */
#include "qw/uikit/painter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <imgui_internal.h>

#include "qw/uikit/window.hpp"

namespace qw::uikit {

namespace {

// The outline of a rectangle with a radius per corner, each radius capped
// at half the shorter side so neighbouring corners never cross.
void rounded_path(ImDrawList* dl, ImVec2 a, ImVec2 b, std::array<float, 4> r) {
  // A 100 × 20 box caps every radius at 10. The inner max keeps the clamp's upper bound from
  // falling below zero when the box is inverted.
  float cap = std::min(b.x - a.x, b.y - a.y) * 0.5f;
  for (auto& v : r) v = std::clamp(v, 0.f, std::max(0.f, cap));
  constexpr float pi = std::numbers::pi_v<float>;
  // Angles grow clockwise as y points down, so the arcs run top left, top right, bottom right,
  // bottom left, and the path joins them with the straight sides.
  dl->PathArcTo(ImVec2(a.x + r[0], a.y + r[0]), r[0], pi, 1.5f * pi);
  dl->PathArcTo(ImVec2(b.x - r[1], a.y + r[1]), r[1], 1.5f * pi, 2.f * pi);
  dl->PathArcTo(ImVec2(b.x - r[2], b.y - r[2]), r[2], 0.f, 0.5f * pi);
  dl->PathArcTo(ImVec2(a.x + r[3], b.y - r[3]), r[3], 0.5f * pi, pi);
}

// Twice the signed area; positive when the points run clockwise on screen
// (y down), the order in which (dy, -dx) is an edge's outward normal.
float doubled_area(std::span<const ImVec2> p) {
  float a = 0;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
  return a;
}

// Positive when the way a, b, c turns clockwise on screen: (0,0), (10,0), (10,10) gives 100. Zero
// means the three lie on a line.
float cross(ImVec2 a, ImVec2 b, ImVec2 c) { return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x); }

// Looks for turns of both signs, so either winding passes and straight runs count for neither.
bool is_convex(std::span<const ImVec2> p) {
  bool pos = false, neg = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    float c = cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]);
    pos |= c > 0;
    neg |= c < 0;
  }
  return !(pos && neg);
}

// Expects a clockwise triangle. Points on its border count as inside, so a vertex touching a
// would-be ear blocks it.
bool inside_triangle(ImVec2 p, ImVec2 a, ImVec2 b, ImVec2 c) {
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Ear clipping of a clockwise polygon: index triples of its triangles.
std::vector<std::uint16_t> triangulate(std::span<const ImVec2> p) {
  // Holds the indices of the vertices not yet clipped, in outline order. Each clip adds one
  // triangle and removes one vertex, so n points always end as n - 2 triangles, the final fan
  // included: five points give nine indices.
  std::vector<std::uint16_t> left(p.size()), out;
  for (std::size_t i = 0; i < p.size(); ++i) left[i] = static_cast<std::uint16_t>(i);
  std::size_t guard = 0;
  while (left.size() > 3 && guard++ < p.size() * p.size()) {
    bool clipped = false;
    for (std::size_t i = 0; i < left.size(); ++i) {
      std::uint16_t a = left[(i + left.size() - 1) % left.size()], b = left[i], c = left[(i + 1) % left.size()];
      // A reflex or flat corner cannot be an ear.
      if (cross(p[a], p[b], p[c]) <= 0) continue;
      bool ear = true;
      for (std::uint16_t k : left)
        if (k != a && k != b && k != c && inside_triangle(p[k], p[a], p[b], p[c])) {
          ear = false;
          break;
        }
      if (!ear) continue;
      out.insert(out.end(), {a, b, c});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    // A polygon that crosses itself has no ear left: fan the rest.
    if (!clipped) break;
  }
  for (std::size_t i = 1; i + 1 < left.size(); ++i) out.insert(out.end(), {left[0], left[i], left[i + 1]});
  return out;
}

}  // namespace

void fill_polygon(ImDrawList* dl, std::span<const ImVec2> points, ImU32 color) {
  if (points.size() < 3 || (color & IM_COL32_A_MASK) == 0) return;
  if (is_convex(points)) {
    dl->AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), color);
    return;
  }
  // A concave outline above this size is not drawn. The limit also keeps the 16-bit indices of
  // triangulate in range.
  if (points.size() > 4096) return;
  std::vector<ImVec2> p(points.begin(), points.end());
  // Both the ear test and the outward normals below rely on clockwise order.
  if (doubled_area(p) < 0) std::reverse(p.begin(), p.end());
  const auto tris = triangulate(p);
  const std::size_t n = p.size();
  const ImVec2 uv = dl->_Data->TexUvWhitePixel;
  const bool aa = (dl->Flags & ImDrawListFlags_AntiAliasedFill) != 0;
  if (!aa) {
    dl->PrimReserve(static_cast<int>(tris.size()), static_cast<int>(n));
    // Read after the reservation, which may start a new vertex range.
    const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    for (const auto& v : p) dl->PrimWriteVtx(v, uv, color);
    for (auto i : tris) dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
    return;
  }
  // As the toolkit's convex fill: the inside pulled half a pixel in along
  // the vertex normals, a fringe fading to transparent half a pixel out.
  const float half = dl->_FringeScale * 0.5f;
  // Keeps the colour channels and drops only alpha, so the fringe fades without changing hue.
  const ImU32 clear = color & ~IM_COL32_A_MASK;
  std::vector<ImVec2> normal(n);
  for (std::size_t i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
    float dx = p[i1].x - p[i0].x, dy = p[i1].y - p[i0].y;
    float len = std::sqrt(dx * dx + dy * dy);
    // Entry i0 belongs to the edge from i0 to i1. A top edge running right, (10, 0), gives (0,
    // -1), which points up and out. Repeated points get a zero normal instead of a division by
    // zero.
    normal[i0] = len > 0 ? ImVec2(dy / len, -dx / len) : ImVec2(0, 0);
  }
  dl->PrimReserve(static_cast<int>(tris.size() + n * 6), static_cast<int>(n * 2));
  const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
  for (std::size_t i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
    ImVec2 dm((normal[i0].x + normal[i1].x) * 0.5f, (normal[i0].y + normal[i1].y) * 0.5f);
    float d2 = dm.x * dm.x + dm.y * dm.y;
    // Dividing by the squared length makes the offset a mitre, moving both edges by the full
    // distance. At a right angle, normals (0,-1) and (1,0) average to (0.5,-0.5), and a factor of
    // 2 gives (1,-1). The cap of 100 limits spikes at sharp corners, and nearly opposite normals
    // are left unscaled.
    if (d2 > 0.000001f) {
      float inv = std::min(1.0f / d2, 100.0f);
      dm.x *= inv;
      dm.y *= inv;
    }
    dm.x *= half;
    dm.y *= half;
    // Each point writes an inner and then an outer vertex: point 3 owns base + 6 and base + 7. The
    // triangles below therefore double their indices to use the inner ones.
    dl->PrimWriteVtx(ImVec2(p[i1].x - dm.x, p[i1].y - dm.y), uv, color);
    dl->PrimWriteVtx(ImVec2(p[i1].x + dm.x, p[i1].y + dm.y), uv, clear);
  }
  for (auto i : tris) dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i * 2));
  for (std::size_t i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
    auto in0 = static_cast<ImDrawIdx>(base + i0 * 2), in1 = static_cast<ImDrawIdx>(base + i1 * 2);
    dl->PrimWriteIdx(in1);
    dl->PrimWriteIdx(in0);
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(in0 + 1));
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(in0 + 1));
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(in1 + 1));
    dl->PrimWriteIdx(in1);
  }
}

void fill_rounded_rect(ImDrawList* dl, ImVec2 min, ImVec2 max, std::array<float, 4> radii, ImU32 color) {
  rounded_path(dl, min, max, radii);
  dl->PathFillConvex(color);
}

void dashed_line(ImDrawList* dl, ImVec2 a, ImVec2 b, float dash, float gap, ImU32 color, float thickness) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len = std::sqrt(dx * dx + dy * dy);
  if (len <= 0) return;
  // Written as a negation so that a NaN dash also takes the solid line. A negative gap could keep
  // the loop from advancing.
  if (!(dash > 0) || gap < 0) {
    dl->AddLine(a, b, color, thickness);
    return;
  }
  float ux = dx / len, uy = dy / len;
  // A length of 15 with dash 4 and gap 2 draws 0–4, 6–10 and 12–15, the last one cut at the end
  // point.
  for (float t = 0; t < len; t += dash + gap) {
    float e = std::min(len, t + dash);
    dl->AddLine(ImVec2(a.x + ux * t, a.y + uy * t), ImVec2(a.x + ux * e, a.y + uy * e), color, thickness);
  }
}

Status draw_mesh(ImDrawList* dl, std::span<const MeshVertex> vertices, std::span<const std::uint16_t> indices) {
  // All checks come before the reservation, so a rejected mesh leaves the draw list untouched.
  if (indices.size() % 3 != 0) return error("A mesh needs whole triangles.");
  for (auto i : indices)
    if (i >= vertices.size()) return error("A mesh triangle names a vertex the mesh does not have.");
  if (vertices.empty()) return {};
  ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  dl->PrimReserve(static_cast<int>(indices.size()), static_cast<int>(vertices.size()));
  auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
  for (const auto& v : vertices) dl->PrimWriteVtx(v.pos, uv, v.color);
  for (auto i : indices) dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
  return {};
}

Status draw_text(Window& window, ImDrawList* dl, const TextLayout& layout, ImVec2 origin, ImU32 color,
                 float size_px) {
  dl->PushTextureID(window.atlas_texture());
  Status result;
  for (const auto& line : layout.lines) {
    float by = origin.y + line.top + line.baseline;
    for (const auto& g : line.glyphs) {
      auto e = window.atlas().find_or_add(window.fonts(), g.face, size_px, g.glyph);
      if (!e) {
        // Only leaves the loops, so the texture pushed above is still popped. Glyphs already
        // written stay in the list.
        result = std::unexpected(e.error());
        break;
      }
      if (e->empty) continue;
      // Whole-pixel positions keep the glyph bitmaps from being blurred by sampling between
      // texels.
      float x = std::round(origin.x + g.x), y = std::round(by + g.y);
      dl->PrimReserve(6, 4);
      dl->PrimRectUV(ImVec2(x + e->x0, y + e->y0), ImVec2(x + e->x1, y + e->y1), ImVec2(e->u0, e->v0),
                     ImVec2(e->u1, e->v1), color);
    }
    if (!result) break;
  }
  dl->PopTextureID();
  return result;
}

// Lays the job out, draws it at the job's size and returns the laid-out width and height.
Res<ImVec2> draw_text(Window& window, ImDrawList* dl, const LayoutJob& job, ImVec2 origin, ImU32 color) {
  auto layout = window.fonts().layout(job);
  if (!layout) return std::unexpected(layout.error());
  if (auto s = draw_text(window, dl, *layout, origin, color, job.size_px); !s) return std::unexpected(s.error());
  return ImVec2(layout->width, layout->height);
}

}  // namespace qw::uikit
