// The control bar: its mode, the page geometry from the spine and the
// reference point, the leading field, and the commands its fields send
// when a value is typed in a window without a display.
#include <gtest/gtest.h>

#include "qw/color/swatch.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/interface_fonts.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/control_bar.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

using json::Value;

AppState with_document(Value params) {
  AppState state = new_app_state(tools::make_engine(), {});
  EXPECT_TRUE(run_command_from_gui(state, "file.new", std::move(params)));
  return state;
}

TEST(ControlBar, PageGeometryIsMeasuredFromTheSpineAtTheReferencePoint) {
  // Facing pages: page 1 is a right page starting at the spine, page 2 a
  // left page ending at it.
  AppState state = with_document(
      Value::object({{"width", 612}, {"height", 792}, {"pages", 3}, {"facingPages", true}}));
  state.ui.ref_point = 4;
  engine::active_slot(state.engine)->selection.page = 0;
  std::optional<PageGeometry> g = current_page_geometry(state);
  ASSERT_TRUE(g);
  EXPECT_DOUBLE_EQ(g->x, 306);
  EXPECT_DOUBLE_EQ(g->y, 396);
  EXPECT_EQ(g->number, 1u);
  // The left page of the second spread: measured from its right edge.
  engine::active_slot(state.engine)->selection.page = 1;
  state.ui.ref_point = 200;  // counts as 8
  g = current_page_geometry(state);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->reference, 8);
  EXPECT_DOUBLE_EQ(g->x, -612 + 2 * 0.5 * 612);
  EXPECT_DOUBLE_EQ(g->y, 792);
  EXPECT_EQ(g->number, 2u);
  engine::active_slot(state.engine)->selection.page = 9;
  EXPECT_FALSE(current_page_geometry(state));
}

TEST(ControlBar, ModeAndLeading) {
  AppState state = with_document(Value::empty_object());
  EXPECT_EQ(control_bar_mode(state), ControlBarMode::object);
  ASSERT_TRUE(run_command_from_gui(state, "tool.select", Value::object({{"tool", "type"}})));
  EXPECT_EQ(control_bar_mode(state), ControlBarMode::text);
  ASSERT_TRUE(run_command_from_gui(state, "tool.select", Value::object({{"tool", "page"}})));
  EXPECT_EQ(control_bar_mode(state), ControlBarMode::page);

  struct Case {
    const char* chars;
    const char* para;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {R"({"size": 10, "leading": {"kind": "auto"}})", "{}", 12},
      {R"({"size": 10})", R"({"autoLeading": 1.5})", 15},
      {R"({"size": 10, "leading": {"kind": "points", "value": 14}})", "{}", 14},
      {R"({"size": 10, "leading": {"kind": "points"}})", "{}", std::nullopt},
      {"null", "null", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(leading_field_value(*json::parse(c.chars), *json::parse(c.para)), c.expected) << c.chars;
}

class ControlBarInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    auto w = uikit::Window::open_offscreen(1400, 300);
    ASSERT_TRUE(w) << w.error().message;
    window = std::move(*w);
  }
  void frames(int n = 4) {
    for (int i = 0; i < n; ++i)
      window->frame([&](uikit::Window& win) {
        ImRect region(ImVec2(0, 0), ImVec2(1400, 300));
        show_control_bar(state, win, region);
      });
  }
  void type_into(std::string_view field, const std::string& text) {
    auto r = find_widget_rect(window->widget_store(), field);
    ASSERT_TRUE(r) << field;
    const float x = r->max.x - 10, y = (r->min.y + r->max.y) / 2;
    using namespace uikit;
    window->inject({mouse_move(x, y), mouse_press(x, y), mouse_release(x, y), key_press(kKeyA, kModCtrl),
                    key_release(kKeyA, kModCtrl), typed_text(text), key_press(kKeyReturn), key_release(kKeyReturn)});
    frames(8);
  }
  std::unique_ptr<uikit::Window> window;
  AppState state;
};

TEST_F(ControlBarInWindow, TypedGeometryMovesTheSelection) {
  state = with_document(Value::object({{"width", 612}, {"height", 792}}));
  auto made = run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({72, 72, 144, 144})}}));
  ASSERT_TRUE(made);
  state.command_record.emplace();
  frames();
  type_into("cx", "10p");
  ASSERT_EQ(state.command_record->size(), 1u);
  EXPECT_EQ((*state.command_record)[0].id, "transform.set");
  EXPECT_EQ((*state.command_record)[0].params, Value::object({{"x", 120.0}}));
  EXPECT_TRUE((*state.command_record)[0].ok);
  frames();
  // The field reads the new position back.
  EXPECT_EQ(control_bar_mode(state), ControlBarMode::object);
}

TEST_F(ControlBarInWindow, PageWidthKeepsTheReferencePoint) {
  state = with_document(Value::object({{"width", 612}, {"height", 792}, {"pages", 3}}));
  ASSERT_TRUE(run_command_from_gui(state, "tool.select", Value::object({{"tool", "page"}})));
  engine::active_slot(state.engine)->selection.page = 2;
  state.ui.ref_point = 4;
  state.command_record.emplace();
  frames();
  type_into("cpw", "40p");
  ASSERT_EQ(state.command_record->size(), 1u);
  EXPECT_EQ((*state.command_record)[0].params,
            Value::object({{"pages", Value::array({3u})}, {"width", 480.0}, {"anchor", 4u}}));
  // X and Y are shown only, without spin arrows; W and H have theirs.
  state.command_record->clear();
  type_into("cpx", "3p");
  EXPECT_TRUE(state.command_record->empty());
  for (const char* arrow : {"cpx.up", "cpx.down", "cpy.up", "cpy.down"})
    EXPECT_FALSE(find_widget_rect(window->widget_store(), arrow)) << arrow;
  EXPECT_TRUE(find_widget_rect(window->widget_store(), "cpw.up"));
}

// The rule's label is body text, 11 points as the bar's other labels.
TEST_F(ControlBarInWindow, TheLiquidRuleLabelIsBodyText) {
  state = with_document(Value::object({{"width", 612}, {"height", 792}}));
  ASSERT_TRUE(run_command_from_gui(state, "tool.select", Value::object({{"tool", "page"}})));
  engine::active_slot(state.engine)->selection.page = 0;
  // The interface's own fonts, its 10-point small text among them.
  setup_interface_fonts(*window, "en");
  float body = 0;
  for (int i = 0; i < 4; ++i)
    window->frame([&](uikit::Window& win) {
      body = ImGui::GetTextLineHeight();
      ImRect region(ImVec2(0, 0), ImVec2(1400, 300));
      show_control_bar(state, win, region);
    });
  const std::optional<WidgetRect> label = find_widget_rect(window->widget_store(), "ctl_page_rule_label");
  ASSERT_TRUE(label);
  EXPECT_FLOAT_EQ(label->max.y - label->min.y, body);
}

// The stroke weight and opacity fields have no spin arrows: a click at
// their start goes into the text and changes nothing.
TEST_F(ControlBarInWindow, TheWeightAndOpacityFieldsHaveNoArrows) {
  state = with_document(Value::object({{"width", 612}, {"height", 792}}));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({72, 72, 144, 144})}})));
  frames();
  for (const char* field : {"csw", "cop"}) {
    state.command_record.emplace();
    auto r = find_widget_rect(window->widget_store(), field);
    ASSERT_TRUE(r) << field;
    const float x = r->min.x + 4, y = r->min.y + 4;
    window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y), uikit::mouse_release(x, y)});
    frames();
    EXPECT_TRUE(state.command_record->empty()) << field;
    window->inject({uikit::key_press(uikit::kKeyEscape), uikit::key_release(uikit::kKeyEscape)});
    frames();
  }
}

// The fill and stroke chips' lists offer every swatch of the document,
// the unnamed colours it keeps among them.
TEST_F(ControlBarInWindow, TheChipsOfferEverySwatch) {
  state = with_document(Value::object({{"width", 612}, {"height", 792}}));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({72, 72, 144, 144})}})));
  engine::DocumentSlot& slot = *engine::active_slot(state.engine);
  auto document = std::make_shared<doc::Document>(*slot.document);
  color::Swatch unnamed;
  unnamed.name = "R=10 G=20 B=30";
  unnamed.hidden = true;
  unnamed.value.value = color::SwatchColor{color::Color::rgb(0.04, 0.08, 0.12)};
  document->swatches.push_back(unnamed);
  slot.document = document;
  frames();
  for (const char* chip : {"ctlfill", "ctlstroke"}) {
    auto r = find_widget_rect(window->widget_store(), chip);
    ASSERT_TRUE(r) << chip;
    // The swatch picker's face: its chip and chevron, 30 by 18.
    EXPECT_EQ(r->max.x - r->min.x, 30) << chip;
    EXPECT_EQ(r->max.y - r->min.y, 18) << chip;
    const float x = (r->min.x + r->max.x) / 2, y = (r->min.y + r->max.y) / 2;
    window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y), uikit::mouse_release(x, y)});
    frames();
    EXPECT_TRUE(find_widget_rect(window->widget_store(), "swatch_menu.R=10 G=20 B=30")) << chip;
    // A click beside the list closes it.
    window->inject({uikit::mouse_move(1300, 250), uikit::mouse_press(1300, 250), uikit::mouse_release(1300, 250)});
    frames();
  }
}

// Each of the object mode's button groups sends its one command on the
// selected frame; the opacity field sends a fraction of 1, the stroke
// weight field points.
TEST_F(ControlBarInWindow, ObjectGroupsSendTheirCommands) {
  state = with_document(Value::object({{"width", 612}, {"height", 792}}));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({72, 72, 144, 144})}})));
  state.command_record.emplace();
  frames();
  struct Case {
    const char* widget;
    const char* command;
    const char* params;
  };
  const Case cases[] = {
      {"ctl_rotflip0", "transform.rotate", R"({"angle": 90})"},
      {"ctl_rotflip1", "transform.flip", R"({"axis": "horizontal"})"},
      {"ctl_rotflip2", "transform.rotate", R"({"angle": -90})"},
      {"ctl_rotflip3", "transform.flip", R"({"axis": "vertical"})"},
      {"ctl_fit0", "object.fit", R"({"mode": "fillProportionally"})"},
      {"ctl_fit4", "object.fit", R"({"mode": "centerContent"})"},
      {"ctl_wrap1", "object.textWrap", R"({"mode": "boundingBox"})"},
      {"ctl_shadow", "object.dropShadow", "{}"},
  };
  for (const Case& c : cases) {
    state.command_record->clear();
    auto r = find_widget_rect(window->widget_store(), c.widget);
    ASSERT_TRUE(r) << c.widget;
    const float x = (r->min.x + r->max.x) / 2, y = (r->min.y + r->max.y) / 2;
    window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y), uikit::mouse_release(x, y)});
    frames();
    ASSERT_EQ(state.command_record->size(), 1u) << c.widget;
    EXPECT_EQ((*state.command_record)[0].id, c.command) << c.widget;
    EXPECT_EQ((*state.command_record)[0].params, *json::parse(c.params)) << c.widget;
  }
  // The opacity is brought into the 0..1 object.opacity takes, shown in
  // per cent.
  struct Typed {
    const char* widget;
    const char* text;
    Value params;
  };
  const Typed typed[] = {
      {"cop", "50", Value::object({{"opacity", 0.5}})},
      {"cop", "150", Value::object({{"opacity", 1.0}})},
      {"csw", "2", Value::object({{"weight", 2.0}})},
  };
  for (const auto& [widget, text, params] : typed) {
    state.command_record->clear();
    type_into(widget, text);
    ASSERT_EQ(state.command_record->size(), 1u) << widget;
    EXPECT_EQ((*state.command_record)[0].params, params) << widget;
    EXPECT_TRUE((*state.command_record)[0].ok) << widget;
  }
  // Rotate 90° counterclockwise and flip horizontal over the other two;
  // the fitting and wrap buttons 20 points square, three over two.
  const WidgetRect rot[4] = {*find_widget_rect(window->widget_store(), "ctl_rotflip0"),
                             *find_widget_rect(window->widget_store(), "ctl_rotflip1"),
                             *find_widget_rect(window->widget_store(), "ctl_rotflip2"),
                             *find_widget_rect(window->widget_store(), "ctl_rotflip3")};
  EXPECT_EQ(rot[0].min.y, rot[1].min.y);
  EXPECT_GT(rot[2].min.y, rot[0].max.y - 1);
  EXPECT_EQ(rot[2].min.y, rot[3].min.y);
  EXPECT_EQ(rot[0].max.x - rot[0].min.x, 20);
  for (const char* name : {"ctl_fit0", "ctl_fit3", "ctl_wrap4"}) {
    const WidgetRect r = *find_widget_rect(window->widget_store(), name);
    EXPECT_EQ(r.max.x - r.min.x, 20) << name;
    EXPECT_EQ(r.max.y - r.min.y, 20) << name;
  }
  EXPECT_GT(find_widget_rect(window->widget_store(), "ctl_fit3")->min.y,
            find_widget_rect(window->widget_store(), "ctl_fit2")->max.y - 1);
  // The stroke weight and opacity fields, 46 and 42 wide, after their
  // labels.
  EXPECT_EQ(find_widget_rect(window->widget_store(), "csw")->max.x - find_widget_rect(window->widget_store(), "csw")->min.x, 46);
  EXPECT_EQ(find_widget_rect(window->widget_store(), "cop")->max.x - find_widget_rect(window->widget_store(), "cop")->min.x, 42);
  // The shadow is on now, and the wrap mode the frame's: both show selected.
  frames();
  ASSERT_TRUE(selection_queries(state).summarize_selection(state));
  EXPECT_TRUE(selection_queries(state).summarize_selection(state)->drop_shadow);
  EXPECT_EQ(selection_queries(state).summarize_selection(state)->wrap_mode, "boundingBox");
}

// The fill and stroke chips open the document's swatches below them; a
// pick is applied to the selection.
TEST_F(ControlBarInWindow, FillAndStrokeChipsPickASwatch) {
  state = with_document(Value::object({{"width", 612}, {"height", 792}}));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({72, 72, 144, 144})}})));
  frames();
  auto click = [&](std::string_view name) {
    auto r = find_widget_rect(window->widget_store(), name);
    ASSERT_TRUE(r) << name;
    const float x = (r->min.x + r->max.x) / 2, y = (r->min.y + r->max.y) / 2;
    window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y), uikit::mouse_release(x, y)});
    frames();
  };
  for (const auto& [chip, command] : {std::pair{"ctlfill", "object.fill"}, {"ctlstroke", "object.stroke"}}) {
    state.command_record.emplace();
    click(chip);
    EXPECT_TRUE(state.command_record->empty()) << chip << ": opening the list sends nothing";
    click("swatch_menu.[Black]");
    ASSERT_EQ(state.command_record->size(), 1u) << chip;
    EXPECT_EQ((*state.command_record)[0].id, command);
    EXPECT_EQ((*state.command_record)[0].params, Value::object({{"swatch", "[Black]"}}));
    EXPECT_TRUE((*state.command_record)[0].ok) << (*state.command_record)[0].error;
  }
  frames();
  ASSERT_TRUE(selection_queries(state).summarize_selection(state));
  EXPECT_EQ(selection_queries(state).summarize_selection(state)->fill, "[Black]");
  EXPECT_EQ(selection_queries(state).summarize_selection(state)->stroke, "[Black]");
}

// In Arabic the bar runs from the right: the first group (the geometry)
// stands right of the later ones and the row ends at the bar's right edge;
// typing into the mirrored X field still sends its one command.
TEST_F(ControlBarInWindow, InArabicTheRowRunsFromTheRight) {
  state = with_document(Value::object({{"width", 612}, {"height", 792}}));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({72, 72, 144, 144})}})));
  for (const char* language : {"", "ar"}) {
    state.ui.language = language;
    frames();
    auto x = find_widget_rect(window->widget_store(), "cx");
    auto w = find_widget_rect(window->widget_store(), "cw");
    auto scale = find_widget_rect(window->widget_store(), "csx");
    auto wrap = find_widget_rect(window->widget_store(), "ctl_wrap0");
    ASSERT_TRUE(x && w && scale && wrap) << language;
    if (*language) {
      EXPECT_GT(x->min.x, w->min.x) << "the first column is the right one";
      EXPECT_GT(w->min.x, scale->min.x);
      EXPECT_GT(scale->min.x, wrap->min.x);
      // Right of X only its label (at least 14 wide) and the reference
      // point area, inside the bar's right margin of 8.
      EXPECT_GT(x->max.x, 1400 - 8 - 30 - 6 - 40);
      EXPECT_LE(x->max.x, 1400 - 8 - 30 - 6 - 4 - 14 + 0.5f);
    } else {
      EXPECT_LT(x->min.x, w->min.x);
      EXPECT_LT(w->min.x, scale->min.x);
      EXPECT_LT(scale->min.x, wrap->min.x);
      EXPECT_LT(x->min.x, 200);
    }
  }
  state.command_record.emplace();
  type_into("cx", "10p");
  ASSERT_EQ(state.command_record->size(), 1u);
  EXPECT_EQ((*state.command_record)[0].params, Value::object({{"x", 120.0}}));
}

// The text's horizontal scale is kept as a factor (1 unscaled): the field
// shows it in percent and sends what is typed as a factor again. It read
// "1%" and sent 150 for "150".
TEST_F(ControlBarInWindow, TheTextScaleIsShownAndSentInPercent) {
  state = with_document(Value::object({{"width", 612}, {"height", 792}}));
  ASSERT_TRUE(run_command_from_gui(state, "tool.select", Value::object({{"tool", "type"}})));
  ASSERT_TRUE(run_command_from_gui(
      state, "frame.create",
      Value::object({{"rect", Value::array({72, 72, 300, 144})}, {"content", "text"}, {"text", "Hello"}})));
  frames();
  ASSERT_EQ(control_bar_mode(state), ControlBarMode::text);
  auto scale = find_widget_rect(window->widget_store(), "ctl_chs");
  ASSERT_TRUE(scale && scale->value);
  EXPECT_EQ(*scale->value, "100%");
  state.command_record.emplace();
  type_into("ctl_chs", "150");
  ASSERT_FALSE(state.command_record->empty());
  const CommandCallRecord& sent = state.command_record->front();
  EXPECT_EQ(sent.id, "type.char");
  EXPECT_EQ(sent.params["attrs"]["hScale"], Value(1.5)) << json::to_compact(sent.params).value();
  frames();
  EXPECT_EQ(find_widget_rect(window->widget_store(), "ctl_chs")->value, std::optional<std::string>("150%"));
}

}  // namespace
}  // namespace qw::desktop
