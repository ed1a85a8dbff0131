#pragma once
// A toolkit context without a window or a graphics card: frames are built
// as in a window, and what they draw can be rendered in software, so tests
// of widgets and drawings run without a display.
#include <functional>

#include <imgui.h>

#include "qw/uikit/widget_store.hpp"
#include "qw/uikit/window.hpp"

namespace qw::uikit {

// Renders the triangles of `data` into pixels at `scale` pixels per point
// over `background`: vertex colours blended straight (as the window's
// renderer does), textures sampled at their nearest pixel; a texture the
// lookup does not know counts as white.
Image render_draw_data(const ImDrawData& data, float scale, ImU32 background,
                       const std::function<const Image*(ImTextureID)>& texture);

class HeadlessContext {
 public:
  explicit HeadlessContext(float width = 800, float height = 600);
  ~HeadlessContext();
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;

  // The toolkit's input, to set before a frame begins.
  ImGuiIO& io();
  // Makes the context current and begins a frame of 1/60 s.
  void begin_frame();
  // Ends the frame; its drawing stays until the next one begins.
  ImDrawData* end_frame();
  // The last frame's drawing rendered in software.
  Image render(float scale = 1, ImU32 background = IM_COL32(0, 0, 0, 0)) const;

  WidgetStore& widget_store() { return store_; }
  ImGuiContext* context() const { return context_; }

 private:
  ImGuiContext* context_ = nullptr;
  ImGuiContext* previous_ = nullptr;
  Image font_pixels_;
  WidgetStore store_;
};

}  // namespace qw::uikit
