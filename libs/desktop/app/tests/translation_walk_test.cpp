// The interface walked in Arabic, in the program's own frames in a window
// without a display: the welcome screen, every panel docked (with nothing,
// a frame and text selected), each menu of the menu bar, every dialog kind
// and each section of the paged ones, and the refusals the dialog openers
// show on the status line. Every text drawn through the translation table
// there must have its Arabic: an English label in the Arabic interface is
// a fault of the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "panel_walk.hpp"
#include "program_window.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/shell/untranslated_texts.hpp"
#include "qw/desktop/shell/views.hpp"

namespace qw::desktop {
namespace {

// Every panel docked in turn, then the dock put back.
void each_panel(ProgramWindow& p) {
  AppState& s = p.state();
  const DockPlaces start = dock_places(s);
  for (const docking::PanelDescriptor& panel : docking::panel_registry()) {
    put_back(s, start);
    p.frames(1);
    if (run_command_from_gui(s, "window.panel.dock", json::Value::object({{"panel", std::string(panel.id)}})))
      p.frames(3);
  }
  put_back(s, start);
  p.frames(2);
}

// The sections a paged dialog lists ("dialog_section_" and the id).
std::vector<std::string> sections_shown(ProgramWindow& p) {
  std::vector<std::string> out;
  constexpr std::string_view kPrefix = "dialog_section_";
  for (const auto& [name, r] : recent_widget_rects(p.window->widget_store()))
    if (name.starts_with(kPrefix)) out.push_back(name.substr(kPrefix.size()));
  return out;
}

void each_dialog(ProgramWindow& p) {
  AppState& s = p.state();
  std::vector<std::string> kinds = dialog_kind_names(s);
  for (std::string& kind : kinds)
    if (kind == "cmd:") kind = "cmd:layout.pageSize";
  for (const std::string& kind : kinds) {
    open_dialog(s, kind, json::Value::empty_object());
    p.frames(3);
    for (const std::string& section : sections_shown(p)) {
      cancel_dialog(s);
      open_dialog(s, kind, json::Value::object({{"section", section}}));
      p.frames(3);
    }
    cancel_dialog(s);
    p.frames(1);
  }
}

// Each title of the menu bar opened by a click, its menu drawn, closed.
void each_menu(ProgramWindow& p) {
  std::vector<std::string> titles;
  for (const auto& [name, r] : recent_widget_rects(p.window->widget_store()))
    if (name.starts_with("menu:") && name.find('/') == std::string::npos) titles.push_back(name);
  ASSERT_FALSE(titles.empty());
  for (const std::string& title : titles) {
    p.click(title);
    p.frames(2);
    p.key(uikit::kKeyEscape);
    p.frames(1);
  }
}

std::string listed(const std::set<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += fmt::format("  \"{}\"\n", t);
  return out;
}

TEST(TranslationWalk, EveryTextTheArabicInterfaceShowsHasItsArabic) {
  record_untranslated_texts("ar", true);
  {
    ProgramWindow welcome({.sample = false, .language = "ar"});
    welcome.frames(4);
  }
  ProgramWindow p({.language = "ar"});
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("translation-walk-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  fill_for_panels(p, folder);
  center_view_on_page(p.state(), 1);
  p.state().ui.screen_mode = ScreenMode::normal;
  p.frames(4);

  // Refused where nothing is selected and no text takes a caret: the
  // status line says why.
  p.run("tool.select", R"({"tool": "selection"})");
  p.run("selection.set", R"({"ids": []})");
  for (const char* opener : {"app.insertTableDialog", "app.insertXrefDialog",
                             "app.fittingOptions"}) {
    EXPECT_FALSE(run_command_from_gui(p.state(), opener, json::Value::empty_object())) << opener;
    p.frames(2);
  }
  each_menu(p);
  each_panel(p);
  each_dialog(p);
  p.run("selection.set", R"({"ids": [37]})");  // the first frame of the story on page 2
  each_panel(p);
  p.run("tool.select", R"({"tool": "type"})");
  p.run("text.select", R"({"story": 38, "anchor": 0, "focus": 20})");
  each_panel(p);
  each_dialog(p);

  record_untranslated_texts("ar", false);
  const std::set<std::string> missing = untranslated_texts();
  EXPECT_TRUE(missing.empty()) << missing.size() << " texts shown in English in the Arabic interface:\n" << listed(missing);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qw::desktop
