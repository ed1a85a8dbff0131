/*
 * Builds a colour engine from settings, publishes it to the whole process as an immutable shared
 * object and hands it to readers. An install builds first, then sets two atomic flags, swaps the
 * shared pointer under the lock and raises a generation number. Each thread keeps its own
 * reference and compares that number to learn when to fetch again. A failed build returns its
 * error before anything shared is touched, so the previous engine stays in place.
 */
#include "qw/color/engine.hpp"

#include <fmt/format.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "engine_cache.hpp"

namespace qw::color {

namespace {

std::shared_mutex g_engine_mutex;
ColorEngineRef g_engine;  // guarded by g_engine_mutex
// The starting values agree with default_color_engine(), which sets no RGB profile and uses the
// generic press model, so both flags hold before the first install.
std::atomic<bool> g_rgb_is_srgb{true};
std::atomic<bool> g_cmyk_is_device{false};
// Raised after every install, so that threads know to refresh their engine.
std::atomic<std::uint64_t> g_engine_generation{1};

struct ThreadEngine {
  // Zero never matches the global number, which starts at 1, so a thread's first call fetches an
  // engine.
  std::uint64_t generation = 0;
  ColorEngineRef engine;
};
thread_local ThreadEngine t_engine;

}  // namespace

ColorResult<CmykEngine> build_cmyk_engine(std::string_view name) {
  if (name == kDeviceCmykName) return CmykEngine{CmykEngine::Device{}};
  if (name == kGenericCmykName || name == kLegacyGenericCmykName)
    return CmykEngine{CmykEngine::Generic{make_generic_press_model()}};
  // The registry is asked last, so a registered profile that shares a built-in name is not reached
  // here.
  ProfileRef record = find_registered_profile(name);
  if (!record) return color_error(ColorError::Kind::UnknownProfile, std::string(name));
  if (record->space() != ProfileSpace::Cmyk)
    return color_error(ColorError::Kind::Unsupported,
                       fmt::format("{} is not a CMYK profile", name));
  return CmykEngine{CmykEngine::Icc{std::move(record)}};
}

ColorResult<ColorEngine> build_color_engine(const ColorSettings& settings) {
  ColorEngine engine;
  engine.settings = settings;
  // The alias is rewritten in the stored settings, so get_color_settings() later reports the
  // generic name.
  if (engine.settings.cmyk == kLegacyGenericCmykName)
    engine.settings.cmyk = std::string(kGenericCmykName);

  const std::string& rgb = engine.settings.rgb;
  // A null rgb_profile stands for sRGB; install_color_settings() derives its flag from that.
  if (rgb != kSrgbName) {
    engine.rgb_profile = cached_builtin_rgb_profile(rgb);
    if (!engine.rgb_profile) {
      ProfileRef record = find_registered_profile(rgb);
      if (!record) return color_error(ColorError::Kind::UnknownProfile, rgb);
      if (record->space() != ProfileSpace::Rgb)
        return color_error(ColorError::Kind::Unsupported,
                           fmt::format("{} is not an RGB profile", rgb));
      engine.rgb_profile = std::move(record);
    }
  }

  auto cmyk = build_cmyk_engine(engine.settings.cmyk);
  if (!cmyk) return std::unexpected(cmyk.error());
  engine.cmyk = std::move(*cmyk);
  return engine;
}

ColorEngine default_color_engine() {
  ColorEngine engine;
  engine.cmyk = CmykEngine{CmykEngine::Generic{make_generic_press_model()}};
  return engine;
}

ColorResult<void> install_color_settings(const ColorSettings& settings) {
  auto built = build_color_engine(settings);
  if (!built) return std::unexpected(built.error());
  auto engine = std::make_shared<const ColorEngine>(std::move(*built));
  // Both flags are read from `engine` here because the exchange below moves the pointer away.
  g_rgb_is_srgb.store(engine->rgb_profile == nullptr, std::memory_order_relaxed);
  g_cmyk_is_device.store(engine->cmyk.is_device(), std::memory_order_relaxed);
  ColorEngineRef old;
  {
    std::unique_lock lock(g_engine_mutex);
    old = std::exchange(g_engine, std::move(engine));
  }
  // Must follow the swap: a thread that sees the new number has to find the new engine, or it
  // would cache the old one under the new number and keep it.
  g_engine_generation.fetch_add(1, std::memory_order_release);
  // `old` is released here, outside the lock; readers may still share it.
  return {};
}

ColorEngineRef get_color_engine() {
  {
    std::shared_lock lock(g_engine_mutex);
    if (g_engine) return g_engine;
  }
  // A shared lock cannot be upgraded, so it is dropped first; another thread may have created the
  // default engine in between, hence the second test.
  std::unique_lock lock(g_engine_mutex);
  if (!g_engine) g_engine = std::make_shared<const ColorEngine>(default_color_engine());
  return g_engine;
}

namespace detail {

const ColorEngine& installed_engine_for_thread() {
  // Loaded before the engine is fetched. If an install lands in between, the thread holds a newer
  // engine under an older number and just fetches once more next time.
  std::uint64_t generation = g_engine_generation.load(std::memory_order_acquire);
  if (t_engine.generation != generation || !t_engine.engine) {
    t_engine.engine = get_color_engine();
    t_engine.generation = generation;
  }
  return *t_engine.engine;
}

}  // namespace detail

ColorSettings get_color_settings() { return get_color_engine()->settings; }

bool rgb_is_srgb() { return g_rgb_is_srgb.load(std::memory_order_relaxed); }
bool cmyk_is_device() { return g_cmyk_is_device.load(std::memory_order_relaxed); }

std::vector<ProfileInfo> list_color_profiles() {
  std::vector<ProfileInfo> list;
  for (auto name : {kSrgbName, kAdobeRgbName, kDisplayP3Name, kProPhotoName})
    list.push_back({std::string(name), true, ProfileSpace::Rgb});
  for (auto name : {kGenericCmykName, kDeviceCmykName})
    list.push_back({std::string(name), true, ProfileSpace::Cmyk});
  for (const auto& record : registered_profiles())
    list.push_back({record->name(), false, record->space()});
  return list;
}

}  // namespace qw::color
