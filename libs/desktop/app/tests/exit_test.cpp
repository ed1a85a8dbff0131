// The exit hook: unsaved work kept in the recovery folder or reported when
// it cannot be, the graphics start confirmed, ui.json and prefs.json
// written unless the preference files are switched off.
#include <gtest/gtest.h>

#include "control_fixture.hpp"
#include "qw/desktop/app/application.hpp"
#include "qw/desktop/app/folders.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {
namespace {

using test::Environment;
using test::make_temp_folder;
using test::read_file;

// The error lines logged under "quirewright" so far.
std::vector<std::string> errors_in(test::LoggedLines& log) {
  std::vector<std::string> errors;
  for (std::string& line : log.lines())
    if (line.starts_with("ERROR ")) errors.push_back(line.substr(6));
  return errors;
}

enum class Work { none, saved, unsaved };

// An application as creation leaves it, with one document in the given
// state (or none) and a graphics start still marked as being tried.
std::unique_ptr<DesktopApp> app_with(Work work, std::optional<std::string> recovery,
                                     const std::filesystem::path& config) {
  auto app = std::make_unique<DesktopApp>();
  engine::Engine engine = tools::make_engine();
  engine.recovery_dir = std::move(recovery);
  app->state = new_app_state(std::move(engine), {});
  if (work != Work::none) {
    EXPECT_TRUE(run_command_from_gui(app->state, "file.new", json::Value::empty_object()));
    EXPECT_TRUE(run_command_from_gui(app->state, "frame.create",
                                     json::parse(R"({"rect": [10, 10, 60, 60]})").value()));
    if (work == Work::saved) {
      engine::DocumentSlot& slot = app->state.engine.slots.front();
      slot.saved_document = slot.document;
    }
  }
  app->gpu = GpuStartup{GpuState{"0.8.0", GpuBackend::gl, {GpuBackend::vulkan}}, config / "gpu.json",
                        GpuBackend::gl, std::nullopt};
  return app;
}

std::size_t files_in(const std::filesystem::path& folder) {
  std::size_t n = 0;
  if (std::filesystem::is_directory(folder))
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) n += entry.is_regular_file();
  return n;
}

TEST(ExitHook, UnsavedWorkIsKeptOrReported) {
  const std::string unavailable = "Recovery is unavailable; unsaved documents could not be preserved on exit";
  struct Case {
    const char* name;
    Work work;
    bool recovery;
    std::string reported;  // the text after "couldn't preserve documents on exit: ", or "" for none
    bool kept;             // recovery copies written
  } cases[] = {
      {"unsaved, no recovery folder", Work::unsaved, false, unavailable, false},
      {"unsaved, recovery folder", Work::unsaved, true, "", true},
      {"saved, no recovery folder", Work::saved, false, "", false},
      {"no document, no recovery folder", Work::none, false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path config = make_temp_folder("qw-exit");
    Environment env({{"QUIREWRIGHT_CONFIG_DIR", config.c_str()}});
    std::optional<std::string> recovery = c.recovery ? choose_recovery_dir() : std::nullopt;
    ASSERT_EQ(recovery.has_value(), c.recovery);
    auto app = app_with(c.work, recovery, config);
    test::LoggedLines log("quirewright");
    testing::internal::CaptureStderr();
    save_state_on_exit(*app);
    std::string printed = testing::internal::GetCapturedStderr();

    if (c.reported.empty()) {
      EXPECT_EQ(printed, "");
      EXPECT_TRUE(errors_in(log).empty());
    } else {
      EXPECT_EQ(printed, "quirewright: couldn't preserve documents on exit: " + c.reported + "\n");
      EXPECT_EQ(errors_in(log), std::vector<std::string>{"Couldn't preserve documents on exit: " + c.reported});
    }
    EXPECT_EQ(files_in(config / "Recovery") > 0, c.kept);
    // Whatever became of the documents, the interface state and the
    // preferences are written and the graphics start counts as confirmed.
    EXPECT_TRUE(std::filesystem::exists(config / "ui.json"));
    EXPECT_TRUE(std::filesystem::exists(config / "prefs.json"));
    std::string gpu = read_file(config / "gpu.json");
    EXPECT_NE(gpu.find("\"trying\": null"), std::string::npos) << gpu;
    EXPECT_FALSE(app->gpu);
    std::filesystem::remove_all(config);
  }
}

TEST(ExitHook, WithoutPreferenceFilesOnlyTheRecoveryCopiesAreWritten) {
  std::filesystem::path config = make_temp_folder("qw-exit");
  // Present with an empty value counts as set.
  Environment env({{"QUIREWRIGHT_CONFIG_DIR", config.c_str()}, {"QUIREWRIGHT_NO_PREFS", ""}});
  auto app = app_with(Work::unsaved, choose_recovery_dir(), config);
  save_state_on_exit(*app);
  EXPECT_GT(files_in(config / "Recovery"), 0u);
  EXPECT_FALSE(std::filesystem::exists(config / "ui.json"));
  EXPECT_FALSE(std::filesystem::exists(config / "prefs.json"));
  std::filesystem::remove_all(config);
}

// A settings file that cannot be written (a folder in its place, and one
// in the place it would be set aside to) is reported with its reason in
// the log and on standard error; the other file is still written.
TEST(ExitHook, SettingsThatCannotBeWrittenAreReported) {
  std::filesystem::path config = make_temp_folder("qw-exit");
  Environment env({{"QUIREWRIGHT_CONFIG_DIR", config.c_str()}});
  std::filesystem::create_directories(config / "prefs.json" / "inside");
  std::filesystem::create_directories(config / "prefs.json.bad" / "inside");
  auto app = app_with(Work::none, std::nullopt, config);
  test::LoggedLines log("quirewright");
  testing::internal::CaptureStderr();
  save_state_on_exit(*app);
  std::string printed = testing::internal::GetCapturedStderr();
  std::vector<std::string> errors = errors_in(log);
  ASSERT_EQ(errors.size(), 1u) << printed;
  EXPECT_TRUE(errors[0].starts_with("Couldn't save the settings on exit: " + (config / "prefs.json").string() +
                                    " was not written: "))
      << errors[0];
  EXPECT_EQ(printed, "quirewright: couldn't save the settings on exit: " +
                         errors[0].substr(std::string_view("Couldn't save the settings on exit: ").size()) + "\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(config / "ui.json"));
  std::filesystem::remove_all(config);
}

}  // namespace
}  // namespace qw::desktop
