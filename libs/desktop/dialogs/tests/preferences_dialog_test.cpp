// Preferences without a window: the section lists, the autocorrect lines,
// and the document preferences OK builds from typed texts.
#include <array>
#include <map>
#include <set>

#include "dialog_driver.hpp"
#include "imgui_internal.h"
#include "qw/desktop/dialogs/preferences_dialog.hpp"
#include "qw/desktop/shell/translate.hpp"

namespace qw::desktop::testing {
namespace {

TEST(Preferences, SeventeenSectionsWithADocumentElevenWithout) {
  EXPECT_EQ(preferences_sections(parse(R"({"horizontalUnits": "points"})")).size(), 17u);
  EXPECT_EQ(preferences_sections(parse("{}")).size(), 11u);
}

TEST(Preferences, AutocorrectLinesAsTyped) {
  // The word to catch is lower-cased (Unicode too), the replacement kept as
  // typed; an arrow after a "->" is where the line splits.
  const auto pairs = autocorrect_pairs_from_text(
      "teh \u2192 the\r\n  Adn -> And \nnodivider\n \u2192 empty\n\u00c9TE\u2192\u00c9t\u00e9\na->b \u2192 c\n");
  EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{
                       {"teh", "the"}, {"adn", "And"}, {"\u00e9te", "\u00c9t\u00e9"}, {"a->b", "c"}}));
  EXPECT_EQ(split_lines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(split_lines(""), std::vector<std::string>{});
  json::Value prefs = application_preferences_params(DialogState{"preferences", parse(R"({"autocorrectText": ""})")}).value();
  EXPECT_EQ(prefs["autocorrectList"], parse("[]"));
  EXPECT_SAME_JSON(prefs["recoveryMinutes"], json::Value(0.5));
  EXPECT_EQ(prefs["typographersQuotes"], json::Value(false));
}

TEST(Preferences, DocumentValuesClampedOrLeftOut) {
  struct Case {
    std::string_view fields;
    std::string_view key;  // a member path "a.b" of the parameters
    std::string_view expected;  // "absent" when left out
  };
  const Case cases[] = {
      {R"({"bg.viewThreshold": 1})", "baselineGrid.viewThreshold", "0.05"},
      {R"({"bg.viewThreshold": "5000"})", "baselineGrid.viewThreshold", "40"},
      {R"({"grid.subdivisions": "3.7"})", "grid.subdivisions", "3"},
      {R"({"grid.subdivisions": 0})", "grid.subdivisions", "1"},
      {R"({"keyboardIncrement": "0"})", "keyboardIncrement", "0.001"},
      {R"({"keyboardIncrement": 5})", "keyboardIncrement", "absent"},
      {R"({"adv.superscriptSize": "0"})", "advancedType.superscriptSize", "1"},
      {R"({"adv.subscriptPosition": "-900"})", "advancedType.subscriptPosition", "-500"},
      {R"({"pasteboard.h": "-3pt", "pasteboard.v": "72pt"})", "pasteboard", "[0, 72]"},
      {R"({"pasteboard.h": "3pt", "pasteboard.v": ""})", "pasteboard", "absent"},
      {R"({"bg.start": "-1pt", "bg.increment": "0pt"})", "baselineGrid.start", "0"},
      {R"({"bg.increment": "0pt"})", "baselineGrid.increment", "absent"},
      {R"({"grid.horizontal": "1"})", "grid.horizontal", "12"},  // a bare number is picas
      {"{}", "baselineGrid.color", "[140, 205, 230]"},
      // A colour that is none sends the grid's own.
      {R"({"bg.color": [300, 0, 0]})", "baselineGrid.color", "[140, 205, 230]"},
      {R"({"grid.color": "red"})", "grid.color", "[200, 200, 200]"},
      {R"({"grid.color": [1, 2]})", "grid.color", "[200, 200, 200]"},
      {R"({"grid.color": [0, 128, 255]})", "grid.color", "[0, 128, 255]"},
  };
  for (const Case& c : cases) {
    Result<json::Value, std::string> params = document_preferences_params(DialogState{"preferences", parse(c.fields)});
    ASSERT_TRUE(params) << c.fields << ": " << params.error();
    const json::Value* v = &*params;
    std::string_view path = c.key;
    while (v && !path.empty()) {
      const std::size_t dot = path.find('.');
      v = v->find(path.substr(0, dot));
      path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    }
    if (c.expected == "absent") {
      EXPECT_FALSE(v) << c.fields;
    } else {
      ASSERT_TRUE(v) << c.fields;
      EXPECT_SAME_JSON(*v, parse(c.expected)) << c.fields;
    }
  }
}

// A text that is no value is refused with its name rather than dropped.
TEST(Preferences, UnreadableTextsAreRefused) {
  for (std::string_view fields : {R"({"bg.start": "abc"})", R"({"keyboardIncrement": "two"})",
                                  R"({"grid.subdivisions": "many"})"}) {
    Result<json::Value, std::string> params = document_preferences_params(DialogState{"preferences", parse(fields)});
    ASSERT_FALSE(params) << fields;
    EXPECT_TRUE(params.error().starts_with("Enter a valid ")) << params.error();
  }
  EXPECT_FALSE(application_preferences_params(DialogState{"preferences", parse(R"({"recoveryMinutes": "soon"})")}));
}

// A colour button shows its field's colour, and mid-grey for a field that
// holds none: a channel out of range or a text.
TEST(Preferences, AColourButtonShowsMidGreyForAFieldThatIsNoColour) {
  AppState state = engine_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  struct Case {
    std::string_view colour;
    std::array<int, 3> shown;
  };
  for (const Case& c : {Case{"[0, 128, 255]", {0, 128, 255}}, Case{"[300, 0, 0]", {128, 128, 128}},
                        Case{R"("red")", {128, 128, 128}}}) {
    open_dialog(state, "preferences", parse(R"({"horizontalUnits": "points", "section": "grids", "bg.color": )" +
                                            std::string(c.colour) + "}"));
    d.frames();
    auto image = window->screenshot(1);
    ASSERT_TRUE(image);
    const ImVec2 at = d.centre("dialog_bg.color");
    const std::uint8_t* p =
        &image->rgba[(static_cast<std::size_t>(at.y) * image->width + static_cast<std::size_t>(at.x)) * 4];
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.shown[i], 2) << c.colour << " channel " << i;
  }
}

TEST(Preferences, EveryPageDrawsAndTheDictionaryTakesEnter) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "preferences", parse(R"({"horizontalUnits": "points", "userWords": "", "bg.color": [1, 2, 3]})"));
  d.frames();
  for (const auto& [id, label] : preferences_sections(state.dialog->fields)) {
    d.click("dialog_section_" + std::string(id));
    ASSERT_TRUE(state.dialog) << id;
    EXPECT_EQ(state.dialog->fields["section"], json::Value(std::string(id)));
  }
  d.click("dialog_section_dictionary");
  d.click("dialog_userWords");
  window->inject({uikit::typed_text("alpha")});
  d.frames();
  d.key(uikit::kKeyReturn);
  window->inject({uikit::typed_text("beta")});
  d.frames();
  ASSERT_TRUE(state.dialog) << "Enter in the word list is a line break, not OK";
  EXPECT_EQ(state.dialog->fields["userWords"], json::Value("alpha\nbeta"));
}

// The percentages of Advanced Type and the grid's view threshold are the
// shared field cells: each field is followed by its "%", in every
// language, and what is typed is stored as typed.
TEST(Preferences, PercentFieldsShowTheirPercentSign) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  for (std::string_view language : {"en", "uk"}) {
    SCOPED_TRACE(language);
    state.ui.language = std::string(language);
    open_dialog(state, "preferences", parse(R"({"horizontalUnits": "points"})"));
    d.frames();
    d.click("dialog_section_advancedType");
    for (std::string_view key : {"adv.superscriptSize", "adv.superscriptPosition", "adv.subscriptSize", "adv.subscriptPosition"}) {
      const WidgetRect unit = d.rect("dialog_" + std::string(key) + "_unit");
      EXPECT_EQ(unit.value, std::optional<std::string>("%")) << key;
      EXPECT_GE(unit.min.x, d.rect("dialog_" + std::string(key)).max.x) << key << ": the sign follows its field";
    }
    d.click("dialog_section_grids");
    EXPECT_EQ(d.rect("dialog_bg.viewThreshold_unit").value, std::optional<std::string>("%"));
    d.retype("dialog_bg.viewThreshold", "75");
    EXPECT_EQ(state.dialog->fields["bg.viewThreshold"], json::Value("75"));
    cancel_dialog(state);
  }
}

// The drop-downs are the shared option lists, each showing its fallback
// for a value no entry stands for, and a choice stores the entry's value.
TEST(Preferences, DropDownsShowTheirFallbacksAndStoreValues) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "preferences",
              parse(R"({"horizontalUnits": "furlongs", "displayQuality": "Typical", "bg.relativeTo": "middle"})"));
  d.frames();
  d.click("dialog_section_units");
  EXPECT_EQ(d.rect("dialog_horizontalUnits").value, std::optional<std::string>("Points"));
  // Its list marks Points, the unit in force, where it marked none.
  d.click("dialog_horizontalUnits");
  EXPECT_NE(d.rect("dialog_horizontalUnits_points").access.states & uikit::access_state::selected, 0);
  EXPECT_EQ(d.rect("dialog_horizontalUnits_picas").access.states & uikit::access_state::selected, 0);
  d.key(uikit::kKeyEscape);
  d.click("dialog_section_grids");
  EXPECT_EQ(d.rect("bg_rel").value, std::optional<std::string>("Top of Page"));
  d.click("dialog_section_display");
  EXPECT_EQ(d.rect("pref_dq").value, std::optional<std::string>("High Quality"));
  d.click("dialog_section_black");
  const WidgetRect black = d.rect("pref_black");
  EXPECT_EQ(black.value, std::optional<std::string>("Display All Blacks Accurately"));
  // At least its own 240, and as wide as its longest entry needs.
  EXPECT_GE(black.max.x - black.min.x, 240);
  d.click("pref_black");
  d.click("pref_black_1");
  EXPECT_EQ(state.dialog->fields["richBlack"], json::Value(true));
  EXPECT_EQ(d.rect("pref_black").value, std::optional<std::string>("Display All Blacks as Rich Black"));
}

// Groups of a page stand 6 points apart, the first heading at the top;
// "Snap to Zone" is shown in the interface's language, as every label is.
TEST(Preferences, GuidesPageSpacingAndTheSnapZoneLabel) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  for (std::string_view language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    state.ui.language = std::string(language);
    open_dialog(state, "preferences", parse(R"({"horizontalUnits": "points", "section": "guides"})"));
    d.frames();
    EXPECT_EQ(d.rect("dialog_snap.zone_label").value,
              std::optional<std::string>(translate_ui_text(language == "en" ? "" : language, "Snap to Zone")));
    const float gap = d.rect("dialog_snap.alignEdges").min.y - d.rect("dialog_pasteboard.v").max.y;
    const float between = d.rect("dialog_snap.alignCenters").min.y - d.rect("dialog_snap.alignEdges").max.y;
    EXPECT_GE(gap, between + 6) << "space after the pasteboard rows";
    cancel_dialog(state);
  }
  // Other labels are translated.
  open_dialog(state, "preferences", parse(R"({"horizontalUnits": "points", "section": "guides"})"));
  d.frames();
  EXPECT_NE(d.rect("dialog_pasteboard.v_label").value, std::optional<std::string>("Vertical Margins:"));
}

// The toolkit keeps each section's grid under its own name: a grid drawn
// in the last frame, found by that name in the page it stands in, and
// holding the section's fields and no other section's. The page is the
// scroll area "preferences_options", one for each section (named within
// the section's id), beside the list "preferences_sections".
TEST(Preferences, SectionGridsAreKeptUnderTheirNames) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  auto drawn_grid = [](std::string_view name) -> const ImGuiTable* {
    ImGuiContext& g = *GImGui;
    for (int i = 0; i < g.Tables.GetMapSize(); ++i) {
      const ImGuiTable* table = g.Tables.TryGetMapData(i);
      if (table && table->LastFrameActive == g.FrameCount && table->OuterWindow &&
          table->ID == ImHashStr(name.data(), name.size(), table->OuterWindow->ID))
        return table;
    }
    return nullptr;
  };
  struct Case {
    std::string_view section, grid, inside, outside;
  };
  const Case cases[] = {
      {"units", "pref_units", "dialog_horizontalUnits", "dialog_keyboardIncrement"},
      {"grids", "pref_bg", "dialog_bg.start", "dialog_grid.horizontal"},
      {"grids", "pref_grid", "dialog_grid.subdivisions", "dialog_bg.increment"},
      {"guides", "pref_guides", "dialog_slugColor_label", "dialog_pasteboard.h"},
      {"guides", "pref_pb", "dialog_pasteboard.v", "dialog_bleedColor_label"},
      {"advancedType", "pref_adv", "dialog_adv.subscriptPosition", ""},
  };
  std::map<std::string, std::set<ImGuiID>> pages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    open_dialog(state, "preferences", parse(R"({"horizontalUnits": "points", "section": ")" + std::string(c.section) + "\"}"));
    d.frames();
    const ImGuiTable* grid = drawn_grid(c.grid);
    ASSERT_TRUE(grid);
    auto holds = [&](std::string_view widget) {
      const WidgetRect r = d.rect(widget);
      return grid->OuterRect.Contains(ImRect(r.min, r.max));
    };
    EXPECT_TRUE(holds(c.inside));
    if (!c.outside.empty()) {
      EXPECT_FALSE(holds(c.outside));
    }
    EXPECT_FALSE(drawn_grid("pref_" + std::string(c.section) + "0")) << "named by its place on the page";
    const ImGuiWindow* page = grid->OuterWindow;
    ASSERT_TRUE(page);
    EXPECT_NE(std::string_view(page->Name).find("/preferences_options_"), std::string_view::npos) << page->Name;
    pages[std::string(c.section)].insert(page->ID);
    cancel_dialog(state);
  }
  // One page area a section, each its own.
  std::set<ImGuiID> all;
  for (const auto& [section, ids] : pages) {
    EXPECT_EQ(ids.size(), 1u) << section;
    all.insert(ids.begin(), ids.end());
  }
  EXPECT_EQ(all.size(), pages.size());
}

}  // namespace
}  // namespace qw::desktop::testing
