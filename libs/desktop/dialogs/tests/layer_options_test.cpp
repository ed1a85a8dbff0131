// Object Layer Options drawn and clicked in a window without a display:
// the check boxes edit the layers' visibility, and OK hides the layers
// switched off.
#include "dialog_driver.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::testing {
namespace {

// Supplies the one command the stubbed state knows, so an OK in these tests ends in an echo whose
// call can be read back with its parameters. The table is static because the function hands out a
// reference, which must outlive the call.
const std::vector<engine::CommandDescriptor>& rows() {
  static const std::vector<engine::CommandDescriptor> table = {
      {std::nullopt, "object.layerOptions", "Layer Options", {}, "{hidden}", always, echo},
  };
  return table;
}

struct LayerDriver {
  AppState state = dialog_stub_state(rows());
  std::unique_ptr<uikit::Window> window;
  LayerDriver() {
    auto w = uikit::Window::open_offscreen(900, 700);
    EXPECT_TRUE(w);
    if (w) window = std::move(*w);
  }
  void frames(int n = 3) {
    for (int i = 0; i < n; ++i) window->frame([&](uikit::Window& w) { show_dialog_window(state, w); });
  }
  bool shown(std::string_view name) { return find_widget_rect(window->widget_store(), name).has_value(); }
  // Clicks the widget last drawn under this name. Its rectangle comes from the window's widget
  // store, so frames() must have run since the dialog opened. The frames drawn after the injection
  // let the dialog take the click before the caller looks at its fields.
  void click(std::string_view name) {
    std::optional<WidgetRect> r = find_widget_rect(window->widget_store(), name);
    ASSERT_TRUE(r) << name;
    const float x = r->min.x + 6, y = (r->min.y + r->max.y) / 2;
    window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y), uikit::mouse_release(x, y)});
    frames();
  }
};

TEST(LayerOptionsBody, CheckBoxesEditVisibilityAndOkHidesThem) {
  LayerDriver d;
  // The three layers cover a full entry, one without "visible" and one with both values of the
  // wrong type. The missing flag counts as shown, since the first click on "Art" turns it to
  // false. The third layer still gets its row, and its "no" does not put it among the hidden ones.
  open_dialog(d.state, "layerOptions",
              parse(R"({"layers": [{"name": "  Text  ", "visible": true}, {"name": "Art"}, {"name": 3, "visible": "no"}]})"));
  d.frames();
  ASSERT_TRUE(d.shown("dialog_layer_2"));
  d.click("dialog_layer_1");
  EXPECT_SAME_JSON(d.state.dialog->fields["layers"][1], parse(R"({"name": "Art", "visible": false})"));
  // Two clicks bring the flag back to true, and the name keeps its outer spaces.
  d.click("dialog_layer_0");
  d.click("dialog_layer_0");
  EXPECT_SAME_JSON(d.state.dialog->fields["layers"][0], parse(R"({"name": "  Text  ", "visible": true})"));
  d.click("dialog_ok");
  ASSERT_EQ(command_calls(d.state).size(), 1u);
  EXPECT_SAME_JSON(command_calls(d.state)[0].second, parse(R"({"hidden": ["Art"]})"));
}

TEST(LayerOptionsBody, NoLayers) {
  LayerDriver d;
  open_dialog(d.state, "layerOptions", parse(R"({"layers": "none"})"));
  d.frames();
  EXPECT_FALSE(d.shown("dialog_layer_0"));
  // The text given for the layers has been replaced by an array, so code that walks the field
  // finds a list.
  EXPECT_TRUE(d.state.dialog->fields["layers"].is_array());
}

}  // namespace
}  // namespace qw::desktop::testing
