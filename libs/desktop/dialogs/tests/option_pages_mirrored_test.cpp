// The option pages read from the right in Arabic: the section list at the
// right, a grid's first column rightmost, a check box after its label, and
// a line of widgets from the right edge, in the option pages and in the
// dialogs laid out in fitted grids.
#include "dialog_driver.hpp"

namespace qw::desktop::testing {
namespace {

struct SwappedPair {
  std::string_view kind;
  std::string_view fields;
  std::string_view first;   // left of `second` in English, right of it in Arabic
  std::string_view second;
  // Compared by their outer edges only (a left-to-right check box's
  // rectangle holds its label and may overlap what follows).
  bool edges = false;
};

constexpr SwappedPair kPairs[] = {
    {"preferences", R"({"horizontalUnits": "points", "section": "units"})", "dialog_section_units", "dialog_horizontalUnits"},
    {"preferences", R"({"horizontalUnits": "points", "section": "advancedType"})", "dialog_adv.superscriptSize",
     "dialog_adv.superscriptPosition"},
    {"preferences", R"({"section": "general"})", "dialog_section_general", "dialog_scaleStrokes"},
    {"paragraphStyleOptions", R"({"new": true, "section": "indents"})", "dialog_section_indents", "dialog_p.leftIndent"},
    {"paragraphStyleOptions", R"({"new": true, "section": "justify"})", "dialog_p.composer_paragraph",
     "dialog_p.composer_singleLine"},
    {"paragraphStyleOptions", R"({"new": true, "section": "rules"})", "dialog_rule", "dialog_p.ruleAbove.on"},
    {"paragraphStyleOptions",
     R"({"new": true, "section": "nested",
         "p.nestedStyles": [{"style": "[None]", "through": true, "count": 1, "until": {"kind": "words"}}]})",
     "dialog_nestedStyles_0_through", "dialog_nestedStyles_0_remove"},
    {"characterStyleOptions", R"({"new": true, "section": "openType"})", "dialog_otf_ss1", "dialog_otf_ss2"},
    {"characterStyleOptions", R"({"new": true, "section": "color"})", "dialog_colorTarget_fill", "dialog_colorTarget_stroke"},
    // The check box stands left of the grid's fields, or right of them.
    {"colorSettings", "{}", "dialog_bpc", "dialog_rgb", true},
    // The Color Picker: the picker first, each value's label before its
    // field.
    {"colorPicker", R"({"hex": "#3366cc"})", "dialog_picker", "dialog_cp_G"},
    {"colorPicker", R"({"hex": "#3366cc"})", "dialog_cp_R_label", "dialog_cp_R"},
    {"colorPicker", R"({"hex": "#3366cc"})", "dialog_cp_hex_label", "dialog_hexDigits"},
    // New Document: "Preset" before its list; each row reads first label,
    // its field, second label, its field.
    {"newDocument", "{}", "dialog_label_preset", "dialog_preset"},
    {"newDocument", "{}", "dialog_label_width", "dialog_width"},
    {"newDocument", "{}", "dialog_width", "dialog_label_height"},
    {"newDocument", "{}", "dialog_label_height", "dialog_height"},
    // The fitted grids of the object and page dialogs: each label before
    // its field, the first pair of a row before the second, and what stands
    // beside a grid on its line after it.
    {"insertTable", "{}", "dialog_label_bodyRows", "dialog_bodyRows"},
    {"insertTable", "{}", "dialog_bodyRows", "dialog_columns"},
    {"insertTable", "{}", "dialog_label_headerRows", "dialog_headerRows"},
    {"frameSize", "{}", "dialog_label_width", "dialog_width"},
    {"polygonSettings", "{}", "dialog_label_sides", "dialog_sides"},
    {"qrCode", "{}", "dialog_label_content", "dialog_content"},
    {"qrCode", "{}", "dialog_type", "dialog_content", true},
    {"fittingOptions", "{}", "dialog_label_cropTop", "dialog_cropTop"},
    {"fittingOptions", "{}", "dialog_cropTop", "dialog_label_cropLeft"},
    {"cmd:edit.stepAndRepeat", "{}", "dialog_label_count", "dialog_count"},
    {"cmd:edit.stepAndRepeat", "{}", "dialog_count", "dialog_preview", true},
    {"cmd:edit.stepAndRepeat", "{}", "dialog_vertical", "dialog_horizontal"},
    {"marginsAndColumns", "{}", "dialog_label_marginTop", "dialog_marginTop"},
    {"marginsAndColumns", "{}", "dialog_marginTop", "dialog_link"},
    {"marginsAndColumns", "{}", "dialog_link", "dialog_label_marginInside"},
    {"marginsAndColumns", "{}", "dialog_columns", "dialog_gutter"},
    {"createGuides", "{}", "dialog_label_rows", "dialog_rows"},
    {"createGuides", "{}", "dialog_rows", "dialog_columns"},
    {"createGuides", "{}", "dialog_fitTo_margins", "dialog_fitTo_page", true},
    // Lines of widgets in the dialogs that set them one after another: the
    // first from the reading edge, each label before its field.
    {"findChange", "{}", "dialog_mode_text", "dialog_mode_grep"},
    {"findChange", "{}", "dialog_find_next", "dialog_change_all"},
    {"findChange", "{}", "dialog_caseSensitive", "dialog_wholeWord", true},
    {"pdfExport", "{}", "dialog_marksWeight", "dialog_marksOffset"},
    {"print", "{}", "dialog_range_all", "dialog_range_range", true},
    {"print", "{}", "dialog_spreads", "dialog_marks", true},
    {"footnoteOptions", "{}", "dialog_tab_numbering", "dialog_tab_layout"},
    {"userDictionary", "{}", "dialog_word", "dialog_add_word"},
};

TEST(OptionPagesMirrored, SidesSwapInArabic) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  for (const std::string_view language : {"", "ar"}) {
    state.ui.language = std::string(language);
    for (const SwappedPair& p : kPairs) {
      open_dialog(state, std::string(p.kind), parse(p.fields));
      d.frames(4);
      const WidgetRect first = d.rect(p.first), second = d.rect(p.second);
      const bool rtl = !language.empty();
      const WidgetRect& left = rtl ? second : first;
      const WidgetRect& right = rtl ? first : second;
      if (p.edges)
        EXPECT_TRUE(left.min.x < right.min.x && left.max.x < right.max.x) << language << " " << p.first << " / " << p.second;
      else
        EXPECT_LE(left.max.x, right.min.x) << language << " " << p.first << " / " << p.second;
      cancel_dialog(state);
    }
  }
}

// A mirrored field is the same field: typed into at its rectangle, it
// stores what the control request would.
TEST(OptionPagesMirrored, TypingIntoAMirroredFieldStoresIt) {
  AppState state = dialog_state(1);
  state.ui.language = "ar";
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "preferences", parse(R"({"horizontalUnits": "points", "section": "advancedType"})"));
  d.frames(4);
  d.retype("dialog_adv.subscriptPosition", "-40");
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["adv.subscriptPosition"], json::Value("-40"));
  // The page's right edge: the grid's first column ends there, not at the
  // left of the page.
  const WidgetRect list = d.rect("dialog_section_general"), size = d.rect("dialog_adv.subscriptSize");
  EXPECT_GT(size.min.x, list.min.x - 200) << "the fields stand near the list, at the page's right";

  // The Color Picker's mirrored hexadecimal field and B field.
  open_dialog(state, "colorPicker", parse(R"({"hex": "#3366cc"})"));
  d.frames(4);
  d.retype("dialog_hexDigits", "00ff00");
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["hex"], json::Value("#00ff00"));
  const WidgetRect cmyk = d.rect("dialog_cmyk"), blue = d.rect("dialog_cp_B_label"), picker = d.rect("dialog_picker");
  EXPECT_NEAR(cmyk.max.x, blue.max.x, 1) << "the readout ends where the labels do";
  EXPECT_LT(cmyk.max.x, picker.min.x);

  // A field of a line inside a line (Export PDF's offset, after its weight).
  open_dialog(state, "pdfExport", parse("{}"));
  d.frames(4);
  d.retype("dialog_marksOffset", "9");
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["marksOffset"], json::Value("9"));
  EXPECT_EQ(state.dialog->fields["marksWeight"], json::Value("0.25")) << "the weight beside it untouched";
}

}  // namespace
}  // namespace qw::desktop::testing
