// The panel hosts without a docking layout: the registry's lookups, the
// flyout's place, the icon clicks, the dock and float actions, and the
// columns, flyout and floating windows in a window without a display; and
// a docking layout's floating windows in the same frame order.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/docking/model.hpp"
#include "qw/desktop/docking/panel_requests.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/panels/registry/panel_hosts.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/dock_records_json.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::panels {
namespace {

using json::Value;

TEST(PanelRegistry, LookupsAreExactAndTheTablesKeepTheirOrder) {
  ASSERT_EQ(docking::dock_column_panels().size(), 3u);
  ASSERT_EQ(docking::icon_column_panels().size(), 36u);
  EXPECT_EQ(docking::icon_column_panels().front().id, "stroke");
  EXPECT_EQ(docking::icon_column_panels().back().id, "dataMerge");
  struct Case {
    const char* id;
    const char* title;  // nullptr: none
    const char* icon;
  };
  const Case cases[] = {
      {"pages", "Pages", "panel-pages"},
      {"stroke", "Stroke", "panel-stroke"},
      {"info", "Info", "panel-info"},
      {"glyphs", "Glyphs", "panel-character"},
      {"liquid", "Liquid Rodove", "panel-pages"},
      {"Pages", nullptr, nullptr},
      {" pages", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<docking::PanelDescriptor> info = docking::find_panel_info(c.id);
    if (!c.title) {
      EXPECT_FALSE(info) << c.id;
      continue;
    }
    ASSERT_TRUE(info) << c.id;
    EXPECT_EQ(info->title, c.title) << c.id;
    EXPECT_EQ(info->icon, c.icon) << c.id;
  }
}

TEST(PanelHosts, TheFlyoutStandsLeftOfTheColumns) {
  UiState ui;
  ui.dock_expanded = false;
  EXPECT_EQ(flyout_left(1600, ui, std::nullopt), 1600 - 299);
  ui.dock_expanded = true;
  EXPECT_EQ(flyout_left(1600, ui, std::nullopt), 1600 - 37 - 280 - 262);  // not laid out yet
  EXPECT_EQ(flyout_left(1600, ui, 300.0f), 1600 - 37 - 300 - 262);
  ui.icon_groups.emplace();
  EXPECT_EQ(flyout_left(1600, ui, 300.0f), 1600 - 150 - 300 - 262);
}

// The icons of the default column keep 28 points and the style's spacing
// where the window is tall enough and fit where it is not, the spacing
// going first: in a window 900 high the Data Merge icon stood at y 1361,
// out of reach, and with the side alone made smaller the 4 points above
// and below each icon's 1-point gap still took it past the foot. On a
// 1366 x 768 screen with the control bar the column has 582 points: at
// 16 the Data Merge icon lay 0 points high under the foot, reachable only
// by the wheel. Below 12 points they scroll.
TEST(PanelHosts, TheIconButtonsFitTheColumn) {
  struct Case {
    float room;
    std::size_t count;
    float side, spacing;
  };
  for (const Case& c : {Case{2000, 36, 28, 4}, Case{36 * 37, 36, 28, 4}, Case{36 * 33, 36, 28, 2},
                        Case{36 * 29, 36, 28, 0}, Case{836, 36, 22, 0}, Case{582, 36, 15, 0},
                        Case{100, 36, 12, 0}, Case{500, 0, 28, 4},
                        Case{std::numeric_limits<float>::infinity(), 36, 28, 4}}) {
    const IconColumnFit fit = fit_icon_column(c.room, c.count, 4);
    EXPECT_EQ(fit.side, c.side) << c.room << " for " << c.count;
    EXPECT_EQ(fit.spacing, c.spacing) << c.room << " for " << c.count;
    if (fit.side > 12 && std::isfinite(c.room)) {
      EXPECT_LE((fit.side + 1 + 2 * fit.spacing) * static_cast<float>(c.count), c.room) << c.room;
    }
  }
}

TEST(PanelHosts, FloatParametersAndPlacesOnTheScreen) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(float_panel_params("swatches", 10.5f, nan),
            Value::object({{"panel", "swatches"}, {"x", 10.5}, {"y", Value()}}));
  EXPECT_EQ(float_panel_params("color", -inf, 3), Value::object({{"panel", "color"}, {"x", Value()}, {"y", 3.0}}));

  struct Case {
    UiPoint at, expected;
  };
  const UiPoint size{256, 300}, screen{1600, 1000};
  const Case cases[] = {
      {{400, 140}, {400, 140}},
      {{-5000, 9000}, {0, 700}},
      {{1500, -20}, {1344, 0}},
      {{nan, inf}, {0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(keep_floating_window_on_screen(c.at, size, screen), c.expected) << c.at[0] << ", " << c.at[1];
  // A screen smaller than the window: its top left corner.
  EXPECT_EQ(keep_floating_window_on_screen({50, 50}, size, {100, 100}), (UiPoint{0, 0}));
}

class Hosts : public ::testing::Test {
 protected:
  void SetUp() override {
    auto w = uikit::Window::open_offscreen(1600, 1000);
    ASSERT_TRUE(w) << w.error().message;
    window = std::move(*w);
    state = new_app_state(tools::make_engine(), {});
    install_panel_hosts(state);
    docking::install_panel_requests(state);
  }
  // The interface's order: the docked panels (unless hidden), a stand-in
  // for the canvas over what they left, then the flyout and floating windows.
  void frame() {
    window->frame([&](uikit::Window& win) {
      win.set_right_to_left(right_to_left_language(state.ui.language));
      UiRegion region{ImVec2(0, 0), ImVec2(1600, 1000)};
      if (!panels_hidden) state.services.draw.docked_panels(state, win, region);
      left = region;
      ImGui::SetNextWindowPos(region.min);
      ImGui::SetNextWindowSize(ImVec2(region.width(), region.height()));
      ImGui::Begin("canvas", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus);
      ImGui::InvisibleButton("canvas-area", ImVec2(region.width(), region.height()));
      canvas_pressed = canvas_pressed || ImGui::IsItemActivated();
      ImGui::End();
      state.services.draw.panel_flyout(state, win);
      state.services.draw.floating_panels(state, win);
      // A modal dialog comes after them, as the dialog step does.
      if (modal) {
        if (!ImGui::IsPopupOpen("modal")) ImGui::OpenPopup("modal");
        ImGui::SetNextWindowPos(ImVec2(1200, 100));
        if (ImGui::BeginPopupModal("modal", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
          ImGui::Dummy(ImVec2(300, 300));
          ImGui::EndPopup();
        }
      }
      order.clear();
      for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (w->Active) order.emplace_back(w->Name);
    });
  }
  // Where a window drawn in the last frame stood in the toolkit's order of
  // display, back to front; -1 when it was not drawn. A name ending in "_"
  // stands for every window whose name begins with it (the toolkit numbers
  // its popups).
  int display_place(std::string_view name) const {
    for (std::size_t i = 0; i < order.size(); ++i)
      if (order[i] == name || (name.ends_with('_') && order[i].starts_with(name))) return static_cast<int>(i);
    return -1;
  }
  void drag(ImVec2 from, ImVec2 by) {
    window->inject({uikit::mouse_move(from.x, from.y)});
    frame();
    window->inject({uikit::mouse_press(from.x, from.y)});
    frame();
    for (float step : {0.25f, 1.0f}) {
      window->inject({uikit::mouse_move(from.x + by.x * step, from.y + by.y * step)});
      frame();
    }
    window->inject({uikit::mouse_release(from.x + by.x, from.y + by.y)});
    for (int i = 0; i < 3; ++i) frame();
  }
  void request(std::string_view id, std::string_view params) {
    auto r = run_command_from_gui(state, id, json::parse(params).value());
    ASSERT_TRUE(r) << id << ": " << r.error();
    for (int i = 0; i < 2; ++i) frame();
  }
  json::Value placed() const {
    json::Value out = json::Value::empty_object();
    out.set("docking", state.ui.docking ? docking::layout_to_value(*state.ui.docking, docking::NumberForm::File)
                                        : json::Value());
    out.set("hidden", docking::hidden_places_to_value(state.ui.docking_hidden, docking::NumberForm::File));
    return out;
  }
  std::optional<WidgetRect> rect(std::string_view name) { return find_widget_rect(window->widget_store(), name); }
  void click(std::string_view name) {
    auto r = rect(name);
    ASSERT_TRUE(r) << name;
    const ImVec2 p((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2);
    window->inject({uikit::mouse_move(p.x, p.y), uikit::mouse_press(p.x, p.y), uikit::mouse_release(p.x, p.y)});
    for (int i = 0; i < 3; ++i) frame();
  }
  void first_panel_floats_in_place();
  std::unique_ptr<uikit::Window> window;
  AppState state;
  UiRegion left;
  bool panels_hidden = false;
  bool canvas_pressed = false;
  bool modal = false;
  std::vector<std::string> order;
};

// The first panel floated turns the columns into a docked layout that
// draws a docked panel's body, its tab and the icons where the columns
// drew them: the docked layout had no header strip, so Properties moved
// up 11 points under the pointer, and its icon strip was a point wider
// with icons of another size.
// The dock column's tab strip and its menu button stay too: the docked
// group drew its tabs in the window's font with 12 points either side, from
// 2 points right of the dock's edge, and had no menu button.
void Hosts::first_panel_floats_in_place() {
  docking::register_panel_body(state, "properties", [](AppState&, uikit::Window&, std::string_view) {
    uikit::button({.name = "test.field"}, uikit::AccessibleName("Field"), "field", ImVec2(120, 22));
  });
  frame();
  frame();
  // Each widget before and its name after: the column's tabs become the
  // docked group's.
  std::vector<std::pair<std::string, WidgetRect>> before;
  std::map<std::string, std::string> renamed;
  for (const std::string& name : {std::string("test.field"), std::string("dock-menu")})
    if (auto r = rect(name)) before.emplace_back(name, *r);
  for (const docking::PanelDescriptor& p : docking::dock_column_panels())
    if (auto r = rect("docktab_" + std::string(p.id))) {
      before.emplace_back("docktab_" + std::string(p.id), *r);
      renamed["docktab_" + std::string(p.id)] = "dock.tab." + std::string(p.id);
    }
  for (const docking::PanelDescriptor& p : docking::icon_column_panels())
    if (p.id != "dataMerge")
      if (auto r = rect("icon_" + std::string(p.id))) before.emplace_back("icon_" + std::string(p.id), *r);
  ASSERT_EQ(before.size(), 5u + 35u);
  request("window.panel.float", R"({"panel": "dataMerge", "x": 400, "y": 200})");
  ASSERT_TRUE(state.ui.docking);
  EXPECT_EQ(left.max.x, 1600 - kDockColumnWidth - kIconColumnWidth);
  for (const auto& [name, was] : before) {
    const std::optional<WidgetRect> now = rect(renamed.contains(name) ? renamed[name] : name);
    if (!now) {
      ADD_FAILURE() << name << " is gone";
      continue;
    }
    EXPECT_NEAR(now->min.y, was.min.y, 0.5f) << name;
    EXPECT_NEAR(now->max.y, was.max.y, 0.5f) << name;
    EXPECT_NEAR(now->min.x, was.min.x, 0.5f) << name;
    EXPECT_NEAR(now->max.x, was.max.x, 0.5f) << name;
  }
  // The docked tabs and the menu button answer as the column's did.
  click("dock.tab.pages");
  ASSERT_TRUE(state.ui.docking);
  const docking::TabsNode* group = state.ui.docking->root ? state.ui.docking->root->as_tabs() : nullptr;
  ASSERT_TRUE(group);
  EXPECT_EQ(group->panels.at(group->active), "pages");
  click("dock-menu");
  EXPECT_TRUE(rect("panel_menu.float")) << "the menu button opened no panel menu";
}

TEST_F(Hosts, NothingMovesWhenTheFirstPanelFloats) { first_panel_floats_in_place(); }

TEST_F(Hosts, NothingMovesWhenTheFirstPanelFloatsReadFromTheRight) {
  state.ui.language = "ar";
  first_panel_floats_in_place();
}

// A modal dialog stays in front of the flyout that was open when it came:
// the flyout kept bringing itself forward every frame and covered it.
TEST_F(Hosts, AModalDialogStandsInFrontOfTheFlyout) {
  state.ui.dock_expanded = false;
  frame();
  click("icon_swatches");
  ASSERT_TRUE(rect("panel_flyout"));
  modal = true;
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_TRUE(rect("panel_flyout"));
  const int flyout = display_place("##panel_flyout"), dialog = display_place("modal");
  ASSERT_GE(flyout, 0);
  EXPECT_GT(dialog, flyout);
}

// A row's context menu opened inside the flyout stands in front of it: the
// flyout brought itself forward every frame and hid the menu behind it, as
// a style row's menu in the Paragraph Styles flyout.
TEST_F(Hosts, AContextMenuInTheFlyoutStandsInFrontOfIt) {
  docking::register_panel_body(state, "notes", [](AppState&, uikit::Window& win, std::string_view) {
    uikit::button({.name = "test.row"}, uikit::AccessibleName("Row"), "row", ImVec2(200, 22));
    if (ImGui::BeginPopupContextItem("row_menu")) {
      ImGui::Selectable("An entry");
      ImGui::EndPopup();
    }
  });
  state.ui.dock_expanded = false;
  frame();
  click("icon_notes");
  ASSERT_EQ(state.ui.open_panel, "notes");
  click("test.row");
  EXPECT_EQ(display_place("##Popup_"), -1);  // a primary click opens nothing
  auto row = rect("test.row");
  ASSERT_TRUE(row);
  const ImVec2 p((row->min.x + row->max.x) / 2, (row->min.y + row->max.y) / 2);
  window->inject({uikit::mouse_move(p.x, p.y), uikit::mouse_press(p.x, p.y, uikit::MouseButton::right),
                  uikit::mouse_release(p.x, p.y, uikit::MouseButton::right)});
  for (int i = 0; i < 3; ++i) frame();
  const int flyout = display_place("##panel_flyout"), menu = display_place("##Popup_");
  ASSERT_GE(flyout, 0);
  ASSERT_GE(menu, 0) << "the context menu did not open";
  EXPECT_GT(menu, flyout);
  // Closed by a click beside it, the flyout keeps its place in front of the
  // canvas.
  window->inject({uikit::mouse_move(100, 100), uikit::mouse_press(100, 100), uikit::mouse_release(100, 100)});
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(display_place("##Popup_"), -1);
  EXPECT_GT(display_place("##panel_flyout"), display_place("canvas"));
}

TEST_F(Hosts, IconsOpenMoveAndCloseTheFlyout) {
  state.ui.dock_expanded = false;
  frame();
  frame();
  EXPECT_EQ(left.max.x, 1600 - 37);
  click("icon_swatches");
  EXPECT_EQ(state.ui.open_panel, "swatches");
  auto head = rect("panel_flyout");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->min.x, 1600 - 299);
  EXPECT_EQ(head->min.y, 120);
  EXPECT_TRUE(rect("panel_body:swatches"));
  click("icon_color");
  EXPECT_EQ(state.ui.open_panel, "color");
  click("icon_color");
  EXPECT_FALSE(state.ui.open_panel);
  click("icon_gradient");
  click("flyclose");
  EXPECT_FALSE(state.ui.open_panel);
  EXPECT_FALSE(state.ui.docking);
}

TEST_F(Hosts, DockTabsChooseTheirBodyAndAnUnlistedTabShowsProperties) {
  frame();
  frame();
  EXPECT_EQ(left.max.x, 1600 - 37 - kDockColumnWidth);
  click("docktab_layers");
  EXPECT_EQ(state.ui.dock_tab, "layers");
  EXPECT_TRUE(rect("panel_body:layers"));
  state.ui.dock_tab = "swatches";
  frame();
  frame();
  EXPECT_TRUE(rect("panel_body:properties"));
}

// The dock menu starts with the active tab's own entries (the page menu
// while Pages is active), then the panel menu.
TEST_F(Hosts, TheDockMenuLeadsWithTheActiveTabsEntries) {
  int heads = 0;
  docking::register_panel_menu_head(state, "pages", [&](AppState&, uikit::Window&) { ++heads; });
  frame();
  frame();
  click("docktab_pages");
  click("dock-menu");
  EXPECT_GT(heads, 0);
  heads = 0;
  state.ui.dock_tab = "layers";
  frame();
  frame();
  EXPECT_EQ(heads, 0);
}

// A right click on the Pages tab opens its menu with the page entries
// first, as the dock menu has them; the Layers tab's menu has only the
// panel's common entries.
TEST_F(Hosts, APagesTabsContextMenuLeadsWithThePageEntries) {
  int heads = 0;
  docking::register_panel_menu_head(state, "pages", [&](AppState&, uikit::Window&) { ++heads; });
  frame();
  frame();
  auto right_click = [&](std::string_view name) {
    auto r = rect(name);
    ASSERT_TRUE(r) << name;
    const ImVec2 p((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2);
    window->inject({uikit::mouse_move(p.x, p.y), uikit::mouse_press(p.x, p.y, uikit::MouseButton::right),
                    uikit::mouse_release(p.x, p.y, uikit::MouseButton::right)});
    for (int i = 0; i < 3; ++i) frame();
  };
  right_click("docktab_pages");
  EXPECT_GT(heads, 0);
  EXPECT_TRUE(rect("panel_menu.float"));
  window->inject({uikit::mouse_move(100, 100), uikit::mouse_press(100, 100), uikit::mouse_release(100, 100)});
  for (int i = 0; i < 3; ++i) frame();
  heads = 0;
  right_click("docktab_layers");
  EXPECT_TRUE(rect("panel_menu.float"));
  EXPECT_EQ(heads, 0);
}

// A floating window is as tall as its head and its panel's body: it was
// sized once as it appeared, by the body's first frame at the full limit,
// and stood to the foot of the screen over a body of a few rows.
TEST_F(Hosts, AFloatingWindowIsAsTallAsItsBody) {
  state.ui.floating = {{"info", {300, 150}}};
  for (int i = 0; i < 4; ++i) frame();
  const ImGuiWindow* floating = ImGui::FindWindowByName("##floating_panel/info");
  const std::optional<WidgetRect> body = rect("panel_body:info");
  ASSERT_TRUE(floating && body);
  const float bottom = floating->Pos.y + floating->Size.y;
  EXPECT_LE(bottom, body->max.y + 24) << "the window ends " << bottom - body->max.y << " points under its body";
  EXPECT_GE(bottom, body->max.y) << "the window ends over its body";
  EXPECT_EQ(floating->Size.x, kFloatingPanelWidth);
}

TEST_F(Hosts, FloatingWindowsComeOnScreenAndCloseOrDockAlike) {
  state.ui.floating = {{"swatches", {-5000, 9000}}, {"color", {300, 200}}};
  frame();
  frame();
  auto close = rect("fclose_swatches");
  ASSERT_TRUE(close);
  EXPECT_GE(close->min.x, 0);
  EXPECT_LE(close->max.y, 1000);
  EXPECT_GE(state.ui.floating[0].second[0], 0);
  EXPECT_LE(state.ui.floating[0].second[1], 1000);
  // A click on a floating panel's icon raises it and opens no flyout.
  click("icon_color");
  EXPECT_FALSE(state.ui.open_panel);
  click("fclose_swatches");
  ASSERT_EQ(state.ui.floating.size(), 1u);
  EXPECT_EQ(state.ui.floating[0].first, "color");
  click("fdock_color");
  EXPECT_TRUE(state.ui.floating.empty());
  EXPECT_FALSE(state.ui.docking);
}

// The flyout's header torn off: a drag of 24 points leaves the panel in its
// flyout (it floated at exactly 24), one of 25 floats it near the pointer.
TEST_F(Hosts, TheFlyoutTearsOffPast24Points) {
  state.ui.dock_expanded = false;
  for (const float by : {24.0f, 25.0f}) {
    SCOPED_TRACE(by);
    state.ui.open_panel = "stroke";
    state.ui.floating.clear();
    frame();
    frame();
    auto head = rect("flyhead");
    ASSERT_TRUE(head);
    const ImVec2 from(head->min.x + 40, (head->min.y + head->max.y) / 2);
    drag(from, ImVec2(0, by));
    if (by <= 24) {
      EXPECT_EQ(state.ui.open_panel, std::optional<std::string>("stroke"));
      EXPECT_TRUE(state.ui.floating.empty());
      continue;
    }
    EXPECT_FALSE(state.ui.open_panel);
    ASSERT_EQ(state.ui.floating.size(), 1u);
    EXPECT_EQ(state.ui.floating[0].first, "stroke");
    EXPECT_EQ(state.ui.floating[0].second, (UiPoint{from.x - 20, from.y + by - 10}));
  }
}

TEST_F(Hosts, TheFlyoutsFloatButtonFloatsThePanelThroughTheDock) {
  state.ui.dock_expanded = false;
  state.ui.open_panel = "stroke";
  frame();
  frame();
  click("flyfloat");
  EXPECT_FALSE(state.ui.open_panel);
  ASSERT_TRUE(state.ui.docking);
  ASSERT_EQ(state.ui.floating.size(), 1u);
  EXPECT_EQ(state.ui.floating[0].first, "stroke");
  EXPECT_EQ(state.ui.floating[0].second, (UiPoint{1600 - 299 - 30, 150}));
  // The dock still shows the tab it showed (it went from Properties to
  // Layers, the flyout's panel having stood as its shown tab on the way).
  const std::optional<docking::DockLayout>& layout = state.ui.docking;
  ASSERT_TRUE(layout && layout->root);
  const docking::TabsNode* tabs = layout->root->as_tabs();
  ASSERT_TRUE(tabs);
  EXPECT_EQ(tabs->panels, (std::vector<docking::PanelId>{"properties", "pages", "layers"}));
  EXPECT_EQ(tabs->panels[tabs->active], "properties");
}

// With a docking layout the floating groups are drawn in the frame's place
// for floating windows: over the canvas drawn after the docked tree, moved
// by their grip into a place the layout keeps, closed by their "×" as
// window.panel.close closes them, and not drawn while the panels are hidden.
TEST_F(Hosts, ADocksFloatingGroupsStandOverTheCanvas) {
  request("window.panel.float", R"({"panel": "color", "x": 500, "y": 200})");
  ASSERT_TRUE(rect("dock.grip.color"));
  auto stored_rect = [&] {
    const std::optional<docking::DockLayout>& layout = state.ui.docking;
    EXPECT_TRUE(layout);
    return (layout && !layout->floating.empty()) ? layout->floating.front().rect : docking::FloatRect{};
  };
  const docking::FloatRect before = stored_rect();
  EXPECT_EQ(before.x, 500);
  EXPECT_EQ(before.y, 200);

  const auto grip = *rect("dock.grip.color");
  drag(ImVec2((grip.min.x + grip.max.x) / 2, (grip.min.y + grip.max.y) / 2), ImVec2(40, 30));
  const docking::FloatRect after = stored_rect();
  EXPECT_EQ(after.x, 540);
  EXPECT_EQ(after.y, 230);
  EXPECT_EQ(after.width, before.width);
  EXPECT_FALSE(canvas_pressed) << "the canvas under the window took the press";
  ASSERT_EQ(state.ui.floating.size(), 1u);
  EXPECT_EQ(state.ui.floating[0].second, (UiPoint{540, 230}));

  panels_hidden = true;
  frame();
  frame();
  EXPECT_FALSE(rect("dock.grip.color"));
  panels_hidden = false;
  frame();

  request("window.panel.close", R"({"panel": "color"})");
  const json::Value by_request = placed();
  request("window.panel.float", R"({"panel": "color", "x": 540, "y": 230})");
  click("dock.close.color");
  EXPECT_FALSE(canvas_pressed);
  EXPECT_EQ(placed(), by_request);
  EXPECT_TRUE(state.ui.floating.empty());
}

// With a docking layout the icon strip stays: every panel the layout does
// not show has its icon, a docked one only while the dock is collapsed, a
// floating one none, and a click shows the panel in the dock. The strip
// went with the first stored layout, leaving no icon at all.
TEST_F(Hosts, TheIconStripStaysWithADockingLayout) {
  auto icons = [&] {
    // Those of the last frame drawn.
    const auto rects = recent_widget_rects(window->widget_store());
    int last = 0;
    for (const auto& [name, r] : rects) last = std::max(last, r.frame);
    std::vector<std::string> out;
    for (const auto& [name, r] : rects)
      if (name.starts_with("icon_") && r.frame == last) out.push_back(name.substr(5));
    return out;
  };
  auto has = [&](std::string_view panel) {
    const std::vector<std::string> now = icons();
    return std::find(now.begin(), now.end(), panel) != now.end();
  };
  frame();
  EXPECT_EQ(icons().size(), 36u);
  request("window.panel.activate", R"({"panel": "glyphs"})");
  ASSERT_TRUE(state.ui.docking);
  EXPECT_EQ(icons().size(), 35u);
  EXPECT_FALSE(has("glyphs"));
  EXPECT_FALSE(has("properties"));
  EXPECT_TRUE(has("swatches"));
  // The docked layout keeps the width the dock column had, the strip the
  // icon column's.
  EXPECT_EQ(left.max.x, 1600 - kDockColumnWidth - kIconColumnWidth);
  request("window.panel.close", R"({"panel": "glyphs"})");
  EXPECT_TRUE(has("glyphs"));
  EXPECT_EQ(icons().size(), 36u);

  state.ui.dock_expanded = false;
  frame();
  frame();
  EXPECT_EQ(icons().size(), 39u);
  EXPECT_EQ(left.max.x, 1600 - kIconColumnWidth);
  state.ui.dock_expanded = true;
  request("window.panel.float", R"({"panel": "color", "x": 500, "y": 200})");
  EXPECT_FALSE(has("color"));

  // Clicked, an icon shows its panel and keeps its place, shown selected,
  // with every other icon where it was while the pointer rests on the
  // strip; once the pointer has left, the shown panel's icon goes.
  const auto links_before = rect("icon_links");
  ASSERT_TRUE(links_before);
  click("icon_swatches");
  const std::optional<docking::DockLayout>& layout = state.ui.docking;
  ASSERT_TRUE(layout);
  EXPECT_TRUE(docking::layout_contains_panel(*layout, "swatches"));
  EXPECT_TRUE(has("swatches"));
  ASSERT_TRUE(rect("icon_links"));
  EXPECT_EQ(rect("icon_links")->min.y, links_before->min.y);
  window->inject({uikit::mouse_move(700, 500)});
  for (int i = 0; i < 2; ++i) frame();
  EXPECT_FALSE(has("swatches"));
  const auto label = rect("icon_links");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->label, "Links");
}

TEST(PanelContent, UnknownIdsAndInfoDrawTheInformationPanel) {
  int drawn = 0;
  uikit::WindowOptions o;
  o.offscreen = true;
  auto w = uikit::Window::open(o);
  ASSERT_TRUE(w);
  AppState state = new_app_state(tools::make_engine(), {});
  docking::register_panel_body(state, "links", [&](AppState&, uikit::Window&, std::string_view) { ++drawn; });
  docking::register_panel_body(state, "info", [&](AppState&, uikit::Window&, std::string_view) { ++drawn; });
  (*w)->frame([&](uikit::Window& win) {
    ImGui::Begin("test");
    for (std::string_view id : {"links", "Links", "info", "", "nothing"}) docking::show_panel_content(state, win, id);
    ImGui::End();
  });
  EXPECT_EQ(drawn, 1);
  EXPECT_TRUE(docking::has_panel_body(state, "links"));
  EXPECT_FALSE(docking::has_panel_body(state, "Links"));
  EXPECT_FALSE(docking::has_panel_body(state, "info"));
  // What one state registered is not another's.
  const AppState other = new_app_state(tools::make_engine(), {});
  EXPECT_FALSE(docking::has_panel_body(other, "links"));
}

}  // namespace
}  // namespace qw::desktop::panels
