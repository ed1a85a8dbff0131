// The names widgets give assistive technology, as ui.inspect lists them
// ("widgetLabels"), over the whole interface drawn as the program draws it
// in a window without a display: chips, swatch rows, tabs, handles, faces.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/actions/control_requests.hpp"
#include "qw/desktop/app/application.hpp"
#include "qw/desktop/docking/panel_requests.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/frame_update.hpp"
#include "qw/desktop/shell/interface_drawing.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"
#include "whole_interface.hpp"

namespace qw::desktop {
namespace {

struct Interface : WholeInterface {
  using WholeInterface::WholeInterface;
  json::Value labels() { return inspect_interface(state, window.get())["widgetLabels"]; }
  // The document's name as its tab shows it: "Untitled-1" in the
  // interface's language.
  std::string display_name() {
    return shown_document_title(state.ui.language, engine::get_document_display_name(*engine::active_slot(state.engine)));
  }
};

struct Case {
  std::string_view widget;
  std::string label;
};

void expect_labels(Interface& ui, const std::vector<Case>& cases, std::string_view where) {
  const json::Value labels = ui.labels();
  for (const Case& c : cases) {
    const json::Value* found = labels.find(c.widget);
    ASSERT_TRUE(found && found->is_string()) << where << ": no label for " << c.widget;
    EXPECT_EQ(*found->as_string(), c.label) << where << ": " << c.widget;
  }
}

// The text as the interface shows it in `language` ("en": as it is).
std::string shown(std::string_view language, std::string_view english) {
  return std::string(translate_ui_text(language == "en" ? std::string_view() : language, english));
}

// Without a docking layout: the dock column's tabs, the chips ("Fill
// swatch", "Stroke swatch") and the built-in swatches are named in the
// interface's language; the swatches the user named by their names.
TEST(AccessibleLabels, ChipsTabsAndSwatchesWithoutALayout) {
  for (std::string_view language : {"en", "ar"}) {
    Interface ui(language);
    ui.run("frame.create", R"({"rect": [72, 72, 216, 216]})");
    ui.run("edit.selectAll", "{}");
    ui.state.ui.open_panel = "swatches";
    ui.frames();
    const bool english = language == "en";
    expect_labels(ui,
                  {{"fillchip", shown(language, "Fill swatch")},
                   {"strokechip", shown(language, "Stroke swatch")},
                   {"docktab_properties", shown(language, "Properties")},
                   {"docktab_pages", shown(language, "Pages")},
                   {"docktab_layers", shown(language, "Layers")},
                   {"icon_swatches", english ? "Swatches" : "\u0627\u0644\u0639\u064a\u0646\u0627\u062a"},
                   {"swatch_row:[Black]", shown(language, "[Black]")},
                   {"swatch_row:C=100 M=0 Y=0 K=0", "C=100 M=0 Y=0 K=0"},
                   {"doctab0", ui.display_name()}},
                  language);
    if (english)
      expect_labels(ui,
                    {{"docclose0", "Close " + ui.display_name()},
                     {"swatches_proxy", "Fill"},
                     {"swatch_new_group", "New Color Group"},
                     {"swatch_new", "New Swatch"},
                     {"swatch_delete", "Delete Swatch"}},
                    language);
    if (!english) {
      // The close button of a document tab is named in the interface's
      // language, the document's name after it.
      const json::Value labels = ui.labels();
      ASSERT_TRUE(labels.find("docclose0"));
      const std::string close = *labels["docclose0"].as_string();
      EXPECT_TRUE(close.ends_with(" " + ui.display_name())) << close;
      EXPECT_FALSE(close.starts_with("Close")) << close;
    }
  }
}

// The caret in text: every face is named for what it sets, never by the
// value it shows (the family face is Font Family, the family its value).
TEST(AccessibleLabels, TypeFacesOfTheTextSections) {
  Interface ui("en");
  ui.run("frame.create", R"({"rect": [72, 72, 400, 200], "content": "text", "text": "Type"})");
  auto values = [&] { return inspect_interface(ui.state, ui.window.get())["widgetValues"]; };
  ASSERT_TRUE(values().find("cfamily")) << "no family face drawn";
  const std::string family = *values()["cfamily"].as_string();
  EXPECT_FALSE(family.empty() || family == "\u2014") << family;
  expect_labels(ui, {{"cfamily", "Font Family"}, {"ckern", "Kerning"}, {"clanguage", "Language"}}, "text");
  // A family that is not installed reads as stored, as the face's value.
  ui.run("type.char", R"({"attrs": {"fontFamily": "Missing Family Sans"}})");
  ui.frames();
  expect_labels(ui, {{"cfamily", "Font Family"}}, "a family not installed");
  EXPECT_EQ(values()["cfamily"], json::Value("Missing Family Sans"));
}

// With a docking layout: tabs by their titles as shown, the floating
// window's close button and resize grip, the dock's edge and the split's
// divider by the main window's labels.
TEST(AccessibleLabels, TheDocksTabsAndHandles) {
  for (std::string_view language : {"en", "ar"}) {
    Interface ui(language);
    ui.run("window.panel.float", R"({"panel": "textWrap", "x": 400, "y": 140})");
    ui.run("window.panel.dock", R"({"panel": "pages", "anchor": "properties", "zone": "bottom"})");
    expect_labels(ui,
                  {{"dock.tab.textWrap", shown(language, "Text Wrap")},
                   {"dock.tab.properties", shown(language, "Properties")}},
                  language);
    if (language == "en")
      expect_labels(ui,
                    {{"dock.close.textWrap", "Close Panel"},
                     {"dock.resize.textWrap", "Resize panel window"},
                     {"dock.split.root", "Resize panels"},
                     {"dock.edge", "Resize panels"}},
                    language);
  }
}

}  // namespace
}  // namespace qw::desktop
