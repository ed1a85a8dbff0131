#include "hidden_fills.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace qw::uikit {

namespace {

// Opaque rectangles smaller than this are not looked for: what they hide
// costs less than the looking.
constexpr int kSmallestSide = 16;
constexpr long long kSmallestArea = 64 * 64;
// The largest rectangles found are those that hide: past this many, what
// each hides is seldom worth another test of every triangle.
constexpr std::size_t kMostOpaque = 16;
// A rectangle cut around many others is drawn whole instead.
constexpr std::size_t kMostPieces = 32;

// Framebuffer pixels, x to the right and y down, in floating point.
struct Span {
  float x0, y0, x1, y1;
};

using Fill = OneColourRect;

// The rectangle whose six indices start at `at` of the command's indices.
std::optional<Fill> fill_at(const ImDrawList& list, const ImDrawCmd& cmd, unsigned at) {
  if (at + 6 > cmd.ElemCount || cmd.VtxOffset > static_cast<unsigned>(list.VtxBuffer.Size)) return std::nullopt;
  return one_colour_rect(list.IdxBuffer.Data + cmd.IdxOffset + at, cmd.ElemCount - at,
                         list.VtxBuffer.Data + cmd.VtxOffset, static_cast<std::size_t>(list.VtxBuffer.Size) - cmd.VtxOffset);
}

// An opaque rectangle and the number of its first triangle in the frame's
// drawing order: what comes before it under its pixels is hidden.
struct Opaque {
  std::size_t first;
  PixelBox box;
};

class Placement {
 public:
  explicit Placement(const ImDrawData& data)
      : off_(data.DisplayPos), scale_(data.FramebufferScale),
        width_(static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x)),
        height_(static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y)) {}

  float px(float x) const { return (x - off_.x) * scale_.x; }
  float py(float y) const { return (y - off_.y) * scale_.y; }
  float point_x(float px) const { return px / scale_.x + off_.x; }
  float point_y(float py) const { return py / scale_.y + off_.y; }

  // The pixels a fill covers whole inside its clip rectangle. The clip is
  // taken a pixel narrower each way than its scissor box could be, however
  // a renderer rounds it.
  std::optional<PixelBox> covered(const Fill& f, const ImVec4& clip) const {
    PixelBox b;
    b.x0 = std::max({static_cast<int>(std::ceil(px(f.min.x))), static_cast<int>(std::floor(px(clip.x))) + 1, 0});
    b.y0 = std::max({static_cast<int>(std::ceil(py(f.min.y))), static_cast<int>(std::floor(py(clip.y))) + 1, 0});
    b.x1 = std::min({static_cast<int>(std::floor(px(f.max.x))), static_cast<int>(std::floor(px(clip.z))) - 1, width_});
    b.y1 = std::min({static_cast<int>(std::floor(py(f.max.y))), static_cast<int>(std::floor(py(clip.w))) - 1, height_});
    if (b.x1 - b.x0 < kSmallestSide || b.y1 - b.y0 < kSmallestSide || b.area() < kSmallestArea) return std::nullopt;
    return b;
  }

  // Whether a command clipped to `clip` may draw in one of `boxes` (all
  // may when none are given): its clip's pixels, a pixel more around.
  bool may_draw_in(const ImVec4& clip, std::span<const PixelBox> boxes) const {
    if (boxes.empty()) return true;
    const float x0 = px(clip.x) - 1, y0 = py(clip.y) - 1, x1 = px(clip.z) + 1, y1 = py(clip.w) + 1;
    return std::ranges::any_of(boxes, [&](const PixelBox& b) {
      return x0 < static_cast<float>(b.x1) && static_cast<float>(b.x0) < x1 && y0 < static_cast<float>(b.y1) &&
             static_cast<float>(b.y0) < y1;
    });
  }

  // The pixels a triangle may touch within its clip, a pixel more around.
  Span reach(const ImDrawVert* v[3], const ImVec4& clip) const {
    Span s{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
           std::numeric_limits<float>::lowest()};
    for (int k = 0; k < 3; ++k) {
      s.x0 = std::min(s.x0, px(v[k]->pos.x));
      s.y0 = std::min(s.y0, py(v[k]->pos.y));
      s.x1 = std::max(s.x1, px(v[k]->pos.x));
      s.y1 = std::max(s.y1, py(v[k]->pos.y));
    }
    s.x0 = std::max(s.x0, px(clip.x)) - 1;
    s.y0 = std::max(s.y0, py(clip.y)) - 1;
    s.x1 = std::min(s.x1, px(clip.z)) + 1;
    s.y1 = std::min(s.y1, py(clip.w)) + 1;
    return s;
  }

 private:
  ImVec2 off_, scale_;
  int width_, height_;
};

// A fill's pixels, before it is cut.
Span fill_pixels(const Fill& f, const Placement& at) {
  return {at.px(f.min.x), at.py(f.min.y), at.px(f.max.x), at.py(f.max.y)};
}

bool inside(const Span& s, const PixelBox& b) {
  return s.x0 >= static_cast<float>(b.x0) && s.y0 >= static_cast<float>(b.y0) && s.x1 <= static_cast<float>(b.x1) &&
         s.y1 <= static_cast<float>(b.y1);
}

bool meets(const Span& s, const PixelBox& b) {
  return s.x0 < static_cast<float>(b.x1) && static_cast<float>(b.x0) < s.x1 && s.y0 < static_cast<float>(b.y1) &&
         static_cast<float>(b.y0) < s.y1;
}

// `pieces` cut around `hole`: what of each lies outside it, in up to four
// rectangles. The hole's edges are whole pixels, so no pixel centre lies
// on a cut and every pixel of a piece is drawn as the whole drew it.
// Whether the hole met any.
bool cut(std::vector<Span>& pieces, const PixelBox& hole, std::vector<Span>& scratch) {
  scratch.clear();
  bool met = false;
  const auto hx0 = static_cast<float>(hole.x0), hy0 = static_cast<float>(hole.y0);
  const auto hx1 = static_cast<float>(hole.x1), hy1 = static_cast<float>(hole.y1);
  for (const Span& p : pieces) {
    if (!meets(p, hole)) {
      scratch.push_back(p);
      continue;
    }
    met = true;
    if (hy0 > p.y0) scratch.push_back({p.x0, p.y0, p.x1, hy0});
    if (hy1 < p.y1) scratch.push_back({p.x0, hy1, p.x1, p.y1});
    const float y0 = std::max(p.y0, hy0), y1 = std::min(p.y1, hy1);
    if (hx0 > p.x0) scratch.push_back({p.x0, y0, hx0, y1});
    if (hx1 < p.x1) scratch.push_back({hx1, y0, p.x1, y1});
  }
  pieces.swap(scratch);
  return met;
}

// The opaque rectangles of a frame that may show in `only_in`, in drawing
// order (a triangle's number is its place among all the frame's triangles
// as they are drawn); none when a command is a callback, drawn as it is.
std::optional<std::vector<Opaque>> find_opaque(const ImDrawData& data, const Placement& at, ImTextureID white_texture,
                                               ImVec2 white_uv, std::span<const PixelBox> only_in) {
  std::vector<Opaque> opaque;
  std::size_t first_of_command = 0;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) return std::nullopt;
      if (cmd.TextureId == white_texture && at.may_draw_in(cmd.ClipRect, only_in))
        for (unsigned e = 0; e + 6 <= cmd.ElemCount; e += 3) {
          std::optional<Fill> f = fill_at(list, cmd, e);
          if (!f) continue;
          if (f->col >> IM_COL32_A_SHIFT == 0xFF && f->uv.x == white_uv.x && f->uv.y == white_uv.y)
            if (std::optional<PixelBox> box = at.covered(*f, cmd.ClipRect);
                box && (only_in.empty() || std::ranges::any_of(only_in, [&](const PixelBox& b) {
                          return box->x0 < b.x1 && b.x0 < box->x1 && box->y0 < b.y1 && b.y0 < box->y1;
                        })))
              opaque.push_back({first_of_command + e / 3, *box});
          e += 3;
        }
      first_of_command += cmd.ElemCount / 3;
    }
  }
  return opaque;
}

// The largest kMostOpaque of them, still in drawing order.
void keep_largest(std::vector<Opaque>& opaque) {
  if (opaque.size() <= kMostOpaque) return;
  std::nth_element(opaque.begin(), opaque.begin() + kMostOpaque, opaque.end(),
                   [](const Opaque& a, const Opaque& b) { return a.box.area() > b.box.area(); });
  opaque.resize(kMostOpaque);
  std::sort(opaque.begin(), opaque.end(), [](const Opaque& a, const Opaque& b) { return a.first < b.first; });
}

// Copies a frame's commands into lists of its own, leaving out what the
// opaque rectangles drawn later hide.
class Trimmer {
 public:
  Trimmer(const Placement& at, const std::vector<Opaque>& opaque, std::span<const PixelBox> only_in)
      : at_(at), opaque_(opaque), only_in_(only_in) {}

  // One list's commands into `out`; false when a cut fill's vertices no
  // longer fit the index type (the frame is then drawn untrimmed).
  bool trim_list(const ImDrawList& list, ImDrawList& out) {
    out.CmdBuffer.resize(0);
    out.IdxBuffer.resize(0);
    out.Flags = list.Flags;
    out.VtxBuffer.resize(list.VtxBuffer.Size);
    if (list.VtxBuffer.Size > 0)
      std::memcpy(out.VtxBuffer.Data, list.VtxBuffer.Data,
                  static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
    out.IdxBuffer.reserve(list.IdxBuffer.Size);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      ImDrawCmd copy = cmd;
      copy.IdxOffset = static_cast<unsigned>(out.IdxBuffer.Size);
      if (!trim_command(list, cmd, out)) return false;
      first_of_command_ += cmd.ElemCount / 3;
      copy.ElemCount = static_cast<unsigned>(out.IdxBuffer.Size) - copy.IdxOffset;
      if (copy.ElemCount > 0) out.CmdBuffer.push_back(copy);
    }
    return true;
  }

  // Whether anything was left out or cut.
  bool changed() const { return changed_; }

 private:
  bool trim_command(const ImDrawList& list, const ImDrawCmd& cmd, ImDrawList& out) {
    const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
    const unsigned whole = cmd.ElemCount - cmd.ElemCount % 3;
    // The indices from `e` on, kept as they are.
    auto keep_rest = [&](unsigned e) {
      const int at_end = out.IdxBuffer.Size;
      out.IdxBuffer.resize(at_end + static_cast<int>(whole - e));
      std::memcpy(out.IdxBuffer.Data + at_end, idx + e, (whole - e) * sizeof(ImDrawIdx));
    };
    if (!at_.may_draw_in(cmd.ClipRect, only_in_)) {
      keep_rest(0);
      return true;
    }
    for (unsigned e = 0; e < whole;) {
      const std::size_t number = first_of_command_ + e / 3;
      while (later_ < opaque_.size() && opaque_[later_].first <= number) ++later_;
      if (later_ == opaque_.size()) {
        // Nothing drawn after this hides anything.
        keep_rest(e);
        break;
      }
      if (std::optional<Fill> f = fill_at(list, cmd, e)) {
        if (!cut_fill(*f, cmd, idx + e, number, out)) return false;
        e += 6;
        continue;
      }
      if (hidden_triangle(list, cmd, idx + e, number)) changed_ = true;
      else
        for (unsigned k = e; k < e + 3; ++k) out.IdxBuffer.push_back(idx[k]);
      e += 3;
    }
    return true;
  }

  // A rectangle of one colour, cut around what hides it: its six indices
  // kept as they are, or the pieces of it that show.
  bool cut_fill(const Fill& f, const ImDrawCmd& cmd, const ImDrawIdx* idx, std::size_t number, ImDrawList& out) {
    pieces_.assign(1, fill_pixels(f, at_));
    bool met = false;
    for (std::size_t o = later_; o < opaque_.size() && pieces_.size() <= kMostPieces; ++o)
      if (opaque_[o].first > number + 1) met = cut(pieces_, opaque_[o].box, scratch_) || met;
    if (!met || pieces_.size() > kMostPieces) {
      for (unsigned k = 0; k < 6; ++k) out.IdxBuffer.push_back(idx[k]);
      return true;
    }
    changed_ = true;
    // The fill's own edges keep their points (a pixel centre on one stays
    // on it); the cuts are whole pixels.
    constexpr std::size_t kLargestIndex = std::numeric_limits<ImDrawIdx>::max();
    const Span edges = fill_pixels(f, at_);
    auto point_x = [&](float v) { return v == edges.x0 ? f.min.x : v == edges.x1 ? f.max.x : at_.point_x(v); };
    auto point_y = [&](float v) { return v == edges.y0 ? f.min.y : v == edges.y1 ? f.max.y : at_.point_y(v); };
    for (const Span& p : pieces_) {
      const std::size_t first = static_cast<std::size_t>(out.VtxBuffer.Size) - cmd.VtxOffset;
      if (first + 3 > kLargestIndex) return false;
      const float x0 = point_x(p.x0), y0 = point_y(p.y0), x1 = point_x(p.x1), y1 = point_y(p.y1);
      for (const ImVec2 corner : {ImVec2(x0, y0), ImVec2(x1, y0), ImVec2(x1, y1), ImVec2(x0, y1)})
        out.VtxBuffer.push_back(ImDrawVert{corner, f.uv, f.col});
      const auto i = static_cast<ImDrawIdx>(first);
      for (const unsigned k : {0u, 1u, 2u, 0u, 2u, 3u}) out.IdxBuffer.push_back(static_cast<ImDrawIdx>(i + k));
    }
    return true;
  }

  // Whether a triangle lies wholly under an opaque rectangle drawn after it.
  bool hidden_triangle(const ImDrawList& list, const ImDrawCmd& cmd, const ImDrawIdx* idx, std::size_t number) const {
    const ImDrawVert* v[3] = {nullptr, nullptr, nullptr};
    for (unsigned k = 0; k < 3; ++k) {
      const std::size_t vertex = cmd.VtxOffset + idx[k];
      if (vertex >= static_cast<std::size_t>(list.VtxBuffer.Size)) return false;
      v[k] = &list.VtxBuffer.Data[vertex];
    }
    const Span reach = at_.reach(v, cmd.ClipRect);
    for (std::size_t o = later_; o < opaque_.size(); ++o)
      if (opaque_[o].first > number && inside(reach, opaque_[o].box)) return true;
    return false;
  }

  const Placement& at_;
  const std::vector<Opaque>& opaque_;
  std::span<const PixelBox> only_in_;
  std::size_t first_of_command_ = 0;
  // The first of the opaque rectangles drawn after the triangle at hand
  // (they are in drawing order: those before it hide nothing of it).
  std::size_t later_ = 0;
  bool changed_ = false;
  std::vector<Span> pieces_, scratch_;
};

}  // namespace

HiddenFills::HiddenFills() = default;
HiddenFills::~HiddenFills() = default;

ImDrawData& HiddenFills::trim(ImDrawData& data, ImTextureID white_texture, ImVec2 white_uv,
                              std::span<const PixelBox> only_in) {
  opaque_.clear();
  const Placement at(data);
  std::optional<std::vector<Opaque>> opaque = find_opaque(data, at, white_texture, white_uv, only_in);
  if (!opaque || opaque->empty()) return data;
  for (const Opaque& o : *opaque) opaque_.push_back(o.box);
  keep_largest(*opaque);

  while (lists_.size() < static_cast<std::size_t>(data.CmdListsCount))
    lists_.push_back(std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData()));
  pointers_.clear();
  Trimmer trimmer(at, *opaque, only_in);
  int vertices = 0, indices = 0;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    ImDrawList& out = *lists_[static_cast<std::size_t>(n)];
    if (!trimmer.trim_list(*data.CmdLists[n], out)) return data;
    vertices += out.VtxBuffer.Size;
    indices += out.IdxBuffer.Size;
    pointers_.push_back(&out);
  }
  if (!trimmer.changed()) return data;
  trimmed_ = data;
  trimmed_.CmdLists = pointers_.data();
  trimmed_.CmdListsCount = static_cast<int>(pointers_.size());
  trimmed_.TotalVtxCount = vertices;
  trimmed_.TotalIdxCount = indices;
  return trimmed_;
}

}  // namespace qw::uikit
