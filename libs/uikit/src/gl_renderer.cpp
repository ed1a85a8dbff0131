// The OpenGL 3.3 core renderer: Dear ImGui's own OpenGL back end draws the
// frames; textures, the kept frame of a blinking line, screenshots and
// the adapter's description are the toolkit's.
#include "renderer.hpp"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <functional>
#include <span>
#include <vector>
#include <string_view>

#include <fmt/format.h>

namespace qw::uikit {

namespace {

// Mesa's GLX copies a rectangle of the back buffer to the window
// (GLX_MESA_copy_sub_buffer): a blink shows its few pixels with it instead
// of the whole frame. Looked up through SDL, so that the program needs no
// GLX where it has none (Wayland).
using GlxCurrentDisplay = void* (*)();
using GlxCurrentDrawable = unsigned long (*)();
using GlxExtensions = const char* (*)(void* display, int screen);
using GlxCopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);

std::function<void(int, int, int, int)> find_copy_sub_buffer() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11") return nullptr;
  auto display_of = reinterpret_cast<GlxCurrentDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
  auto drawable_of = reinterpret_cast<GlxCurrentDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
  auto extensions = reinterpret_cast<GlxExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  auto copy = reinterpret_cast<GlxCopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  if (!display_of || !drawable_of || !extensions || !copy) return nullptr;
  void* display = display_of();
  const unsigned long drawable = drawable_of();
  if (!display || !drawable) return nullptr;
  const char* names = extensions(display, 0);
  if (!names) return nullptr;
  // A whole word of the list.
  const std::string_view list(names), wanted("GLX_MESA_copy_sub_buffer");
  bool listed = false;
  for (std::size_t at = list.find(wanted); at != std::string_view::npos; at = list.find(wanted, at + 1))
    if ((at == 0 || list[at - 1] == ' ') &&
        (at + wanted.size() == list.size() || list[at + wanted.size()] == ' '))
      listed = true;
  if (!listed) return nullptr;
  return [copy, display, drawable](int x, int y, int width, int height) { copy(display, drawable, x, y, width, height); };
}

class GlRenderer final : public Renderer {
 public:
  static Res<std::unique_ptr<Renderer>> open(SDL_Window* window) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    r->window_ = window;
    r->context_ = SDL_GL_CreateContext(window);
    if (!r->context_) return error(fmt::format("OpenGL 3.3 is not available: {}", SDL_GetError()));
    SDL_GL_MakeCurrent(window, r->context_);
    SDL_GL_SetSwapInterval(0);
    r->copy_sub_buffer_ = find_copy_sub_buffer();
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) return error("The interface renderer cannot start.");
    r->imgui_ready_ = true;
    // The renderer makes its objects now rather than at the first frame,
    // and its texture of the toolkit's fonts is replaced by the window's
    // own, so that it never makes one again (nor builds the fonts again
    // for it).
    if (!ImGui_ImplOpenGL3_CreateDeviceObjects()) return error("The interface renderer cannot start.");
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    return std::unique_ptr<Renderer>(std::move(r));
  }

  ~GlRenderer() override {
    if (!context_) return;
    SDL_GL_MakeCurrent(window_, context_);
    release_kept_frame();
    if (imgui_ready_) ImGui_ImplOpenGL3_Shutdown();
    SDL_GL_DeleteContext(context_);
  }

  std::optional<GraphicsBackend> backend() const override { return GraphicsBackend::gl; }

  GraphicsAdapter adapter() const override {
    SDL_GL_MakeCurrent(window_, context_);
    auto text = [](GLenum what) {
      const auto* s = reinterpret_cast<const char*>(glGetString(what));
      return std::string(s ? s : "");
    };
    GraphicsAdapter a;
    a.name = text(GL_RENDERER);
    a.backend = "gl";
    a.driver = text(GL_VENDOR);
    a.driver_info = text(GL_VERSION);
    bool software = a.name.find("llvmpipe") != std::string::npos || a.name.find("softpipe") != std::string::npos ||
                    a.name.find("SWR") != std::string::npos;
    a.device_type = software ? "Cpu" : "Other";
    return a;
  }

  int max_texture_side() const override {
    SDL_GL_MakeCurrent(window_, context_);
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side;
  }

  void drawable_size(int& width, int& height) const override { SDL_GL_GetDrawableSize(window_, &width, &height); }
  void make_current() override { SDL_GL_MakeCurrent(window_, context_); }

  Res<unsigned> upload_texture(unsigned id, int width, int height, int channels, const std::uint8_t* pixels,
                               TextureFilter filter) override {
    GLuint name = id;
    if (!name) glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const GLint sampling = filter == TextureFilter::kNearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampling);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A coverage texture is sampled as white with its one channel for alpha.
    const GLint rgba_swizzle[] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    const GLint coverage_swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, channels == 4 ? rgba_swizzle : coverage_swizzle);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (channels == 4) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    else glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    return name;
  }

  Status update_texture(unsigned id, int channels, int x, int y, int width, int height, const std::uint8_t* pixels,
                        int row_pixels) override {
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, row_pixels);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, channels == 4 ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE,
                    pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return {};
  }

  void release_texture(unsigned id) override {
    GLuint name = id;
    if (name) glDeleteTextures(1, &name);
  }

  void begin_frame() override {
    SDL_GL_MakeCurrent(window_, context_);
    ImGui_ImplOpenGL3_NewFrame();
  }

  bool draw(ImDrawData& data, bool keep) override {
    const int w = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
    const int h = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
    if (!keep || copy_sub_buffer_) release_kept_frame();
    else if (w > 0 && h > 0 && (kept_width_ != w || kept_height_ != h || !kept_frame_)) make_kept_frame(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, kept_frame_);
    glViewport(0, 0, w, h);
    glClearColor(kClearGrey, kClearGrey, kClearGrey, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(&data);
    if (kept_frame_) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, kept_frame_);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    return !keep || kept_frame_ || copy_sub_buffer_;
  }

  void present() override { SDL_GL_SwapWindow(window_); }

  bool redraw_boxes(ImDrawData& data, std::span<const PixelBox> boxes, std::span<const PixelBox> opaque,
                    const FrameShift* shift) override {
    SDL_GL_MakeCurrent(window_, context_);
    const int fb_width = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
    const int fb_height = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
    if (!copy_sub_buffer_ && (!kept_frame_ || fb_width != kept_width_ || fb_height != kept_height_)) return false;
    const PixelBox moved = shift ? shift->kept() : PixelBox{};
    if (shift && (moved.x0 < 0 || moved.y0 < 0 || moved.x1 > fb_width || moved.y1 > fb_height ||
                  !shift->bands(bands_, kMostShiftBands)))
      return false;
    // With the window's sub-buffer copy the boxes are drawn in the back
    // buffer and only they are shown; otherwise they are drawn in the kept
    // frame, which is copied to the window whole.
    glBindFramebuffer(GL_FRAMEBUFFER, copy_sub_buffer_ ? 0 : kept_frame_);
    if (shift) move_pixels(*shift, bands_, fb_height);
    glViewport(0, 0, fb_width, fb_height);
    for (const PixelBox& b : boxes) draw_in_box(data, fb_height, b, opaque);
    if (copy_sub_buffer_) {
      // The copy waits for the drawing (Mesa flushes first).
      if (shift) copy_sub_buffer_(moved.x0, fb_height - moved.y1, moved.x1 - moved.x0, moved.y1 - moved.y0);
      for (const PixelBox& b : boxes) copy_sub_buffer_(b.x0, fb_height - b.y1, b.x1 - b.x0, b.y1 - b.y0);
      return true;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, kept_frame_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, fb_width, fb_height, 0, 0, fb_width, fb_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(window_);
    return true;
  }

  // Moves the bound framebuffer's pixels of the shift's box (rows from the
  // top) by the shift, band by band (a copy onto itself is undefined): the
  // same format, so the driver copies their bytes.
  void move_pixels(const FrameShift& shift, std::span<const PixelBox> bands, int fb_height) {
    glDisable(GL_SCISSOR_TEST);  // a copy is clipped by it
    glBindFramebuffer(GL_READ_FRAMEBUFFER, copy_sub_buffer_ ? 0 : kept_frame_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy_sub_buffer_ ? 0 : kept_frame_);
    for (const PixelBox& b : bands) {
      const int sx0 = b.x0 - shift.dx, sy0 = b.y0 - shift.dy, sx1 = b.x1 - shift.dx, sy1 = b.y1 - shift.dy;
      glBlitFramebuffer(sx0, fb_height - sy1, sx1, fb_height - sy0, b.x0, fb_height - b.y1, b.x1, fb_height - b.y0,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, copy_sub_buffer_ ? 0 : kept_frame_);
  }

  // Draws `data` into the bound framebuffer again inside the box (rows
  // from the top), over the clear grey outside `opaque`.
  void draw_in_box(ImDrawData& data, int fb_height, const PixelBox& inside, std::span<const PixelBox> opaque) {
    const int x0 = inside.x0, y0 = inside.y0, x1 = inside.x1, y1 = inside.y1;
    const ImVec2 off = data.DisplayPos, scale = data.FramebufferScale;
    // Every command is drawn again clipped to the box: its clip rectangle
    // becomes one the renderer turns into exactly its scissor box (as the
    // renderer computes it from the rectangle, with rows from the bottom)
    // met with the box. Lists that draw nothing there are left out.
    saved_.clear();
    lists_.clear();
    for (int n = 0; n < data.CmdListsCount; ++n) {
      ImDrawList* list = data.CmdLists[n];
      bool any = false;
      for (ImDrawCmd& cmd : list->CmdBuffer) {
        if (cmd.UserCallback) continue;
        saved_.push_back({&cmd, cmd.ClipRect});
        const float cx0 = (cmd.ClipRect.x - off.x) * scale.x, cy0 = (cmd.ClipRect.y - off.y) * scale.y;
        const float cx1 = (cmd.ClipRect.z - off.x) * scale.x, cy1 = (cmd.ClipRect.w - off.y) * scale.y;
        int sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;  // the renderer's scissor box, rows from the bottom
        if (cx1 > cx0 && cy1 > cy0) {
          sx0 = static_cast<int>(cx0);
          sy0 = static_cast<int>(static_cast<float>(fb_height) - cy1);
          sx1 = sx0 + static_cast<int>(cx1 - cx0);
          sy1 = sy0 + static_cast<int>(cy1 - cy0);
        }
        const int ix0 = std::max(sx0, x0), ix1 = std::min(sx1, x1);
        const int iy0 = std::max(sy0, fb_height - y1), iy1 = std::min(sy1, fb_height - y0);
        if (ix1 <= ix0 || iy1 <= iy0) {
          cmd.ClipRect = ImVec4(0, 0, 0, 0);
          continue;
        }
        any = true;
        // Rows from the top again; the quarter and half pixels survive the
        // renderer's truncations as the whole box.
        const float top = static_cast<float>(fb_height - iy1), bottom = static_cast<float>(fb_height - iy0);
        cmd.ClipRect = ImVec4((static_cast<float>(ix0) + 0.25f) / scale.x + off.x, (top - 0.5f) / scale.y + off.y,
                              (static_cast<float>(ix1) + 0.5f) / scale.x + off.x, (bottom - 0.25f) / scale.y + off.y);
      }
      if (any) lists_.push_back(list);
    }
    ImDrawData box = data;
    box.CmdLists = lists_.data();
    box.CmdListsCount = static_cast<int>(lists_.size());
    // A clear inside a scissor box is drawn as a rectangle by a software
    // rasteriser: only what no opaque fill covers is cleared.
    outside_opaque(inside, opaque, cleared_);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(kClearGrey, kClearGrey, kClearGrey, 1.f);
    for (const PixelBox& c : cleared_) {
      glScissor(c.x0, fb_height - c.y1, c.x1 - c.x0, c.y1 - c.y0);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    ImGui_ImplOpenGL3_RenderDrawData(&box);
    for (const SavedClip& s : saved_) s.cmd->ClipRect = s.clip;
  }

  Res<Image> read_frame(ImDrawData& data, float scale) override {
    SDL_GL_MakeCurrent(window_, context_);
    Image img;
    img.width = static_cast<int>(std::lround(data.DisplaySize.x * scale));
    img.height = static_cast<int>(std::lround(data.DisplaySize.y * scale));
    if (img.width <= 0 || img.height <= 0) return error("The window has no area to take a screenshot of.");
    GLuint fbo = 0, rb = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, img.width, img.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
      ImVec2 saved = data.FramebufferScale;
      data.FramebufferScale = ImVec2(scale, scale);
      glViewport(0, 0, img.width, img.height);
      glClearColor(kClearGrey, kClearGrey, kClearGrey, 1.f);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(&data);
      data.FramebufferScale = saved;
      img.rgba.resize(static_cast<std::size_t>(img.width * img.height * 4));
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &rb);
    glDeleteFramebuffers(1, &fbo);
    if (!complete) return error("The screenshot buffer cannot be made.");
    // OpenGL rows run bottom to top.
    std::size_t row = static_cast<std::size_t>(img.width) * 4;
    for (int y = 0; y < img.height / 2; ++y)
      std::swap_ranges(img.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)),
                       img.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y + 1)),
                       img.rgba.begin() +
                           static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(img.height - 1 - y)));
    return img;
  }

 private:
  GlRenderer() = default;

  // Where the window cannot show part of its back buffer, frames are drawn
  // into this buffer while a line blinks and copied to the window, so that
  // a blink redraws only its box and copies the whole again.
  void make_kept_frame(int w, int h) {
    release_kept_frame();
    glGenFramebuffers(1, &kept_frame_);
    glBindFramebuffer(GL_FRAMEBUFFER, kept_frame_);
    // A texture laid out as the window's pixels are (blue first), so that
    // the driver copies it to the window as it is instead of drawing it.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &kept_pixels_);
    glBindTexture(GL_TEXTURE_2D, kept_pixels_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, kept_pixels_, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (complete) {
      kept_width_ = w;
      kept_height_ = h;
    } else {
      release_kept_frame();
    }
  }

  void release_kept_frame() {
    if (kept_pixels_) glDeleteTextures(1, &kept_pixels_);
    if (kept_frame_) glDeleteFramebuffers(1, &kept_frame_);
    kept_frame_ = kept_pixels_ = 0;
    kept_width_ = kept_height_ = 0;
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool imgui_ready_ = false;
  GLuint kept_frame_ = 0, kept_pixels_ = 0;
  int kept_width_ = 0, kept_height_ = 0;
  // Shows a rectangle of the back buffer (x, y from the bottom left, width,
  // height in pixels) in the window, where the platform can; then a blink
  // needs no kept frame.
  std::function<void(int, int, int, int)> copy_sub_buffer_;
  // A box's commands with their own clip rectangles, put back once drawn,
  // and the lists drawn into it (kept for their memory).
  struct SavedClip {
    ImDrawCmd* cmd;
    ImVec4 clip;
  };
  std::vector<SavedClip> saved_;
  std::vector<ImDrawList*> lists_;
  std::vector<PixelBox> cleared_;  // a box's parts cleared before it is drawn
  std::vector<PixelBox> bands_;    // a move's copies
};

}  // namespace

Res<std::unique_ptr<Renderer>> make_gl_renderer(SDL_Window* window) { return GlRenderer::open(window); }

void set_gl_window_attributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

}  // namespace qw::uikit
