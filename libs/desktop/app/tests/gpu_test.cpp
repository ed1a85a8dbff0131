/*
 * Runs the choice of the graphics back end against start-up records written by hand, and compares
 * the choice, the record left behind and the logged lines. A start writes the back end it is about
 * to try; adopt_adapter_backend corrects that name once the adapter is known, and
 * confirm_gpu_start sets it to null. A name still there at the next start of the same version
 * therefore counts as a failure, and another back end is tried. The tests that touch files each
 * make a temporary folder and delete it at the end.
 */
#include <gtest/gtest.h>

#include "control_fixture.hpp"
#include "qw/desktop/app/gpu.hpp"

namespace qw::desktop {
namespace {

using test::make_temp_folder;
using test::read_file;

// The lines logged under "quirewright::gpu" while it lives.
struct GpuLog : test::LoggedLines {
  GpuLog() : LoggedLines("quirewright::gpu") {}
};

// Spells a record exactly as the program writes it, since the tests compare whole files. trying
// goes in as raw JSON, so a caller passes "\"gl\"" with its quotes or a bare null, while the names
// in failed are quoted here.
std::string record(std::string_view trying, std::vector<std::string_view> failed, std::string_view version = "0.8.0") {
  std::string text = fmt::format("{{\n  \"version\": \"{}\",\n  \"trying\": {},\n  \"failed\": ", version, trying);
  // An empty list stands on the same line as its key; only a list with entries is spread over
  // several lines.
  if (failed.empty()) return text + "[]\n}";
  text += "[\n";
  for (std::size_t i = 0; i < failed.size(); ++i)
    text += fmt::format("    \"{}\"{}\n", failed[i], i + 1 < failed.size() ? "," : "");
  return text + "  ]\n}";
}

TEST(GpuChoice, TheRecordAcrossStarts) {
  const std::string info_vulkan = "INFO graphics: Vulkan (QUIREWRIGHT_GPU_BACKEND overrides)";
  // One start: the record found, the choice made from it, and the record and log line it leaves.
  // With trying "gl" and failed ["vulkan"], OpenGL joins the failures, nothing is left to try, so
  // the list is emptied and Vulkan is chosen again, with OpenGL as the one fallen back from. A
  // record of another version loses its failures, and "metal" is dropped from the list without the
  // record being set aside.
  struct Case {
    const char* name;
    std::optional<std::string> before;  // none: no file
    GpuBackend chosen;
    // Set only when the record still named a back end being tried. A confirmed record with Vulkan
    // among its failures chooses OpenGL too, but that is no new fall-back and is logged as INFO.
    std::optional<GpuBackend> fell_back_from;
    std::string after;
    std::string logged;
    bool set_aside = false;  // the record did not read: said first, and kept as gpu.json.bad
  } cases[] = {
      {"no file", std::nullopt, GpuBackend::vulkan, std::nullopt, record("\"vulkan\"", {}), info_vulkan},
      {"vulkan never showed a frame", record("\"vulkan\"", {}), GpuBackend::gl, GpuBackend::vulkan,
       record("\"gl\"", {"vulkan"}),
       "WARN graphics: the last start with Vulkan never showed a frame; trying OpenGL (failed so far: [Vulkan])"},
      {"both failed: start over", record("\"gl\"", {"vulkan"}), GpuBackend::vulkan, GpuBackend::gl,
       record("\"vulkan\"", {}),
       "WARN graphics: the last start with OpenGL never showed a frame; trying Vulkan (failed so far: [])"},
      {"confirmed after a fall-back", record("null", {"vulkan"}), GpuBackend::gl, std::nullopt,
       record("\"gl\"", {"vulkan"}), "INFO graphics: OpenGL (QUIREWRIGHT_GPU_BACKEND overrides)"},
      {"another version", record("null", {"vulkan"}, "0.7.9"), GpuBackend::vulkan, std::nullopt,
       record("\"vulkan\"", {}), info_vulkan},
      {"metal dropped", record("null", {"metal", "gl"}), GpuBackend::vulkan, std::nullopt,
       record("\"vulkan\"", {"gl"}), info_vulkan},
      {"unknown back end", record("\"webgpu\"", {}), GpuBackend::vulkan, std::nullopt, record("\"vulkan\"", {}),
       info_vulkan, true},
      {"key twice", R"({"trying": "vulkan", "trying": "vulkan", "version": "0.8.0"})", GpuBackend::vulkan,
       std::nullopt, record("\"vulkan\"", {}), info_vulkan, true},
      {"array form", R"(["0.8.0", "vulkan", []])", GpuBackend::gl, GpuBackend::vulkan,
       record("\"gl\"", {"vulkan"}),
       "WARN graphics: the last start with Vulkan never showed a frame; trying OpenGL (failed so far: [Vulkan])"},
      {"map form, other keys, any order", R"({"note": 1, "failed": [{"vulkan": null}], "version": "0.8.0"})",
       GpuBackend::gl, std::nullopt, record("\"gl\"", {"vulkan"}),
       "INFO graphics: OpenGL (QUIREWRIGHT_GPU_BACKEND overrides)"},
      {"not JSON", "{", GpuBackend::vulkan, std::nullopt, record("\"vulkan\"", {}), info_vulkan, true},
      // What a write cut short leaves: no record, and the start goes on
      // with Vulkan and a whole record.
      {"torn", record("\"vulkan\"", {}).substr(0, 30), GpuBackend::vulkan, std::nullopt, record("\"vulkan\"", {}),
       info_vulkan, true},
      {"empty", "", GpuBackend::vulkan, std::nullopt, record("\"vulkan\"", {}), info_vulkan, true},
      {"binary", std::string("\xff\xfe\0{\"trying\"", 12), GpuBackend::vulkan, std::nullopt,
       record("\"vulkan\"", {}), info_vulkan, true},
  };
  for (const Case& c : cases) {
    auto folder = make_temp_folder("qw-gpu");
    const auto path = folder / "gpu.json";
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the choice reads it.
    if (c.before) std::ofstream(path) << *c.before;
    // Made before the choice, because it collects only what is logged while it lives.
    GpuLog log;
    auto gpu = choose_graphics_backend(path, "0.8.0", std::nullopt);
    ASSERT_TRUE(gpu) << c.name;
    EXPECT_EQ(gpu->chosen, c.chosen) << c.name;
    EXPECT_EQ(gpu->fell_back_from, c.fell_back_from) << c.name;
    EXPECT_EQ(read_file(path), c.after) << c.name;
    std::vector<std::string> lines = log.lines();
    // A record set aside adds one warning ahead of the usual line. It is checked and then erased,
    // so the comparison after the branch is the same for both kinds of case. Such a case must have
    // a before text, which is read here without a check.
    if (c.set_aside) {
      ASSERT_EQ(lines.size(), 2u) << c.name;
      EXPECT_TRUE(lines[0].starts_with("WARN gpu.json does not read (")) << c.name << ": " << lines[0];
      EXPECT_TRUE(lines[0].ends_with("); it is kept as gpu.json.bad and the defaults are used")) << c.name;
      // The bytes are kept as they were, including the zero byte of the binary case.
      EXPECT_EQ(read_file(folder / "gpu.json.bad"), *c.before) << c.name;
      lines.erase(lines.begin());
    } else {
      EXPECT_FALSE(std::filesystem::exists(folder / "gpu.json.bad")) << c.name;
    }
    EXPECT_EQ(lines, std::vector<std::string>{c.logged}) << c.name;
    std::filesystem::remove_all(folder);
  }
}

TEST(GpuChoice, VariableTurnsTheMechanismOff) {
  auto folder = make_temp_folder("qw-gpu");
  const auto path = folder / "gpu.json";
  {
    GpuLog log;
    // The three values show how the variable is read: letter case does not matter, a list
    // separated by commas is accepted, and spaces around a name are ignored. Each gives no choice
    // at all, and the record is not created.
    EXPECT_FALSE(choose_graphics_backend(path, "0.8.0", std::string("GL")));
    EXPECT_FALSE(choose_graphics_backend(path, "0.8.0", std::string("vulkan, opengl")));
    EXPECT_FALSE(choose_graphics_backend(path, "0.8.0", std::string(" Vulkan")));
    EXPECT_EQ(log.lines().front(),
              "INFO graphics: QUIREWRIGHT_GPU_BACKEND is set, the window toolkit picks the backend and the start-up "
              "fallback is off");
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // A value naming nothing the toolkit draws with leaves it on.
  {
    // A fresh log, so the lines of the calls above do not enter the exact comparison.
    GpuLog log;
    EXPECT_TRUE(choose_graphics_backend(path, "0.8.0", std::string("webgpu, dx12")));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"INFO graphics: Vulkan (QUIREWRIGHT_GPU_BACKEND overrides)"});
  }
  // The file was absent after the first block, so it was the start with the unusable value that
  // wrote it.
  EXPECT_TRUE(std::filesystem::exists(path));
  // Without a path the choice is still made, and nothing is written.
  auto none = choose_graphics_backend(std::nullopt, "0.8.0", std::nullopt);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->chosen, GpuBackend::vulkan);
  std::filesystem::remove_all(folder);
}

TEST(GpuChoice, AdapterConfirmationAndNotice) {
  auto folder = make_temp_folder("qw-gpu");
  const auto path = folder / "gpu.json";
  // The adapter reports OpenGL: it is the back end being tried.
  auto gpu = choose_graphics_backend(path, "0.8.0", std::nullopt);
  // Vulkan was chosen, so the adapter's answer changes the back end and the call returns true;
  // repeated, it finds OpenGL already adopted and returns false.
  EXPECT_TRUE(adopt_adapter_backend(*gpu, GpuBackend::gl));
  EXPECT_FALSE(adopt_adapter_backend(*gpu, GpuBackend::gl));
  EXPECT_EQ(read_file(path), record("\"gl\"", {}));
  // A change of back end through the adapter alone is not a fall-back, so there is nothing to tell
  // the user.
  EXPECT_EQ(gpu_fallback_notice(*gpu), std::nullopt);
  confirm_gpu_start(*gpu);
  // With trying back at null, the next start does not take this one for a failure.
  EXPECT_EQ(read_file(path), record("null", {}));

  // A start that died after the adapter was known: the next falls back
  // from OpenGL, but OpenGL is what runs, so there is nothing to tell.
  std::ofstream(path) << record("\"gl\"", {});
  gpu = choose_graphics_backend(path, "0.8.0", std::nullopt);
  // OpenGL is recorded as failed here and Vulkan is the one chosen, until the adapter reports
  // OpenGL once more.
  EXPECT_EQ(gpu->fell_back_from, GpuBackend::gl);
  adopt_adapter_backend(*gpu, GpuBackend::gl);
  EXPECT_EQ(gpu_fallback_notice(*gpu), std::nullopt);

  // A start after a Vulkan start that never showed a frame.
  std::ofstream(path) << record("\"vulkan\"", {});
  gpu = choose_graphics_backend(path, "0.8.0", std::nullopt);
  adopt_adapter_backend(*gpu, GpuBackend::gl);
  // Here the back end fallen back from, Vulkan, differs from the one running, OpenGL, and that
  // difference is what brings up the notice.
  EXPECT_EQ(gpu_fallback_notice(*gpu),
            "Graphics: switched from Vulkan to OpenGL \u2014 the last start with Vulkan never showed a frame (set "
            "QUIREWRIGHT_GPU_BACKEND to choose).");
  std::filesystem::remove_all(folder);
}

// What the window may start with: the chosen back end, then OpenGL as the
// fall-back within the start unless OpenGL has failed.
TEST(GpuChoice, AllowedBackends) {
  using uikit::GraphicsBackend;
  struct Case {
    const char* name;
    GpuBackend chosen;
    std::vector<GpuBackend> failed;
    std::vector<GraphicsBackend> allowed;
  };
  // Once OpenGL has failed, Vulkan stands alone only where the toolkit was built with it. In a
  // build without Vulkan, OpenGL stays in the list despite its failure, as otherwise the window
  // would have nothing to start with.
  const std::vector<GraphicsBackend> vulkan_alone =
      uikit::vulkan_built() ? std::vector{GraphicsBackend::vulkan}
                            : std::vector{GraphicsBackend::vulkan, GraphicsBackend::gl};
  const Case cases[] = {
      {"fresh", GpuBackend::vulkan, {}, {GraphicsBackend::vulkan, GraphicsBackend::gl}},
      {"after Vulkan failed", GpuBackend::gl, {GpuBackend::vulkan}, {GraphicsBackend::gl}},
      {"after OpenGL failed", GpuBackend::vulkan, {GpuBackend::gl}, vulkan_alone},
  };
  for (const Case& c : cases) {
    // Filled in by hand instead of by choose_graphics_backend, so that the list follows from the
    // chosen and failed back ends of the case and no file is needed.
    GpuStartup gpu{GpuState{"0.8.0", c.chosen, c.failed}, std::nullopt, c.chosen, std::nullopt};
    EXPECT_EQ(allowed_backends(gpu), c.allowed) << c.name;
  }
}

TEST(GpuChoice, WriteFailureIsLogged) {
  auto folder = make_temp_folder("qw-gpu");
  std::ofstream(folder / "file") << "x";
  // The parent of this path is a regular file, so the record can be neither read nor written. The
  // choice must still be made, with Vulkan as for a first start.
  const auto path = folder / "file" / "gpu.json";
  GpuLog log;
  auto gpu = choose_graphics_backend(path, "0.8.0", std::nullopt);
  ASSERT_TRUE(gpu);
  EXPECT_EQ(gpu->chosen, GpuBackend::vulkan);
  // The record could not be read either: that is said first.
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0], "WARN gpu.json: Not a directory; the defaults are used");
  // The second line is the failed write and names the full path; the text after it comes from the
  // system and is left unchecked.
  EXPECT_TRUE(log.lines()[1].starts_with("WARN graphics: " + path.string() + ": ")) << log.lines()[1];
  std::filesystem::remove_all(folder);
}

TEST(GpuRecord, LenientReader) {
  // Every key may be missing: the record then has an empty version, nothing being tried and no
  // failures.
  EXPECT_EQ(*parse_gpu_state("{}"), GpuState{});
  EXPECT_EQ(*parse_gpu_state(R"({"trying": {"gl": null}})"), (GpuState{"", GpuBackend::gl, {}}));
  // Being lenient ends at wrong types and repeated keys: a bare string is not taken for a list of
  // one, nor a number for a version, and a second "failed" is an error even when it is empty.
  EXPECT_FALSE(parse_gpu_state(R"({"failed": "gl"})"));
  EXPECT_FALSE(parse_gpu_state(R"({"version": 8})"));
  EXPECT_FALSE(parse_gpu_state(R"({"failed": ["gl"], "failed": []})"));
  EXPECT_FALSE(parse_gpu_state("[1, 2, 3, 4]"));
  // The three values as an array, in the order version, trying, failed;
  // key order is free and other keys are skipped.
  EXPECT_EQ(*parse_gpu_state(R"(["0.8.0", "gl", ["vulkan"]])"), (GpuState{"0.8.0", GpuBackend::gl, {GpuBackend::vulkan}}));
  // The reader keeps repeated failures as they stand, and a null trying reads the same as a
  // missing one.
  EXPECT_EQ(*parse_gpu_state(R"({"failed": ["vulkan", "vulkan"], "extra": 1, "trying": null, "version": "0.7"})"),
            (GpuState{"0.7", std::nullopt, {GpuBackend::vulkan, GpuBackend::vulkan}}));
  EXPECT_FALSE(parse_gpu_state(R"({"trying": "webgpu"})"));
  // Ties the record helper above to the program's own writer: if the layout of the file changes,
  // this line fails along with the comparisons of whole files.
  EXPECT_EQ(gpu_state_text(GpuState{"0.8.0", GpuBackend::gl, {GpuBackend::vulkan}}), record("\"gl\"", {"vulkan"}));
}

}  // namespace
}  // namespace qw::desktop
