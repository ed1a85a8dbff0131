/*
 * Sends panel requests by name, as the interface does, and checks the reply or error text together
 * with the application state left behind. A request starts from the stored layout, or from a
 * default one if none is stored, and a success stores the result. Beside the layout, the tests
 * follow the focused panel, the panel to reveal and the remembered places of closed panels.
 * Requests within a test build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include "docking_test_support.hpp"
#include "qw/desktop/docking/panel_requests.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop::docking {
namespace {

using namespace testing;

// State with the panel requests installed and no layout stored yet, which is where the tests that
// send requests begin.
AppState fresh_state() {
  AppState s = new_app_state(tools::make_engine(), {});
  install_panel_requests(s);
  return s;
}

// The request's error text, or "" when it succeeded.
std::string run(AppState& s, std::string_view id, std::string_view params) {
  auto r = run_command_from_gui(s, id, parse(params));
  return r ? std::string() : r.error();
}

// The word none cannot be mistaken for a layout's text, so a missing layout fails a comparison
// clearly.
std::string stored(const AppState& s) { return s.ui.docking ? text_of(*s.ui.docking) : "none"; }

const std::string kDefault = tabs(R"("properties","pages","layers")");

TEST(PanelRegistry, LookupAndDefaults) {
  // A name matches a panel's id or its title, ignoring case and blanks around it, the no-break
  // space included. Blanks inside count: ConditionalText matches neither the title Conditional
  // Text nor the id conditions.
  const struct {
    const char* text;
    std::optional<std::string_view> id;
  } lookups[] = {{"Text Wrap", "textWrap"},       {" textwrap ", "textWrap"}, {"TEXTWRAP", "textWrap"},
                 {"Conditional Text", "conditions"}, {"conditions ", "conditions"}, {"ConditionalText", std::nullopt},
                 {"", std::nullopt},              {"\xc2\xa0pages", "pages"},   {"Flex Rodove", "flexLayout"}};
  for (const auto& c : lookups) EXPECT_EQ(panel_kind_from_id(c.text), c.id) << c.text;
  // The exact count has to be changed along with the registry.
  EXPECT_EQ(panel_registry().size(), 39u);
  EXPECT_EQ(panel_display_title("", "states"), "Object States");
  EXPECT_EQ(panel_display_title("", "custom"), "custom");

  // Ids inside a layout must be exact. The loose matching above is for names given in requests, so
  // Pages is refused here.
  EXPECT_FALSE(layout_is_valid(layout(docked(tabs(R"("Pages")")))));
  EXPECT_TRUE(layout_is_valid(layout(docked(tabs(R"("pages")")))));

  UiState ui;
  ui.dock_tab = "layers";
  ui.open_panel = "swatches";
  // color becomes a floating group at its point with a size of 280 by 360. nonesuch is dropped as
  // unregistered and pages because it is already docked. The open panel swatches is added as the
  // fourth tab and shown in place of layers.
  ui.floating = {{"color", {30, 40}}, {"nonesuch", {0, 0}}, {"pages", {5, 5}}};
  EXPECT_EQ(text_of(build_default_layout(ui)),
            normal(docked(tabs(R"("properties","pages","layers","swatches")", 3), group(R"("color")", 0, "[30,40,280,360]"))));
  EXPECT_EQ(first_other_panel(layout(docked(tabs(R"("pages")"))), "pages"), std::nullopt);
}

TEST(PanelRequests, FloatReadsItsCoordinates) {
  AppState s = fresh_state();
  auto r = run_command_from_gui(s, "window.panel.float", parse(R"({"panel":"Text Wrap"})"));
  ASSERT_TRUE(r) << r.error();
  // The reply carries the registered id, not the title that was sent.
  EXPECT_EQ((*r)["panel"], json::Value("textWrap"));
  // A panel off the dock floats in a group of its own, and the dock keeps
  // its shown tab (opened in the dock on the way, it left Layers shown).
  EXPECT_EQ(stored(s), normal(docked(tabs(R"("properties","pages","layers")", 0),
                                     group(R"("textWrap")", 0, "[400,140,300,400]"))));
  EXPECT_EQ(text_of((*r)["floating"]), R"([["textWrap",[400.0,140.0]]])");
  EXPECT_EQ(s.focused_panel, "textWrap");

  // A null is refused like any other value that is not a number; it does not stand for a left-out
  // x. 2000000 is too large, while -1000000 below is still accepted.
  for (const char* x : {"2000000", "\"a\"", "null"})
    EXPECT_EQ(run(s, "window.floatPanel", std::string(R"({"panel":"info","x":)") + x + "}"),
              "x must be a finite coordinate")
        << x;
  EXPECT_EQ(run(s, "window.panel.float", R"({"panel":"info","width":1e7})"), "width must be a finite coordinate");
  EXPECT_EQ(run(s, "window.panel.float", R"({"panel":"info","x":-1000000})"), "");
}

TEST(PanelRequests, DockMoveAndClose) {
  AppState s = fresh_state();
  EXPECT_EQ(run(s, "window.panel.dock", R"({"panel":"layers","anchor":"pages","zone":"Left"})"),
            "zone must be tab, center, left, right, top or bottom");
  // A refused zone leaves the state without a layout. Zone names are matched exactly: Left fails
  // here and left works in the next request.
  EXPECT_FALSE(s.ui.docking) << "a failed request stores no layout";
  EXPECT_EQ(run(s, "window.panel.dock", R"({"panel":"layers","anchor":"pages","zone":"left"})"), "");
  EXPECT_EQ(stored(s), normal(docked(hsplit(tabs(R"("layers")"), tabs(R"("properties","pages")", 1)))));
  // onto names the destination just as anchor does. With before given the zone is not looked at,
  // so bad raises no error.
  EXPECT_EQ(run(s, "window.panel.dock", R"({"panel":"layers","onto":"pages","before":"properties","zone":"bad"})"), "");
  EXPECT_EQ(stored(s), normal(docked(tabs(R"("layers","properties","pages")", 0))));

  EXPECT_EQ(run(s, "window.panel.move", R"({"panel":"layers"})"), "move requires a destination panel");
  EXPECT_EQ(run(s, "window.panel.move", R"({"panel":"layers","anchor":"nowhere"})"),
            "anchor must name a registered panel");
  EXPECT_EQ(run(s, "window.panel.move", R"({"panel":"layers","anchor":"pages","before":7})"), "before must name a panel");
  EXPECT_EQ(run(s, "window.panel.move", R"({"panel":"layers","anchor":"pages","zone":1})"), "zone must be a string");
  // A name that matches no panel and a registered panel that is not in the layout give different
  // errors.
  EXPECT_EQ(run(s, "window.panel.close", R"({"panel":"nowhere"})"), "panel must name a registered panel");
  EXPECT_EQ(run(s, "window.panel.close", R"({"panel":"info"})"), "source panel is not present in the docking layout");

  // Floated out and docked back: where it stood, and shown.
  const std::string before = normal(docked(tabs(R"("layers","properties","pages")", 1)));
  // The dock request names no destination, so the panel goes back to its remembered place, index
  // 1, and is shown.
  EXPECT_EQ(run(s, "window.panel.float", R"({"panel":"properties"})"), "");
  EXPECT_EQ(run(s, "window.panel.dock", R"({"panel":"properties"})"), "");
  EXPECT_EQ(stored(s), before);
  // Closed and activated: where it stood, and no longer remembered.
  EXPECT_EQ(run(s, "window.panel.close", R"({"panel":"layers"})"), "");
  // Closing stores the panel's place here and clears the focus; activating takes the place out
  // again once the panel is back.
  EXPECT_TRUE(s.ui.docking_hidden.contains("layers"));
  EXPECT_EQ(s.focused_panel, std::nullopt);
  EXPECT_EQ(run(s, "window.panel.activate", R"({"panel":"Layers"})"), "");
  EXPECT_EQ(stored(s), normal(docked(tabs(R"("layers","properties","pages")", 0))));
  EXPECT_FALSE(s.ui.docking_hidden.contains("layers"));
}

TEST(PanelRequests, WhichRequestsNeedALayout) {
  AppState s = fresh_state();
  // These have to come before the activate request. While no layout is stored the handler does not
  // take them on, but activate makes one from the default and stores it.
  EXPECT_FALSE(handle_panel_action(s, "window.panel", parse(R"({"panel":"pages"})")));
  EXPECT_FALSE(handle_panel_action(s, "app.tablePanel", parse("{}")));
  EXPECT_FALSE(handle_panel_action(s, "window.panels", parse("{}")));
  EXPECT_EQ(run(s, "window.panel.activate", R"({"panel":"pages"})"), "");
  EXPECT_EQ(stored(s), normal(docked(tabs(R"("properties","pages","layers")", 1))));
  // With a layout stored this request works as a switch: the first call opens the table panel and
  // the second closes it.
  EXPECT_EQ(run(s, "app.tablePanel", "{}"), "");
  EXPECT_TRUE(layout_contains_panel(layout(stored(s)), "table"));
  EXPECT_EQ(run(s, "app.tablePanel", "{}"), "");
  EXPECT_FALSE(layout_contains_panel(layout(stored(s)), "table"));

  // The reader does not check ids, so a layout with an unregistered one can be stored. The request
  // then refuses it instead of working on it.
  s.ui.docking = layout_from_value(parse(docked(tabs(R"("Pages")")))).value();
  EXPECT_EQ(run(s, "window.panel", R"({"panel":"pages"})"), "saved panel layout is invalid; reset the workspace first");
}

TEST(PanelRequests, LayoutActions) {
  AppState s = fresh_state();
  EXPECT_EQ(run(s, "window.panel.layout", "{}"), "action is required");
  EXPECT_EQ(run(s, "window.panel.layout", R"({"action":3})"), "invalid type: integer `3`, expected string or map");
  // Ids in a raw action must be exact, unlike those of window.panel.close, which recognises Layers
  // further down.
  EXPECT_EQ(run(s, "window.panel.layout", R"({"action":{"Close":{"panel":"Layers"}}})"),
            "docking action contains an unknown panel or an excessive split path");
  // One step is in the text from the start, so the loops bring the paths to 65 and 64 steps. 65
  // fails the check made on the action itself; 64 passes it and is turned down later with the
  // layout's own limit error.
  std::string path65 = "[false", path64 = "[false";
  for (int i = 1; i < 65; ++i) path65 += ",false";
  for (int i = 1; i < 64; ++i) path64 += ",false";
  EXPECT_EQ(run(s, "window.panel.layout", R"({"action":{"ResizeSplit":{"path":)" + path65 + R"(],"size":{"Ratio":0.5}}}})"),
            "docking action contains an unknown panel or an excessive split path");
  EXPECT_EQ(run(s, "window.panel.layout", R"({"action":{"ResizeSplit":{"path":)" + path64 + R"(],"size":{"Ratio":0.5}}}})"),
            "docking layout exceeds its size or depth limit");

  // Set by hand to show that a failed action leaves the focus alone.
  s.focused_panel = "pages";
  EXPECT_EQ(run(s, "window.panel.layout", R"({"action":{"Move":{"panel":"pages","anchor":"pages","placement":{"Tab":{}}}}})"),
            "docking destination does not support this placement");
  EXPECT_EQ(s.focused_panel, "pages");
  auto r = run_command_from_gui(s, "window.panel.layout", parse(R"({"action":{"Close":{"panel":"layers"}}})"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(text_of(*r), R"({"layout":)" + normal(docked(tabs(R"("properties","pages")"))) + "}");
  EXPECT_TRUE(s.ui.docking_hidden.contains("layers"));
  EXPECT_EQ(run(s, "window.panel.close", R"({"panel":"Layers"})"), "source panel is not present in the docking layout");
  EXPECT_EQ(run(s, "window.panel.layout", R"({"action":{"Open":{"panel":"layers","anchor":"pages"}}})"), "");
  EXPECT_EQ(s.reveal_panel, "layers");
}

TEST(PanelRequests, ParameterReaders) {
  // An array has no field x, so the given default of 7 comes back.
  EXPECT_EQ(read_coordinate(parse("[]"), "x", 7).value(), 7.0f);
}

}  // namespace
}  // namespace qw::desktop::docking
