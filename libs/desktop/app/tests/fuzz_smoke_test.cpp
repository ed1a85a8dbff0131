// Quick runs of the fuzz targets' bodies over their smoke corpora and over
// what this version writes itself: the inputs, their truncations and byte
// flips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz_bodies.hpp"
#include "qw/base/testing/fuzz_smoke.hpp"
#include "qw/base/testing/tests_folder.hpp"

namespace qw::desktop::test {
namespace {

const std::string kJsonAlphabet = std::string("{}[]\":,0123456789.-+eE \\ntfaluN\r\n\xff\xc3") + '\0';

// The corpus's files, then the given texts.
std::vector<std::string> seeds(const char* corpus, std::vector<std::string> written) {
  std::vector<std::string> all = qw::testing::fuzz_corpus(qw::testing::tests_folder() / "../fuzz/corpus" / corpus);
  all.insert(all.end(), written.begin(), written.end());
  return all;
}

TEST(FuzzSmoke, ControlLines) {
  qw::testing::run_mutations(seeds("control_line", {}), kJsonAlphabet, fuzz_control_line_one);
}

TEST(FuzzSmoke, PreferencesFile) {
  qw::testing::run_mutations(seeds("prefs", {serialize_prefs(engine::make_default_prefs())}), kJsonAlphabet,
                             fuzz_prefs_one, {.rounds = 150});
}

TEST(FuzzSmoke, InterfaceStateFile) {
  UiState s;
  s.docking = docking::DockLayout{.root = docking::Node::tabs({"pages"})};
  s.custom_workspaces.push_back(SavedWorkspace{.name = "W"});
  s.task_bar_pin = UiPoint{1.5f, 2.0f};
  qw::testing::run_mutations(seeds("ui_state", {*serialize_ui_state(s)}), kJsonAlphabet, fuzz_ui_state_one,
                             {.rounds = 40});
}

TEST(FuzzSmoke, GraphicsStartupRecord) {
  qw::testing::run_mutations(
      seeds("gpu_state", {gpu_state_text(GpuState{"0.8.0", GpuBackend::gl, {GpuBackend::vulkan, GpuBackend::gl}})}),
      kJsonAlphabet, fuzz_gpu_state_one);
}

}  // namespace
}  // namespace qw::desktop::test
