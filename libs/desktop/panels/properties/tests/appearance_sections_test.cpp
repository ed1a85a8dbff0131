// The Properties panel's appearance rows, text appearance, text style,
// text frame and quick actions: what they show and send, first as plain
// rules, then drawn in a window without a display with the recording
// command path and driven by clicks and typing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/properties/action_rows.hpp"
#include "qw/desktop/panels/properties/appearance_rows.hpp"
#include "qw/desktop/panels/properties/properties_panel.hpp"
#include "qw/desktop/panels/properties/text_style_section.hpp"
#include "qw/desktop/widgets/section_controls.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/widget_rects.hpp"

namespace qw::desktop::properties {
namespace {

using json::Value;
using testing::calls;
using testing::parse;

// The shape is a number here and a name in the parameters. Number 9 names no shape and is sent as
// "none", and a size that is not a number becomes null, since JSON has no NaN.
TEST(AppearanceRules, CornerSizeAndShapeParameters) {
  struct Case {
    std::uint8_t shape;
    double size;
    const char* sent;
  };
  // Square corners given a size turn rounded; the other shapes keep theirs.
  const Case sizes[] = {{0, 6, R"({"shape": "rounded", "size": 6.0})"},
                        {4, 3, R"({"shape": "bevel", "size": 3.0})"},
                        {2, 5, R"({"shape": "inverseRounded", "size": 5.0})"},
                        {9, 1, R"({"shape": "none", "size": 1.0})"},
                        {1, std::numeric_limits<double>::quiet_NaN(), R"({"shape": "rounded", "size": null})"}};
  for (const Case& c : sizes) EXPECT_EQ(corner_size_params(c.shape, c.size), parse(c.sent)) << c.sent;
  // A shape picked for square corners takes 12 points.
  EXPECT_EQ(corner_shape_params("inset", 0), parse(R"({"shape": "inset", "size": 12.0})"));
  // A size other than 0 is kept as it is, and the shape's name goes through unchecked.
  EXPECT_EQ(corner_shape_params("fancy", 4), parse(R"({"shape": "fancy", "size": 4.0})"));
  // An assertion that stops the test, since front and back of an empty list are undefined. The
  // list is not in the order of the shape numbers: "rounded" is number 1 above but stands last
  // here.
  ASSERT_EQ(corner_shape_list().size(), 6u);
  EXPECT_EQ(corner_shape_list().front().shape, "none");
  EXPECT_EQ(corner_shape_list().back().shape, "rounded");
}

TEST(AppearanceRules, OpacityPercentAndChipLetter) {
  // Halves round up: 0.125 is 12.5 percent and gives 13, where rounding to the even neighbour
  // would give 12.
  EXPECT_EQ(opacity_percent(0.555), 56);
  EXPECT_EQ(opacity_percent(0.125), 13);
  EXPECT_EQ(opacity_percent(1), 100);
  struct Case {
    std::vector<Rgb8> colors;
    bool dark;
  };
  // The two greys pin the border between a dark and a white letter: 127 in all three channels
  // still takes a dark one, and one step less in blue alone turns it white.
  const Case cases[] = {{{{255, 255, 255}}, true},  // [Paper]
                        {{{0, 0, 0}}, false},       // [Black]
                        {{{127, 127, 127}}, true},
                        {{{127, 127, 126}}, false},
                        {{}, false}};  // no colour: a white letter
  for (const Case& c : cases) EXPECT_EQ(dark_letter_on(c.colors), c.dark) << c.colors.size();
}

TEST(AppearanceRules, StrokePreviews) {
  // The strokes run from 0 to 20 at height 10. The second dash spans 9 to 15, and the third would
  // pass 20, so it is cut there.
  const StrokePreview dashed = stroke_preview("dashed", 0, 20, 10);
  ASSERT_EQ(dashed.lines.size(), 3u);
  EXPECT_EQ(dashed.lines[1], (PreviewLine{9, 10, 15, 10, 4}));
  EXPECT_EQ(dashed.lines[2].x1, 20);  // cut at the right end
  const StrokePreview dotted = stroke_preview("dotted", 0, 20, 10);
  ASSERT_EQ(dotted.dots.size(), 3u);
  EXPECT_EQ(dotted.dots[2], (PreviewDot{14, 10, 2}));
  // The pair is a line of width 1 and, centred 3 points below the middle, one of width 3.
  const StrokePreview thin_thick = stroke_preview("thinThick", 0, 20, 10);
  ASSERT_EQ(thin_thick.lines.size(), 2u);
  EXPECT_EQ(thin_thick.lines[0].width, 1);
  EXPECT_EQ(thin_thick.lines[1], (PreviewLine{0, 13, 20, 13, 3}));
  // Kinds without a preview of their own, named styles among them, show solid.
  for (const char* kind : {"solid", "wavy", "style", ""}) {
    // The fallback is one line along the middle, 5 wide, and the empty kind gets it too.
    const StrokePreview p = stroke_preview(kind, 0, 20, 10);
    ASSERT_EQ(p.lines.size(), 1u) << kind;
    EXPECT_EQ(p.lines[0], (PreviewLine{0, 10, 20, 10, 5})) << kind;
  }
}

// The label column takes the longest label as far as the widest row's
// fields leave room for it; a longer label pushes its own field along
// where the row holds it, else stands over it.
TEST(AppearanceRules, LabelColumnFollowsTheLongestLabel) {
  // Widths of the fields beside the labels: the first two rows hold the 111-point box, the third
  // the narrower opacity field, so the third has more room to give to a label.
  const float box = 111, opacity = 69;
  struct Case {
    const char* what;
    float width;
    std::vector<float> labels;
    std::vector<AppearanceRow> plan;
  };
  // In the rows that do not wrap, the field starts 40 points past its label's width, and 56 is the
  // narrowest label column. In 219 points the 111-point box can start at 108 at most, leaving 68
  // for labels. A 93-point opacity label moves just its own field to 133, as 133 + 69 = 202 still
  // fits. A 120-point label would need 160 + 111 = 271, so that row wraps. In 190 points even 96 +
  // 111 = 207 is too much, and all three rows wrap.
  const Case cases[] = {
      {"short labels", 219, {34, 36, 40}, {{96, 56, false}, {96, 56, false}, {96, 56, false}}},
      {"the column grows", 260, {61, 18, 74}, {{114, 74, false}, {114, 74, false}, {114, 74, false}}},
      {"no wider than the room", 219, {54, 32, 93}, {{108, 68, false}, {108, 68, false}, {133, 93, false}}},
      {"too long beside its box", 219, {120, 32, 40}, {{108, 120, true}, {108, 68, false}, {108, 68, false}}},
      {"a narrow panel", 190, {34, 170, 60}, {{96, 56, true}, {96, 156, true}, {96, 60, true}}},
  };
  for (const Case& c : cases) {
    const float fields[3] = {box, box, opacity};
    const std::vector<AppearanceRow> plan = appearance_row_plan(c.width, c.labels, fields);
    // Checked before the loop, which indexes three entries.
    ASSERT_EQ(plan.size(), 3u) << c.what;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(plan[i].field_x, c.plan[i].field_x) << c.what << " row " << i;
      EXPECT_EQ(plan[i].label_width, c.plan[i].label_width) << c.what << " row " << i;
      EXPECT_EQ(plan[i].wrapped, c.plan[i].wrapped) << c.what << " row " << i;
    }
  }
}

TEST(AppearanceRules, CornerPreviewBendsByShape) {
  // Points on the curves come from float trigonometry or roots, so they are compared within a
  // thousandth and not exactly.
  auto near = [](PreviewPoint p, float x, float y) { return std::abs(p.x - x) < 1e-3 && std::abs(p.y - y) < 1e-3; };
  // Square corners need three points: the start, the corner and the end. A bevel puts two points
  // in the corner's place, 8 points back along each edge, at (32, 0) and (40, 8).
  EXPECT_EQ(corner_preview(0, 0, 0, 40, 20).size(), 3u);
  const auto bevel = corner_preview(4, 0, 0, 40, 20);
  ASSERT_EQ(bevel.size(), 4u);
  EXPECT_TRUE(near(bevel[1], 32, 0) && near(bevel[2], 40, 8));
  // Both curves run from (32, 0) to (40, 8); the rounded one bulges out to
  // the corner, the inverse one bends into the frame.
  const auto rounded = corner_preview(1, 0, 0, 40, 20);
  const auto inverse = corner_preview(2, 0, 0, 40, 20);
  // Eleven points are the start, nine along the curve at indexes 1 to 9, and the end. Index 5 is
  // therefore the middle of the curve.
  ASSERT_EQ(rounded.size(), 11u);
  ASSERT_EQ(inverse.size(), 11u);
  for (const auto* curve : {&rounded, &inverse}) {
    EXPECT_TRUE(near((*curve)[1], 32, 0));
    EXPECT_TRUE(near((*curve)[9], 40, 8));
    EXPECT_TRUE(near(curve->back(), 40, 20));
  }
  // At the middle of a quarter circle of radius 8, both offsets from the centre are 8 * sqrt(0.5),
  // about 5.66. The rounded curve is centred on (32, 8) and passes (37.66, 2.34); the inverse one
  // is centred on (40, 0) and passes (34.34, 5.66).
  const float r = 8 * std::sqrt(0.5f);
  EXPECT_TRUE(near(rounded[5], 32 + r, 8 - r));
  EXPECT_TRUE(near(inverse[5], 40 - r, r));
}

// Values of the wrong type are not converted: a number is no colour name, "1" is no weight and 1
// is not true. They read just like missing keys, as do attributes without "chars" or a root that
// is an array.
TEST(AppearanceRules, TextAppearanceReadsTheCharacterKeys) {
  struct Case {
    const char* attrs;
    TextAppearance shown;
  };
  const Case cases[] = {
      {R"({"chars": {"fill": "[Paper]", "stroke": "Red", "strokeWeight": 0.5, "strokeBehindFill": true}})",
       {"[Paper]", "Red", 0.5, true}},
      {R"({"chars": {"fill": "[Black]"}})", {"[Black]", "[None]", std::nullopt, false}},
      {R"({"chars": {"fill": 3, "strokeWeight": "1", "strokeBehindFill": 1}})", {}},
      {R"({"para": {}})", {}},
      {R"([1, 2])", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(text_appearance_of(parse(c.attrs)), c.shown) << c.attrs;
}

TEST(TextStyleRules, FaceAndCommand) {
  struct Case {
    std::uint8_t tab;
    const char* attrs;
    TextStyleFace face;
  };
  // Two character overrides are enough to mark "Body", while the character tab ignores both
  // counts. A style name that is a number reads as empty on the paragraph tab, and anything
  // without a character style reads "[None]".
  const Case cases[] = {
      {0, R"({"paragraphStyle": "Body", "paraOverrides": 0, "charOverrides": 2})", {"Body", "Body+"}},
      {1, R"({"characterStyle": "Em", "paraOverrides": 3, "charOverrides": 2})", {"Em", "Em"}},
      {0, R"({"paragraphStyle": "[No Paragraph Style]"})", {"[No Paragraph Style]", "[No Paragraph Style]"}},
      {0, R"({"paragraphStyle": 4, "paraOverrides": "2"})", {"", ""}},
      {1, R"({})", {"[None]", "[None]"}},
      {1, R"("text")", {"[None]", "[None]"}},
  };
  for (const Case& c : cases) EXPECT_EQ(text_style_face("en", c.tab, parse(c.attrs)), c.face) << c.attrs;
  // Picking a paragraph style keeps the text's overrides.
  EXPECT_EQ(apply_style_command(0, "Body"),
            (StyleCommand{"style.paragraph.apply", parse(R"({"name": "Body", "clearOverrides": false})")}));
  // The comparison covers the whole parameter object, so a clearOverrides key added to the
  // character command would fail here.
  EXPECT_EQ(apply_style_command(1, "Em"), (StyleCommand{"style.character.apply", parse(R"({"name": "Em"})")}));
}

TEST(QuickActionRules, CaseWidthAndColumns) {
  // The order of the cases matters: text being edited wins even with text frames and a group
  // named, then text frames, and the item's kind is looked at last.
  EXPECT_EQ(quick_actions_for(true, true, "<group>"), QuickActions::text);
  EXPECT_EQ(quick_actions_for(false, true, "<text frame>"), QuickActions::text_frames);
  EXPECT_EQ(quick_actions_for(false, false, "<group>"), QuickActions::group);
  EXPECT_EQ(quick_actions_for(false, false, "<rectangle>"), QuickActions::other);
  EXPECT_EQ(quick_action_width(300), 292);
  EXPECT_EQ(quick_action_width(50), 60);  // a narrow panel still lays out 60
  // Fractions are cut off, not rounded, so 3.7 gives 3. Zero and NaN give 1, as a frame has at
  // least one column.
  EXPECT_EQ(typed_column_count(3.7), 3u);
  EXPECT_EQ(typed_column_count(0), 1u);
  EXPECT_EQ(typed_column_count(std::numeric_limits<double>::quiet_NaN()), 1u);
  // 200 points from 10 split into 10 to 110 and 110 to 210, each segment starting where the last
  // one ends. A count of zero gives no segments.
  const auto two = segment_spans(10, 200, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], (std::pair<float, float>{10, 110}));
  EXPECT_EQ(two[1], (std::pair<float, float>{110, 210}));
  EXPECT_TRUE(segment_spans(0, 200, 0).empty());
}

// ---- In a window ----

std::uint64_t make_frame(AppState& state, const char* params) {
  // A failure is noted with EXPECT and the id becomes 0, since gtest's ASSERT macros can only be
  // used in functions that return void.
  auto r = engine::execute_command(state.engine, "frame.create", parse(params));
  EXPECT_TRUE(r) << (r ? "" : r.error().display());
  return r ? (*r)["id"].get_u64().value_or(0) : 0;
}

// Replaces the selection with these ids. A failed ASSERT leaves this helper only, and the calling
// test goes on.
void select(AppState& state, std::initializer_list<std::uint64_t> ids) {
  json::Array a;
  for (std::uint64_t id : ids) a.emplace_back(id);
  ASSERT_TRUE(engine::execute_command(state.engine, "selection.set", Value::object({{"ids", Value(std::move(a))}})));
}

// A one-page document in the given units, made the active one. The slot is added first because
// activating needs what adding returns.
AppState document_in(doc::Unit units) {
  AppState state = testing::engine_state();
  doc::NewDocumentOptions o;
  o.pages = 1;
  o.units = units;
  engine::activate_document_slot(
      state.engine, engine::add_document_slot(state.engine, engine::make_document_slot(doc::new_document(o), std::nullopt)));
  return state;
}

// The driver is built with a reference to `state`, so `state` has to stay declared before it:
// members are initialised in the order of their declaration.
struct PropertiesWindow {
  explicit PropertiesWindow(doc::Unit units = doc::Unit::kPicas) : state(document_in(units)) {}
  AppState state;
  testing::PanelDriver driver{state, [](AppState& s, uikit::Window& w) { show_properties_panel(s, w); }, 400, 2200};
  void clear() { state.command_record->clear(); }
  // Types into a field at the middle of its text (between the spin buttons
  // at its left and the presets' chevron at its right).
  void retype(std::string_view field, std::string_view text) {
    std::optional<WidgetRect> r = find_widget_rect(driver.window->widget_store(), field);
    ASSERT_TRUE(r) << field;
    driver.click_at(ImVec2((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2));
    // The caret goes to the end before the backspaces, so what was there is removed whatever spot
    // the click hit. Sixteen presses clear a value of up to 16 characters; a longer one would keep
    // its beginning.
    driver.key(uikit::kKeyEnd);
    for (int i = 0; i < 16; ++i) driver.key(uikit::kKeyBackspace);
    driver.window->inject({uikit::typed_text(std::string(text))});
    // The typed text needs frames of its own to reach the field before Return commits it.
    driver.frames();
    driver.key(uikit::kKeyReturn);
  }
  // A widget that is absent and one without a value both give "(none)", so a failed comparison
  // prints something readable.
  std::string shown(std::string_view name) {
    auto r = driver.widget(name);
    return r && r->value ? *r->value : "(none)";
  }
};

TEST(PropertiesAppearance, RowsSendTheirCommands) {
  PropertiesWindow p;
  // 100 by 50 points, with square corners and full opacity to begin with; the cases below change
  // this one frame in turn.
  const std::uint64_t id = make_frame(p.state, R"({"rect": [72, 72, 172, 122]})");
  select(p.state, {id});
  p.driver.frames();
  ASSERT_TRUE(p.driver.shown("fillchip"));
  EXPECT_EQ(p.shown("opacity"), "100%");

  struct Case {
    const char* field;
    const char* typed;
    const char* call;
  };
  // The bare corner size sends "rounded" as well, because the frame's corners are still square.
  // Opacity is typed in percent and sent as a fraction, and a stroke of 900 is held to 800.
  const Case cases[] = {
      {"corner", "6", R"(object.cornerOptions {"shape":"rounded","size":6.0})"},
      {"opacity", "40", R"(object.opacity {"opacity":0.4})"},
      {"properties_sw", "0.25", R"(object.stroke {"weight":0.25})"},
      {"properties_sw", "900", R"(object.stroke {"weight":800.0})"},
  };
  for (const Case& c : cases) {
    // The record is emptied before each case, so the comparison also fails when a field sends its
    // command twice or sends another one along.
    p.clear();
    p.retype(c.field, c.typed);
    EXPECT_EQ(calls(p.state), std::vector<std::string>{c.call}) << c.field << " " << c.typed;
  }
  // The fields show the document again: 800 points without decimals.
  EXPECT_EQ(p.shown("properties_sw"), "800 pt");
  EXPECT_EQ(p.shown("opacity"), "40%");

  p.clear();
  // The first click opens the list and the second picks a row by its own widget name. The dashed
  // kind is sent together with its pattern.
  p.driver.click("stroketype");
  p.driver.click("stroketype:dashed");
  EXPECT_EQ(calls(p.state),
            std::vector<std::string>{R"(object.stroke {"type":{"kind":"dashed","pattern":[12.0,4.0]}})"});
  p.clear();
  // The frame has a corner size of 6 from the first case, so the new shape keeps it and does not
  // take the 12 points given to square corners.
  p.driver.click("cornershape");
  p.driver.click("cornershape:bevel");
  EXPECT_EQ(calls(p.state), std::vector<std::string>{R"(object.cornerOptions {"shape":"bevel","size":6.0})"});
}

// In a dock as narrow as the default one the stroke type and corner shape
// boxes give up preview width: their chevrons stay inside the panel.
TEST(PropertiesAppearance, PreviewBoxesStayInsideANarrowDock) {
  // Built by hand, since PropertiesWindow is fixed at 400 points wide.
  AppState state = document_in(doc::Unit::kPicas);
  testing::PanelDriver driver{state, [](AppState& s, uikit::Window& w) { show_properties_panel(s, w); }, 219, 2200};
  select(state, {make_frame(state, R"({"rect": [72, 72, 172, 122]})")});
  driver.frames();
  for (const char* box : {"stroketype", "cornershape"}) {
    std::optional<WidgetRect> r = find_widget_rect(driver.window->widget_store(), box);
    ASSERT_TRUE(r) << box;
    // Both limits are needed: the box must end inside the 219 points, but must not get there by
    // shrinking below 36.
    EXPECT_LE(r->max.x, 219.0f) << box;
    EXPECT_GE(r->max.x - r->min.x, 36.0f) << box;
  }
}

// At the dock's default width every label of the Appearance rows, for a
// frame and for text, shows whole in every language of the menu, clear of
// its field, and the fields stay inside the panel: Ukrainian "Opacity"
// and Georgian "Stroke" and "Opacity" ended with "…" in a 56-point column.
TEST(PropertiesAppearance, LabelsWholeInEveryLanguageAtTheDefaultWidth) {
  // The window is 16 points wider than this width, and further down a field may reach 8 points
  // past it, to 227.
  constexpr float kDefaultWide = 219;
  AppState state = document_in(doc::Unit::kPicas);
  testing::PanelDriver driver{state, [](AppState& s, uikit::Window& w) { show_properties_panel(s, w); },
                              static_cast<int>(kDefaultWide) + 16, 2200};
  // Switched on before any frame is drawn, so that the drawn strings can be read back and compared
  // below.
  driver.window->keep_plain_texts(true);
  const std::uint64_t frame = make_frame(state, R"({"rect": [0, 0, 300, 100], "content": "text"})");
  struct Row {
    const char* label_widget;
    const char* english;
    std::vector<const char*> fields;
  };
  const std::vector<Row> object_rows = {{"appearance_stroke", "Stroke", {"properties_sw", "stroketype"}},
                                        {"appearance_corner", "Corner", {"corner", "cornershape"}},
                                        {"appearance_opacity", "Opacity", {"opacity", "opmore"}}};
  const std::vector<Row> text_rows = {{"tappearance_stroke", "Stroke", {"tsw"}}};
  // The first pass has the frame itself selected and checks three rows. The second puts the caret
  // into its text, which swaps in the text appearance row.
  for (const bool text : {false, true}) {
    select(state, {frame});
    if (text)
      testing::run(state, "text.placeCaret", R"({"frame": )" + std::to_string(frame) + R"(, "point": [10, 10]})");
    for (const InterfaceLanguage& language : interface_languages()) {
      state.ui.language = std::string(language.code);
      // Runs a few frames after the change of language, so that what is measured belongs to the
      // new one.
      driver.frames(3);
      const std::vector<uikit::DrawnText> texts = uikit::recent_plain_texts(driver.window->widget_store());
      for (const Row& row : text ? text_rows : object_rows) {
        const std::string where = fmt::format("{} in '{}'{}", row.english, language.code, text ? " (text)" : "");
        const std::optional<WidgetRect> cell = find_widget_rect(driver.window->widget_store(), row.label_widget);
        ASSERT_TRUE(cell) << where;
        const std::string_view shown = translate_ui_text(language.code, row.english);
        // The string alone would not do, as the same word may be drawn elsewhere in the panel; it
        // must also lie within the label's cell, give or take a point.
        const auto drawn = std::ranges::find_if(texts, [&](const uikit::DrawnText& t) {
          return t.text == shown && t.min.y >= cell->min.y - 1 && t.max.y <= cell->max.y + 1 &&
                 t.min.x >= cell->min.x - 1 && t.max.x <= cell->max.x + 1;
        });
        ASSERT_TRUE(drawn != texts.end()) << where << ": not drawn in its cell";
        // Finding the string does not show that it was drawn in full, so its drawn width is held
        // against a layout of the same text at size 11 without any limit.
        const float whole = uikit::layout_bidi_text(*driver.window, shown, text_format(11, 0))->width;
        EXPECT_GE(drawn->max.x - drawn->min.x, whole - 0.5f) << where << ": shortened";
        for (const char* name : row.fields) {
          const std::optional<WidgetRect> field = find_widget_rect(driver.window->widget_store(), name);
          ASSERT_TRUE(field) << where << ": " << name;
          EXPECT_GE(field->min.x, 0) << where << ": " << name;
          EXPECT_LE(field->max.x, kDefaultWide + 8) << where << ": " << name;
          // A wrapped label stands above its field and may share its horizontal range, so only
          // boxes that overlap vertically are compared. Either side will do, since languages read
          // from the right have the field to the left of its label.
          const bool same_line = field->min.y < drawn->max.y && drawn->min.y < field->max.y;
          if (same_line) {
            EXPECT_TRUE(field->min.x >= drawn->max.x || field->max.x <= drawn->min.x)
                << where << ": " << name << " over the label";
          }
        }
      }
    }
  }
}

TEST(PropertiesAppearance, LabelsOpenPanelsAndDialogs) {
  PropertiesWindow p;
  const std::uint64_t id = make_frame(p.state, R"({"rect": [0, 0, 50, 50]})");
  select(p.state, {id});
  p.driver.frames();
  // Empties the record, so the calls listed below come from the three clicks alone.
  p.clear();
  p.driver.click("appearance_corner");
  // The corner label opens a dialog in the state and sends nothing, while the stroke label and the
  // opacity row's button go through the command path.
  ASSERT_TRUE(p.state.dialog);
  EXPECT_EQ(p.state.dialog->id, "frameSize");
  EXPECT_TRUE(calls(p.state).empty());
  p.driver.click("appearance_stroke");
  p.driver.click("opmore");
  EXPECT_EQ(calls(p.state), (std::vector<std::string>{R"(window.panel {"panel":"stroke"})",
                                                      R"(window.panel {"panel":"effects"})"}));
}

TEST(PropertiesAppearance, QuickActionsFollowTheFirstItem) {
  PropertiesWindow p;
  const std::uint64_t a = make_frame(p.state, R"({"rect": [0, 0, 50, 50]})");
  const std::uint64_t b = make_frame(p.state, R"({"rect": [60, 0, 110, 50]})");
  const std::uint64_t t1 = make_frame(p.state, R"({"rect": [0, 100, 100, 150], "content": "text"})");
  const std::uint64_t t2 = make_frame(p.state, R"({"rect": [0, 200, 100, 250], "content": "text"})");
  select(p.state, {a});
  struct Case {
    std::vector<std::uint64_t> ids;
    std::vector<const char*> shown, absent;
  };
  // Takes over the selection, lets the panel settle for four frames and looks for widgets that
  // must be there and others that must not. `what` tells the cases apart when one fails.
  auto check = [&](const Case& c, const char* what) {
    json::Array ids;
    for (std::uint64_t id : c.ids) ids.emplace_back(id);
    ASSERT_TRUE(engine::execute_command(p.state.engine, "selection.set", Value::object({{"ids", Value(ids)}})));
    p.driver.frames(4);
    for (const char* name : c.shown) EXPECT_TRUE(p.driver.shown(name)) << what << ": " << name;
    for (const char* name : c.absent) EXPECT_FALSE(p.driver.shown(name)) << what << ": " << name;
  };
  check({{a}, {"quick_arrange", "quick_lock", "quick_convert"}, {"quick_group", "quick_ungroup"}}, "a rectangle");
  // With two text frames the column field goes away too; the single frame in the next check has
  // it.
  check({{t1, t2},
         {"quick_convert", "quick_arrange", "quick_placeholder", "quick_story_editor"},
         {"tfcols", "quick_lock"}},
        "two text frames");
  check({{t1}, {"tfcols", "tfgut", "tf_options", "textstyle_face"}, {}}, "one text frame");
  select(p.state, {a, b});
  ASSERT_TRUE(engine::execute_command(p.state.engine, "object.group", Value::empty_object()));
  // The group's id is read back from the selection, which has to hold the new group at this point.
  const std::uint64_t g1 = engine::active_slot(p.state.engine)->selection.items.front();
  check({{g1}, {"quick_arrange", "quick_lock", "quick_ungroup"}, {"quick_group", "quick_convert"}}, "one group");
  // The group comes first and so still offers ungrouping; with a second item selected, grouping
  // appears and locking goes.
  check({{g1, t1}, {"quick_arrange", "quick_group", "quick_ungroup"}, {"quick_lock"}}, "a group and a frame");
}

TEST(PropertiesAppearance, TextFrameColumnsAndGutter) {
  PropertiesWindow p(doc::Unit::kMillimeters);
  const std::uint64_t t = make_frame(p.state, R"({"rect": [0, 0, 200, 100], "content": "text"})");
  select(p.state, {t});
  // Starting from 3 columns makes both typed values a real change: 0 is held to 1 and 41 to 40.
  testing::run(p.state, "object.textFrameOptions", R"({"columns": 3})");
  p.driver.frames();
  struct Case {
    const char* field;
    const char* typed;
    const char* call;
  };
  const Case cases[] = {
      {"tfcols", "0", R"(object.textFrameOptions {"columns":1})"},  // held to 1 to 40
      {"tfcols", "41", R"(object.textFrameOptions {"columns":40})"},
  };
  for (const Case& c : cases) {
    p.clear();
    p.retype(c.field, c.typed);
    EXPECT_EQ(calls(p.state), std::vector<std::string>{c.call}) << c.field << " " << c.typed;
  }
  // A gutter typed in the document's millimetres is sent in points.
  p.clear();
  p.retype("tfgut", "5");
  // Stops the test here if nothing was sent, as the next lines read the first record.
  ASSERT_EQ(p.state.command_record->size(), 1u);
  EXPECT_EQ((*p.state.command_record)[0].id, "object.textFrameOptions");
  // 5 mm are 5 * 72 / 25.4, about 14.17 points. The tolerance allows for rounding in the
  // conversion, and a missing gutter reads as 0 and fails.
  EXPECT_NEAR((*p.state.command_record)[0].params["gutter"].get_f64().value_or(0), 5 * 72 / 25.4, 1e-9);
  // "Options" replaces a dialog already open.
  p.state.dialog = new_dialog(p.state, "frameSize", Value::empty_object());
  p.driver.click("tf_options");
  ASSERT_TRUE(p.state.dialog);
  EXPECT_EQ(p.state.dialog->id, "textFrameOptions");
}

// "Options" stands 164 points into the columns row, reaching to 8 points
// short of its right edge, as long as its label fits that room; a label
// wider than the room moves the button under the fields, across the row.
TEST(PropertiesAppearance, TextFrameOptionsStandsBesideTheFieldsWhileItsLabelFits) {
  struct Case {
    int width;
    const char* language;
    bool beside;
  };
  // 235 leaves the room the panel has at its default size with a scroll
  // bar (47 points), which English "Options" fits.
  const Case cases[] = {{400, "", true}, {235, "", true}, {200, "", false}, {235, "uk", false}, {400, "uk", true}};
  for (const Case& c : cases) {
    // Each case gets a state and a window of its own, because the width is set when the driver is
    // built.
    AppState state = document_in(doc::Unit::kPicas);
    testing::PanelDriver driver{state, [](AppState& s, uikit::Window& w) { show_properties_panel(s, w); }, c.width,
                                2200};
    state.ui.language = c.language;
    select(state, {make_frame(state, R"({"rect": [0, 0, 200, 100], "content": "text"})")});
    driver.frames(4);
    const auto cols = find_widget_rect(driver.window->widget_store(), "tfcols");
    const auto options = find_widget_rect(driver.window->widget_store(), "tf_options");
    ASSERT_TRUE(cols && options) << c.width << " " << c.language;
    // The columns field starts 22 points into its row, which gives the row's left edge without a
    // widget of its own to measure.
    const float row_left = cols->min.x - 22;
    const std::string what = fmt::format("{} wide in '{}'", c.width, c.language);
    // Beside the fields means that the button's top lies above the bottom of the columns field. At
    // 235 wide the button runs from 172 to 219, the 47 points mentioned above; at 200 it would
    // have 12 and moves below.
    EXPECT_EQ(options->min.y < cols->max.y, c.beside) << what;
    EXPECT_EQ(options->min.x, c.beside ? row_left + 164 : row_left) << what;
    // Beside or under, the button ends 8 points short of the row's end.
    EXPECT_EQ(options->max.x, c.width - 8 - 8) << what;
  }
}

TEST(PropertiesText, AppearanceAndStyleAtTheCaret) {
  PropertiesWindow p;
  const std::uint64_t t = make_frame(p.state, R"({"rect": [0, 0, 300, 100], "content": "text"})");
  select(p.state, {t});
  // The caret puts the panel into its text state, and the inserted word gives the stroke and the
  // style something to act on. The two styles are created so that both lists have an entry to
  // pick.
  testing::run(p.state, "text.placeCaret", R"({"frame": )" + std::to_string(t) + R"(, "point": [10, 10]})");
  testing::run(p.state, "text.insert", R"({"text": "Hello"})");
  testing::run(p.state, "style.paragraph.create", R"({"name": "Body"})");
  testing::run(p.state, "style.character.create", R"({"name": "Em"})");
  p.driver.frames();
  ASSERT_TRUE(p.driver.shown("properties_title:Characters"));
  EXPECT_EQ(p.shown("tchip1"), "[None]");
  // The face stands 5 points below the switch and its buttons 4 below it.
  const std::optional<WidgetRect> segment = p.driver.widget("seg:Paragraph Styles"),
                                  face = p.driver.widget("textstyle_face"), button = p.driver.widget("tstyle_panel");
  ASSERT_TRUE(segment && face && button);
  EXPECT_FLOAT_EQ(face->min.y - segment->max.y, 5);
  EXPECT_FLOAT_EQ(button->min.y - face->max.y, 4);
  // The style buttons: 8 after the panel button and 4 more, then 12 apart.
  const std::optional<WidgetRect> create = p.driver.widget("tstyle_new"), clear = p.driver.widget("tstyle_clear"),
                                  load = p.driver.widget("tstyle_load");
  ASSERT_TRUE(create && clear && load);
  // At 400 points wide the row has room for the full first gap; the narrow form with a gap of 4 is
  // not what is measured here.
  EXPECT_FLOAT_EQ(create->min.x - button->max.x, 12);
  EXPECT_FLOAT_EQ(clear->min.x - create->max.x, 12);
  EXPECT_FLOAT_EQ(load->min.x - clear->max.x, 12);

  p.clear();
  // 150 is held to 100, the largest stroke weight this field sends. The three calls are then
  // compared as one list, so their order counts as well.
  p.retype("tsw", "150");
  p.driver.click("stroke_behind_fill");
  p.driver.click("tappearance_stroke");
  EXPECT_EQ(calls(p.state), (std::vector<std::string>{R"(type.char {"attrs":{"strokeWeight":100.0}})",
                                                      R"(type.char {"attrs":{"strokeBehindFill":true}})",
                                                      R"(window.panel {"panel":"stroke"})"}));

  p.clear();
  p.driver.click("textstyle_face");
  p.driver.click("textstyle:Body");
  // The recorded text has its keys in alphabetical order, so clearOverrides stands before name
  // although the command is built the other way round.
  EXPECT_EQ(calls(p.state),
            std::vector<std::string>{R"(style.paragraph.apply {"clearOverrides":false,"name":"Body"})"});
  // The stroke set above is a local override, which the face marks.
  EXPECT_EQ(p.shown("textstyle_face"), "Body+");
  // "[No Paragraph Style]" is never offered.
  p.driver.click("textstyle_face");
  // Looked for while the list is open, since its rows are drawn only then. The click after it
  // closes the list again before the tab is switched.
  EXPECT_FALSE(p.driver.shown("textstyle:[No Paragraph Style]"));
  p.driver.click("textstyle_face");

  p.driver.click("seg:Character Styles");
  EXPECT_EQ(p.state.ui.text_style_tab, 1);
  p.clear();
  p.driver.click("tstyle_clear");  // nothing to clear on the character tab
  p.driver.click("textstyle_face");
  p.driver.click("textstyle:Em");
  p.driver.click("tstyle_load");
  // One call from four clicks: clearing does nothing on this tab, opening the list sends nothing,
  // and the last button only sets the panel to open, which is checked next.
  EXPECT_EQ(calls(p.state), std::vector<std::string>{R"(style.character.apply {"name":"Em"})"});
  EXPECT_EQ(p.state.ui.open_panel, std::optional<std::string>("characterStyles"));
}

}  // namespace
}  // namespace qw::desktop::properties
