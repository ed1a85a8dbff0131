#pragma once
// The graphics back ends windows draw with, and how a program chooses
// them: windows opened from then on try the back ends of the list in turn
// until one starts (a Vulkan without driver, device or swap chain for the
// window gives way to the next), and the adapter a window reports names
// the one that did ("vulkan" or "gl" in `GraphicsAdapter::backend`).
//
//   uikit::set_window_backends({GraphicsBackend::vulkan, GraphicsBackend::gl});
//   auto window = uikit::Window::open(options);
//   graphics_backend_of(window->graphics_adapter());  // vulkan, or gl after a fall-back
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qw::uikit {

struct GraphicsAdapter;

enum class GraphicsBackend : std::uint8_t { vulkan, gl };

// "Vulkan" and "Gl", as the adapter line names them.
std::string_view graphics_backend_name(GraphicsBackend backend);
// The back end an adapter reports; none for an offscreen window's.
std::optional<GraphicsBackend> graphics_backend_of(const GraphicsAdapter& adapter);

// The variable that names the back ends windows may draw with: names
// separated by commas, in any case ("vulkan", "gl" or "opengl"), tried in
// that order.
inline constexpr const char* kGraphicsBackendVariable = "QUIREWRIGHT_GPU_BACKEND";
// For tests: set to anything but "" and "0", a Vulkan device is refused as
// a driver that cannot make one refuses it.
inline constexpr const char* kRefuseVulkanDeviceVariable = "QUIREWRIGHT_VULKAN_REFUSE_DEVICE";

// The back ends a value of the variable names, in its order, without
// repeats; empty when it names none (or is not valid text).
std::vector<GraphicsBackend> parse_graphics_backends(std::string_view value);
// Whether this build has the Vulkan back end.
bool vulkan_built();

// The rasterising threads Mesa's software drivers are given (unless the
// user set LP_NUM_THREADS): one for each `kPixelsPerRasterThread` of the
// largest screen, rounded up, at least one and at most `cores`, the
// processors the process may run on; `cores` when the screens' size is
// not known (`screen_pixels` 0). Those drivers wake every thread for each
// frame however little of it changed, and a whole frame has no more tiles
// than these threads keep busy.
inline constexpr long long kPixelsPerRasterThread = 400'000;
unsigned software_raster_threads(unsigned cores, long long screen_pixels);

// The back ends windows opened from now on try, in order; empty: the ones
// the variable names, else OpenGL. A window opened while another is open
// draws with that one's back end first, so that a program's windows agree.
void set_window_backends(std::vector<GraphicsBackend> backends);
std::vector<GraphicsBackend> window_backends();

}  // namespace qw::uikit
