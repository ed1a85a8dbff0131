// Every item the whole interface draws has a name of its own, with each
// panel of the icon column open and each dialog kind: no two toolkit items
// of one window, nor of two panels shown at once, are recorded under one
// name in a frame (a client aiming at the name would find only the last),
// and an item its widget names is not also listed under the id its
// primitive gave it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/shell/dock_records.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "whole_interface.hpp"

namespace qw::desktop {
namespace {

struct Interface : WholeInterface {
  using WholeInterface::WholeInterface;
  // The names recorded for two items of one window (a panel, a dialog,
  // the flyout) in any of the frames drawn, and for two items of windows
  // shown at once (the Properties panel and a panel beside it).
  std::set<std::string> clashes, across;
  void frames(int n = 3) {
    for (int i = 0; i < n; ++i)
      window->frame([this](uikit::Window& w) {
        frame_update(state, w);
        draw_interface(state, w);
        for (const uikit::NameClash& c : uikit::widget_name_clashes(w.widget_store()))
          (c.first_window == c.second_window ? clashes : across).insert(c.name);
      });
  }
  bool drawn(std::string_view name) { return uikit::find_widget_rect(window->widget_store(), name).has_value(); }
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

// The Properties panel beside each panel of the icon column, in the panel
// column (the panel open from the icon column) and docked (the two in a
// split of the dock), over a selected frame: no name is recorded in both,
// where the Properties panel's stroke weight, text wrap row and flex
// section were listed under the names of the Stroke, Text Wrap and Flex
// Rodove panels' own, and a client found whichever was drawn last.
TEST(WidgetNames, NoTwoPanelsShownAtOnceShareAName) {
  Interface ui("en");
  ui.run("frame.create", R"({"rect": [72, 72, 216, 216]})");
  ui.run("edit.selectAll", "{}");
  for (const bool docked : {false, true}) {
    for (const docking::PanelDescriptor& panel : docking::icon_column_panels()) {
      if (docked) {
        ui.state.ui.open_panel.reset();
        ui.state.ui.docking = docking::DockLayout{
            .root = docking::Node::split(docking::SplitAxis::Vertical, {}, docking::Node::tabs({"properties"}),
                                         docking::Node::tabs({docking::PanelId(panel.id)}))};
      } else {
        ui.state.ui.docking.reset();
        ui.state.ui.open_panel = std::string(panel.id);
      }
      ui.frames(1);
      ui.across.clear();
      ui.frames();
      ASSERT_TRUE(ui.drawn("properties_title:Rectangle")) << panel.id << (docked ? " docked" : "");
      EXPECT_TRUE(ui.across.empty()) << panel.id << (docked ? " docked" : "") << ": " << listed(ui.across);
    }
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
