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
  // `thrifty`: near boxes are joined only where that draws little more
  // than the two (thin strips along two sides of a box stay apart).
  explicit BoxSet(std::size_t most, bool thrifty = false) : most_(std::max<std::size_t>(most, 1)), thrifty_(thrifty) {}

  void add(PixelBox b) {
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      if (!near(boxes_[i], b) || (thrifty_ && !cheap_to_join(boxes_[i], b))) continue;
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
  static bool cheap_to_join(const PixelBox& a, const PixelBox& b) {
    return joined(a, b).area() <= a.area() + b.area() + 4LL * kGap * kGap;
  }
  // Box `i` grew: the others it now reaches join it.
  void absorb(std::size_t i) {
    for (bool again = true; again;) {
      again = false;
      for (std::size_t j = 0; j < boxes_.size(); ++j) {
        if (j == i || !near(boxes_[i], boxes_[j]) || (thrifty_ && !cheap_to_join(boxes_[i], boxes_[j]))) continue;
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
  bool thrifty_ = false;
  std::vector<PixelBox> boxes_;
};

std::optional<PixelBox> met(const PixelBox& a, const PixelBox& b) {
  const PixelBox m{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  if (m.x1 <= m.x0 || m.y1 <= m.y0) return std::nullopt;
  return m;
}

// Boxes gathered apart in areas of the framebuffer that do not meet, each
// area's at most so many: a box is cut to the areas it meets, so that one
// area's boxes never grow over another's.
class Regions {
 public:
  void add_area(const PixelBox& area, std::size_t most, bool thrifty = false) {
    if (area.x1 <= area.x0 || area.y1 <= area.y0) return;
    areas_.push_back(area);
    sets_.emplace_back(most, thrifty);
  }
  void add(const PixelBox& b) {
    for (std::size_t i = 0; i < areas_.size(); ++i)
      if (std::optional<PixelBox> m = met(b, areas_[i])) sets_[i].add(*m);
  }
  void take(std::vector<PixelBox>& out) {
    for (BoxSet& set : sets_)
      for (const PixelBox& b : set.take()) out.push_back(b);
  }

 private:
  std::vector<PixelBox> areas_;
  std::vector<BoxSet> sets_;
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
  Comparison(const Placement& at, std::span<const TextureChange> changes, Regions& boxes)
      : at_(at), changes_(changes), boxes_(boxes) {}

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
  Regions& boxes_;
  std::vector<Triangle> old_, new_;
};

// Whether four corners taken in turn go round a rectangle along the axes,
// the first edge across (then down, across and down again) or down.
bool runs_across(ImVec2 a, ImVec2 b, ImVec2 c, ImVec2 d) {
  return a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x;
}
bool runs_down(ImVec2 a, ImVec2 b, ImVec2 c, ImVec2 d) {
  return a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y;
}

// A rectangle showing a texture as the toolkit draws a picture: two
// triangles of four corners of one colour, its edges and its texture
// places along the axes, so that a point's texture place follows from its
// position alone; (x0, y0) and (x1, y1) are opposite corners.
struct TexturedRect {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
  ImU32 col;
};

std::optional<TexturedRect> textured_rect(const ImDrawIdx* i, std::size_t index_count, const ImDrawVert* vertices,
                                          std::size_t vertex_count) {
  const ImDrawVert* corners[4];
  if (!rect_corners(i, index_count, vertices, vertex_count, corners)) return std::nullopt;
  const ImDrawVert& a = *corners[0];
  const ImDrawVert& b = *corners[1];
  const ImDrawVert& c = *corners[2];
  const ImDrawVert& d = *corners[3];
  if (b.col != a.col || c.col != a.col || d.col != a.col) return std::nullopt;
  const bool across = runs_across(a.pos, b.pos, c.pos, d.pos) && runs_across(a.uv, b.uv, c.uv, d.uv);
  const bool down = runs_down(a.pos, b.pos, c.pos, d.pos) && runs_down(a.uv, b.uv, c.uv, d.uv);
  if ((!across && !down) || a.pos.x == c.pos.x || a.pos.y == c.pos.y) return std::nullopt;
  return TexturedRect{a.pos.x, a.pos.y, c.pos.x, c.pos.y, a.uv.x, a.uv.y, c.uv.x, c.uv.y, a.col};
}

// Vertices this close to the last frame's moved by the shift are taken as
// moved: the canvas places its drawing in floating point, a few
// thousandths of a pixel below what the rasteriser tells apart.
constexpr float kMovedSlack = 1.0f / 1024;

bool near_value(float a, float b, float slack) { return std::abs(a - b) <= slack; }

// The last frame's lists moved by a shift compared with the new frame's,
// inside the part of the moved box its pixels were moved to: there the
// moved pixels show the last frame's triangles at their places plus the
// shift, clipped to their clip rectangles plus the shift. A rectangle of
// one colour is the same where what it covers of that part is the same
// (the pasteboard that fills the canvas stays where it is, yet covers the
// part whole in both); any other triangle where its corners moved by the
// shift and nothing else changed.
class MovedComparison {
 public:
  MovedComparison(const Placement& at, std::span<const TextureChange> changes, std::span<const TextureMove> moves,
                  Regions& boxes, ImVec2 by, const PixelBox& inside)
      : at_(at), changes_(changes), moves_(moves), boxes_(boxes), by_(by), inside_(inside) {
    inside_points_ = ImVec4(static_cast<float>(inside.x0) / at.scale.x + at.offset.x,
                            static_cast<float>(inside.y0) / at.scale.y + at.offset.y,
                            static_cast<float>(inside.x1) / at.scale.x + at.offset.x,
                            static_cast<float>(inside.y1) / at.scale.y + at.offset.y);
    slack_ = kMovedSlack / std::max(at.scale.x, at.scale.y);
  }

  void compare(const ListView& last, const ListView& now) {
    units_of(last, true, old_);
    units_of(now, false, new_);
    const std::size_t n = old_.size(), m = new_.size();
    std::size_t prefix = 0;
    while (prefix < n && prefix < m && same_unit(last, old_[prefix], now, new_[prefix])) ++prefix;
    std::size_t suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix &&
           same_unit(last, old_[n - 1 - suffix], now, new_[m - 1 - suffix]))
      ++suffix;
    for (std::size_t i = 0; i < prefix; ++i) unchanged(last, old_[i], now, new_[i]);
    for (std::size_t i = 0; i < suffix; ++i) unchanged(last, old_[n - 1 - i], now, new_[m - 1 - i]);
    if (n - prefix - suffix == m - prefix - suffix) {
      for (std::size_t i = prefix; i < n - suffix; ++i) {
        if (same_unit(last, old_[i], now, new_[i])) {
          unchanged(last, old_[i], now, new_[i]);
          continue;
        }
        boxes_.add(old_[i].reach);
        boxes_.add(new_[i].reach);
      }
      return;
    }
    for (std::size_t i = prefix; i < n - suffix; ++i) boxes_.add(old_[i].reach);
    for (std::size_t i = prefix; i < m - suffix; ++i) boxes_.add(new_[i].reach);
  }

 private:
  // A rectangle of one colour (six indices) or a triangle (three), and the
  // pixels of the compared part it may touch.
  struct Unit {
    std::uint32_t command = 0, index = 0;
    std::optional<OneColourRect> rect;
    std::optional<TexturedRect> picture;  // of a moved texture
    PixelBox reach;
  };

  const TextureMove* move_of(ImTextureID texture) const {
    for (const TextureMove& m : moves_)
      if (m.texture == texture) return &m;
    return nullptr;
  }

  ImVec4 moved_clip(const ImVec4& c, bool moved) const {
    return moved ? ImVec4(c.x + by_.x, c.y + by_.y, c.z + by_.x, c.w + by_.y) : c;
  }
  // What of a rectangle of points lies in the compared part.
  ImVec4 met_inside(float x0, float y0, float x1, float y1) const {
    return ImVec4(std::max(x0, inside_points_.x), std::max(y0, inside_points_.y), std::min(x1, inside_points_.z),
                  std::min(y1, inside_points_.w));
  }
  bool same_rect(const ImVec4& a, const ImVec4& b) const {
    const bool empty_a = !(a.z > a.x) || !(a.w > a.y), empty_b = !(b.z > b.x) || !(b.w > b.y);
    if (empty_a || empty_b) return empty_a == empty_b;
    return near_value(a.x, b.x, slack_) && near_value(a.y, b.y, slack_) && near_value(a.z, b.z, slack_) &&
           near_value(a.w, b.w, slack_);
  }

  // Whether a box of points (within its clip) may set a pixel of the
  // compared part: a pixel is drawn where its centre is covered, so a box
  // that ends a quarter pixel inside the part's edge sets none there (the
  // rulers along a canvas, which its moved pixels never came from).
  bool touches_inside(float x0, float y0, float x1, float y1, const ImVec4& clip) const {
    const float px0 = (std::max(x0, clip.x) - at_.offset.x) * at_.scale.x;
    const float py0 = (std::max(y0, clip.y) - at_.offset.y) * at_.scale.y;
    const float px1 = (std::min(x1, clip.z) - at_.offset.x) * at_.scale.x;
    const float py1 = (std::min(y1, clip.w) - at_.offset.y) * at_.scale.y;
    constexpr float kInset = 0.25f;
    return px1 > static_cast<float>(inside_.x0) + kInset && px0 < static_cast<float>(inside_.x1) - kInset &&
           py1 > static_cast<float>(inside_.y0) + kInset && py0 < static_cast<float>(inside_.y1) - kInset;
  }

  // The list's units that may touch the compared part, the last frame's
  // (`moved`) at their places plus the shift.
  void units_of(const ListView& list, bool moved, std::vector<Unit>& out) {
    out.clear();
    const float mx = moved ? by_.x : 0, my = moved ? by_.y : 0;
    for (std::size_t c = 0; c < list.commands.size(); ++c) {
      const Command& cmd = list.commands[c];
      const ImVec4 clip = moved_clip(cmd.clip, moved);
      // A command draws inside its clip rectangle alone.
      const std::optional<PixelBox> clipped = at_.pixels(clip.x, clip.y, clip.z, clip.w, clip);
      if (!clipped || !met(*clipped, inside_)) continue;
      const ImDrawVert* vertices =
          cmd.vertex_offset <= list.vertex_count ? list.vertices + cmd.vertex_offset : nullptr;
      const std::size_t vertex_count = vertices ? list.vertex_count - cmd.vertex_offset : 0;
      for (unsigned e = 0; e + 3 <= cmd.elements;) {
        Unit u;
        u.command = static_cast<std::uint32_t>(c);
        u.index = cmd.index_offset + e;
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        unsigned count = 3;
        if (vertices && u.index < list.index_count && e + 6 <= cmd.elements) {
          if (move_of(cmd.texture))
            u.picture = textured_rect(list.indices + u.index, list.index_count - u.index, vertices, vertex_count);
          else
            u.rect = one_colour_rect(list.indices + u.index, list.index_count - u.index, vertices, vertex_count);
        }
        if (u.rect) {
          count = 6;
          x0 = u.rect->min.x, y0 = u.rect->min.y, x1 = u.rect->max.x, y1 = u.rect->max.y;
        } else if (u.picture) {
          count = 6;
          x0 = std::min(u.picture->x0, u.picture->x1), y0 = std::min(u.picture->y0, u.picture->y1);
          x1 = std::max(u.picture->x0, u.picture->x1), y1 = std::max(u.picture->y0, u.picture->y1);
        } else {
          const Triangle t{u.command, u.index};
          bool whole = true;
          for (unsigned k = 0; k < 3; ++k) {
            const ImDrawVert* v = corner(list, t, k);
            if (!v) {
              whole = false;
              break;
            }
            x0 = std::min(x0, v->pos.x), y0 = std::min(y0, v->pos.y);
            x1 = std::max(x1, v->pos.x), y1 = std::max(y1, v->pos.y);
          }
          if (!whole) {  // the renderer draws nothing of it either
            e += 3;
            continue;
          }
        }
        e += count;
        if (!touches_inside(x0 + mx, y0 + my, x1 + mx, y1 + my, clip)) continue;
        const std::optional<PixelBox> reach = at_.pixels(x0 + mx, y0 + my, x1 + mx, y1 + my, clip);
        if (!reach) continue;
        const std::optional<PixelBox> there = met(*reach, inside_);
        if (!there) continue;
        u.reach = *there;
        out.push_back(u);
      }
    }
  }

  bool same_unit(const ListView& a, const Unit& ua, const ListView& b, const Unit& ub) const {
    const Command& ca = a.commands[ua.command];
    const Command& cb = b.commands[ub.command];
    if (ca.texture != cb.texture || ua.rect.has_value() != ub.rect.has_value()) return false;
    const ImVec4 clip_a = moved_clip(ca.clip, true);
    if (const TextureMove* move = move_of(ca.texture)) {
      // A moved texture is the same where its rectangles show each
      // texture place where the other shows it moved.
      if (!ua.picture || !ub.picture || ua.picture->col != ub.picture->col ||
          !same_rect(met_inside(clip_a.x, clip_a.y, clip_a.z, clip_a.w),
                     met_inside(cb.clip.x, cb.clip.y, cb.clip.z, cb.clip.w)))
        return false;
      const TexturedRect& pa = *ua.picture;
      const TexturedRect& pb = *ub.picture;
      // Texture pixels a point, and the texture pixel at a point, along one axis.
      auto same_axis = [](float a0, float a1, float au0, float au1, float b0, float b1, float bu0, float bu1, int side,
                          int moved) {
        const double ka = (static_cast<double>(au1) - au0) * side / (static_cast<double>(a1) - a0);
        const double kb = (static_cast<double>(bu1) - bu0) * side / (static_cast<double>(b1) - b0);
        if (!(std::abs(ka - kb) <= 1e-4 * std::max(std::abs(kb), 1e-9))) return false;
        const double at_b = static_cast<double>(bu0) * side;
        const double at_a = (au0 + (static_cast<double>(b0) - a0) * (static_cast<double>(au1) - au0) /
                                       (static_cast<double>(a1) - a0)) * side;
        return std::abs(at_b - moved - at_a) <= 1e-3;
      };
      return same_axis(pa.x0 + by_.x, pa.x1 + by_.x, pa.u0, pa.u1, pb.x0, pb.x1, pb.u0, pb.u1, move->width,
                       move->dx) &&
             same_axis(pa.y0 + by_.y, pa.y1 + by_.y, pa.v0, pa.v1, pb.y0, pb.y1, pb.v0, pb.v1, move->height,
                       move->dy);
    }
    if (ua.rect) {
      const OneColourRect& ra = *ua.rect;
      const OneColourRect& rb = *ub.rect;
      if (ra.col != rb.col || ra.uv.x != rb.uv.x || ra.uv.y != rb.uv.y) return false;
      return same_rect(met_inside(std::max(ra.min.x + by_.x, clip_a.x), std::max(ra.min.y + by_.y, clip_a.y),
                                  std::min(ra.max.x + by_.x, clip_a.z), std::min(ra.max.y + by_.y, clip_a.w)),
                       met_inside(std::max(rb.min.x, cb.clip.x), std::max(rb.min.y, cb.clip.y),
                                  std::min(rb.max.x, cb.clip.z), std::min(rb.max.y, cb.clip.w)));
    }
    if (!same_rect(met_inside(clip_a.x, clip_a.y, clip_a.z, clip_a.w),
                   met_inside(cb.clip.x, cb.clip.y, cb.clip.z, cb.clip.w)))
      return false;
    const Triangle ta{ua.command, ua.index}, tb{ub.command, ub.index};
    for (unsigned k = 0; k < 3; ++k) {
      const ImDrawVert* va = corner(a, ta, k);
      const ImDrawVert* vb = corner(b, tb, k);
      if (!va || !vb || va->col != vb->col || va->uv.x != vb->uv.x || va->uv.y != vb->uv.y ||
          !near_value(va->pos.x + by_.x, vb->pos.x, slack_) || !near_value(va->pos.y + by_.y, vb->pos.y, slack_))
        return false;
    }
    return true;
  }

  // A unit drawn as before still shows what changed in its texture; a
  // moved texture's rectangles differ where one shows what the other does
  // not (and two pixels in from there, where a stretched picture's
  // smoothing reaches past what both show).
  void unchanged(const ListView& last, const Unit& before, const ListView& now, const Unit& u) {
    if (u.picture && before.picture) {
      const ImVec4 clip_a = moved_clip(last.commands[before.command].clip, true);
      const ImVec4& clip_b = now.commands[u.command].clip;
      const TexturedRect& pa = *before.picture;
      const TexturedRect& pb = *u.picture;
      const ImVec4 a = met_inside(std::max(std::min(pa.x0, pa.x1) + by_.x, clip_a.x),
                                  std::max(std::min(pa.y0, pa.y1) + by_.y, clip_a.y),
                                  std::min(std::max(pa.x0, pa.x1) + by_.x, clip_a.z),
                                  std::min(std::max(pa.y0, pa.y1) + by_.y, clip_a.w));
      const ImVec4 b = met_inside(std::max(std::min(pb.x0, pb.x1), clip_b.x), std::max(std::min(pb.y0, pb.y1), clip_b.y),
                                  std::min(std::max(pb.x0, pb.x1), clip_b.z), std::min(std::max(pb.y0, pb.y1), clip_b.w));
      const float mx = 2 / at_.scale.x, my = 2 / at_.scale.y;
      const ImVec4 both(std::max(a.x, b.x) + mx, std::max(a.y, b.y) + my, std::min(a.z, b.z) - mx,
                        std::min(a.w, b.w) - my);
      for (const ImVec4& r : {a, b}) add_outside(r, both);
      return;
    }
    if (changes_.empty()) return;
    const ImTextureID texture = now.commands[u.command].texture;
    for (const TextureChange& change : changes_) {
      if (change.texture != texture) continue;
      for (unsigned t = 0; t < (u.rect ? 2u : 1u); ++t)
        if (std::optional<PixelBox> b = texture_change_pixels(now, Triangle{u.command, u.index + 3 * t}, change, at_))
          boxes_.add(*b);
    }
  }

  // The parts of `r` outside `keep` (points), as pixel boxes.
  void add_outside(const ImVec4& r, const ImVec4& keep) {
    if (!(r.z > r.x) || !(r.w > r.y)) return;
    auto add_part = [&](float x0, float y0, float x1, float y1) {
      if (!(x1 > x0) || !(y1 > y0)) return;
      if (std::optional<PixelBox> b = at_.pixels(x0, y0, x1, y1, inside_points_)) boxes_.add(*b);
    };
    if (!(keep.z > keep.x) || !(keep.w > keep.y) || keep.x >= r.z || keep.z <= r.x || keep.y >= r.w ||
        keep.w <= r.y) {
      add_part(r.x, r.y, r.z, r.w);
      return;
    }
    const float ky0 = std::max(keep.y, r.y), ky1 = std::min(keep.w, r.w);
    add_part(r.x, r.y, r.z, ky0);
    add_part(r.x, ky1, r.z, r.w);
    add_part(r.x, ky0, std::max(keep.x, r.x), ky1);
    add_part(std::min(keep.z, r.z), ky0, r.z, ky1);
  }

  const Placement& at_;
  std::span<const TextureChange> changes_;
  std::span<const TextureMove> moves_;
  Regions& boxes_;
  ImVec2 by_;
  PixelBox inside_;
  ImVec4 inside_points_;
  float slack_ = 0;
  std::vector<Unit> old_, new_;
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

bool rect_corners(const ImDrawIdx* i, std::size_t index_count, const ImDrawVert* vertices, std::size_t vertex_count,
                  const ImDrawVert* (&corners)[4]) {
  if (index_count < 6) return false;
  if (i[3] != i[0] || i[4] != i[2] || i[0] == i[1] || i[1] == i[2] || i[2] == i[5] || i[5] == i[0] || i[1] == i[5])
    return false;
  if (i[0] >= vertex_count || i[1] >= vertex_count || i[2] >= vertex_count || i[5] >= vertex_count) return false;
  corners[0] = &vertices[i[0]];
  corners[1] = &vertices[i[1]];
  corners[2] = &vertices[i[2]];
  corners[3] = &vertices[i[5]];
  return true;
}

std::optional<OneColourRect> one_colour_rect(const ImDrawIdx* i, std::size_t index_count, const ImDrawVert* vertices,
                                             std::size_t vertex_count) {
  const ImDrawVert* corners[4];
  if (!rect_corners(i, index_count, vertices, vertex_count, corners)) return std::nullopt;
  const ImDrawVert& a = *corners[0];
  const ImDrawVert& b = *corners[1];
  const ImDrawVert& c = *corners[2];
  const ImDrawVert& d = *corners[3];
  for (const ImDrawVert* v : {&b, &c, &d})
    if (v->col != a.col || v->uv.x != a.uv.x || v->uv.y != a.uv.y) return std::nullopt;
  const bool across = runs_across(a.pos, b.pos, c.pos, d.pos);
  const bool down = runs_down(a.pos, b.pos, c.pos, d.pos);
  if (!across && !down) return std::nullopt;
  OneColourRect f;
  f.min = ImVec2(std::min(a.pos.x, c.pos.x), std::min(a.pos.y, c.pos.y));
  f.max = ImVec2(std::max(a.pos.x, c.pos.x), std::max(a.pos.y, c.pos.y));
  if (!(f.max.x > f.min.x) || !(f.max.y > f.min.y)) return std::nullopt;
  f.col = a.col;
  f.uv = a.uv;
  return f;
}

PixelBox FrameShift::kept() const {
  PixelBox k{std::max(box.x0, box.x0 + dx), std::max(box.y0, box.y0 + dy), std::min(box.x1, box.x1 + dx),
             std::min(box.y1, box.y1 + dy)};
  if (k.x1 <= k.x0 || k.y1 <= k.y0) return {};
  return k;
}

void FrameShift::exposed(std::vector<PixelBox>& out) const {
  const PixelBox k = kept();
  if (k.area() == 0) {
    if (box.area() > 0) out.push_back(box);
    return;
  }
  if (k.y0 > box.y0) out.push_back({box.x0, box.y0, box.x1, k.y0});
  if (k.y1 < box.y1) out.push_back({box.x0, k.y1, box.x1, box.y1});
  if (k.x0 > box.x0) out.push_back({box.x0, k.y0, k.x0, k.y1});
  if (k.x1 < box.x1) out.push_back({k.x1, k.y0, box.x1, k.y1});
}

bool FrameShift::bands(std::vector<PixelBox>& out, std::size_t most) const {
  out.clear();
  const PixelBox k = kept();
  if (k.area() == 0) return false;
  const bool rows = dy != 0;
  const int step = std::abs(rows ? dy : dx), from = rows ? k.y0 : k.x0, to = rows ? k.y1 : k.x1;
  if (step == 0 || static_cast<std::size_t>((to - from + step - 1) / step) > most) return false;
  // Moving up or left the first bands go first, their sources after them.
  const bool forward = (rows ? dy : dx) < 0;
  for (int at = forward ? from : to; forward ? at < to : at > from; at += forward ? step : -step) {
    const int lo = forward ? at : std::max(at - step, from), hi = forward ? std::min(at + step, to) : at;
    out.push_back(rows ? PixelBox{k.x0, lo, k.x1, hi} : PixelBox{lo, k.y0, hi, k.y1});
  }
  return true;
}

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

namespace {

// Where the frames can be compared at all, how points map to pixels.
std::optional<Placement> comparable_placement(const DrawnFrame& last, const ImDrawData& now) {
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
  return at;
}

// Runs `compare` on each list pair; false where a list has a callback.
template <class Compare>
bool compare_lists(const DrawnFrame& last, const ImDrawData& now, Compare& compare) {
  std::vector<Command> commands;
  for (int n = 0; n < now.CmdListsCount; ++n) {
    const ImDrawList& list = *now.CmdLists[n];
    if (!commands_of(list, commands)) return false;
    compare.compare(view_of(last.lists[static_cast<std::size_t>(n)]), view_of(list, commands));
  }
  return true;
}

}  // namespace

std::optional<std::vector<PixelBox>> changed_boxes(const DrawnFrame& last, const ImDrawData& now,
                                                   std::span<const TextureChange> changes, std::size_t most) {
  const std::optional<Placement> at = comparable_placement(last, now);
  if (!at) return std::nullopt;
  Regions boxes;
  boxes.add_area({0, 0, at->width, at->height}, most);
  Comparison comparison(*at, changes, boxes);
  if (!compare_lists(last, now, comparison)) return std::nullopt;
  std::vector<PixelBox> out;
  boxes.take(out);
  return out;
}

std::optional<std::vector<PixelBox>> changed_boxes(const DrawnFrame& last, const ImDrawData& now,
                                                   std::span<const TextureChange> changes, const FrameShift& shift,
                                                   std::span<const TextureMove> moves, std::size_t most) {
  const std::optional<Placement> at = comparable_placement(last, now);
  if (!at) return std::nullopt;
  const PixelBox frame{0, 0, at->width, at->height};
  const std::optional<PixelBox> box = met(shift.box, frame);
  if (!box) return changed_boxes(last, now, changes, most);
  // Around the moved box the frames are compared as they are, each side
  // apart (a change that reaches round the box is not one box over it).
  Regions around;
  const std::size_t side_most = std::max<std::size_t>(most / 2, 1);
  around.add_area({0, 0, frame.x1, box->y0}, side_most, true);
  around.add_area({0, box->y1, frame.x1, frame.y1}, side_most, true);
  around.add_area({0, box->y0, box->x0, box->y1}, side_most, true);
  around.add_area({box->x1, box->y0, frame.x1, box->y1}, side_most, true);
  Comparison comparison(*at, changes, around);
  if (!compare_lists(last, now, comparison)) return std::nullopt;
  std::vector<PixelBox> out;
  around.take(out);
  FrameShift within = shift;
  within.box = *box;
  within.exposed(out);
  const PixelBox kept = within.kept();
  if (kept.area() > 0) {
    Regions inside;
    inside.add_area(kept, most, true);
    // A moved texture's change is its move.
    std::vector<TextureChange> unmoved;
    for (const TextureChange& c : changes)
      if (std::none_of(moves.begin(), moves.end(), [&](const TextureMove& m) { return m.texture == c.texture; }))
        unmoved.push_back(c);
    MovedComparison moved(*at, unmoved, moves, inside,
                          ImVec2(static_cast<float>(shift.dx) / at->scale.x, static_cast<float>(shift.dy) / at->scale.y),
                          kept);
    if (!compare_lists(last, now, moved)) return std::nullopt;
    inside.take(out);
  }
  return out;
}

}  // namespace qw::uikit
