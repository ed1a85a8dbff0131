#pragma once
// What changed on the screen from one frame to the next: the window keeps
// a copy of the triangles it drew last and, for a new frame, finds the
// pixel boxes where the two differ (triangles added, gone, moved or of
// another colour, and the places where a texture drawn was replaced), so
// that only those boxes are drawn again and shown. A keystroke then draws
// its few changed pixels rather than the whole window.
//
//   DrawnFrame last;
//   keep_drawn_frame(*ImGui::GetDrawData(), last);
//   ... the next frame, with the textures replaced since ...
//   if (auto boxes = changed_boxes(last, *ImGui::GetDrawData(), changes)) draw only *boxes
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <imgui.h>

namespace qw::uikit {

// Framebuffer pixels, rows from the top, x0 ≤ x < x1.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  long long area() const { return static_cast<long long>(x1 - x0) * (y1 - y0); }
  bool operator==(const PixelBox&) const = default;
};

// A part of a texture given new pixels since the last frame drawn, in the
// texture's coordinates (0–1 across).
struct TextureChange {
  ImTextureID texture{};
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// The triangles of a drawn frame, list by list in drawing order.
struct DrawnFrame {
  struct Command {
    ImTextureID texture{};
    ImVec4 clip;
    unsigned vertex_offset = 0, index_offset = 0, elements = 0;
  };
  struct List {
    const ImDrawList* owner = nullptr;
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
    std::vector<Command> commands;
  };
  ImVec2 position, size, scale;
  std::vector<List> lists;
  int list_count = 0;  // the lists in use (the others keep their memory)
  // A frame with a command of its own (a callback) is never compared.
  bool comparable = false;
};

// A rectangle of one colour as the toolkit fills one: the two triangles of
// four corners at the six indices `at` (of `index_count` left), every
// corner of the same colour and texture place; none where they are not.
struct OneColourRect {
  ImVec2 min, max;
  ImU32 col = 0;
  ImVec2 uv;
};
std::optional<OneColourRect> one_colour_rect(const ImDrawIdx* at, std::size_t index_count, const ImDrawVert* vertices,
                                             std::size_t vertex_count);
// The four corners of the two triangles of a rectangle at the six indices
// `at` (shared as the toolkit shares them), in order around it; false
// where the indices are not so.
bool rect_corners(const ImDrawIdx* at, std::size_t index_count, const ImDrawVert* vertices, std::size_t vertex_count,
                  const ImDrawVert* (&corners)[4]);

// The most bands a move inside the kept frame is copied in: a move of a
// pixel or two over a large box is drawn again instead.
inline constexpr std::size_t kMostShiftBands = 128;

// A box of the framebuffer whose pixels the kept frame moves by (dx, dy)
// whole pixels before the next frame is drawn over it: a scrolled canvas.
// The pixels of `box` that stay inside it after the move (`kept()`) take
// those the last frame had at their place less the move; the rest of the
// box (`exposed()`) is drawn again.
struct FrameShift {
  PixelBox box;
  int dx = 0, dy = 0;
  // The part of the box the moved pixels land in (empty when the move is
  // as large as the box).
  PixelBox kept() const;
  // The strips of the box the move leaves behind: up to two.
  void exposed(std::vector<PixelBox>& out) const;
  // The kept part cut into bands no wider than the move, in the order a
  // copy inside one image moves them (from the side the pixels move to):
  // each band's source (the band less the move) is one no band before it
  // wrote. Past `most` bands, none: so short a move over so large a box
  // is drawn again instead.
  bool bands(std::vector<PixelBox>& out, std::size_t most) const;
};

// What of `box` lies outside the one of `opaque` that covers the most of
// it: up to four boxes (none when it covers the box whole; `box` itself
// when none meets it). A box drawn again is cleared only there, as the
// frame's opaque fills set the rest.
void outside_opaque(const PixelBox& box, std::span<const PixelBox> opaque, std::vector<PixelBox>& out);

// Copies the frame's triangles into `kept`, reusing its memory.
void keep_drawn_frame(const ImDrawData& data, DrawnFrame& kept);
// The kept frame's vertices [first, end) of `list` as they are now (a
// blinking line turned on or off between frames).
void refresh_kept_vertices(DrawnFrame& kept, const ImDrawList* list, int first, int end);

// The boxes where `now` draws other pixels than `last` did, given the
// textures changed since; at most `most` boxes (near ones merged). Empty:
// the frames look the same. None: the frames cannot be compared (another
// size or scale, lists added, gone or reordered, a callback); draw whole.
std::optional<std::vector<PixelBox>> changed_boxes(const DrawnFrame& last, const ImDrawData& now,
                                                   std::span<const TextureChange> changes, std::size_t most = 8);
// A texture given new pixels since the last frame drawn that are, where
// both have them, its last ones moved by (dx, dy) pixels (the new pixel at
// (x, y) was at (x - dx, y - dy)); `width` × `height` both.
struct TextureMove {
  ImTextureID texture{};
  int dx = 0, dy = 0;
  int width = 0, height = 0;
};

// The same for a frame drawn over the last one's pixels once `shift` has
// moved them: inside the moved box's kept part the last frame's triangles
// are compared moved by the shift (and clipped to that part), so that a
// scrolled canvas differs only where something scrolled into view or
// changed otherwise; the box's exposed strips are always among the boxes.
// Outside the moved box the frames are compared as they are. Inside, a
// texture of `moves` (whose change among `changes` is then set aside) is
// the same where a rectangle shows it moved as far as its pixels moved: a
// canvas's new picture of the view scrolled on differs only where it shows
// what the last did not.
std::optional<std::vector<PixelBox>> changed_boxes(const DrawnFrame& last, const ImDrawData& now,
                                                   std::span<const TextureChange> changes, const FrameShift& shift,
                                                   std::span<const TextureMove> moves = {}, std::size_t most = 8);

}  // namespace qw::uikit
