// The panels that end in a row of buttons under a list, floated in a
// window too low for the whole list, over the whole interface drawn as the
// program draws it: the list scrolls on its own and the buttons stay whole
// inside the window. They sat below the list's scrolled end, 0 points high
// until the panel was scrolled down.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qw/desktop/shell/widget_rects.hpp"
#include "whole_interface.hpp"

namespace qw::desktop {
namespace {

struct FooterCase {
  std::string panel;
  std::vector<std::string> buttons;
  std::function<void(WholeInterface&)> fill;  // makes the list longer than the window
};

void repeat(WholeInterface& ui, int n, const std::function<void(int)>& one) {
  for (int i = 1; i <= n; ++i) one(i);
  ui.frames();
}

TEST(PanelFooters, StayWholeUnderAListLongerThanTheWindow) {
  const std::vector<FooterCase> cases = {
      {"swatches",
       {"swatch_delete", "swatch_new", "swatch_new_group", "swatches_menu"},
       [](WholeInterface& ui) {
         repeat(ui, 12, [&](int i) {
           ui.run("swatch.create", json::Value::object({{"name", "Extra " + std::to_string(i)},
                                                        {"color", json::Value::object({{"c", i * 5}, {"m", 50},
                                                                                       {"y", 0}, {"k", 0}})}}));
         });
       }},
      {"layers",
       {"layers.delete", "layers.new"},
       [](WholeInterface& ui) { repeat(ui, 14, [&](int) { ui.run("layer.new", "{}"); }); }},
      {"pages", {"pages.delete", "pages.new"}, [](WholeInterface& ui) { ui.run("file.new", R"({"pages": 24})"); }},
      {"paragraphStyles",
       {"pstyles.new"},
       [](WholeInterface& ui) {
         repeat(ui, 16, [&](int i) {
           ui.run("style.paragraph.create", json::Value::object({{"name", "Body " + std::to_string(i)}}));
         });
       }},
      {"characterStyles",
       {"cstyles.new"},
       [](WholeInterface& ui) {
         repeat(ui, 16, [&](int i) {
           ui.run("style.character.create", json::Value::object({{"name", "Emphasis " + std::to_string(i)}}));
         });
       }},
  };
  for (const FooterCase& c : cases) {
    WholeInterface ui;
    c.fill(ui);
    ui.run("window.panel.float",
           json::Value::object({{"panel", c.panel}, {"x", 400}, {"y", 140}, {"width", 280}, {"height", 300}}));
    ui.frames(4);
    const std::optional<WidgetRect> body = find_widget_rect(ui.window->widget_store(), "dock.body." + c.panel);
    ASSERT_TRUE(body) << c.panel << ": not floated";
    for (const std::string& name : c.buttons) {
      const std::optional<WidgetRect> button = find_widget_rect(ui.window->widget_store(), name);
      ASSERT_TRUE(button) << c.panel << ": no " << name;
      EXPECT_FLOAT_EQ(button->max.y - button->min.y, 20) << c.panel << ": " << name << " is cut";
      EXPECT_GE(button->min.y, body->min.y) << c.panel << ": " << name;
      EXPECT_LE(button->max.y, body->max.y) << c.panel << ": " << name << " stands below the window";
    }
  }
}

}  // namespace
}  // namespace qw::desktop
