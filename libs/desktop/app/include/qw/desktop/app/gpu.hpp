#pragma once
// The graphics back end to start with, and gpu.json, the start-up record
// that lets a start whose back end never showed a frame fall back to the
// other one at the next start.
//
// Before the window opens the record names the back end being tried; once
// two frames were shown (or at a clean exit) the mark is cleared. A mark
// left by the last start means that start failed: its back end joins the
// failed list and the other is tried. When both have failed the list
// starts again. QUIREWRIGHT_GPU_BACKEND naming a back end the window
// toolkit draws with ("vulkan", "gl") turns the mechanism off.
//
// The window may draw with OpenGL after all when the chosen Vulkan cannot
// start (no driver, no device, no swap chain): the window tries the
// allowed back ends in turn, and adopt_adapter_backend then records the
// one its adapter reports.
//
//   std::optional<GpuStartup> gpu = choose_graphics_backend(config / "gpu.json", "0.8.0");
//   uikit::set_window_backends(allowed_backends(*gpu));
//   // creation: adopt_adapter_backend(*gpu, in_use); gpu_fallback_notice(*gpu)
//   // third frame, or exit: confirm_gpu_start(*gpu)
//
// gpu.json:
//   {
//     "version": "0.8.0",
//     "trying": "gl",
//     "failed": [
//       "vulkan"
//     ]
//   }
// Read leniently: any key order, other keys skipped, each key may be
// missing, "trying" null; also [version, trying, failed], and a back end as
// {"gl": null}. A key given twice, a wrong type or an unknown back end makes
// the file unreadable, which counts as no record: that is said in the log
// and the file is kept as gpu.json.bad (config_files.hpp).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json_fwd.hpp"
#include "qw/base/result.hpp"
#include "qw/uikit/graphics.hpp"

namespace qw::desktop {

enum class GpuBackend : std::uint8_t { dx12, vulkan, metal, gl };

// "DirectX 12", "Vulkan", "Metal", "OpenGL".
std::string_view gpu_backend_display_name(GpuBackend b);
// "Dx12", "Vulkan", "Metal", "Gl": the names in the logged failed list.
std::string_view gpu_backend_list_name(GpuBackend b);
std::span<const std::string_view> describe_json(json::Of<GpuBackend>);

inline constexpr const char* kGpuBackendVariable = uikit::kGraphicsBackendVariable;

// The record's name for a back end the window draws with.
GpuBackend gpu_backend_of(uikit::GraphicsBackend b);

struct GpuState {
  std::string version;                // of the program that wrote it
  std::optional<GpuBackend> trying;   // the start not yet confirmed by frames
  std::vector<GpuBackend> failed;     // in the order they failed
  bool operator==(const GpuState&) const = default;
};
const json::Record<GpuState>& describe_json(json::Of<GpuState>);

struct GpuStartup {
  GpuState state;
  std::optional<std::filesystem::path> path;  // none: nothing is read or written
  GpuBackend chosen = GpuBackend::vulkan;
  std::optional<GpuBackend> fell_back_from;
  bool operator==(const GpuStartup&) const = default;
};

Res<GpuState> parse_gpu_state(std::string_view bytes);
std::string gpu_state_text(const GpuState& state);
// Creates the folder when needed and writes the record; the system's error
// otherwise.
Status serialize_gpu_state(const std::filesystem::path& path, const GpuState& state);
// Writes the record to its path, if it has one; a failure is logged.
void write_gpu_state_file(const GpuStartup& gpu);

// The choice. `backend_variable` is QUIREWRIGHT_GPU_BACKEND's value (none:
// unset); the overload without it reads the environment. None: the
// variable decides, nothing is read or written.
std::optional<GpuStartup> choose_graphics_backend(const std::optional<std::filesystem::path>& path,
                                                  std::string_view version,
                                                  const std::optional<std::string>& backend_variable);
std::optional<GpuStartup> choose_graphics_backend(const std::optional<std::filesystem::path>& path,
                                                  std::string_view version);

// The back ends the window may start with, in order: the chosen one, and
// OpenGL unless it has failed.
std::vector<uikit::GraphicsBackend> allowed_backends(const GpuStartup& gpu);

// The back end the adapter reports: when it is not the one being tried, it
// becomes the one tried and chosen, and the record is written. True when
// it changed.
bool adopt_adapter_backend(GpuStartup& gpu, GpuBackend in_use);
// Clears the mark of the start in progress (and writes the record when
// there was one).
void confirm_gpu_start(GpuStartup& gpu);
// The notice telling the user about a fall-back, or none: none also when
// the back end that failed is the one in use after all.
std::optional<std::string> gpu_fallback_notice(const GpuStartup& gpu);

}  // namespace qw::desktop
