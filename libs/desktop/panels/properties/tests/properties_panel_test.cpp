// The Properties panel: its title for what is selected, the transform
// fields at each reference point, and the commands typed values send, in a
// window without a display and through the recording command path.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/properties/effects_panel.hpp"
#include "qw/desktop/panels/properties/flex_section.hpp"
#include "qw/desktop/panels/properties/properties_panel.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/untranslated_texts.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/widget_rects.hpp"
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

// Every title the panel can show has its translation in each language of
// the menu, or is listed as reading the same there: in Arabic "Image",
// "Multiple Objects" and "Path" stood in English, as the walks select a
// text frame only.
TEST(PropertiesPanel, EveryTitleIsTranslated) {
  for (const InterfaceLanguage& language : interface_languages()) {
    if (language.code.empty()) continue;
    for (const char* title : {"No document open", "No Selection", "Multiple Objects", "Line", "Image", "Ellipse",
                              "Polygon", "Rectangle", "Text Frame", "Path", "Characters"})
      EXPECT_TRUE(translate_ui_text(language.code, title) != title || reads_the_same(language.code, title))
          << title << " in " << language.code;
  }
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

// The family face of the Character section: a search icon and a small
// chevron at its leading edge, the family's name from 30 points in, and the
// dropdowns' own divider and chevron at its far end.
TEST(PanelInWindow, TheFamilyFaceLeadsWithASearchIconAndAChevron) {
  PanelInWindow p(properties_body);
  p.text_document("Hello");
  p.driver.frames(3);
  const std::optional<WidgetRect> face = p.widget("cfamily");
  ASSERT_TRUE(face && face->value);
  EXPECT_FLOAT_EQ(face->max.y - face->min.y, 21);
  auto image = p.window->screenshot(1);
  ASSERT_TRUE(image) << image.error().message;
  auto inked = [&](float x0, float y0, float x1, float y1) {
    const std::uint8_t* ground = &image->rgba[(static_cast<std::size_t>(face->min.y + 1) * image->width +
                                               static_cast<std::size_t>(face->min.x + 1)) * 4];
    int n = 0;
    for (float y = face->min.y + y0; y < face->min.y + y1; ++y)
      for (float x = face->min.x + x0; x < face->min.x + x1; ++x) {
        const std::uint8_t* at =
            &image->rgba[(static_cast<std::size_t>(y) * image->width + static_cast<std::size_t>(x)) * 4];
        n += std::abs(at[0] - ground[0]) > 60;
      }
    return n;
  };
  EXPECT_GE(inked(3, 3, 17, 17), 6) << "no search icon";
  EXPECT_GE(inked(18, 8, 27, 13), 4) << "no chevron before the name";
  EXPECT_EQ(inked(27, 2, 30, 19), 0) << "the name starts 30 points in";
  EXPECT_GE(inked(30, 4, face->max.x - face->min.x - 20, 17), 10) << "no family name";
}

// Import File and Insert Page split the section's width in two halves 10
// apart, the width the full-width buttons above them take.
TEST(PanelInWindow, TheDocumentsQuickActionsAreTwoHalves) {
  PanelInWindow p(properties_body);
  ASSERT_TRUE(p.widget("properties_title:No Selection"));
  const std::optional<WidgetRect> whole = p.widget("adjust_layout"), import = p.widget("import_file"),
                                  insert = p.widget("insert_page");
  ASSERT_TRUE(whole && import && insert);
  EXPECT_FLOAT_EQ(import->max.x - import->min.x, insert->max.x - insert->min.x);
  EXPECT_FLOAT_EQ(insert->min.x - import->max.x, 10);
  EXPECT_FLOAT_EQ(import->min.x, whole->min.x);
  EXPECT_FLOAT_EQ(insert->max.x, whole->max.x);
}

// The document section's spaces between its rows, measured between the
// widgets' rectangles: 3 points from the size row to the W and H block, 6
// from the margin block (47 high from its first field's top) to Adjust
// Rodove, 3 from the page row to Edit Page.
TEST(PanelInWindow, TheDocumentSectionsRowsStandTheirSpacesApart) {
  PanelInWindow p(properties_body);
  ASSERT_TRUE(p.widget("properties_title:No Selection"));
  auto top = [&](const char* name) { return p.widget(name).value_or(WidgetRect{}).min.y; };
  auto bottom = [&](const char* name) { return p.widget(name).value_or(WidgetRect{}).max.y; };
  EXPECT_FLOAT_EQ(top("width") - bottom("page_size"), 3) << "the size row to W";
  EXPECT_FLOAT_EQ(top("adjust_layout") - (top("Top") + 47), 6) << "the margins to Adjust Rodove";
  EXPECT_FLOAT_EQ(top("edit_page") - bottom("page_pick"), 3) << "the page row to Edit Page";
}

// The transparency group boxes of a plain frame are greyed out as well as
// inert: drawn fainter than the usable Drop Shadow box.
TEST(PanelInWindow, TheEffectsGroupBoxesOfAFrameAreGreyedOut) {
  PanelInWindow p(effects_body);
  select(p.state, {frame_at(p.state, 72, 72, 172, 122)});
  p.driver.frames(3);
  auto image = p.window->screenshot(1);
  ASSERT_TRUE(image) << image.error().message;
  auto contrast = [&](std::string_view name) {
    const std::optional<WidgetRect> r = p.widget(name);
    EXPECT_TRUE(r) << name;
    if (!r) return 0;
    auto at = [&](float x, float y) {
      return &image->rgba[(static_cast<std::size_t>(y) * image->width + static_cast<std::size_t>(x)) * 4];
    };
    const int ground = at(r->max.x + 2, r->min.y + 1)[0];
    int most = 0;
    for (float y = r->min.y; y < r->max.y; ++y)
      for (float x = r->min.x; x < r->max.x; ++x) most = std::max(most, std::abs(at(x, y)[0] - ground));
    return most;
  };
  const int usable = contrast("drop_shadow"), isolate = contrast("isolate_blending"),
            knockout = contrast("knockout_group");
  EXPECT_GT(usable, 60);
  EXPECT_LT(isolate, usable * 3 / 4);
  EXPECT_LT(knockout, usable * 3 / 4);
  (void)p.sent();
  ASSERT_TRUE(p.click("isolate_blending"));
  EXPECT_TRUE(p.sent().empty()) << "inert";
}

// A section's "more" row ends in three dots, the last 26 points of a row
// 14 high: after Transform, after Text Wrap, and the Character and
// Paragraph sections' (it drew the outlined square of an icon that does not
// exist). Each is the button "more:" and its row's top edge, whatever the
// section.
TEST(PanelInWindow, MoreRowsEndInThreeDots) {
  PanelInWindow p(properties_body);
  select(p.state, {frame_at(p.state, 72, 72, 172, 122)});
  p.driver.frames(3);
  // The "more" buttons drawn, top to bottom.
  auto more_rows = [&] {
    std::vector<std::pair<std::string, WidgetRect>> rows;
    for (const auto& [name, r] : uikit::recent_widget_rects(p.window->widget_store()))
      if (name.find("more:") != std::string::npos) rows.emplace_back(name, r);
    std::ranges::sort(rows, {}, [](const auto& row) { return row.second.min.y; });
    return rows;
  };
  auto dots = [&](const std::string& name, const WidgetRect& r) {
    EXPECT_TRUE(name.ends_with("more:" + std::to_string(static_cast<int>(r.min.y)))) << name;
    EXPECT_FLOAT_EQ(r.max.x - r.min.x, 26) << name;
    EXPECT_FLOAT_EQ(r.max.y - r.min.y, 14) << name;
    EXPECT_EQ(r.label, std::optional<std::string>("More Options")) << name;
    auto image = p.window->screenshot(1);
    ASSERT_TRUE(image) << image.error().message;
    auto at = [&](float x, float y) {
      return static_cast<int>(
          image->rgba[(static_cast<std::size_t>(y) * image->width + static_cast<std::size_t>(x)) * 4]);
    };
    const float cy = (r.min.y + r.max.y) / 2;
    const int ground = at(r.min.x + 1, r.min.y + 1);
    for (float from_end : {22.f, 15.f, 8.f})
      EXPECT_GT(std::abs(at(r.max.x - from_end, cy) - ground), 40) << name << ": no dot " << from_end;
    // Between the dots, and where a square's sides stood, the row is blank.
    for (float from_end : {18.5f, 11.5f, 3.f, 26.f})
      EXPECT_LT(std::abs(at(r.max.x - from_end, cy) - ground), 20) << name << " at " << from_end;
  };
  // Transform's and Text Wrap's; a click on the first opens Info.
  const auto object_rows = more_rows();
  ASSERT_EQ(object_rows.size(), 2u);
  for (const auto& [name, r] : object_rows) dots(name, r);
  (void)p.sent();
  ASSERT_TRUE(p.click(object_rows[0].first));
  const std::vector<CommandCallRecord> opened = p.sent();
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.back().id, "window.panel");
  EXPECT_EQ(opened.back().params, json::Value::object({{"panel", "info"}}));
  p.text_document("Hello");
  p.driver.frames(3);
  // The Character and Paragraph sections'.
  const auto text_rows = more_rows();
  ASSERT_GE(text_rows.size(), 2u);
  for (const auto& [name, r] : text_rows) dots(name, r);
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
  // Past the 0..100 per cent object.opacity takes, a value is brought to
  // its bound; at the opacity already shown nothing is sent.
  for (const auto& [typed, opacity] : {std::pair("40", 0.4), std::pair("150", 1.0), std::pair("-5", 0.0)}) {
    p.driver.retype("eop", typed);
    const std::vector<CommandCallRecord> sent = p.sent();
    ASSERT_EQ(sent.size(), 1u) << typed;
    EXPECT_EQ(sent[0].params, Value::object({{"opacity", opacity}})) << typed;
  }
  p.driver.retype("eop", "-20");
  EXPECT_TRUE(p.sent().empty());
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
  // Distance, angle, the global light, opacity, size, top to bottom; the
  // shadow's spread is not the panel's.
  float above = -1;
  for (const char* name : {"dsd", "dsa", "ds_global", "dso", "dss"}) {
    ASSERT_TRUE(p.widget(name)) << name;
    EXPECT_GT(p.widget(name)->min.y, above) << name;
    above = p.widget(name)->min.y;
  }
  EXPECT_FALSE(p.widget("dssp"));
  p.driver.retype("dsd", "9");
  std::vector<CommandCallRecord> sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "object.dropShadow");
  EXPECT_EQ(sent[0].params, Value::object({{"on", true}, {"distance", 9.0}}));
  // The opacity field keeps to object.dropShadow's 0..1, in per cent: 150
  // is brought to 100, which object.dropShadow refused as 1.5.
  p.driver.retype("dso", "150");
  sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, Value::object({{"on", true}, {"opacity", 1.0}}));
  EXPECT_TRUE(sent[0].ok);
  p.driver.frames();
  (void)p.sent();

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

// What a control shows that must be read whole: a field's value beside
// its arrows and presets (each 18 points), a button's or a segment's text.
struct Legible {
  std::string name;
  float room;   // what the text has
  float text;   // what it takes
  bool two_lines = false;
};
std::vector<Legible> legible_texts(uikit::Window& window) {
  // The fields of the panel that have arrows, presets or both.
  static const std::map<std::string, int, std::less<>> kButtons = {
      {"csize", 2},   {"clead", 2},  {"cleadauto", 2},   {"ckern", 2}, {"ctrack", 2}, {"tsw", 2},
      {"properties_sw", 2}, {"corner", 1}, {"properties_flex_padding0", 1}, {"properties_flex_padding1", 1},
      {"properties_flex_padding2", 1}, {"properties_flex_padding3", 1}, {"properties_flex_gapH", 1},
      {"properties_flex_gapV", 1}};
  static const std::pair<const char*, const char*> kTexts[] = {
      {"quick_case", "Change Case"},        {"quick_story_editor", "Story Editor"},
      {"quick_placeholder", "Fill with Placeholder Text"}, {"list_options", "Options"},
      {"quick_arrange", "Arrange"},         {"quick_lock", "Lock"},
      {"quick_convert", "Convert Shape"},   {"seg:Paragraph Styles", "Paragraph Styles"},
      {"seg:Character Styles", "Character Styles"}};
  std::vector<Legible> out;
  const std::map<std::string, WidgetRect> drawn = recent_widget_rects(window.widget_store());
  for (const auto& [name, r] : drawn)
    if (r.access.role == uikit::AccessRole::spin_field && r.value && !r.value->empty()) {
      const auto buttons = kButtons.find(name);
      // The text starts 3 points in and may reach the border.
      // An automatic leading in the narrowest column keeps its presets only.
      const int n = buttons == kButtons.end() ? 0 : name == "cleadauto" && r.max.x - r.min.x < 100 ? 1 : buttons->second;
      const float room = r.max.x - r.min.x - 18.0f * static_cast<float>(n) - 3 - 1;
      out.push_back({name, room, ImGui::CalcTextSize(r.value->c_str()).x});
    }
  const uikit::TextFormat format = text_format(11, 0);
  for (const auto& [name, text] : kTexts) {
    auto it = drawn.find(name);
    if (it == drawn.end()) continue;
    const WidgetRect& r = it->second;
    Legible l{name, r.max.x - r.min.x - 4, uikit::layout_bidi_text(window, text, format)->width};
    // A button or segment two lines high holds its text broken at a space
    // (the segments' words at 10 points where 11 leave them no room).
    if (r.max.y - r.min.y >= 30) {
      l.two_lines = true;
      const std::string_view t(text);
      const std::size_t space = t.rfind(' ');
      for (const float size : {11.0f, 10.0f}) {
        const uikit::TextFormat f = text_format(size, 0);
        l.text = std::max(uikit::layout_bidi_text(window, t.substr(0, space), f)->width,
                          uikit::layout_bidi_text(window, t.substr(space + 1), f)->width);
        if (l.text <= l.room || !std::string_view(name).starts_with("seg:")) break;
      }
    }
    out.push_back(l);
  }
  return out;
}

// The panel docked in a narrow column (a split of the dock 152 points wide,
// its body 136, and the panel column at its narrowest, 136 wide): the
// Transform, Appearance, Align, Flex Rodove, Text Wrap, Document, Margins,
// Page, view, character, paragraph, list, style and quick-action rows wrap
// or narrow so that every control stays inside the panel and none covers
// another, where they ran past its edge (W and H, the stroke weight, the
// align buttons, the page count, the flex rows…); the character fields,
// the stroke weight, the style switch's segments and the quick actions show
// their values and labels whole, where in a narrow column they were cut
// ("1" for "1 pt", "hange Cas"), and the paragraph alignments keep their 23
// points, where nine shared the row and covered each other. And so in the
// panel column of a layout without a dock (235 wide, its body 219), where
// the size link was cut by 3 points. A wide panel keeps its two columns.
// Between nine buttons of 23 points and nine of their 17-point icons, the
// paragraph alignments share one row and narrow to their share of it, each
// touching the next.
TEST(PropertiesNarrow, TheAlignmentsNarrowOnOneRowWhileTheirIconsFit) {
  testing::PanelWindow p([&](AppState& s, uikit::Window& w) { properties_body(s, w); }, 200, 1600);
  p.run("file.new", R"({"width": 612, "height": 792})");
  p.text_document("Hello");
  p.driver.frames(4);
  std::vector<WidgetRect> buttons;
  for (int i = 0; i < 9; ++i) {
    const std::optional<WidgetRect> r = p.widget("palign" + std::to_string(i));
    ASSERT_TRUE(r) << "palign" << i;
    buttons.push_back(*r);
  }
  const float width = buttons[0].max.x - buttons[0].min.x;
  EXPECT_GT(width, 17);
  EXPECT_LT(width, 23);
  for (std::size_t i = 1; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i].min.y, buttons[0].min.y) << i;
    EXPECT_NEAR(buttons[i].max.x - buttons[i].min.x, width, 0.01f) << i;
    EXPECT_NEAR(buttons[i].min.x, buttons[i - 1].max.x, 0.5f) << i;
  }
}

TEST(PropertiesNarrow, EveryControlStaysInsideAndNoneCoversAnother) {
  enum class Mode { object, document, text };
  for (const int width : {136, 152, 235}) {
    for (const Mode mode : {Mode::object, Mode::document, Mode::text}) {
      std::vector<Legible> texts;
      testing::PanelWindow p(
          [&](AppState& s, uikit::Window& w) {
            properties_body(s, w);
            texts = legible_texts(w);
          },
          width, 1600);
      p.run("file.new", R"({"width": 612, "height": 792})");
      if (mode == Mode::object)
        select(p.state, {frame_at(p.state, 72, 72, 172, 122)});
      else if (mode == Mode::text)
        p.text_document("Hello");
      p.driver.frames(4);
      const float left = ImGui::GetStyle().WindowPadding.x, right = static_cast<float>(width) - left;
      std::vector<std::pair<std::string, WidgetRect>> controls;
      for (const auto& [name, r] : recent_widget_rects(p.window->widget_store())) {
        if (r.max.x <= r.min.x) continue;
        // A spin field's arrows and presets button lie inside the field.
        const bool part = name.ends_with(".up") || name.ends_with(".down") || name.ends_with(".presets");
        EXPECT_GE(r.min.x, left - 0.5f) << width << ": " << name;
        EXPECT_LE(r.max.x, right + 0.5f) << width << ": " << name << " runs past the panel's edge";
        if (name.starts_with("palign")) {
          EXPECT_GE(r.max.x - r.min.x, 23) << width << ": " << name;
        }
        // The title and section rows span the panel; the controls are smaller.
        if (r.max.x - r.min.x < 100 && !name.starts_with("properties_title") && !part) controls.emplace_back(name, r);
      }
      ASSERT_GT(controls.size(), 10u);
      for (std::size_t a = 0; a < controls.size(); ++a)
        for (std::size_t b = a + 1; b < controls.size(); ++b) {
          const WidgetRect &r = controls[a].second, &q = controls[b].second;
          const bool apart = r.max.x <= q.min.x + 0.5f || q.max.x <= r.min.x + 0.5f || r.max.y <= q.min.y + 0.5f ||
                             q.max.y <= r.min.y + 0.5f;
          EXPECT_TRUE(apart) << width << ": " << controls[a].first << " and " << controls[b].first << " cover each other";
        }
      EXPECT_GT(texts.size(), 5u);
      for (const Legible& t : texts) {
        EXPECT_LE(t.text, t.room + 0.5f) << width << ": " << t.name << " is cut" << (t.two_lines ? " (two lines)" : "") << ", " << t.text << " in " << t.room;
      }
      // Every drop-down face: no glyph of its value reaches into the
      // chevron's segment, and a value that cannot be shown whole ends with
      // "…" and is given whole by the face's tooltip.
      struct Face {
        const char* name;
        float before, after, size;  // where its text may stand, and its size
      };
      static constexpr Face kFaces[] = {
          {"cfamily", 30, 20, 11.5f}, {"cstyle", 7, 20, 11},   {"clanguage", 7, 20, 11},
          {"ckern", 7, 20, 11},      {"page_size", 7, 20, 11}, {"page_pick", 7, 20, 11},
          {"blend", 7, 20, 11},      {"stype", 7, 20, 11},     {"properties_flex_mode_width", 7, 20, 11},
          {"properties_flex_mode_height", 7, 20, 11},          {"textstyle_face", 36, 20, 11.5f}};
      std::vector<std::pair<const Face*, WidgetRect>> too_long;
      for (const Face& f : kFaces) {
        const std::optional<WidgetRect> face = p.widget(f.name);
        if (!face || !face->value || face->value->empty()) continue;
        const float end = face->max.x - f.after;
        EXPECT_LE(testing::laid_out_span(*p.window, *face).second, end + 0.5f)
            << width << ": " << f.name << " shows \"" << *face->value << "\" cut mid-letter";
        if (uikit::layout_bidi_text(*p.window, *face->value, text_format(f.size, 0))->width >
            face->max.x - face->min.x - f.before - f.after)
          too_long.emplace_back(&f, *face);
      }
      for (const auto& [f, face] : too_long) {
        p.window->inject({uikit::mouse_move((face.min.x + face.max.x) / 2, (face.min.y + face.max.y) / 2)});
        p.driver.frames(2);
        const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        EXPECT_TRUE(tip && tip->Active && tip->ContentSize.x + 0.5f >= ImGui::CalcTextSize(face.value->c_str()).x)
            << width << ": " << f->name << " gives no tooltip with \"" << *face.value << "\"";
      }
      if (mode == Mode::text && width == 136) {
        // Only the presets beside an automatic leading: where its arrows
        // were, a click starts typing and steps nothing.
        const std::optional<WidgetRect> lead = p.widget("cleadauto");
        ASSERT_TRUE(lead);
        (void)p.sent();
        testing::inject_click(*p.window, ImVec2(lead->min.x + 9, lead->min.y + 5));
        p.driver.frames(3);
        EXPECT_TRUE(p.sent().empty());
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

// The flex sections share their links: the size link turned on in the
// Properties panel links the Flex Rodove panel's W and H, drawn in a window
// of its own beside it, and the padding link turned off there unlinks the
// Properties panel's paddings, where each window kept its own pair.
TEST(PropertiesFlex, TheSectionAndThePanelShareTheirLinks) {
  testing::PanelWindow p(
      [](AppState& s, uikit::Window& w) {
        ImGui::BeginChild("properties", ImVec2(300, 1200));
        show_properties_panel(s, w);
        ImGui::EndChild();
        ImGui::SameLine();
        ImGui::BeginChild("flex", ImVec2(280, 600));
        show_flex_layout_panel(s, w);
        ImGui::EndChild();
      },
      620, 1300);
  p.run("file.new", R"({"width": 612, "height": 792})");
  select(p.state, {frame_at(p.state, 72, 72, 172, 122)});
  p.run("flex.add");
  p.driver.frames(3);
  (void)p.sent();
  ASSERT_TRUE(p.click("properties_flex_size_link"));
  p.driver.retype("flex_width", "200pt");
  std::vector<CommandCallRecord> sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, Value::object({{"width", 200.0}, {"height", 100.0}}));

  ASSERT_TRUE(p.click("flex_padding_link"));
  p.driver.retype("properties_flex_padding1", "12pt");
  sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, Value::object({{"padding", Value::array({0.0, 12.0, 0.0, 0.0})}}));
}

// The justification menu is at least 150 wide, where it was as narrow as
// its icons and labels (about 105).
TEST(PropertiesFlex, TheJustifyMenuIsAtLeast150Wide) {
  testing::PanelWindow p([](AppState& s, uikit::Window& w) { show_flex_layout_panel(s, w); }, 300, 600);
  p.run("file.new", R"({"width": 612, "height": 792})");
  select(p.state, {frame_at(p.state, 72, 72, 172, 122)});
  p.run("flex.add");
  p.frame();
  ASSERT_TRUE(p.click("flex_justify"));
  ASSERT_TRUE(p.widget("flex_justify_spaceEvenly"));
  const ImGuiContext* g = ImGui::GetCurrentContext();
  ASSERT_TRUE(g && !g->OpenPopupStack.empty());
  const ImGuiWindow* menu = g->OpenPopupStack.back().Window;
  ASSERT_TRUE(menu);
  EXPECT_GE(menu->Size.x, 150.f);
}

// At the dock's default width the Fixed/Auto faces show their choice whole
// in every language of the menu, the W and H fields giving them the room:
// Ukrainian "Фіксований" and Georgian "ფიქსირებული" ended with "…".
TEST(PropertiesFlex, TheSizeModeFacesShowTheirChoiceWhole) {
  constexpr float kDefaultWide = 219;
  testing::PanelWindow p([](AppState& s, uikit::Window& w) { show_flex_layout_panel(s, w); },
                         static_cast<int>(kDefaultWide) + 16, 600);
  p.window->keep_plain_texts(true);
  p.run("file.new", R"({"width": 612, "height": 792})");
  select(p.state, {frame_at(p.state, 72, 72, 172, 122)});
  p.run("flex.add");
  p.run("flex.set", R"({"height": "auto"})");
  for (const InterfaceLanguage& language : interface_languages()) {
    p.state.ui.language = std::string(language.code);
    p.driver.frames(3);
    const std::vector<uikit::DrawnText> texts = uikit::recent_plain_texts(p.window->widget_store());
    struct Row {
      const char* face;
      const char* field;
      const char* english;
    };
    for (const Row& row : {Row{"flex_mode_width", "flex_width", "Fixed"}, Row{"flex_mode_height", "flex_height", "Auto"}}) {
      const std::string_view english = row.english;
      const std::string where = std::string(english) + " in '" + std::string(language.code) + "'";
      const std::optional<WidgetRect> box = p.widget(row.face), size = p.widget(row.field);
      ASSERT_TRUE(box && size) << where;
      const std::string_view shown = translate_ui_text(language.code, english);
      const auto drawn = std::ranges::find_if(texts, [&](const uikit::DrawnText& t) {
        return t.text == shown && t.min.x >= box->min.x - 1 && t.max.x <= box->max.x + 1 && t.min.y >= box->min.y - 1 &&
               t.max.y <= box->max.y + 1;
      });
      ASSERT_TRUE(drawn != texts.end()) << where << ": no face";
      const float whole = uikit::layout_bidi_text(*p.window, shown, text_format(11, 0))->width;
      EXPECT_GE(drawn->max.x - drawn->min.x, whole - 0.5f) << where << ": shortened";
      EXPECT_LE(box->max.x, kDefaultWide + 8) << where;
      EXPECT_GE(size->max.x - size->min.x, 44) << where << ": the size field";
      EXPECT_TRUE(size->max.x <= box->min.x || size->min.x >= box->max.x || size->min.y >= box->max.y)
          << where << ": the size field under the face";
    }
  }
}

// Under a space distribution the main-axis gap is the layout's: its field
// is greyed and shows the spacing the items get (two 40-point frames across
// 300 points leave 220 between them), and the stored gap again otherwise.
TEST(PropertiesFlex, ASpaceDistributionShowsTheSpacingTheLayoutGives) {
  testing::PanelWindow p([](AppState& s, uikit::Window& w) { show_flex_layout_panel(s, w); }, 300, 700);
  p.run("file.new", R"({"width": 612, "height": 792})");
  select(p.state, {frame_at(p.state, 72, 72, 112, 112), frame_at(p.state, 120, 72, 160, 112)});
  p.run("flex.add");
  p.run("flex.set", R"({"justify": "spaceBetween", "direction": "row", "gapH": 5, "gapV": 3, "width": 300})");
  p.driver.frames(3);
  std::optional<WidgetRect> main = p.widget("flex_gapH"), cross = p.widget("flex_gapV");
  ASSERT_TRUE(main && cross);
  EXPECT_EQ(main->value, std::optional<std::string>("18p4"));
  EXPECT_TRUE(main->access.states & uikit::access_state::disabled);
  EXPECT_EQ(cross->value, std::optional<std::string>("0p3"));
  p.run("flex.set", R"({"justify": "flexStart"})");
  p.driver.frames(3);
  main = p.widget("flex_gapH");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->value, std::optional<std::string>("0p5"));
  EXPECT_FALSE(main->access.states & uikit::access_state::disabled);
}

// The justification face keeps its light field and dark icon in every
// theme; only the chevron's part takes the hover fill.
TEST(PropertiesFlex, TheJustificationFaceKeepsItsOwnColours) {
  std::vector<ImU32> colours;
  testing::PanelWindow p(
      [&](AppState& s, uikit::Window& w) {
        ImGui::BeginChild("flex", ImVec2(280, 600));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int before = dl->VtxBuffer.Size;
        show_flex_layout_panel(s, w);
        colours.clear();
        if (std::optional<WidgetRect> r = find_widget_rect(w.widget_store(), "flex_justify"))
          for (int i = before; i < dl->VtxBuffer.Size; ++i) {
            const ImVec2 at = dl->VtxBuffer[i].pos;
            if (at.x >= r->min.x && at.x <= r->max.x && at.y >= r->min.y && at.y <= r->max.y)
              colours.push_back(dl->VtxBuffer[i].col);
          }
        ImGui::EndChild();
      },
      300, 700);
  p.run("file.new", R"({"width": 612, "height": 792})");
  select(p.state, {frame_at(p.state, 72, 72, 172, 122)});
  p.run("flex.add");
  for (Brightness b : {Brightness::Dark, Brightness::Light}) {
    p.state.ui.brightness = b;
    p.driver.frames(3);
    auto has = [&](ImU32 c) { return std::find(colours.begin(), colours.end(), c) != colours.end(); };
    EXPECT_TRUE(has(IM_COL32(223, 223, 223, 255))) << static_cast<int>(b);
    EXPECT_TRUE(has(IM_COL32(60, 60, 60, 255))) << static_cast<int>(b);
  }
}

}  // namespace
}  // namespace qw::desktop::properties
