#include "qw/uikit/painter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "qw/uikit/window.hpp"

namespace qw::uikit {

namespace {

// The outline of a rectangle with a radius per corner, each radius capped
// at half the shorter side so neighbouring corners never cross.
void rounded_path(ImDrawList* dl, ImVec2 a, ImVec2 b, std::array<float, 4> r) {
  float cap = std::min(b.x - a.x, b.y - a.y) * 0.5f;
  for (auto& v : r) v = std::clamp(v, 0.f, std::max(0.f, cap));
  constexpr float pi = std::numbers::pi_v<float>;
  dl->PathArcTo(ImVec2(a.x + r[0], a.y + r[0]), r[0], pi, 1.5f * pi);
  dl->PathArcTo(ImVec2(b.x - r[1], a.y + r[1]), r[1], 1.5f * pi, 2.f * pi);
  dl->PathArcTo(ImVec2(b.x - r[2], b.y - r[2]), r[2], 0.f, 0.5f * pi);
  dl->PathArcTo(ImVec2(a.x + r[3], b.y - r[3]), r[3], 0.5f * pi, pi);
}

}  // namespace

void fill_rounded_rect(ImDrawList* dl, ImVec2 min, ImVec2 max, std::array<float, 4> radii, ImU32 color) {
  rounded_path(dl, min, max, radii);
  dl->PathFillConvex(color);
}

void stroke_rounded_rect(ImDrawList* dl, ImVec2 min, ImVec2 max, std::array<float, 4> radii, ImU32 color,
                         float thickness) {
  rounded_path(dl, min, max, radii);
  dl->PathStroke(color, ImDrawFlags_Closed, thickness);
}

void dashed_line(ImDrawList* dl, ImVec2 a, ImVec2 b, float dash, float gap, ImU32 color, float thickness) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len = std::sqrt(dx * dx + dy * dy);
  if (len <= 0) return;
  if (!(dash > 0) || gap < 0) {
    dl->AddLine(a, b, color, thickness);
    return;
  }
  float ux = dx / len, uy = dy / len;
  for (float t = 0; t < len; t += dash + gap) {
    float e = std::min(len, t + dash);
    dl->AddLine(ImVec2(a.x + ux * t, a.y + uy * t), ImVec2(a.x + ux * e, a.y + uy * e), color, thickness);
  }
}

Status draw_mesh(ImDrawList* dl, std::span<const MeshVertex> vertices, std::span<const std::uint16_t> indices) {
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
        result = std::unexpected(e.error());
        break;
      }
      if (e->empty) continue;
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

Res<ImVec2> draw_text(Window& window, ImDrawList* dl, const LayoutJob& job, ImVec2 origin, ImU32 color) {
  auto layout = window.fonts().layout(job);
  if (!layout) return std::unexpected(layout.error());
  if (auto s = draw_text(window, dl, *layout, origin, color, job.size_px); !s) return std::unexpected(s.error());
  return ImVec2(layout->width, layout->height);
}

}  // namespace qw::uikit
