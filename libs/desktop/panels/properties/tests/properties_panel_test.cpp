// The Properties panel: its title for what is selected, the transform
// fields at each reference point, and the commands typed values send, in a
// window without a display and through the recording command path.
#include <gtest/gtest.h>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/properties/effects_panel.hpp"
#include "qw/desktop/panels/properties/properties_panel.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::properties {
namespace {

using json::Value;

Value run(AppState& state, std::string_view id, Value params) {
  auto r = run_command_from_gui(state, id, std::move(params));
  EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error());
  return r ? *r : Value();
}

std::uint64_t frame_at(AppState& state, double x0, double y0, double x1, double y1, const char* content = nullptr,
                       const char* shape = nullptr) {
  Value params = Value::object({{"rect", Value::array({x0, y0, x1, y1})}});
  if (content) params.set("content", content);
  if (shape) params.set("shape", shape);
  return run(state, "frame.create", std::move(params))["id"].get_u64().value_or(0);
}

void select(AppState& state, std::initializer_list<std::uint64_t> ids) {
  json::Array a;
  for (std::uint64_t id : ids) a.emplace_back(id);
  run(state, "selection.set", Value::object({{"ids", Value(std::move(a))}}));
}

TEST(PropertiesPanel, TitleFollowsWhatIsSelected) {
  AppState state = new_app_state(tools::make_engine(), {});
  EXPECT_EQ(properties_title(state), (PanelTitle{PanelMode::no_document, "No document open"}));
  run(state, "file.new", Value::empty_object());
  EXPECT_EQ(properties_title(state), (PanelTitle{PanelMode::document, "No Selection"}));

  const std::uint64_t a = frame_at(state, 0, 0, 50, 50);
  const std::uint64_t b = frame_at(state, 60, 0, 100, 50, nullptr, "ellipse");
  const std::uint64_t c = frame_at(state, 0, 60, 50, 100, "text");
  struct Case {
    std::initializer_list<std::uint64_t> ids;
    const char* title;
  };
  const Case cases[] = {{{a}, "Rectangle"}, {{b}, "Ellipse"}, {{c}, "Text Frame"}, {{a, b}, "Multiple Objects"}};
  for (const Case& k : cases) {
    select(state, k.ids);
    EXPECT_EQ(properties_title(state).title, k.title);
  }
  run(state, "object.group", Value::empty_object());
  EXPECT_EQ(properties_title(state).title, "Group");
  // A selected id that names nothing shows the document.
  engine::active_slot(state.engine)->selection.items = {987654};
  EXPECT_EQ(properties_title(state).mode, PanelMode::document);
  // A text insertion point wins over selected objects.
  select(state, {c});
  run(state, "text.placeCaret", Value::object({{"frame", c}, {"point", Value::array({10, 70})}}));
  engine::active_slot(state.engine)->selection.items = {a};
  EXPECT_EQ(properties_title(state), (PanelTitle{PanelMode::text, "Characters"}));
}

TEST(PropertiesPanel, TransformFieldsAtEachReferencePoint) {
  const Bounds b{10, 20, 110, 70};
  struct Case {
    std::uint8_t ref;
    double x, y;
  };
  const Case cases[] = {{0, 10, 20}, {4, 60, 45}, {8, 110, 70}, {2, 110, 20}, {6, 10, 70}, {200, 110, 70}};
  for (const Case& c : cases) {
    const std::array<double, 4> v = transform_field_values(b, c.ref);
    EXPECT_DOUBLE_EQ(v[0], c.x) << int(c.ref);
    EXPECT_DOUBLE_EQ(v[1], c.y) << int(c.ref);
    EXPECT_DOUBLE_EQ(v[2], 100);
    EXPECT_DOUBLE_EQ(v[3], 50);
  }
}

TEST(PropertiesPanel, SizeParamsKeepProportionsWhenLinked) {
  struct Case {
    int field;
    double value;
    bool linked;
    double w, h;
    const char* params;
  };
  const Case cases[] = {
      {2, 200, true, 100, 50, R"({"width": 200.0, "height": 100.0, "ref": 4})"},
      {2, 200, false, 100, 50, R"({"width": 200.0, "ref": 4})"},
      {3, 25, true, 100, 50, R"({"height": 25.0, "width": 50.0, "ref": 4})"},
      // A zero width cannot scale the other side.
      {2, 30, true, 0, 50, R"({"width": 30.0, "ref": 4})"},
      {0, 5, true, 100, 50, R"({"x": 5.0, "ref": 4})"},
      {1, std::numeric_limits<double>::infinity(), false, 100, 50, R"({"y": null, "ref": 4})"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(transform_size_params(c.field, c.value, c.linked, c.w, c.h, 4), *json::parse(c.params)) << c.params;
}

TEST(EffectsPanel, TypedOpacityIsHeldToTheRange) {
  struct Case {
    double typed, sent;
  };
  const Case cases[] = {{150, 1}, {-20, 0}, {35, 0.35}, {100, 1}};
  for (const Case& c : cases) EXPECT_EQ(opacity_params(c.typed), Value::object({{"opacity", c.sent}})) << c.typed;
  EXPECT_EQ(effects_summary_text("", doc::BlendMode::kNormal, 1.0), "Normal 100%");
  EXPECT_EQ(effects_summary_text("", doc::BlendMode::kMultiply, 0.355), "Multiply 36%");
}

void properties_body(AppState& state, uikit::Window& window) { show_properties_panel(state, window); }
void effects_body(AppState& state, uikit::Window& window) { show_effects_panel(state, window); }

// A panel in the shared window of the panel tests, with a document open.
struct PanelInWindow : testing::PanelWindow {
  explicit PanelInWindow(testing::PanelDriver::Body body) : testing::PanelWindow(std::move(body), 400, 1000) {
    run("file.new", R"({"width": 612, "height": 792})");
  }
};

TEST(PanelInWindow, LinkedWidthScalesTheFrame) {
  PanelInWindow p(properties_body);
  const std::uint64_t id = frame_at(p.state, 72, 72, 172, 122);
  select(p.state, {id});
  p.state.ui.ref_point = 0;
  ASSERT_TRUE(p.widget("properties_title:Rectangle"));
  p.click("constrain_wh");
  (void)p.sent();
  p.driver.retype("width", "200pt");
  const std::vector<CommandCallRecord> sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "transform.set");
  EXPECT_EQ(sent[0].params, Value::object({{"width", 200.0}, {"height", 100.0}, {"ref", 0u}}));
  const engine::DocumentSlot* slot = engine::active_slot(p.state.engine);
  auto item = doc::item_by_id(*slot->document, ItemId{id});
  ASSERT_TRUE(item);
  const Box box = doc::item_bounds(**item);
  EXPECT_NEAR(box.x1 - box.x0, 200, 1e-6);
  EXPECT_NEAR(box.y1 - box.y0, 100, 1e-6);
}

TEST(PanelInWindow, DocumentSectionSendsThePageCount) {
  PanelInWindow p(properties_body);
  p.run("layout.pages.insert", Value::object({{"count", 9u}}));
  ASSERT_TRUE(p.widget("properties_title:No Selection"));
  (void)p.sent();
  p.driver.retype("pagecount", "7");
  const std::vector<CommandCallRecord> sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "layout.pages.delete");
  EXPECT_EQ(sent[0].params, *json::parse(R"({"pages": [7, 8, 9]})"));
  EXPECT_EQ(doc::total_pages(*engine::active_slot(p.state.engine)->document), 7u);
}

// The Rulers & Grids and Guides rows: the toggles follow the 100-point
// label cell after 4 points, 14 points apart; a click turns its view on.
TEST(PanelInWindow, ViewToggleRowsFollowTheirLabels) {
  PanelInWindow p(properties_body);
  ASSERT_TRUE(p.widget("properties_title:No Selection"));
  for (const auto& row : {std::array<const char*, 3>{"grid_document", "grid_baseline", "show_rulers"},
                          std::array<const char*, 3>{"guides_smart", "guides_lock", "guides_show"}}) {
    const WidgetRect first = *p.widget(row[0]), second = *p.widget(row[1]), third = *p.widget(row[2]);
    EXPECT_EQ(second.min.x - first.max.x, 14) << row[0];
    EXPECT_EQ(third.min.x - second.max.x, 14) << row[0];
    EXPECT_EQ(first.min.x - p.widget("properties_title:No Selection")->min.x, 104) << row[0];
  }
}

TEST(PanelInWindow, EffectsOpacityAndGroupToggles) {
  PanelInWindow p(effects_body);
  const std::uint64_t id = frame_at(p.state, 0, 0, 50, 50);
  p.driver.frames();
  select(p.state, {id});
  p.driver.frames();
  (void)p.sent();
  p.driver.retype("eop", "150");
  const std::vector<CommandCallRecord> sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, Value::object({{"opacity", 1.0}}));
  // A frame is no group: its group boxes send nothing.
  p.click("isolate_blending");
  EXPECT_TRUE(p.sent().empty());
}

// The blend list shows the modes grouped as users look for them and sends
// the mode's name with the opacity unchanged.
TEST(PanelInWindow, BlendModeListOrderAndWhatAChoiceSends) {
  std::vector<std::string_view> shown;
  for (const BlendModeName& b : blend_mode_names()) shown.push_back(b.shown);
  EXPECT_EQ(shown, (std::vector<std::string_view>{"Normal", "Multiply", "Screen", "Overlay", "Soft Light",
                                                  "Hard Light", "Color Dodge", "Color Burn", "Darken", "Lighten",
                                                  "Difference", "Exclusion", "Hue", "Saturation", "Color",
                                                  "Luminosity"}));
  PanelInWindow p(effects_body);
  const std::uint64_t id = frame_at(p.state, 0, 0, 50, 50);
  select(p.state, {id});
  p.run("object.opacity", R"({"opacity": 0.5, "blend": "Screen"})");
  p.driver.frames();
  (void)p.sent();
  ASSERT_TRUE(p.click("blend"));
  ASSERT_TRUE(p.click("blend:1"));
  const std::vector<CommandCallRecord> sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, *json::parse(R"({"opacity": 0.5, "blend": "Multiply"})"));
  const doc::Item& item = **doc::item_by_id(*engine::active_slot(p.state.engine)->document, ItemId{id});
  EXPECT_EQ(item.blend, doc::BlendMode::kMultiply);
}

// A shadow that follows the global light shows the document's angle and
// changes it; every shadow edit carries "on", and the values read with
// their own decimals.
TEST(PanelInWindow, DropShadowFieldsAndTheGlobalLight) {
  PanelInWindow p(effects_body);
  const std::uint64_t id = frame_at(p.state, 0, 0, 50, 50);
  select(p.state, {id});
  p.run("object.dropShadow", R"({"on": true, "angle": 45, "distance": 7.26, "opacity": 0.75})");
  p.run("object.globalLight", R"({"angle": 30})");
  p.driver.frames();
  (void)p.sent();
  EXPECT_EQ(p.widget("dsa")->value, std::optional<std::string>("45\u00B0"));
  EXPECT_EQ(p.widget("dsd")->value, std::optional<std::string>("7.3 pt"));
  EXPECT_EQ(p.widget("dso")->value, std::optional<std::string>("75%"));
  p.driver.retype("dsd", "9");
  std::vector<CommandCallRecord> sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "object.dropShadow");
  EXPECT_EQ(sent[0].params, Value::object({{"on", true}, {"distance", 9.0}}));

  ASSERT_TRUE(p.click("ds_global"));
  sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, Value::object({{"on", true}, {"globalLight", true}}));
  p.driver.frames();
  EXPECT_EQ(p.widget("dsa")->value, std::optional<std::string>("30\u00B0"));
  p.driver.retype("dsa", "60");
  sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "object.globalLight");
  EXPECT_EQ(sent[0].params, Value::object({{"angle", 60.0}}));
  EXPECT_DOUBLE_EQ(engine::active_slot(p.state.engine)->document->settings.global_light, 60);
  ASSERT_TRUE(p.click("ds_global"));
  sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, Value::object({{"on", true}, {"globalLight", false}}));
}

// The panel docked in a narrow column (a split of the dock 152 points wide,
// its body 136): the Transform, Appearance, Align, Text Wrap, Document,
// Margins, Page, view and list rows wrap or narrow so that every control
// stays inside the panel and none covers another, where they ran past its
// edge (W and H, the stroke weight, the align buttons, the page count…);
// and so in the panel column of a layout without a dock (235 wide, its
// body 219), where the size link was cut by 3 points. A wide panel keeps
// its two columns. The flex rows still narrow only down to a 182-point
// block.
TEST(PropertiesNarrow, EveryControlStaysInsideAndNoneCoversAnother) {
  enum class Mode { object, document, text };
  for (const int width : {152, 235}) {
    for (const Mode mode : {Mode::object, Mode::document, Mode::text}) {
      testing::PanelWindow p(properties_body, width, 1400);
      p.run("file.new", R"({"width": 612, "height": 792})");
      if (mode == Mode::object)
        select(p.state, {frame_at(p.state, 72, 72, 172, 122)});
      else if (mode == Mode::text)
        p.text_document("Hello");
      p.driver.frames(4);
      const float left = ImGui::GetStyle().WindowPadding.x, right = static_cast<float>(width) - left;
      std::vector<std::pair<std::string, WidgetRect>> controls;
      for (const auto& [name, r] : recent_widget_rects(p.window->widget_store())) {
        if (name.starts_with("flex_") || r.max.x <= r.min.x) continue;
        EXPECT_GE(r.min.x, left - 0.5f) << width << ": " << name;
        EXPECT_LE(r.max.x, right + 0.5f) << width << ": " << name << " runs past the panel's edge";
        // The title and section rows span the panel; the controls are smaller.
        if (r.max.x - r.min.x < 100 && !name.starts_with("properties_title")) controls.emplace_back(name, r);
      }
      ASSERT_GT(controls.size(), 10u);
      for (std::size_t a = 0; a < controls.size(); ++a)
        for (std::size_t b = a + 1; b < controls.size(); ++b) {
          const WidgetRect &r = controls[a].second, &q = controls[b].second;
          const bool apart = r.max.x <= q.min.x + 0.5f || q.max.x <= r.min.x + 0.5f || r.max.y <= q.min.y + 0.5f ||
                             q.max.y <= r.min.y + 0.5f;
          EXPECT_TRUE(apart) << width << ": " << controls[a].first << " and " << controls[b].first << " cover each other";
        }
    }
  }
  // Wide, W and H stand beside X and Y.
  testing::PanelWindow wide(properties_body, 400, 1400);
  wide.run("file.new", R"({"width": 612, "height": 792})");
  select(wide.state, {frame_at(wide.state, 72, 72, 172, 122)});
  const std::optional<WidgetRect> x = wide.widget("x"), w = wide.widget("width");
  ASSERT_TRUE(x && w);
  EXPECT_FLOAT_EQ(x->min.y, w->min.y);
  EXPECT_GT(w->min.x, x->max.x);
}

}  // namespace
}  // namespace qw::desktop::properties
