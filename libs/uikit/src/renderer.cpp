// The choice of renderer, and the one that keeps everything in memory.
#include "renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"
#include "qw/uikit/headless.hpp"

namespace qw::uikit {

Res<std::unique_ptr<Renderer>> make_gl_renderer(SDL_Window* window);
void set_gl_window_attributes();
#ifdef QW_UIKIT_VULKAN
Res<std::unique_ptr<Renderer>> make_vulkan_renderer(SDL_Window* window);
#endif

namespace {

// Needs no graphics device: frames and textures are refused or ignored, and pixels are produced
// only in read_frame, which rasterises the draw data through the pixels_ lookup.
class MemoryRenderer final : public Renderer {
 public:
  explicit MemoryRenderer(std::function<const Image*(ImTextureID)> pixels) : pixels_(std::move(pixels)) {}
  std::optional<GraphicsBackend> backend() const override { return std::nullopt; }
  GraphicsAdapter adapter() const override { return GraphicsAdapter{"offscreen", "none", "Cpu", "", ""}; }
  int max_texture_side() const override { return 16384; }
  void drawable_size(int& width, int& height) const override { width = height = 0; }
  // The window's textures keep their pixels themselves.
  Res<unsigned> upload_texture(unsigned, int, int, int, const std::uint8_t*, TextureFilter) override {
    return error("an offscreen window keeps its textures in memory");
  }
  Status update_texture(unsigned, int, int, int, int, int, const std::uint8_t*, int) override {
    return error("an offscreen window keeps its textures in memory");
  }
  void release_texture(unsigned) override {}
  bool draw(ImDrawData&, bool) override { return false; }
  void present() override {}
  bool redraw_boxes(ImDrawData&, std::span<const PixelBox>, std::span<const PixelBox>, const FrameShift*) override {
    return false;
  }

  Res<Image> read_frame(ImDrawData& data, float scale) override {
    Image img = render_draw_data(data, scale, IM_COL32(0xF0, 0xF0, 0xF0, 0xFF), pixels_);
    if (img.width <= 0 || img.height <= 0) return error("The window has no area to take a screenshot of.");
    return img;
  }

 private:
  std::function<const Image*(ImTextureID)> pixels_;
};

// Not owned, and separate for each thread. It must be replaced before the renderer it points to is
// destroyed.
thread_local Renderer* current = nullptr;

std::vector<GraphicsBackend>& chosen_backends() {
  static std::vector<GraphicsBackend> backends;
  return backends;
}

}  // namespace

std::unique_ptr<Renderer> make_memory_renderer(std::function<const Image*(ImTextureID)> pixels) {
  return std::make_unique<MemoryRenderer>(std::move(pixels));
}

Renderer* current_renderer() { return current; }

// Null just clears the note, without touching any context.
void make_renderer_current(Renderer* renderer) {
  current = renderer;
  if (renderer) renderer->make_current();
}

void set_window_backends(std::vector<GraphicsBackend> backends) { chosen_backends() = std::move(backends); }

// The list set by the program wins, then the environment variable if it names at least one known
// back end, then OpenGL. The result is never empty, but it may name Vulkan in a build without it,
// which make_renderer then reports as an error.
std::vector<GraphicsBackend> window_backends() {
  if (!chosen_backends().empty()) return chosen_backends();
  if (const char* v = std::getenv(kGraphicsBackendVariable))
    if (auto named = parse_graphics_backends(v); !named.empty()) return named;
  return {GraphicsBackend::gl};
}

std::optional<GraphicsBackend> graphics_backend_of(const GraphicsAdapter& adapter) {
  auto named = parse_graphics_backends(adapter.backend);
  if (named.empty()) return std::nullopt;
  return named.front();
}

std::string_view graphics_backend_name(GraphicsBackend backend) {
  return backend == GraphicsBackend::vulkan ? "Vulkan" : "Gl";
}

// Rounds up, so one pixel more than kPixelsPerRasterThread asks for two threads, limited to the
// number of cores. Zero cores count as one, and an unknown screen size gives all cores.
unsigned software_raster_threads(unsigned cores, long long screen_pixels) {
  cores = std::max(cores, 1u);
  if (screen_pixels <= 0) return cores;
  const long long wanted = (screen_pixels + kPixelsPerRasterThread - 1) / kPixelsPerRasterThread;
  return static_cast<unsigned>(std::clamp<long long>(wanted, 1, cores));
}

// Reads a comma-separated list in order of preference, ignoring case, unknown names and repeats:
// "OpenGL, vulkan,gl" gives gl, then vulkan. Text that is not valid UTF-8 gives an empty list.
std::vector<GraphicsBackend> parse_graphics_backends(std::string_view value) {
  std::vector<GraphicsBackend> out;
  if (!utf8::is_valid(value)) return out;
  while (true) {
    std::size_t comma = value.find(',');
    const std::string name = lower_ascii(utf8::trim_white_space(value.substr(0, comma)));
    std::optional<GraphicsBackend> b;
    if (name == "vulkan") b = GraphicsBackend::vulkan;
    else if (name == "gl" || name == "opengl") b = GraphicsBackend::gl;
    if (b && std::find(out.begin(), out.end(), *b) == out.end()) out.push_back(*b);
    // Tested after the name is handled, so the last entry, which has no comma behind it, is still
    // read.
    if (comma == std::string_view::npos) return out;
    value.remove_prefix(comma + 1);
  }
}

bool vulkan_built() {
#ifdef QW_UIKIT_VULKAN
  return true;
#else
  return false;
#endif
}

std::uint32_t window_flags_for(GraphicsBackend backend) {
  if (backend == GraphicsBackend::vulkan) return SDL_WINDOW_VULKAN;
  // SDL reads the OpenGL attributes when it creates the window, so they have to be set before the
  // caller does that.
  set_gl_window_attributes();
  return SDL_WINDOW_OPENGL;
}

Res<std::unique_ptr<Renderer>> make_renderer(GraphicsBackend backend, SDL_Window* window) {
  if (backend == GraphicsBackend::gl) return make_gl_renderer(window);
#ifdef QW_UIKIT_VULKAN
  return make_vulkan_renderer(window);
#else
  return error("this build has no Vulkan renderer");
#endif
}

}  // namespace qw::uikit
