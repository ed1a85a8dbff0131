// The type panels: what their controls send for the selection's attributes,
// the OpenType feature groups, and real clicks on the Character and
// Paragraph panels in a window without a display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "qw/base/testing/tests_folder.hpp"
#include "qw/color/swatches.hpp"
#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/typography/type_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/engine/engine.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::typography {
namespace {

using json::Value;

Value parsed(const char* text) { return *json::parse(text); }

TEST(CharacterPanel, StyleTogglesSendTheOtherState) {
  struct Case {
    TypeToggle toggle;
    const char* chars;
    bool on;
    const char* sent;
  };
  const Case cases[] = {
      {TypeToggle::all_caps, R"({"capitalization": "smallCaps"})", false, R"({"attrs": {"capitalization": "allCaps"}})"},
      {TypeToggle::all_caps, R"({"capitalization": "allCaps"})", true, R"({"attrs": {"capitalization": "normal"}})"},
      {TypeToggle::underline, R"({"underline": true})", true, R"({"attrs": {"underline": false}})"},
      {TypeToggle::underline, R"({"underline": "yes"})", false, R"({"attrs": {"underline": true}})"},
      {TypeToggle::strikethrough, "{}", false, R"({"attrs": {"strikethrough": true}})"},
      {TypeToggle::superscript, R"({"position": "superscript"})", true, R"({"attrs": {"position": "normal"}})"},
      {TypeToggle::superscript, R"({"position": "subscript"})", false, R"({"attrs": {"position": "superscript"}})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(type_toggle_on(c.toggle, parsed(c.chars)), c.on) << c.chars;
    EXPECT_EQ(type_toggle_params(c.toggle, parsed(c.chars)), parsed(c.sent)) << c.chars;
  }
  const LineDefaults u = line_option_defaults("underline", parsed(R"({"size": 18})"));
  EXPECT_DOUBLE_EQ(u.weight, 18.0 / 14);
  EXPECT_DOUBLE_EQ(u.offset, 18 * 0.12);
  EXPECT_DOUBLE_EQ(line_option_defaults("strikethrough", parsed(R"({"size": 18})")).offset, 18 * 0.3);
}

TEST(CharacterPanel, LineColourName) {
  struct Case {
    const char* chars;
    const char* shown;
  };
  const Case cases[] = {
      {"{}", "(Text Color)"},
      {R"({"underlineColor": null})", "(Text Color)"},
      {R"({"underlineColor": 3})", "(Text Color)"},
      {R"({"underlineColor": ""})", "(Text Color)"},
      {R"({"underlineColor": "Red"})", "Red"},
      {R"({"strikethroughColor": "Red"})", "(Text Color)"},
  };
  for (const Case& c : cases) EXPECT_EQ(line_colour_shown("", "underline", parsed(c.chars)), c.shown) << c.chars;
  EXPECT_EQ(line_colour_shown("", "strikethrough", parsed(R"({"strikethroughColor": "Red"})")), "Red");
}

TEST(CharacterPanel, VariableFontStyleText) {
  struct Case {
    const char* base;
    std::vector<AxisSetting> axes;
    const char* style;
  };
  const Case cases[] = {
      {"Bold", {{"wght", 700}, {"wdth", 85}}, "Bold {wght:700,wdth:85}"},
      // Each value at its nearest whole number, halves away from zero: an
      // axis from 62.5 steps by whole numbers from there.
      {"Regular", {{"wdth", 99.5}}, "Regular {wdth:100}"},
      {"Italic", {{"slnt", -1}, {"opsz", -0.0}}, "Italic {slnt:-1,opsz:0}"},
      {"Italic", {{"slnt", -2.5}, {"opsz", 11.4}, {"wght", -0.4}}, "Italic {slnt:-3,opsz:11,wght:0}"},
  };
  for (const Case& c : cases) EXPECT_EQ(variable_font_style(c.base, c.axes), c.style) << c.style;
}

// A slider sets its axis to the minimum plus a whole number, the nearest to
// where it was moved, within the range.
TEST(CharacterPanel, AxisSlidersStepByWholeNumbersFromTheMinimum) {
  struct Case {
    double moved_to, min, max, set;
  } cases[] = {
      {400.4, 100, 900, 400}, {400.6, 100, 900, 401}, {900, 100, 900, 900},  {100, 100, 900, 100},
      {80.2, 62.5, 100, 80.5}, {63.4, 62.5, 100, 63.5}, {100, 62.5, 100, 99.5}, {-5.4, -10, 0, -5},
      {50, 50, 50, 50},
  };
  for (const Case& c : cases)
    EXPECT_EQ(axis_slider_value(c.moved_to, c.min, c.max), c.set) << c.moved_to << " in " << c.min << "-" << c.max;
}

TEST(ParagraphPanel, FieldsAndDirection) {
  struct Drop {
    double typed;
    std::uint64_t largest, sent;
  };
  const Drop drops[] = {{-2, 25, 0}, {40, 25, 25}, {3.9, 25, 3}, {200, 150, 150}, {std::nan(""), 25, 0}};
  for (const Drop& d : drops) EXPECT_EQ(drop_cap_value(d.typed, d.largest), d.sent) << d.typed;

  // A right-aligned left-to-right paragraph turned right to left aligns left.
  EXPECT_EQ(direction_params(false, 2, true), parsed(R"({"attrs": {"direction": "rightToLeft", "align": "left"}})"));
  EXPECT_EQ(direction_params(false, 1, true), parsed(R"({"attrs": {"direction": "rightToLeft", "align": "center"}})"));
  EXPECT_EQ(direction_params(true, 0, false), parsed(R"({"attrs": {"direction": "leftToRight", "align": "right"}})"));
  EXPECT_FALSE(direction_params(false, 2, false));

  EXPECT_EQ(shading_tint_params(150), parsed(R"({"attrs": {"shadingTint": 1.0}})"));
  EXPECT_EQ(shading_tint_params(-20), parsed(R"({"attrs": {"shadingTint": 0.0}})"));
  EXPECT_EQ(shading_tint_params(35), parsed(R"({"attrs": {"shadingTint": 0.35}})"));
  EXPECT_EQ(border_weight_params(-2), parsed(R"({"attrs": {"borderWeights": [0.0, 0.0, 0.0, 0.0]}})"));
  EXPECT_EQ(border_offset_params(-2),
            parsed(R"({"attrs": {"borderOffsets": [-2.0, -2.0, -2.0, -2.0], "shadingOffsets": [-2.0, -2.0, -2.0, -2.0]}})"));
}

TEST(TypographyPanel, ExclusiveGroups) {
  const std::vector<FeatureOption> capitals = {
      {"Caps to Small Caps", {"c2sc"}}, {"Small Caps", {"smcp"}}, {"All Small Caps", {"c2sc", "smcp"}}};
  const std::vector<FeatureOption> figures = {{"Lining", {"lnum"}}, {"Oldstyle", {"onum"}}};
  struct Case {
    const std::vector<FeatureOption>* group;
    std::size_t picked;
    bool on;
    std::map<std::string, bool> sent;
  };
  const Case cases[] = {
      {&capitals, 1, true, {{"c2sc", false}, {"smcp", true}}},
      {&capitals, 2, true, {{"c2sc", true}, {"smcp", true}}},
      {&capitals, 2, false, {{"c2sc", false}, {"smcp", false}}},
      {&figures, 1, true, {{"lnum", false}, {"onum", true}}},
      {&figures, 1, false, {{"onum", false}}},
  };
  for (const Case& c : cases) {
    std::map<std::string, bool> pending;
    option_changes(*c.group, c.picked, c.on, pending);
    EXPECT_EQ(pending, c.sent) << (*c.group)[c.picked].label << " " << c.on;
  }

  using A = FeatureAmount;
  const std::map<std::string, FeatureState> features = {{"c2sc", {A::all, A::all}}, {"smcp", {A::some, A::some}}};
  EXPECT_EQ(option_state(capitals[2], features), (FeatureState{A::some, A::some}));
  EXPECT_EQ(option_state(capitals[0], features), (FeatureState{A::all, A::all}));
  EXPECT_FALSE(option_state(figures[0], features));
}

TEST(TypographyPanel, AnswerAndSetLabels) {
  const FeatureAnswer a = read_feature_answer(parsed(R"({
    "features": [{"tag": "liga", "applied": "some", "available": "all"}, {"tag": "kern", "applied": 1},
                 "x", {"tag": "liga", "applied": "all", "available": "all"}],
    "stylisticSets": [{"tag": "ss03", "set": 3, "applied": "none", "available": "all"},
                      {"tag": "ss04", "set": -4, "applied": "none", "available": "all"},
                      {"tag": "ss05", "set": 5, "applied": "x", "available": "some", "name": "Alternate a"}]})"));
  ASSERT_EQ(a.features.size(), 3u);
  EXPECT_EQ(a.features.at("liga").applied, FeatureAmount::all);
  ASSERT_EQ(a.sets.size(), 2u);
  EXPECT_EQ(stylistic_set_label("", a.sets[0]), "Stylistic Set 03");
  EXPECT_EQ(stylistic_set_label("", a.sets[1]), "Alternate a (ss05)");
  EXPECT_TRUE(read_feature_answer(Value()).features.empty());
}

// The availability of "liga" that the stand-in engine below reports.
std::string_view liga_available = "all";
engine::CommandResult liga_answer(engine::Engine&, const engine::DeclaredView&) {
  return parsed(liga_available == "all" ? R"({"features": [{"tag": "liga", "applied": "none", "available": "all"}]})"
                                        : R"({"features": [{"tag": "liga", "applied": "none", "available": "some"}]})");
}
engine::CommandResult some_text(engine::Engine&, const engine::DeclaredView&) { return parsed(R"({"chars": {}})"); }

// How far the label's ink leans: the slope of x over y of the vertices drawn
// right of the row's box.
double label_lean(const WidgetRect& row) {
  std::vector<ImVec2> points;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; data && l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
      if (v.pos.x > row.min.x + 16 && v.pos.x < row.max.x + 8 && v.pos.y > row.min.y && v.pos.y < row.max.y)
        points.push_back(v.pos);
  double mx = 0, my = 0;
  for (const ImVec2& p : points) mx += p.x, my += p.y;
  mx /= static_cast<double>(points.size());
  my /= static_cast<double>(points.size());
  double cov = 0, var = 0;
  for (const ImVec2& p : points) cov += (p.x - mx) * (p.y - my), var += (p.y - my) * (p.y - my);
  return var > 0 ? cov / var : 0;
}

// A feature that only some of the selection's fonts offer leans as an
// italic label would; one they all offer stands upright.
TEST(TypographyPanel, PartlyAvailableFeaturesAreSlanted) {
  static const std::vector<engine::CommandDescriptor> rows = {
      {std::nullopt, "type.selectionAttrs", "Attributes", {}, "{}", testing::always, some_text},
      {std::nullopt, "type.openTypeFeatures", "Features", {}, "{}", testing::always, liga_answer},
  };
  AppState state = testing::stub_state(rows);
  engine::activate_document_slot(
      state.engine, engine::add_document_slot(state.engine, engine::make_document_slot(doc::new_document({}), std::nullopt)));
  testing::PanelDriver d(state, [](AppState& s, uikit::Window& w) { show_typography_panel(s, w); });
  std::map<std::string_view, double> lean;
  for (std::string_view available : {"all", "some"}) {
    liga_available = available;
    const std::optional<WidgetRect> row = d.widget("otf_liga");
    ASSERT_TRUE(row) << available;
    lean[available] = label_lean(*row);
  }
  // 12 degrees: x moves 0.21 points right for each point up.
  EXPECT_NEAR(lean["some"] - lean["all"], -0.2126, 0.03);
}

// A font folder of this test's own holding a variable face, set before the
// font database is first built (at static initialisation, before main).
struct VariableFontFolder {
  VariableFontFolder() {
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("qw_type_panels_fonts_" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::create_directories(data / "fonts", ec);
    std::filesystem::copy_file(qw::testing::tests_folder() / "../../../../fonts/tests/data/SourceSerif4Variable-Subset.ttf",
                               data / "fonts" / "VariableSubset.ttf",
                               std::filesystem::copy_options::overwrite_existing, ec);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    folder = data;
  }
  ~VariableFontFolder() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::filesystem::path folder;
};
const VariableFontFolder variable_font_folder;

void character_body(AppState& state, uikit::Window& window) { show_character_panel(state, window); }
void paragraph_body(AppState& state, uikit::Window& window) { show_paragraph_panel(state, window); }

// A type panel in the shared window of the panel tests, "Hello" selected.
struct TypePanelInWindow : testing::PanelWindow {
  explicit TypePanelInWindow(testing::PanelDriver::Body body) : testing::PanelWindow(std::move(body), 320, 900) {
    text_document("Hello");
    select_text(0, 5);
    driver.frames();
    (void)sent();
  }
};

TEST(TypePanelInWindow, UnderlineButtonUnderlinesTheSelection) {
  TypePanelInWindow p(character_body);
  ASSERT_TRUE(p.click("char_underline"));
  const std::vector<CommandCallRecord> sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parsed(R"({"attrs": {"underline": true}})"));
  EXPECT_EQ((*query_selection_type_attrs(p.state))["chars"]["underline"], Value(true));
  ASSERT_TRUE(p.click("char_underline"));
  EXPECT_EQ((*query_selection_type_attrs(p.state))["chars"]["underline"], Value(false));
}

// The slope of x over y of the vertices drawn inside a button.
double lean_inside(const WidgetRect& r) {
  return label_lean(WidgetRect{ImVec2(r.min.x - 16, r.min.y), ImVec2(r.max.x - 8, r.max.y)});
}

// "I" is set in italic type: its letter leans 12 degrees, where the other
// style buttons' letters stand upright.
TEST(TypePanelInWindow, TheItalicButtonsLetterLeans) {
  TypePanelInWindow p(character_body);
  p.driver.frames(2);
  const std::optional<WidgetRect> italic = p.widget("char_italic"), underline = p.widget("char_underline");
  ASSERT_TRUE(italic && underline);
  EXPECT_NEAR(lean_inside(*italic), -0.2126, 0.05);
  EXPECT_NEAR(lean_inside(*underline), 0, 0.05);
}

TEST(TypePanelInWindow, AxisSliderWritesEveryAxisIntoTheStyle) {
  TypePanelInWindow p(character_body);
  // The variable face the font folder of this test holds.
  std::string family;
  for (const FontFamilyEntry& f : font_family_list(p.state))
    if (!font_style_axes(p.state, f.family, "Regular").empty()) family = f.family;
  ASSERT_FALSE(family.empty()) << "no variable family in the test's font folder";
  p.run("type.char", Value::object({{"attrs", Value::object({{"fontFamily", family}, {"fontStyle", "Regular"}})}}));
  const std::string style = "Regular";
  const std::vector<FontAxisShown> axes = font_style_axes(p.state, family, style);
  std::optional<WidgetRect> r = p.widget("vf_" + axes[0].tag);
  ASSERT_TRUE(r);
  // In Hebrew the axis's name stands at the right and its slider left of
  // it, the row reflected across the 320-point panel; the slider itself
  // still runs from its minimum at the left.
  p.state.ui.language = "he";
  const std::optional<WidgetRect> mirrored = p.widget("vf_" + axes[0].tag);
  ASSERT_TRUE(mirrored);
  EXPECT_NEAR(mirrored->min.x, 320 - r->max.x, 1);
  EXPECT_NEAR(mirrored->max.x, 320 - r->min.x, 1);
  r = mirrored;
  (void)p.sent();
  // A click at the slider's right end takes the axis to its maximum.
  p.driver.click_at(ImVec2(r->max.x - 2, (r->min.y + r->max.y) / 2));
  const std::vector<CommandCallRecord> calls = p.sent();
  ASSERT_FALSE(calls.empty());
  const std::string sent(calls[0].params["attrs"]["fontStyle"].get_string().value_or(""));
  EXPECT_TRUE(sent.starts_with("Regular {" + axes[0].tag + ":")) << sent;
  // Every axis is written.
  for (const FontAxisShown& a : axes) EXPECT_NE(sent.find(a.tag + ":"), std::string::npos) << sent;
  const std::vector<FontAxisShown> after = font_style_axes(
      p.state, family,
      std::string((*query_selection_type_attrs(p.state))["chars"]["fontStyle"].get_string().value_or("")));
  ASSERT_EQ(after.size(), axes.size());
  EXPECT_NEAR(after[0].value, std::round(axes[0].max), 1.0);
}

TEST(TypePanelInWindow, RightToLeftMirrorsTheAlignment) {
  TypePanelInWindow p(paragraph_body);
  p.run("type.para", R"({"attrs": {"align": "right"}})");
  p.driver.frames();
  (void)p.sent();
  ASSERT_TRUE(p.click("pdir1"));
  EXPECT_EQ(p.sent().size(), 1u);
  // The direction already shown sends nothing.
  ASSERT_TRUE(p.click("pdir1"));
  EXPECT_TRUE(p.sent().empty());
  const Value para = (*query_selection_type_attrs(p.state))["para"];
  EXPECT_EQ(para["direction"], Value("rightToLeft"));
  EXPECT_EQ(para["align"], Value("left"));
}

// A row of the shading and border colour lists sends the colour as
// type.para's own member, and the paragraph takes it.
TEST(TypePanelInWindow, ParagraphColourListsSendTheColourByItsKey) {
  for (const char* key : {"shadingColor", "borderColor"}) {
    const std::string which = std::string_view(key) == "shadingColor" ? "Shading" : "Border";
    TypePanelInWindow p(paragraph_body);
    p.run("type.para", Value::object({{"attrs", Value::object({{which == "Shading" ? "shadingOn" : "borderOn", true}})}}));
    p.driver.frames();
    (void)p.sent();
    // The rows list the shown swatches in order; take one that is not the
    // colour in force ("[Black]").
    std::size_t row = 0;
    std::string name;
    for (const color::Swatch& s : engine::active_slot(p.state.engine)->document->swatches) {
      if (s.hidden) continue;
      if (s.name != "[Black]" && s.name != "[None]") {
        name = s.name;
        break;
      }
      ++row;
    }
    ASSERT_FALSE(name.empty());
    ASSERT_TRUE(p.click("pbs" + which)) << key;
    ASSERT_TRUE(p.click("pbs" + which + ":" + std::to_string(row))) << key << ": no row " << row;
    const std::vector<CommandCallRecord> sent = p.sent();
    ASSERT_EQ(sent.size(), 1u) << key;
    EXPECT_EQ(sent[0].id, "type.para");
    EXPECT_EQ(sent[0].params, Value::object({{key, name}})) << key;
    EXPECT_EQ((*query_selection_type_attrs(p.state))["para"][key], Value(name)) << key;
  }
}

// The style list offers the styles one can apply: "[No Paragraph Style]"
// is left out, and a style picked keeps the text's overrides.
TEST(TypePanelInWindow, TheStyleListLeavesOutNoParagraphStyle) {
  TypePanelInWindow p(paragraph_body);
  ASSERT_TRUE(p.click("para_style"));
  const auto& styles = engine::active_slot(p.state.engine)->document->styles->paragraph;
  std::vector<std::string> offered;
  for (const auto& s : styles)
    if (s.name != "[No Paragraph Style]") offered.push_back(s.name);
  ASSERT_EQ(offered.size() + 1, styles.size()) << "a new document holds [No Paragraph Style]";
  for (std::size_t i = 0; i < offered.size(); ++i) EXPECT_TRUE(p.widget("para_style:" + std::to_string(i))) << i;
  EXPECT_FALSE(p.widget("para_style:" + std::to_string(offered.size())));
  ASSERT_TRUE(p.click("para_style:0"));
  const std::vector<CommandCallRecord> sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "style.paragraph.apply");
  EXPECT_EQ(sent[0].params, Value::object({{"name", offered[0]}, {"clearOverrides", false}}));
}

// The options menu's one entry asks for the dialog of paragraph rules
// with an empty object, as every interface action is asked.
TEST(TypePanelInWindow, TheOptionsMenuOpensParagraphRules) {
  TypePanelInWindow p(paragraph_body);
  ASSERT_TRUE(p.click("para_menu"));
  ASSERT_TRUE(p.click("para_menu.rules"));
  const std::vector<CommandCallRecord> sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "app.paragraphRulesDialog");
  EXPECT_EQ(sent[0].params, Value::empty_object());
  EXPECT_FALSE(p.widget("para_menu.rules")) << "the menu closes";
}

// The paragraph style drop-down and the text colour chip say their rows'
// labels themselves: where a flyout's scrolling shows the top of a field
// and hides its label, no label drawn beside it names it.
TEST(TypePanelInWindow, FieldsSayTheirRowsLabels) {
  struct Case {
    testing::PanelDriver::Body body;
    const char* id;
    const char* label;
  };
  const Case cases[] = {{paragraph_body, "para_style", "Style"}, {character_body, "tfill", "Color"}};
  for (const Case& c : cases)
    for (const char* language : {"en", "es", "uk"}) {
      TypePanelInWindow p(c.body);
      p.state.ui.language = language;
      p.driver.frames(2);
      const std::optional<WidgetRect> field = p.widget(c.id);
      ASSERT_TRUE(field) << c.id;
      EXPECT_EQ(field->label, std::string(translate_ui_text(language, c.label))) << c.id << " in " << language;
    }
}

// The language list shows every name whole in every interface language:
// it is as wide as its longest name, where German's "Deutsch: Schweiz,
// Rechtschreibreform 2006" ran past a list of 200 points, cut mid-word.
TEST(TypePanelInWindow, TheLanguageListShowsEachNameWhole) {
  TypePanelInWindow p(character_body);
  for (const InterfaceLanguage& language : interface_languages()) {
    p.state.ui.language = std::string(language.code);
    ASSERT_TRUE(p.click("char_language")) << language.code;
    p.driver.frames(2);
    const ImGuiWindow* list = nullptr;
    for (const ImGuiWindow* w : GImGui->Windows)
      if (w->Active && std::string_view(w->Name).find("char_language_list") != std::string_view::npos) list = w;
    ASSERT_TRUE(list) << language.code << ": no list open";
    std::size_t drawn = 0;
    for (std::string_view name : doc::language_choices()) {
      const std::optional<WidgetRect> entry = p.widget("language:" + std::string(name));
      if (!entry) continue;  // scrolled out of the list
      ++drawn;
      const float whole = ImGui::CalcTextSize(std::string(translate_ui_text(language.code, name)).c_str()).x;
      EXPECT_LE(entry->min.x + whole, list->InnerClipRect.Max.x + 0.5f)
          << name << " in '" << language.code << "' is cut at the list's edge";
    }
    EXPECT_GE(drawn, 13u) << language.code;
    ASSERT_TRUE(p.click("language:English: USA")) << language.code;
    EXPECT_FALSE(p.widget("language:English: USA")) << language.code << ": the list stays open";
  }
}

// In a panel as narrow as the icon column's flyout the kerning face shows
// each kind whole in every language of the menu, where it ended with "…"
// (in Japanese "…" alone): a row without the room beside tracking puts
// tracking below, and English keeps the two on one line.
TEST(TypePanelInWindow, TheKerningFaceShowsItsKindWholeInANarrowPanel) {
  constexpr int kFlyoutWide = 256;
  testing::PanelWindow p(character_body, kFlyoutWide, 900);
  p.text_document("Hello");
  p.select_text(0, 5);
  p.window->keep_plain_texts(true);
  for (const InterfaceLanguage& language : interface_languages())
    for (const auto& [kind, english] : {std::pair{"metrics", "Metrics"}, {"optical", "Optical"}}) {
      p.state.ui.language = std::string(language.code);
      p.run("type.char", Value::object({{"attrs", Value::object({{"kerning", Value::object({{"kind", kind}})}})}}));
      p.driver.frames(3);
      const std::string where = fmt::format("{} in '{}'", english, language.code);
      const std::string_view shown = translate_ui_text(language.code, english);
      const std::optional<WidgetRect> kerning = p.widget("pck"), tracking = p.widget("pct");
      ASSERT_TRUE(kerning && tracking) << where;
      const std::vector<uikit::DrawnText> texts = uikit::recent_plain_texts(p.window->widget_store());
      const auto face = std::ranges::find_if(texts, [&](const uikit::DrawnText& t) {
        return t.text == shown && t.min.x >= kerning->min.x && t.max.x <= kerning->max.x + 1 &&
               t.min.y >= kerning->min.y - 1 && t.max.y <= kerning->max.y + 1;
      });
      ASSERT_TRUE(face != texts.end()) << where << ": no face drawn in the field";
      const float whole = uikit::layout_bidi_text(*p.window, shown, text_format(11, 0))->width;
      EXPECT_GE(face->max.x - face->min.x, whole - 0.5f) << where << ": the face is shortened";
      EXPECT_LE(std::max(kerning->max.x, tracking->max.x), kFlyoutWide) << where;
      if (language.code.empty()) {  // English
        EXPECT_EQ(tracking->min.y, kerning->min.y) << where << ": tracking went below";
      }
    }
}

// The shading row keeps its colour 110 and its tint 46 wide inside a
// panel as narrow as the icon column's flyout in every language: a label
// that leaves them no room beside it ("Schattierung") puts them below,
// where the tint was squeezed and cut at the panel's edge.
TEST(TypePanelInWindow, TheShadingRowKeepsItsWidthsInANarrowPanel) {
  constexpr int kFlyoutWide = 256;
  testing::PanelWindow p(paragraph_body, kFlyoutWide, 900);
  p.text_document("Hello");
  p.select_text(0, 5);
  p.run("type.para", R"({"attrs": {"shadingOn": true, "borderOn": true}})");
  for (const InterfaceLanguage& language : interface_languages()) {
    p.state.ui.language = std::string(language.code);
    p.driver.frames(3);
    const std::string where = fmt::format("in '{}'", language.code);
    const std::optional<WidgetRect> box = p.widget("p_shadingOn"), colour = p.widget("pbsShading"),
                                     tint = p.widget("pshtint"), weight = p.widget("pbw");
    ASSERT_TRUE(box && colour && tint && weight) << where;
    EXPECT_FLOAT_EQ(tint->max.x - tint->min.x, 46) << where;
    EXPECT_FLOAT_EQ(colour->max.x - colour->min.x, 110) << where;
    EXPECT_FLOAT_EQ(weight->max.x - weight->min.x, 50) << where;
    for (const WidgetRect& r : {*box, *colour, *tint, *weight}) {
      EXPECT_GE(r.min.x, 0) << where;
      EXPECT_LE(r.max.x, kFlyoutWide) << where;
    }
    // Below or beside, the tint follows its colour on the same line.
    EXPECT_EQ(tint->min.y, colour->min.y) << where;
    EXPECT_GE(colour->min.y, box->min.y) << where;
  }
}

}  // namespace
}  // namespace qw::desktop::typography
