// Quick runs of the fuzz targets' bodies: seeds, their truncations and
// byte flips.
#include <gtest/gtest.h>

#include <string>

#include "fuzz_bodies.hpp"
#include "qw/base/testing/fuzz_smoke.hpp"

namespace qw::desktop::test {
namespace {

const std::string kJsonAlphabet = std::string("{}[]\":,0123456789.-+eE \\ntfaluN\r\n\xff\xc3") + '\0';

TEST(FuzzSmoke, ControlLines) {
  qw::testing::run_mutations({R"({"method":"engine.execute","params":{"command":"frame.create","params":{"rect":[0,0,1,2]}},"id":7,"token":"ab"})",
                  "{\"method\":\"x\",\"id\":[1,{\"a\":null}]}\r", "  [1,2]  ", "{} {}", "\xe2\x80\x83\r"},
                 kJsonAlphabet, fuzz_control_line_one);
}

TEST(FuzzSmoke, PreferencesFile) {
  std::string written = serialize_prefs(engine::make_default_prefs());
  qw::testing::run_mutations({written, R"({"polygonSides": 8, "favoriteFonts": ["A\"b"], "starInset": 1e300})",
                  R"([true, false, 7])"},
                 kJsonAlphabet, fuzz_prefs_one, {.rounds = 150});
}

TEST(FuzzSmoke, InterfaceStateFile) {
  UiState s;
  s.docking = json::Value::object(
      {{"root", json::Value::object({{"Tabs", json::Value::object({{"panels", json::Value::array({"pages"})}, {"active", 0}})}})},
       {"floating", json::Value::empty_array()}});
  s.custom_workspaces.push_back(SavedWorkspace{.name = "W"});
  s.task_bar_pin = UiPoint{1.5f, 2.0f};
  qw::testing::run_mutations({*serialize_ui_state(s), R"({"dockingHidden": {"a": {"placement": {"Split": "Left"}, "sibling": []}}})"},
                 kJsonAlphabet, fuzz_ui_state_one, {.rounds = 40});
}

TEST(FuzzSmoke, GraphicsStartupRecord) {
  qw::testing::run_mutations({gpu_state_text(GpuState{"0.8.0", GpuBackend::gl, {GpuBackend::vulkan, GpuBackend::gl}}),
                  R"(["0.8.0", {"vulkan": null}, ["metal"]])"},
                 kJsonAlphabet, fuzz_gpu_state_one);
}

}  // namespace
}  // namespace qw::desktop::test
