// The object panels: the wrap offsets' link rule, the stroke type list and
// the attribute rows, and typed and clicked values in a window without a
// display ending in the document.
#include <gtest/gtest.h>

#include <algorithm>

#include "qw/desktop/panels/properties/object_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::properties {
namespace {

using json::Value;

TEST(TextWrapPanel, OffsetsFollowTheLink) {
  struct Case {
    std::optional<WrapOffsets> offsets;
    bool linked;
    WrapOffsets after_left_9;
  };
  const Case cases[] = {
      {WrapOffsets{6, 6, 6, 6}, true, {9, 9, 9, 9}},
      {WrapOffsets{6, 0, 6, 0}, false, {6, 9, 6, 0}},
      {WrapOffsets{6, 6 + 1e-10, 6, 6}, true, {9, 9, 9, 9}},
      {std::nullopt, true, {9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    const bool linked = wrap_offsets_linked_by_default(c.offsets);
    EXPECT_EQ(linked, c.linked);
    EXPECT_EQ(edited_wrap_offsets(c.offsets.value_or(WrapOffsets{0, 0, 0, 0}), 1, 9, linked), c.after_left_9);
  }
}

TEST(StrokePanel, TypeNamesAndWhatTheListSends) {
  EXPECT_EQ(stroke_type_shown(doc::StrokeType::of(doc::StrokeKind::kSolid)), "Solid");
  EXPECT_EQ(stroke_type_shown(doc::StrokeType::dashed({3, 3})), "Dashed");
  EXPECT_EQ(stroke_type_shown(doc::StrokeType::stripes({})), "Stripes");
  EXPECT_EQ(stroke_type_shown(doc::StrokeType{doc::StrokeType::Style{"Rail"}}), "Rail");
  EXPECT_EQ(stroke_type_params(1), *json::parse(R"({"type": {"kind": "dashed", "pattern": [12.0, 4.0]}})"));
  EXPECT_EQ(stroke_type_params(10), *json::parse(R"({"type": {"kind": "hashed"}})"));
  // "Simple" comes before "Simple - Wide" in the arrowhead lists.
  ASSERT_EQ(arrowhead_list().size(), 12u);
  EXPECT_EQ(arrowhead_list()[1].sent, "simple");
  EXPECT_EQ(arrowhead_list()[2].sent, "simpleWide");
  // The weight field shows no trailing zeros.
  EXPECT_EQ(format_field_value(NumberFormat{" pt", 3}, 0.25), "0.25 pt");
  EXPECT_EQ(format_field_value(NumberFormat{" pt", 3}, 1), "1 pt");
}

TEST(StrokePanel, ArrowheadPreviewsPutTheHeadAtTheirEnd) {
  // The mean x of a preview's head pieces, left or right of the middle.
  auto head_x = [](const std::vector<PreviewStroke>& strokes) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = 1; i < strokes.size(); ++i)
      for (const Point& p : strokes[i].points) {
        sum += p.x;
        ++n;
      }
    return n ? sum / n : -1.0;
  };
  for (const ArrowheadName& a : arrowhead_list()) {
    const auto end = arrowhead_preview(a.value, false, 6, 50, 7);
    const auto start = arrowhead_preview(a.value, true, 6, 50, 7);
    ASSERT_FALSE(end.empty()) << a.sent;
    if (a.value == doc::Arrowhead::kNone) {
      // The bare line, 1.5 wide.
      ASSERT_EQ(end.size(), 1u);
      EXPECT_EQ(end[0].width, 1.5);
      continue;
    }
    ASSERT_GT(end.size(), 1u) << a.sent;
    EXPECT_GT(head_x(end), 28) << a.sent;
    EXPECT_LT(head_x(start), 28) << a.sent;
  }
  // Solid heads are filled, open ones stroked.
  const auto solid = arrowhead_preview(doc::Arrowhead::kCircleSolid, false, 6, 50, 7);
  const auto open = arrowhead_preview(doc::Arrowhead::kCircle, false, 6, 50, 7);
  EXPECT_TRUE(std::any_of(solid.begin() + 1, solid.end(), [](const PreviewStroke& p) { return p.filled; }));
  EXPECT_TRUE(std::none_of(open.begin() + 1, open.end(), [](const PreviewStroke& p) { return p.filled; }));
}

class ObjectPanelInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    auto w = uikit::Window::open_offscreen(400, 700);
    ASSERT_TRUE(w) << w.error().message;
    window = std::move(*w);
    state = new_app_state(tools::make_engine(), {});
    run("file.new", Value::empty_object());
    frame = run("frame.create", Value::object({{"rect", Value::array({72, 72, 172, 122})}}))["id"].get_u64().value_or(0);
    run("selection.set", Value::object({{"ids", Value::array({frame})}}));
  }
  Value run(std::string_view id, Value params) {
    auto r = run_command_from_gui(state, id, std::move(params));
    EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error());
    return r ? *r : Value();
  }
  void frames(void (*body)(AppState&, uikit::Window&), int n = 4) {
    for (int i = 0; i < n; ++i)
      window->frame([&](uikit::Window& win) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(320, 700));
        ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
        body(state, win);
        ImGui::End();
      });
  }
  void press(void (*body)(AppState&, uikit::Window&), std::string_view widget, const std::string& typed = {}) {
    auto r = find_widget_rect(window->widget_store(), widget);
    ASSERT_TRUE(r) << widget;
    const float x = typed.empty() ? (r->min.x + r->max.x) / 2 : r->max.x - 10, y = (r->min.y + r->max.y) / 2;
    using namespace uikit;
    std::vector<Event> events = {mouse_move(x, y), mouse_press(x, y), mouse_release(x, y)};
    if (!typed.empty())
      for (Event e : {key_press(kKeyA, kModCtrl), key_release(kKeyA, kModCtrl), typed_text(typed), key_press(kKeyReturn),
                      key_release(kKeyReturn)})
        events.push_back(e);
    window->inject(events);
    frames(body, 8);
  }
  const doc::Item& item() {
    return **doc::item_by_id(*engine::active_slot(state.engine)->document, ItemId{frame});
  }
  std::unique_ptr<uikit::Window> window;
  AppState state;
  std::uint64_t frame = 0;
};

void wrap_body(AppState& state, uikit::Window& window) { show_text_wrap_panel(state, window); }
void attributes_body(AppState& state, uikit::Window& window) { show_attributes_panel(state, window); }
void stroke_body(AppState& state, uikit::Window& window) { show_stroke_panel(state, window); }

TEST_F(ObjectPanelInWindow, UnequalWrapOffsetsEditOneSide) {
  run("object.textWrap", *json::parse(R"({"mode": "boundingBox", "offset": [6, 0, 6, 0]})"));
  frames(wrap_body);
  state.command_record.emplace();
  press(wrap_body, "wo1", "9pt");
  ASSERT_EQ(state.command_record->size(), 1u);
  EXPECT_EQ((*state.command_record)[0].params,
            *json::parse(R"({"mode": "boundingBox", "offset": [6.0, 9.0, 6.0, 0.0]})"));
  EXPECT_DOUBLE_EQ(item().wrap.offsets.left, 9);
  EXPECT_DOUBLE_EQ(item().wrap.offsets.right, 0);
}

TEST_F(ObjectPanelInWindow, WithoutWrapTheOffsetsSendNothing) {
  frames(wrap_body);
  state.command_record.emplace();
  press(wrap_body, "wo0", "9pt");
  EXPECT_TRUE(state.command_record->empty());
}

TEST_F(ObjectPanelInWindow, AttributeBoxAndStrokeWeight) {
  frames(attributes_body);
  press(attributes_body, "attr_nonprinting");
  EXPECT_TRUE(item().nonprinting);
  EXPECT_FALSE(item().fill.overprint);
  frames(stroke_body);
  state.command_record.emplace();
  press(stroke_body, "sw", "0.25");
  ASSERT_EQ(state.command_record->size(), 1u);
  EXPECT_EQ((*state.command_record)[0].params, Value::object({{"weight", 0.25}}));
  EXPECT_DOUBLE_EQ(item().stroke.weight, 0.25);
  // An arrowhead picked from the end list's previews.
  state.command_record->clear();
  press(stroke_body, "end");
  press(stroke_body, "end:triangle");
  ASSERT_EQ(state.command_record->size(), 1u);
  EXPECT_EQ((*state.command_record)[0].params, Value::object({{"end", "triangle"}}));
  EXPECT_EQ(item().stroke.end, doc::Arrowhead::kTriangle);
}

}  // namespace
}  // namespace qw::desktop::properties
