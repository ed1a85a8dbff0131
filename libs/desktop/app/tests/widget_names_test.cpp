// Every item the whole interface draws has a name of its own, with each
// panel of the icon column open and each dialog kind: no two toolkit items
// of one window are recorded under one name in a frame (a client aiming at
// the name would find only the last), and an item its widget names is not
// also listed under the id its primitive gave it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "whole_interface.hpp"

namespace qw::desktop {
namespace {

struct Interface : WholeInterface {
  using WholeInterface::WholeInterface;
  // The names recorded for two items of one window (a panel, a dialog,
  // the flyout) in any of the frames drawn.
  std::set<std::string> clashes;
  void frames(int n = 3) {
    for (int i = 0; i < n; ++i)
      window->frame([this](uikit::Window& w) {
        frame_update(state, w);
        draw_interface(state, w);
        for (const uikit::NameClash& c : uikit::widget_name_clashes(w.widget_store()))
          if (c.first_window == c.second_window) clashes.insert(c.name);
      });
  }
};

std::string listed(const std::set<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

TEST(WidgetNames, NoTwoItemsOfAPanelShareAName) {
  Interface ui("en");
  ui.run("frame.create", R"({"rect": [72, 72, 216, 216]})");
  ui.run("edit.selectAll", "{}");
  for (const docking::PanelDescriptor& panel : docking::icon_column_panels()) {
    ui.clashes.clear();
    ui.state.ui.open_panel = std::string(panel.id);
    ui.frames();
    EXPECT_TRUE(ui.clashes.empty()) << panel.id << ": " << listed(ui.clashes);
  }
}

TEST(WidgetNames, NoTwoItemsOfADialogShareAName) {
  Interface ui("en");
  for (std::string kind : dialog_kind_names(ui.state)) {
    if (kind == "cmd:") kind = "cmd:layout.pageSize";
    ui.clashes.clear();
    open_dialog(ui.state, kind, json::Value::empty_object());
    ui.frames(4);
    EXPECT_TRUE(ui.clashes.empty()) << kind << ": " << listed(ui.clashes);
    cancel_dialog(ui.state);
    ui.frames(1);
  }
}

// The swatch rows, each its own item, are listed each under its swatch's
// name and no longer as one "row"; the New Color Group button once, as
// "swatch_new_group".
TEST(WidgetNames, ARowOrButtonNamedByItsWidgetIsListedOnce) {
  Interface ui("en");
  ui.run("frame.create", R"({"rect": [72, 72, 216, 216]})");
  ui.run("edit.selectAll", "{}");
  ui.state.ui.open_panel = "swatches";
  ui.frames();
  const std::map<std::string, uikit::WidgetRect> drawn = uikit::recent_widget_rects(ui.window->widget_store());
  for (const char* gone : {"row", "group", "new_color_group"}) EXPECT_FALSE(drawn.contains(gone)) << gone;
  int rows = 0;
  for (const auto& [name, r] : drawn)
    if (name.starts_with("swatch_row:")) {
      ++rows;
      EXPECT_NE(r.item, 0u) << name;
    }
  EXPECT_GE(rows, 4);
  ASSERT_TRUE(drawn.contains("swatch_new_group"));
  EXPECT_NE(drawn.at("swatch_new_group").item, 0u);
}

}  // namespace
}  // namespace qw::desktop
