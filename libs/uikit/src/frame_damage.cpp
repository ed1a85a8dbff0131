#include "frame_damage.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qw::uikit {

namespace {

using Command = DrawnFrame::Command;

// One list's triangles, of the kept frame or of the frame being drawn.
struct ListView {
  const ImDrawList* owner = nullptr;
  const ImDrawVert* vertices = nullptr;
  std::size_t vertex_count = 0;
  const ImDrawIdx* indices = nullptr;
  std::size_t index_count = 0;
  std::span<const Command> commands;
};

// A triangle: its command and the place of its first index.
struct Triangle {
  std::uint32_t command;
  std::uint32_t index;
};

void triangles_of(const ListView& list, std::vector<Triangle>& out) {
  out.clear();
  for (std::size_t c = 0; c < list.commands.size(); ++c) {
    const Command& cmd = list.commands[c];
    for (unsigned e = 0; e + 3 <= cmd.elements; e += 3)
      out.push_back({static_cast<std::uint32_t>(c), cmd.index_offset + e});
  }
}

// The vertex of a triangle's corner, or none where an index points
// outside the list (never drawn the same twice, so never the same).
const ImDrawVert* corner(const ListView& list, const Triangle& t, unsigned k) {
  if (t.index + k >= list.index_count) return nullptr;
  const std::size_t v = static_cast<std::size_t>(list.indices[t.index + k]) + list.commands[t.command].vertex_offset;
  return v < list.vertex_count ? &list.vertices[v] : nullptr;
}

bool same_vertex(const ImDrawVert& a, const ImDrawVert& b) {
  return a.pos.x == b.pos.x && a.pos.y == b.pos.y && a.uv.x == b.uv.x && a.uv.y == b.uv.y && a.col == b.col;
}

bool same_triangle(const ListView& a, const Triangle& ta, const ListView& b, const Triangle& tb) {
  const Command& ca = a.commands[ta.command];
  const Command& cb = b.commands[tb.command];
  if (ca.texture != cb.texture || ca.clip.x != cb.clip.x || ca.clip.y != cb.clip.y || ca.clip.z != cb.clip.z ||
      ca.clip.w != cb.clip.w)
    return false;
  for (unsigned k = 0; k < 3; ++k) {
    const ImDrawVert* va = corner(a, ta, k);
    const ImDrawVert* vb = corner(b, tb, k);
    if (!va || !vb || !same_vertex(*va, *vb)) return false;
  }
  return true;
}

bool same_list(const ListView& a, const ListView& b) {
  if (a.vertex_count != b.vertex_count || a.index_count != b.index_count || a.commands.size() != b.commands.size())
    return false;
  for (std::size_t c = 0; c < a.commands.size(); ++c) {
    const Command& ca = a.commands[c];
    const Command& cb = b.commands[c];
    if (ca.texture != cb.texture || ca.vertex_offset != cb.vertex_offset || ca.index_offset != cb.index_offset ||
        ca.elements != cb.elements || std::memcmp(&ca.clip, &cb.clip, sizeof ca.clip) != 0)
      return false;
  }
  return std::memcmp(a.vertices, b.vertices, a.vertex_count * sizeof(ImDrawVert)) == 0 &&
         std::memcmp(a.indices, b.indices, a.index_count * sizeof(ImDrawIdx)) == 0;
}

// Points to framebuffer pixels, and the pixels a frame has.
struct Placement {
  ImVec2 offset, scale;
  int width = 0, height = 0;

  // The pixels a box of points may touch, within the clip rectangle and
  // the framebuffer; a pixel more around for smoothed edges.
  std::optional<PixelBox> pixels(float x0, float y0, float x1, float y1, const ImVec4& clip) const {
    const float px0 = (std::max(x0, clip.x) - offset.x) * scale.x, py0 = (std::max(y0, clip.y) - offset.y) * scale.y;
    const float px1 = (std::min(x1, clip.z) - offset.x) * scale.x, py1 = (std::min(y1, clip.w) - offset.y) * scale.y;
    if (!(px1 > px0) || !(py1 > py0) || !std::isfinite(px0) || !std::isfinite(py0) || !std::isfinite(px1) ||
        !std::isfinite(py1))
      return std::nullopt;
    PixelBox b;
    b.x0 = std::max(0, static_cast<int>(std::max(std::floor(px0), -1.0f)) - 1);
    b.y0 = std::max(0, static_cast<int>(std::max(std::floor(py0), -1.0f)) - 1);
    b.x1 = std::min(width, static_cast<int>(std::min(std::ceil(px1), static_cast<float>(width))) + 1);
    b.y1 = std::min(height, static_cast<int>(std::min(std::ceil(py1), static_cast<float>(height))) + 1);
    if (b.x1 <= b.x0 || b.y1 <= b.y0) return std::nullopt;
    return b;
  }
};

// Boxes that grow to take in what is added near them, at most `most`.
class BoxSet {
 public:
  explicit BoxSet(std::size_t most) : most_(std::max<std::size_t>(most, 1)) {}

  void add(PixelBox b) {
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      if (!near(boxes_[i], b)) continue;
      boxes_[i] = joined(boxes_[i], b);
      absorb(i);
      return;
    }
    boxes_.push_back(b);
    if (boxes_.size() > most_) merge_cheapest();
  }

  std::vector<PixelBox> take() { return std::move(boxes_); }

 private:
  // Boxes this close are drawn as one: the triangles between cost less
  // than a second pass over the frame's commands.
  static constexpr int kGap = 24;
  static bool near(const PixelBox& a, const PixelBox& b) {
    return a.x0 <= b.x1 + kGap && b.x0 <= a.x1 + kGap && a.y0 <= b.y1 + kGap && b.y0 <= a.y1 + kGap;
  }
  static PixelBox joined(const PixelBox& a, const PixelBox& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
  }
  // Box `i` grew: the others it now reaches join it.
  void absorb(std::size_t i) {
    for (bool again = true; again;) {
      again = false;
      for (std::size_t j = 0; j < boxes_.size(); ++j) {
        if (j == i || !near(boxes_[i], boxes_[j])) continue;
        boxes_[i] = joined(boxes_[i], boxes_[j]);
        boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(j));
        if (j < i) --i;
        again = true;
        break;
      }
    }
  }
  void merge_cheapest() {
    std::size_t best_a = 0, best_b = 1;
    long long best = -1;
    for (std::size_t a = 0; a < boxes_.size(); ++a)
      for (std::size_t b = a + 1; b < boxes_.size(); ++b) {
        const long long grown = joined(boxes_[a], boxes_[b]).area() - boxes_[a].area() - boxes_[b].area();
        if (best < 0 || grown < best) best = grown, best_a = a, best_b = b;
      }
    boxes_[best_a] = joined(boxes_[best_a], boxes_[best_b]);
    boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(best_b));
    absorb(best_a);
  }

  std::size_t most_;
  std::vector<PixelBox> boxes_;
};

// The pixels a triangle may touch.
std::optional<PixelBox> triangle_pixels(const ListView& list, const Triangle& t, const Placement& at) {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (unsigned k = 0; k < 3; ++k) {
    const ImDrawVert* v = corner(list, t, k);
    if (!v) return std::nullopt;  // the renderer draws nothing of it either
    x0 = std::min(x0, v->pos.x), y0 = std::min(y0, v->pos.y);
    x1 = std::max(x1, v->pos.x), y1 = std::max(y1, v->pos.y);
  }
  return at.pixels(x0, y0, x1, y1, list.commands[t.command].clip);
}

// The pixels of an unchanged triangle where it shows the changed part of
// its texture: the part's corners carried from the texture onto the
// screen by the triangle's own mapping.
std::optional<PixelBox> texture_change_pixels(const ListView& list, const Triangle& t, const TextureChange& change,
                                              const Placement& at) {
  const ImDrawVert* v[3] = {corner(list, t, 0), corner(list, t, 1), corner(list, t, 2)};
  if (!v[0] || !v[1] || !v[2]) return std::nullopt;
  const float u0 = std::max(change.u0, std::min({v[0]->uv.x, v[1]->uv.x, v[2]->uv.x}));
  const float u1 = std::min(change.u1, std::max({v[0]->uv.x, v[1]->uv.x, v[2]->uv.x}));
  const float w0 = std::max(change.v0, std::min({v[0]->uv.y, v[1]->uv.y, v[2]->uv.y}));
  const float w1 = std::min(change.v1, std::max({v[0]->uv.y, v[1]->uv.y, v[2]->uv.y}));
  if (u0 > u1 || w0 > w1) return std::nullopt;  // the triangle shows none of it
  float x0 = std::min({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x}), x1 = std::max({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x});
  float y0 = std::min({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y}), y1 = std::max({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y});
  const double au = v[1]->uv.x - v[0]->uv.x, av = v[1]->uv.y - v[0]->uv.y;
  const double bu = v[2]->uv.x - v[0]->uv.x, bv = v[2]->uv.y - v[0]->uv.y;
  const double det = au * bv - bu * av;
  if (std::abs(det) > 1e-12) {
    float mx0 = INFINITY, my0 = INFINITY, mx1 = -INFINITY, my1 = -INFINITY;
    for (const auto& [u, w] : {std::pair{u0, w0}, std::pair{u1, w0}, std::pair{u0, w1}, std::pair{u1, w1}}) {
      const double du = u - v[0]->uv.x, dv = w - v[0]->uv.y;
      const double a = (du * bv - bu * dv) / det, b = (au * dv - du * av) / det;
      const float x = static_cast<float>(v[0]->pos.x + a * (v[1]->pos.x - v[0]->pos.x) + b * (v[2]->pos.x - v[0]->pos.x));
      const float y = static_cast<float>(v[0]->pos.y + a * (v[1]->pos.y - v[0]->pos.y) + b * (v[2]->pos.y - v[0]->pos.y));
      mx0 = std::min(mx0, x), my0 = std::min(my0, y), mx1 = std::max(mx1, x), my1 = std::max(my1, y);
    }
    // A pixel more each way for the texture's smoothing.
    const float px = 1 / std::max(at.scale.x, 1e-3f), py = 1 / std::max(at.scale.y, 1e-3f);
    x0 = std::max(x0, mx0 - px), y0 = std::max(y0, my0 - py);
    x1 = std::min(x1, mx1 + px), y1 = std::min(y1, my1 + py);
    if (x0 > x1 || y0 > y1) return std::nullopt;
  }
  return at.pixels(x0, y0, x1, y1, list.commands[t.command].clip);
}

class Comparison {
 public:
  Comparison(const Placement& at, std::span<const TextureChange> changes, std::size_t most)
      : at_(at), changes_(changes), boxes_(most) {}

  void compare(const ListView& last, const ListView& now) {
    // Most lists are drawn as before, byte for byte: only the textures
    // they show may have changed.
    if (same_list(last, now)) {
      if (changes_.empty()) return;
      triangles_of(now, new_);
      for (const Triangle& t : new_) unchanged(now, t);
      return;
    }
    triangles_of(last, old_);
    triangles_of(now, new_);
    const std::size_t n = old_.size(), m = new_.size();
    std::size_t prefix = 0;
    while (prefix < n && prefix < m && same_triangle(last, old_[prefix], now, new_[prefix])) ++prefix;
    std::size_t suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix &&
           same_triangle(last, old_[n - 1 - suffix], now, new_[m - 1 - suffix]))
      ++suffix;
    for (std::size_t i = 0; i < prefix; ++i) unchanged(now, new_[i]);
    for (std::size_t i = 0; i < suffix; ++i) unchanged(now, new_[m - 1 - i]);
    if (n - prefix - suffix == m - prefix - suffix) {
      // As many triangles between: each pair is compared, so that a few
      // changes far apart in one list stay boxes of their own.
      for (std::size_t i = prefix; i < n - suffix; ++i) {
        if (same_triangle(last, old_[i], now, new_[i])) {
          unchanged(now, new_[i]);
          continue;
        }
        add(triangle_pixels(last, old_[i], at_));
        add(triangle_pixels(now, new_[i], at_));
      }
      return;
    }
    for (std::size_t i = prefix; i < n - suffix; ++i) add(triangle_pixels(last, old_[i], at_));
    for (std::size_t i = prefix; i < m - suffix; ++i) add(triangle_pixels(now, new_[i], at_));
  }

  std::vector<PixelBox> take() { return boxes_.take(); }

 private:
  void add(const std::optional<PixelBox>& b) {
    if (b) boxes_.add(*b);
  }
  // A triangle drawn as before still shows what changed in its texture.
  void unchanged(const ListView& now, const Triangle& t) {
    if (changes_.empty()) return;
    const ImTextureID texture = now.commands[t.command].texture;
    for (const TextureChange& change : changes_)
      if (change.texture == texture) add(texture_change_pixels(now, t, change, at_));
  }

  const Placement& at_;
  std::span<const TextureChange> changes_;
  BoxSet boxes_;
  std::vector<Triangle> old_, new_;
};

ListView view_of(const DrawnFrame::List& list) {
  return {list.owner, list.vertices.data(), list.vertices.size(), list.indices.data(), list.indices.size(),
          list.commands};
}

bool commands_of(const ImDrawList& list, std::vector<Command>& out) {
  out.clear();
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.UserCallback) return false;
    if (cmd.ElemCount == 0) continue;
    out.push_back({cmd.TextureId, cmd.ClipRect, cmd.VtxOffset, cmd.IdxOffset, cmd.ElemCount});
  }
  return true;
}

ListView view_of(const ImDrawList& list, std::span<const Command> commands) {
  return {&list,
          list.VtxBuffer.Data,
          static_cast<std::size_t>(list.VtxBuffer.Size),
          list.IdxBuffer.Data,
          static_cast<std::size_t>(list.IdxBuffer.Size),
          commands};
}

}  // namespace

void outside_opaque(const PixelBox& box, std::span<const PixelBox> opaque, std::vector<PixelBox>& out) {
  out.clear();
  PixelBox best{};
  for (const PixelBox& o : opaque) {
    const PixelBox met{std::max(box.x0, o.x0), std::max(box.y0, o.y0), std::min(box.x1, o.x1), std::min(box.y1, o.y1)};
    if (met.x1 > met.x0 && met.y1 > met.y0 && met.area() > best.area()) best = met;
  }
  if (best.area() == 0) {
    out.push_back(box);
    return;
  }
  if (best.y0 > box.y0) out.push_back({box.x0, box.y0, box.x1, best.y0});
  if (best.y1 < box.y1) out.push_back({box.x0, best.y1, box.x1, box.y1});
  if (best.x0 > box.x0) out.push_back({box.x0, best.y0, best.x0, best.y1});
  if (best.x1 < box.x1) out.push_back({best.x1, best.y0, box.x1, best.y1});
}

void keep_drawn_frame(const ImDrawData& data, DrawnFrame& kept) {
  kept.position = data.DisplayPos;
  kept.size = data.DisplaySize;
  kept.scale = data.FramebufferScale;
  kept.comparable = true;
  kept.list_count = data.CmdListsCount;
  if (kept.lists.size() < static_cast<std::size_t>(data.CmdListsCount))
    kept.lists.resize(static_cast<std::size_t>(data.CmdListsCount));
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    DrawnFrame::List& copy = kept.lists[static_cast<std::size_t>(n)];
    copy.owner = &list;
    copy.vertices.assign(list.VtxBuffer.Data, list.VtxBuffer.Data + list.VtxBuffer.Size);
    copy.indices.assign(list.IdxBuffer.Data, list.IdxBuffer.Data + list.IdxBuffer.Size);
    if (!commands_of(list, copy.commands)) kept.comparable = false;
  }
}

void refresh_kept_vertices(DrawnFrame& kept, const ImDrawList* list, int first, int end) {
  if (!list || first < 0 || end > list->VtxBuffer.Size) return;
  for (int n = 0; n < kept.list_count; ++n) {
    DrawnFrame::List& copy = kept.lists[static_cast<std::size_t>(n)];
    if (copy.owner != list || static_cast<std::size_t>(end) > copy.vertices.size()) continue;
    std::copy(list->VtxBuffer.Data + first, list->VtxBuffer.Data + end, copy.vertices.begin() + first);
  }
}

std::optional<std::vector<PixelBox>> changed_boxes(const DrawnFrame& last, const ImDrawData& now,
                                                   std::span<const TextureChange> changes, std::size_t most) {
  if (!last.comparable || last.list_count != now.CmdListsCount || last.position.x != now.DisplayPos.x ||
      last.position.y != now.DisplayPos.y || last.size.x != now.DisplaySize.x || last.size.y != now.DisplaySize.y ||
      last.scale.x != now.FramebufferScale.x || last.scale.y != now.FramebufferScale.y)
    return std::nullopt;
  for (int n = 0; n < now.CmdListsCount; ++n)
    if (last.lists[static_cast<std::size_t>(n)].owner != now.CmdLists[n]) return std::nullopt;
  Placement at;
  at.offset = now.DisplayPos;
  at.scale = now.FramebufferScale;
  at.width = static_cast<int>(now.DisplaySize.x * now.FramebufferScale.x);
  at.height = static_cast<int>(now.DisplaySize.y * now.FramebufferScale.y);
  Comparison comparison(at, changes, most);
  std::vector<Command> commands;
  for (int n = 0; n < now.CmdListsCount; ++n) {
    const ImDrawList& list = *now.CmdLists[n];
    if (!commands_of(list, commands)) return std::nullopt;
    comparison.compare(view_of(last.lists[static_cast<std::size_t>(n)]), view_of(list, commands));
  }
  return comparison.take();
}

}  // namespace qw::uikit
