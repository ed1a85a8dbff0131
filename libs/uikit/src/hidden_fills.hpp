#pragma once
// What a frame draws that a later opaque rectangle covers, left out before
// the frame goes to the graphics card. The central area's fill lies under
// the canvas, the pasteboard under the pages, a panel's background under
// its children: a software rasteriser (Mesa's, where there is no graphics
// card) shades each of those pixels once for every layer, so a window of
// overlapping fills costs it several times its pixels a frame. A rectangle
// of one colour drawn fully opaque with the toolkit's white pixel sets its
// pixels whatever lay under them: what was drawn before it inside it, a
// rectangle of one colour cut around it and triangles lying wholly within
// it, is left out, and the frame looks exactly as it did.
//
//   HiddenFills hidden;
//   ImDrawData& drawn = hidden.trim(*ImGui::GetDrawData(), font_texture, white_uv);
//   renderer.draw(drawn, ...);  // the same pixels, fewer shaded
#include <memory>
#include <span>
#include <vector>

#include <imgui.h>

#include "frame_damage.hpp"

namespace qw::uikit {

class HiddenFills {
 public:
  HiddenFills();
  ~HiddenFills();
  HiddenFills(const HiddenFills&) = delete;
  HiddenFills& operator=(const HiddenFills&) = delete;

  // `data` with what later opaque rectangles hide left out: a copy kept
  // here until the next call, or `data` itself where nothing is hidden (or
  // the frame has commands of its own, callbacks, that are drawn as they
  // are). Opaque are the rectangles of alpha 255 sampling `white_texture`
  // at `white_uv` (the toolkit's white pixel).
  // Given `only_in`, the framebuffer boxes a frame is drawn again in, only
  // what may show in them is looked at: commands clipped away from all of
  // them are kept as they are, and opaque rectangles away from them hide
  // nothing (what they would hide is drawn nowhere the boxes show).
  ImDrawData& trim(ImDrawData& data, ImTextureID white_texture, ImVec2 white_uv,
                   std::span<const PixelBox> only_in = {});
  // The framebuffer pixels the rectangles found opaque in the last frame
  // trimmed cover, each whole.
  const std::vector<PixelBox>& opaque_boxes() const { return opaque_; }

 private:
  std::vector<std::unique_ptr<ImDrawList>> lists_;
  std::vector<ImDrawList*> pointers_;
  ImDrawData trimmed_;
  std::vector<PixelBox> opaque_;
};

}  // namespace qw::uikit
