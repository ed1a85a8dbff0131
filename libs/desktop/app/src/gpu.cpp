/*
 * Picks Vulkan or OpenGL at start-up and remembers in a small JSON record which of them failed to
 * start. choose_graphics_backend writes the pick into the record as "trying" before a window
 * exists, and confirm_gpu_start clears it once the start has worked. A start that dies in between
 * leaves "trying" set, and the next start reads that as a failure and takes the other back end.
 * adopt_adapter_backend corrects the record when another back end turns out to be in use, so it
 * belongs before the confirmation.
 */
#include "qw/desktop/app/gpu.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include <fmt/format.h>

#include "qw/base/json_codec.hpp"
#include "qw/base/log.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/app/config_files.hpp"
#include "qw/engine/file_access.hpp"

namespace qw::desktop {
namespace {

constexpr std::string_view kTarget = "quirewright::gpu";
// What picks the back end when QUIREWRIGHT_GPU_BACKEND is set.
constexpr std::string_view kToolkitName = "the window toolkit";

constexpr std::array<std::string_view, 4> kNames = {"dx12", "vulkan", "metal", "gl"};

bool contains(const std::vector<GpuBackend>& list, GpuBackend b) {
  return std::find(list.begin(), list.end(), b) != list.end();
}

// Whether the variable names a back end the window toolkit draws with: a
// list of names separated by commas, in any case.
bool names_known_backend(std::string_view value) { return !uikit::parse_graphics_backends(value).empty(); }

std::string failed_list(const std::vector<GpuBackend>& failed) {
  std::string out = "[";
  for (std::size_t i = 0; i < failed.size(); ++i) {
    if (i) out += ", ";
    out += gpu_backend_list_name(failed[i]);
  }
  return out + "]";
}

// On a parse error the value stays a default GpuState, so the caller can go on as if there were no
// record, while set_aside and why report the trouble.
ConfigRead<GpuState> read_gpu_state_text(std::string_view bytes) {
  ConfigRead<GpuState> out;
  if (auto parsed = parse_gpu_state(bytes)) {
    out.value = std::move(*parsed);
  } else {
    out.set_aside = true;
    out.why = std::move(parsed.error().message);
  }
  return out;
}

}  // namespace

std::string_view gpu_backend_display_name(GpuBackend b) {
  switch (b) {
    case GpuBackend::dx12: return "DirectX 12";
    case GpuBackend::vulkan: return "Vulkan";
    case GpuBackend::metal: return "Metal";
    case GpuBackend::gl: return "OpenGL";
  }
  return "?";
}

std::string_view gpu_backend_list_name(GpuBackend b) {
  switch (b) {
    case GpuBackend::dx12: return "Dx12";
    case GpuBackend::vulkan: return "Vulkan";
    case GpuBackend::metal: return "Metal";
    case GpuBackend::gl: return "Gl";
  }
  return "?";
}

std::span<const std::string_view> describe_json(json::Of<GpuBackend>) { return kNames; }

// Everything other than Vulkan maps to OpenGL, as those are the two back ends the choice works
// with.
GpuBackend gpu_backend_of(uikit::GraphicsBackend b) {
  return b == uikit::GraphicsBackend::vulkan ? GpuBackend::vulkan : GpuBackend::gl;
}

// OpenGL normally stays beside Vulkan as a second option: Vulkan chosen with no failures gives
// {vulkan, gl}. Vulkan chosen with OpenGL in the failed list gives {vulkan} alone if Vulkan is
// built in, and OpenGL chosen gives {gl}.
std::vector<uikit::GraphicsBackend> allowed_backends(const GpuStartup& gpu) {
  std::vector<uikit::GraphicsBackend> out;
  if (gpu.chosen == GpuBackend::vulkan) out.push_back(uikit::GraphicsBackend::vulkan);
  // A build without the Vulkan renderer keeps OpenGL in the set whatever
  // the record says, as a window that cannot open at all is no safer.
  if (gpu.chosen == GpuBackend::gl || !contains(gpu.state.failed, GpuBackend::gl) || !uikit::vulkan_built())
    out.push_back(uikit::GraphicsBackend::gl);
  return out;
}

const json::Record<GpuState>& describe_json(json::Of<GpuState>) {
  // Built on the first call and shared after that; the function returns a reference, so the record
  // has to be static.
  static const auto r = json::Record<GpuState>("GpuState")
                            .field("version", &GpuState::version, json::defaulted)
                            .field("trying", &GpuState::trying, json::defaulted, json::always)
                            .field("failed", &GpuState::failed, json::defaulted);
  return r;
}

Res<GpuState> parse_gpu_state(std::string_view bytes) {
  return json::decode_text_strict<GpuState>(bytes);
}

std::string gpu_state_text(const GpuState& state) {
  auto text = json::encode_pretty(state);
  return text ? *text : std::string();
}

Status serialize_gpu_state(const std::filesystem::path& path, const GpuState& state) {
  if (path.has_parent_path()) {
    std::error_code e;
    std::filesystem::create_directories(path.parent_path(), e);
    if (e) return error(e.message());
  }
  if (auto written = engine::write_file_atomically(path, gpu_state_text(state)); !written)
    return error(std::move(written.error()));
  return {};
}

// Without a path nothing is kept, and a failed write is only logged: losing the record must not
// stop the start.
void write_gpu_state_file(const GpuStartup& gpu) {
  if (!gpu.path) return;
  if (auto s = serialize_gpu_state(*gpu.path, gpu.state); !s)
    log::warn(kTarget, "graphics: {}: {}", gpu.path->string(), s.error().message);
}

std::optional<GpuStartup> choose_graphics_backend(const std::optional<std::filesystem::path>& path,
                                                  std::string_view version,
                                                  const std::optional<std::string>& backend_variable) {
  // A value that names no known back end is ignored here, and the choice goes on from the record.
  // A usable value returns before the record is read or written.
  if (backend_variable && names_known_backend(*backend_variable)) {
    log::info(kTarget, "graphics: {} is set, {} picks the backend and the start-up fallback is off",
              kGpuBackendVariable, kToolkitName);
    return std::nullopt;
  }
  // A record that does not read counts as none; it is said in the log and
  // kept beside as gpu.json.bad, as prefs.json and ui.json are.
  GpuState record;
  if (path)
    record = load_config_file<GpuState>(path->parent_path(), path->filename().string(), GpuState{},
                                        read_gpu_state_text, kTarget)
                 .value;
  std::vector<GpuBackend> failed;
  std::optional<GpuBackend> previous;
  // Failures count for the version that recorded them, so another version starts with an empty
  // list and tries Vulkan again.
  if (record.version == version) {
    for (GpuBackend b : record.failed)
      if (b == GpuBackend::vulkan || b == GpuBackend::gl) failed.push_back(b);
    previous = record.trying;
  }
  // A leftover "trying" means the last start was never confirmed. With trying = vulkan and failed
  // = [], the list becomes [vulkan] and the choice below falls to OpenGL.
  if (previous && !contains(failed, *previous)) failed.push_back(*previous);
  GpuBackend chosen = GpuBackend::vulkan;
  if (contains(failed, GpuBackend::vulkan)) {
    if (contains(failed, GpuBackend::gl))
      failed.clear();  // both failed: start over
    else
      chosen = GpuBackend::gl;
  }
  GpuStartup gpu;
  // Previous and chosen can be equal: trying = vulkan with failed = [gl] makes both failed, the
  // list is cleared and Vulkan is chosen again, which is no fallback.
  gpu.fell_back_from = previous && *previous != chosen ? previous : std::nullopt;
  gpu.state = GpuState{std::string(version), chosen, std::move(failed)};
  gpu.path = path;
  gpu.chosen = chosen;
  // Must be on disk before the window is created, or a crash there would leave no trace for the
  // next start.
  write_gpu_state_file(gpu);
  if (gpu.fell_back_from)
    log::warn(kTarget, "graphics: the last start with {} never showed a frame; trying {} (failed so far: {})",
              gpu_backend_display_name(*gpu.fell_back_from), gpu_backend_display_name(chosen),
              failed_list(gpu.state.failed));
  else
    log::info(kTarget, "graphics: {} ({} overrides)", gpu_backend_display_name(chosen), kGpuBackendVariable);
  return gpu;
}

std::optional<GpuStartup> choose_graphics_backend(const std::optional<std::filesystem::path>& path,
                                                  std::string_view version) {
  const char* value = std::getenv(kGpuBackendVariable);
  return choose_graphics_backend(path, version, value ? std::optional<std::string>(value) : std::nullopt);
}

bool adopt_adapter_backend(GpuStartup& gpu, GpuBackend in_use) {
  // Returns true only when the record changed. After confirm_gpu_start "trying" is empty, so a
  // call then would mark the back end as unproven again.
  if (gpu.state.trying == in_use) return false;
  gpu.state.trying = in_use;
  gpu.chosen = in_use;
  write_gpu_state_file(gpu);
  return true;
}

void confirm_gpu_start(GpuStartup& gpu) {
  if (!gpu.state.trying) return;
  // The failed list stays, so later starts of this version keep avoiding those back ends.
  gpu.state.trying.reset();
  write_gpu_state_file(gpu);
}

std::optional<std::string> gpu_fallback_notice(const GpuStartup& gpu) {
  // The second test matters after adopt_adapter_backend, which can move chosen back to the very
  // back end that was left.
  if (!gpu.fell_back_from || *gpu.fell_back_from == gpu.chosen) return std::nullopt;
  std::string_view from = gpu_backend_display_name(*gpu.fell_back_from);
  return fmt::format(
      "Graphics: switched from {} to {} \u2014 the last start with {} never showed a frame (set {} to choose).", from,
      gpu_backend_display_name(gpu.chosen), from, kGpuBackendVariable);
}

}  // namespace qw::desktop
