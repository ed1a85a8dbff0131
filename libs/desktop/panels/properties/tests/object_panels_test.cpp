// The object panels: the wrap offsets' link rule, the stroke type list and
// the attribute rows, and typed and clicked values in a window without a
// display ending in the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/properties/object_panels.hpp"
#include "qw/desktop/panels/properties/properties_panel.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/tools/tools.hpp"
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

void wrap_body(AppState& state, uikit::Window& window) { show_text_wrap_panel(state, window); }
void attributes_body(AppState& state, uikit::Window& window) { show_attributes_panel(state, window); }
void stroke_body(AppState& state, uikit::Window& window) { show_stroke_panel(state, window); }

// An object panel in the shared window of the panel tests, a frame selected.
struct ObjectPanelInWindow : testing::PanelWindow {
  std::uint64_t frame = 0;
  explicit ObjectPanelInWindow(testing::PanelDriver::Body body, int width = 320)
      : testing::PanelWindow(std::move(body), width, 700) {
    run("file.new");
    frame = run("frame.create", R"({"rect": [72, 72, 172, 122]})")["id"].get_u64().value_or(0);
    run("selection.set", Value::object({{"ids", Value::array({frame})}}));
    (void)sent();
  }
  const doc::Item& item() {
    return **doc::item_by_id(*engine::active_slot(state.engine)->document, ItemId{frame});
  }
};

TEST(ObjectPanelInWindow, UnequalWrapOffsetsEditOneSide) {
  ObjectPanelInWindow p(wrap_body);
  p.run("object.textWrap", R"({"mode": "boundingBox", "offset": [6, 0, 6, 0]})");
  p.driver.frames();
  (void)p.sent();
  p.driver.retype("wo1", "9pt");
  const std::vector<CommandCallRecord> sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, *json::parse(R"({"mode": "boundingBox", "offset": [6.0, 9.0, 6.0, 0.0]})"));
  EXPECT_DOUBLE_EQ(p.item().extras->wrap->offsets.left, 9);
  EXPECT_DOUBLE_EQ(p.item().extras->wrap->offsets.right, 0);
}

// The Text Wrap panel's mode buttons are 26 points square, the toolkit's
// spacing apart, with 6 points of space more before "Invert"; the
// Properties panel keeps its compact 23 × 21 row, 7 apart, with 2 more.
TEST(ObjectPanelInWindow, WrapModeButtonsTakeTheirPanelsSize) {
  for (const bool wrap_panel : {true, false}) {
    ObjectPanelInWindow p(wrap_panel ? testing::PanelDriver::Body(wrap_body)
                                     : testing::PanelDriver::Body([](AppState& s, uikit::Window& w) {
                                         show_properties_panel(s, w);
                                       }));
    p.run("object.textWrap", R"({"mode": "boundingBox"})");
    (void)p.sent();
    // The Properties panel's copy of the row is listed under its own names.
    const std::string own = wrap_panel ? "" : "properties_";
    const std::optional<WidgetRect> first = p.widget(own + "wrapmode0"), last = p.widget(own + "wrapmode4");
    const std::optional<WidgetRect> invert = p.widget(own + "wrap_invert");
    ASSERT_TRUE(first && last && invert) << wrap_panel;
    EXPECT_FLOAT_EQ(first->max.x - first->min.x, wrap_panel ? 26 : 23) << wrap_panel;
    EXPECT_FLOAT_EQ(first->max.y - first->min.y, wrap_panel ? 26 : 21) << wrap_panel;
    const std::optional<WidgetRect> second = p.widget(own + "wrapmode1");
    ASSERT_TRUE(second);
    const float spacing = second->min.x - first->max.x;
    if (!wrap_panel) {
      EXPECT_FLOAT_EQ(spacing, 7);
    }
    EXPECT_NEAR(invert->min.x - last->max.x, spacing + (wrap_panel ? 6 : 2), 0.5) << wrap_panel;
    EXPECT_TRUE(p.sent().empty());
    if (!wrap_panel) continue;
    ASSERT_TRUE(p.click("wrapmode2"));
    const std::vector<CommandCallRecord> sent = p.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params, *json::parse(R"({"mode": "contour"})"));
  }
}

// "Right" and its field stand in the column of "Left", though the link
// toggle stands only in the first row; in Arabic too, from the right.
TEST(ObjectPanelInWindow, WrapOffsetColumnsLineUp) {
  for (const char* language : {"", "ar"}) {
    ObjectPanelInWindow p(wrap_body);
    p.state.ui.language = language;
    p.run("object.textWrap", R"({"mode": "boundingBox"})");
    const std::optional<WidgetRect> left = p.widget("wo1"), right = p.widget("wo3"), top = p.widget("wo0"),
                                    bottom = p.widget("wo2");
    ASSERT_TRUE(left && right && top && bottom) << language;
    EXPECT_FLOAT_EQ(right->min.x, left->min.x) << language;
    EXPECT_FLOAT_EQ(bottom->min.x, top->min.x) << language;
  }
}

// In a panel too narrow for two columns of 60-point fields (the Text Wrap
// flyout) the fields narrow so that Left and Right stay inside it; where
// there is room they keep their width.
TEST(ObjectPanelInWindow, WrapOffsetFieldsStayInsideANarrowPanel) {
  for (const int width : {320, 240}) {
    ObjectPanelInWindow p(wrap_body, width);
    p.run("object.textWrap", R"({"mode": "boundingBox"})");
    const std::optional<WidgetRect> top = p.widget("wo0"), right = p.widget("wo3");
    ASSERT_TRUE(top && right) << width;
    EXPECT_LE(right->max.x, static_cast<float>(width)) << width;
    EXPECT_GE(top->max.x - top->min.x, 36) << width;
    if (width == 320) {
      EXPECT_FLOAT_EQ(top->max.x - top->min.x, 60);
    }
  }
}

TEST(ObjectPanelInWindow, WithoutWrapTheOffsetsSendNothing) {
  ObjectPanelInWindow p(wrap_body);
  p.driver.frames();
  p.driver.retype("wo0", "9pt");
  EXPECT_TRUE(p.sent().empty());
}

TEST(ObjectPanelInWindow, AttributeBoxAndStrokeWeight) {
  ObjectPanelInWindow p(attributes_body);
  // One box a row, each inside the panel (two a row cut "Overprint Stroke"
  // at a docked panel's edge).
  const char* boxes[] = {"attr_overprintFill", "attr_overprintStroke", "attr_nonprinting", "attr_overprintGap"};
  for (std::size_t i = 1; i < std::size(boxes); ++i) {
    const std::optional<WidgetRect> above = p.driver.widget(boxes[i - 1]), box = p.driver.widget(boxes[i]);
    ASSERT_TRUE(above && box) << boxes[i];
    EXPECT_EQ(box->min.x, above->min.x) << boxes[i];
    EXPECT_GE(box->min.y, above->max.y) << boxes[i];
    EXPECT_LE(box->max.x, 320) << boxes[i];
  }
  ASSERT_TRUE(p.click("attr_nonprinting"));
  EXPECT_TRUE(p.item().nonprinting);
  EXPECT_FALSE(p.item().fill->overprint);
  p.driver.body = stroke_body;
  p.driver.frames();
  (void)p.sent();
  p.driver.retype("sw", "0.25");
  const std::vector<CommandCallRecord> sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, Value::object({{"weight", 0.25}}));
  EXPECT_DOUBLE_EQ(p.item().stroke->weight, 0.25);
  // An arrowhead picked from the end list's previews.
  ASSERT_TRUE(p.click("end"));
  ASSERT_TRUE(p.click("end:triangle"));
  const std::vector<CommandCallRecord> picked = p.sent();
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0].params, Value::object({{"end", "triangle"}}));
  EXPECT_EQ(p.item().stroke->end, doc::Arrowhead::kTriangle);
}

// The stroke's swatch chips say their rows' labels themselves, as the
// Ukrainian flyout needs where it scrolls the label of the last chip out
// of view and shows the chip's top.
TEST(ObjectPanelInWindow, StrokeSwatchChipsSayTheirLabels) {
  for (const char* language : {"en", "uk"}) {
    ObjectPanelInWindow p(stroke_body);
    p.state.ui.language = language;
    p.driver.frames(2);
    for (const auto& [id, label] : {std::pair{"spick", "Color:"}, std::pair{"sgap", "Gap Color:"}}) {
      const std::optional<WidgetRect> chip = p.widget(id);
      ASSERT_TRUE(chip) << id;
      EXPECT_EQ(chip->label, std::string(translate_ui_text(language, label))) << id << " in " << language;
    }
  }
}

// Japanese says a stroke's alignment in the stroke's words, 内側 and 外側,
// where a page's inside and outside margins are the binding's ノド and 小口.
TEST(ObjectPanelInWindow, JapaneseStrokeAlignmentIsNotThePagesMargins) {
  ObjectPanelInWindow p(stroke_body);
  p.state.ui.language = "ja";
  p.window->keep_plain_texts(true);
  p.driver.frames(2);
  std::set<std::string> texts;
  for (const uikit::DrawnText& t : uikit::recent_plain_texts(p.window->widget_store())) texts.insert(t.text);
  for (const char* side : {"内側", "外側"}) EXPECT_TRUE(texts.contains(side)) << side;
  for (const char* margin : {"ノド", "小口"}) EXPECT_FALSE(texts.contains(margin)) << margin;
  EXPECT_EQ(std::string(translate_ui_text("ja", "Inside")), "ノド");
}

// "Select an object." stands for an empty selection in the Stroke and
// Attributes panels; a selection whose first id names nothing leaves the
// Stroke panel empty and the Attributes panel still asks for an object.
TEST(ObjectPanelInWindow, AnEmptyOrVanishedSelection) {
  struct Case {
    testing::PanelDriver::Body body;
    const char* panel;
    bool vanished;
    bool asks;
  };
  const Case cases[] = {{stroke_body, "stroke", false, true},
                        {stroke_body, "stroke", true, false},
                        {attributes_body, "attributes", false, true},
                        {attributes_body, "attributes", true, true}};
  for (const Case& c : cases) {
    ObjectPanelInWindow p(c.body);
    engine::active_slot(p.state.engine)->selection.items.clear();
    if (c.vanished) engine::active_slot(p.state.engine)->selection.items = {999999};
    p.window->keep_plain_texts(true);
    p.driver.frames(2);
    std::set<std::string> texts;
    for (const uikit::DrawnText& t : uikit::recent_plain_texts(p.window->widget_store())) texts.insert(t.text);
    const std::string what = std::string(c.panel) + (c.vanished ? ", an id that names nothing" : ", nothing selected");
    EXPECT_EQ(texts.contains("Select an object."), c.asks) << what;
    if (!c.asks) {
      EXPECT_TRUE(texts.empty()) << what;
    }
  }
}

// The start and end faces name their heads in text ("None" at first,
// "Triangle" after the pick); the pictures are the list's.
TEST(ObjectPanelInWindow, ArrowheadFacesNameTheirHeads) {
  bool text_on_face = false;
  ObjectPanelInWindow p([&](AppState& s, uikit::Window& w) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int before = dl->VtxBuffer.Size;
    show_stroke_panel(s, w);
    text_on_face = false;
    // Glyphs are drawn from the font atlas; fills take its white pixel and
    // lines its line texels.
    auto drawn_shape = [&](ImVec2 uv) {
      if (uv.x == dl->_Data->TexUvWhitePixel.x && uv.y == dl->_Data->TexUvWhitePixel.y) return true;
      for (int n = 0; n <= IM_DRAWLIST_TEX_LINES_WIDTH_MAX; ++n) {
        const ImVec4& t = dl->_Data->TexUvLines[n];
        if ((uv.x == t.x && uv.y == t.y) || (uv.x == t.z && uv.y == t.w)) return true;
      }
      return false;
    };
    if (std::optional<WidgetRect> face = find_widget_rect(w.widget_store(), "end"))
      for (int i = before; i < dl->VtxBuffer.Size; ++i) {
        const ImDrawVert& v = dl->VtxBuffer[i];
        if (v.pos.x > face->min.x && v.pos.x < face->max.x - 20 && v.pos.y > face->min.y && v.pos.y < face->max.y &&
            !drawn_shape(v.uv))
          text_on_face = true;
      }
  });
  p.driver.frames();
  EXPECT_TRUE(text_on_face);
  EXPECT_EQ(p.widget("end")->value, std::optional<std::string>("None"));
  ASSERT_TRUE(p.click("end"));
  ASSERT_TRUE(p.click("end:triangle"));
  p.driver.frames();
  EXPECT_EQ(p.widget("end")->value, std::optional<std::string>("Triangle"));
}

// The Type list sets the document's stroke styles under a line after the
// built-in types: the line takes no pick, the styles keep their places in
// the list, and a list without styles has no line.
TEST(ObjectPanelInWindow, StrokeStylesStandUnderALine) {
  for (const bool styles : {false, true}) {
    ObjectPanelInWindow p(stroke_body);
    if (styles) p.run("strokeStyle.new", R"({"name": "Dots", "type": "dot"})");
    (void)p.sent();
    ASSERT_TRUE(p.click("stype"));
    const std::optional<WidgetRect> last_type = p.widget("stype:10"), line = p.widget("stype:separator:11");
    ASSERT_TRUE(last_type) << styles;
    EXPECT_FALSE(p.widget("stype:separator:10")) << styles;
    if (!styles) {
      EXPECT_FALSE(line);
      EXPECT_FALSE(p.widget("stype:11"));
      continue;
    }
    const std::optional<WidgetRect> style = p.widget("stype:11");
    ASSERT_TRUE(line && style);
    EXPECT_GE(line->min.y, last_type->max.y);
    EXPECT_LE(line->max.y, style->min.y);
    EXPECT_GT(line->max.y, line->min.y);
    ASSERT_TRUE(p.click("stype:separator:11"));
    EXPECT_TRUE(p.sent().empty());
    ASSERT_TRUE(p.click("stype:11"));
    const std::vector<CommandCallRecord> sent = p.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params, *json::parse(R"({"type": {"kind": "style", "name": "Dots"}})"));
    EXPECT_EQ(p.item().stroke->type.kind(), doc::StrokeKind::kStyle);
  }
}

// The swatch picker's face as drawn: a 30 × 18 area, its chip at the left
// (plain grey for an attribute without a swatch, the swatch's colour
// otherwise) and a chevron in the rest; a pick from its list is sent.
TEST(SwatchPickerFace, ShowsTheChipAndAChevron) {
  std::string fill;
  testing::PanelWindow p([&](AppState& s, uikit::Window& w) {
    if (auto pick = swatch_chip_picker(s, w, "face_fill", SwatchTarget::text_fill, fill))
      (void)run_command_from_gui(s, pick->id, std::move(pick->params));
    ImGui::SameLine();
    (void)swatch_chip_picker(s, w, "face_black", SwatchTarget::text_fill, "[Black]");
  });
  p.run("file.new");
  (void)p.sent();
  p.driver.frames();
  auto image = p.window->screenshot(1);
  ASSERT_TRUE(image) << image.error().message;
  auto pixel = [&](float x, float y) {
    const std::uint8_t* at =
        &image->rgba[(static_cast<std::size_t>(y) * image->width + static_cast<std::size_t>(x)) * 4];
    return IM_COL32(at[0], at[1], at[2], 255);
  };
  const WidgetRect unset = p.widget("face_fill").value_or(WidgetRect{});
  EXPECT_EQ(unset.max.x - unset.min.x, 30);
  EXPECT_EQ(unset.max.y - unset.min.y, 18);
  image = p.window->screenshot(1);
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel(unset.min.x + 9, unset.min.y + 9), IM_COL32(0xA0, 0xA0, 0xA0, 0xFF)) << "no swatch: plain grey";
  EXPECT_EQ(pixel(unset.min.x + 3, unset.min.y + 15), IM_COL32(0xA0, 0xA0, 0xA0, 0xFF)) << "no red stroke across it";
  // The chevron is painted right of the chip.
  const ImU32 ground = pixel(unset.min.x + 29, unset.min.y + 1);
  int painted = 0;
  for (float y = unset.min.y + 3; y < unset.min.y + 15; ++y)
    for (float x = unset.min.x + 18; x < unset.min.x + 30; ++x) painted += pixel(x, y) != ground;
  EXPECT_GE(painted, 3) << "no chevron";
  const WidgetRect black = p.widget("face_black").value_or(WidgetRect{});
  const ImU32 chip = pixel(black.min.x + 9, black.min.y + 9);
  EXPECT_LT(chip & 0xFF, 0x40u) << "[Black]: its colour";

  ASSERT_TRUE(p.click("face_fill"));
  ASSERT_TRUE(p.click("swatch_menu.[Black]"));
  const std::vector<CommandCallRecord> sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "type.char");
  EXPECT_EQ(sent[0].params, Value::object({{"attrs", Value::object({{"fill", "[Black]"}})}}));
}

}  // namespace
}  // namespace qw::desktop::properties
