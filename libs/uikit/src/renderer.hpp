#pragma once
// What draws a window: the one seam between the toolkit and a graphics
// back end. A window holds one renderer and never asks which it is; the
// textures, the frames, the blinking line's box, the screenshots and the
// adapter's description all go through it.
//
//   auto renderer = make_renderer(GraphicsBackend::vulkan, sdl_window);
//   id = renderer->upload_texture(0, w, h, 4, rgba, TextureFilter::kLinear);
//   renderer->begin_frame();  // before the toolkit's frame
//   renderer->draw(*ImGui::GetDrawData(), keep);
//   renderer->present();
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include <imgui.h>

#include "qw/base/result.hpp"
#include "qw/uikit/graphics.hpp"
#include "qw/uikit/window.hpp"
#include "frame_damage.hpp"

struct SDL_Window;

namespace qw::uikit {

// The colour under the interface, where nothing is drawn.
inline constexpr float kClearGrey = 0.94f;

class Renderer {
 public:
  virtual ~Renderer() = default;

  // None: nothing on a graphics card (an offscreen window's).
  virtual std::optional<GraphicsBackend> backend() const = 0;
  virtual GraphicsAdapter adapter() const = 0;
  virtual int max_texture_side() const = 0;
  // The drawable area in pixels (more than the window's points on a
  // high-density screen; 0 × 0 while minimised).
  virtual void drawable_size(int& width, int& height) const = 0;
  // Makes the renderer's context current on this thread (OpenGL's; the
  // others have none), before textures are made or frames drawn.
  virtual void make_current() {}

  // Makes texture `id` (0: a new one) `width` × `height` of `channels`
  // bytes a pixel (4: RGBA; 1: coverage of white) from `pixels`; an id
  // stays the same when its texture is made again. Ids are small numbers,
  // never 0, and draw commands name them as their texture.
  virtual Res<unsigned> upload_texture(unsigned id, int width, int height, int channels, const std::uint8_t* pixels,
                                       TextureFilter filter) = 0;
  // A part of texture `id`, rows `row_pixels` apart (0: `width`); the
  // caller has checked it lies inside.
  virtual Status update_texture(unsigned id, int channels, int x, int y, int width, int height,
                                const std::uint8_t* pixels, int row_pixels) = 0;
  virtual void release_texture(unsigned id) = 0;

  // Called before the toolkit builds a frame.
  virtual void begin_frame() {}
  // Draws the frame over the clear grey into the window's back buffer.
  // `keep` asks the renderer to keep the frame where `redraw_boxes` can
  // draw parts of it again; a renderer that cannot keep it says so by
  // returning false, and the next frames (and a blinking line) are then
  // drawn whole.
  virtual bool draw(ImDrawData& data, bool keep) = 0;
  virtual void present() = 0;
  // Draws the frame `data` again, only inside the pixel boxes (rows from
  // the top) of the kept frame, and shows them: a blinking line's box, or
  // the places where a frame differs from the one kept. `opaque`: pixels
  // the frame's opaque fills cover whole, which need no clearing first.
  // `shift`: the kept frame's pixels of a box are first moved so (a
  // scrolled area), and the part they land in is shown with the boxes.
  // False where it could not (nothing kept, or of another size); nothing
  // was shown then.
  virtual bool redraw_boxes(ImDrawData& data, std::span<const PixelBox> boxes, std::span<const PixelBox> opaque = {},
                            const FrameShift* shift = nullptr) = 0;
  // A frame that looks as the last one did was not drawn: what waits for
  // a frame to go to the graphics card (texture uploads) goes now.
  virtual void frame_unchanged() {}
  // Draws `data` again at `scale` pixels per point off the screen and
  // reads it back, RGBA rows top to bottom.
  virtual Res<Image> read_frame(ImDrawData& data, float scale) = 0;

  // The window's note of whether the last `draw` kept its frame.
  bool box_kept = false;
};

// A renderer that draws only when a screenshot asks, in software, with the
// textures `pixels` finds in memory: an offscreen window's.
std::unique_ptr<Renderer> make_memory_renderer(std::function<const Image*(ImTextureID)> pixels);

// The renderer whose context is current on this thread, as OpenGL's
// context is: the window being framed or set up. Textures live there.
Renderer* current_renderer();
void make_renderer_current(Renderer* renderer);

// The SDL window flag a back end needs its window created with.
std::uint32_t window_flags_for(GraphicsBackend backend);
// A renderer of that back end for a window created with its flag, or why
// there cannot be one.
Res<std::unique_ptr<Renderer>> make_renderer(GraphicsBackend backend, SDL_Window* window);

}  // namespace qw::uikit
