// Quick runs of the fuzz targets' bodies: seeds, their truncations and
// byte flips, with a fixed seed printed on failure.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "fuzz_bodies.hpp"

namespace qw::desktop::test {
namespace {

void mutate_and_run(const std::vector<std::string>& seeds, std::string_view alphabet,
                    const std::function<void(const std::uint8_t*, std::size_t)>& body, int rounds = 300) {
  constexpr std::uint32_t kSeed = 20260301;
  std::mt19937 rng(kSeed);
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  for (const std::string& seed : seeds) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(seed.data());
    for (std::size_t cut = 0; cut <= seed.size(); cut += 5) body(data, cut);
    for (int round = 0; round < rounds; ++round) {
      std::string input = seed;
      const int flips = 1 + static_cast<int>(rng() % 5);
      for (int f = 0; f < flips && !input.empty(); ++f) input[rng() % input.size()] = alphabet[rng() % alphabet.size()];
      body(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
  }
}

const std::string kJsonAlphabet = std::string("{}[]\":,0123456789.-+eE \\ntfaluN\r\n\xff\xc3") + '\0';

TEST(FuzzSmoke, ControlLines) {
  mutate_and_run({R"({"method":"engine.execute","params":{"command":"frame.create","params":{"rect":[0,0,1,2]}},"id":7,"token":"ab"})",
                  "{\"method\":\"x\",\"id\":[1,{\"a\":null}]}\r", "  [1,2]  ", "{} {}", "\xe2\x80\x83\r"},
                 kJsonAlphabet, fuzz_control_line_one);
}

TEST(FuzzSmoke, PreferencesFile) {
  std::string written = serialize_prefs(engine::make_default_prefs());
  mutate_and_run({written, R"({"polygonSides": 8, "favoriteFonts": ["A\"b"], "starInset": 1e300})",
                  R"([true, false, 7])"},
                 kJsonAlphabet, fuzz_prefs_one, 150);
}

TEST(FuzzSmoke, InterfaceStateFile) {
  UiState s;
  s.docking = json::Value::object(
      {{"root", json::Value::object({{"Tabs", json::Value::object({{"panels", json::Value::array({"pages"})}, {"active", 0}})}})},
       {"floating", json::Value::empty_array()}});
  s.custom_workspaces.push_back(SavedWorkspace{.name = "W"});
  s.task_bar_pin = UiPoint{1.5f, 2.0f};
  mutate_and_run({*serialize_ui_state(s), R"({"dockingHidden": {"a": {"placement": {"Split": "Left"}, "sibling": []}}})"},
                 kJsonAlphabet, fuzz_ui_state_one, 40);
}

TEST(FuzzSmoke, GraphicsStartupRecord) {
  mutate_and_run({gpu_state_text(GpuState{"0.8.0", GpuBackend::gl, {GpuBackend::vulkan, GpuBackend::gl}}),
                  R"(["0.8.0", {"vulkan": null}, ["metal"]])"},
                 kJsonAlphabet, fuzz_gpu_state_one);
}

}  // namespace
}  // namespace qw::desktop::test
