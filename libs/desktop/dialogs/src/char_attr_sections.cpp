// The character attribute editors and pages of the style dialogs.
#include "qw/desktop/dialogs/char_attr_sections.hpp"

#include <imgui.h>
#include <fmt/format.h>

#include <array>
#include <cmath>

#include "qw/base/json_non_finite.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/font_family_picker.hpp"
#include "qw/desktop/widgets/pickers.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/otf_features.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

#include "dialog_sections.hpp"

namespace qw::desktop {

namespace {

// Puts "c." before the attribute name, so "fontStyle" gives "c.fontStyle". `widget_name` yields
// the same text behind "dialog_", so the two prefixes have to change together to keep that match.
std::string field_key(std::string_view name) { return "c." + std::string(name); }
std::string widget_name(std::string_view name) { return "dialog_c." + std::string(name); }


// Reads go through here and edits go back through `set_dialog_char_attr`, so an editor keeps no
// copy of its own between frames. The editors take a null result as "no value": the unset entry is
// selected, a check box may look mixed and a number field gets no number.
json::Value shown_value(const DialogFrame& frame, const CharAttrFieldContext& context, std::string_view name) {
  return get_dialog_char_attr(context.effective_values, frame.dialog, name);
}

// A new row's label cell; the words its field is heard by.
uikit::AccessibleName row_label(DialogFrame& frame, std::string_view label) {
  // The row has to be opened before its label cell is added. The caller draws the field straight
  // after this returns.
  dialog_grid_row();
  return dialog_label_cell(frame, label);
}

// Reads the JSON form of the features into a list, keeping their order. A value that is no array,
// such as null for an unset attribute, gives an empty list, and elements that are not strings are
// dropped.
doc::FeatureList feature_list(const json::Value& value) {
  doc::FeatureList list;
  if (const json::Array* a = value.as_array())
    for (const json::Value& v : *a)
      if (const std::string* s = v.as_string()) list.push_back(*s);
  return list;
}

// The reverse of `feature_list`. An empty list becomes an empty array and not null, so "no
// features" written by this function stays distinct from "not set".
json::Value feature_json(const doc::FeatureList& list) {
  json::Value out = json::Value::empty_array();
  for (const std::string& tag : list) out.push(tag);
  return out;
}

// A choice box whose list is drawn by `entries`; the closed box shows `face`.
template <class Entries>
// `list_height`, when given, is the most the open list may take (the
// toolkit's default is eight rows).
void choice_box(DialogFrame& frame, std::string_view name, const uikit::AccessibleName& heard, std::string_view face,
                float width, Entries entries, float list_height = 0) {
  // ImGui applies this width to the next item alone, so it has to stay ahead of the combo it is
  // meant for.
  ImGui::SetNextItemWidth(width);
  // Also consumed by the next window, here the combo's popup. FLT_MAX leaves the width unbounded,
  // so the height alone is limited.
  if (list_height > 0) ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, list_height));
  const std::string id = "##" + widget_name(name);
  const bool open = begin_dialog_combo(frame, id, face, widget_name(name), heard);
  // `entries` runs just while the list is open, so costly entries cost nothing when it is closed.
  // ImGui expects EndCombo only after a combo that reported itself open, hence the return before
  // it.
  if (!open) return;
  entries();
  ImGui::EndCombo();
}

// The single-space entry of a list that returns the attribute to "not set".
void unset_entry(DialogFrame& frame, const CharAttrFieldContext& context, std::string_view name,
                 const json::Value& shown) {
  // Where "not set" is no valid state the entry is left out, and the list then offers no way to
  // store null.
  if (!context.unset_allowed) return;
  if (dialog_selectable(frame, widget_name(name) + "_unset", " ", shown.is_null(), true)) set_dialog_char_attr(frame.dialog, name, json::Value());
}

// One check box of the OpenType page: `tag` names the feature in the stored list and in the
// widget's name, `label` is translated when drawn. Both are views, so they must point at text that
// outlives the table, as the literals below do.
struct FeatureToggle {
  std::string_view tag, label;
};
// The order here is the order on the page, filled two to a row. With fifteen entries the last one,
// at index 14, begins an eighth row by itself.
constexpr std::array<FeatureToggle, 15> kFeatureToggles = {{{"dlig", "Discretionary Ligatures"},
                                                            {"frac", "Fractions"},
                                                            {"ordn", "Ordinal"},
                                                            {"swsh", "Swash"},
                                                            {"titl", "Titling Alternates"},
                                                            {"calt", "Contextual Alternates"},
                                                            {"zero", "Slashed Zero"},
                                                            {"palt", "Proportional Metrics"},
                                                            {"hkna", "Horizontal Kana"},
                                                            {"locl", "Localized Forms"},
                                                            {"mark", "Mark Positioning"},
                                                            {"hist", "Historical Forms"},
                                                            {"salt", "Stylistic Alternates"},
                                                            {"jalt", "Justification Alternates"},
                                                            {"ital", "Roman Italics"}}};

// Each pair is the id exchanged with `doc::figure_style_of` and `doc::set_figure_style`, then the
// label to translate. The id also ends the entry's widget name, so changing one renames the widget
// too.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kFigureStyles = {{
    {"tabularLining", "Tabular Lining"},
    {"proportionalOldstyle", "Proportional Oldstyle"},
    {"proportionalLining", "Proportional Lining"},
    {"tabularOldstyle", "Tabular Oldstyle"},
    {"default", "Default Figure Style"},
}};

// Font lookups depend on the active document through its `scratch` value. With no active slot, or
// a slot without a document, 0 is passed instead, so the dialog can still ask for styles.
fonts::FontResolver resolver_for(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  return fonts::get_font_resolver(fonts::font_database(), slot && slot->document ? slot->document->scratch : 0);
}

}  // namespace

// The value one click leads to. With unset allowed the clicks cycle: null gives true, true gives
// false, false gives null again. Without it there are two states, and whatever is not exactly
// true, null included, turns to true.
json::Value next_char_checkbox_value(const json::Value& shown, bool unset_allowed) {
  if (!unset_allowed) return json::Value(!(shown == json::Value(true)));
  if (!shown.is_bool()) return json::Value(true);
  // The bool can be dereferenced because the line above has already returned for every other kind
  // of value.
  if (*shown.get_bool()) return json::Value(false);
  return json::Value();
}

// Undoes the scaling used for display: 150 entered in a percent field with scale 100 is stored as
// 1.5. Callers must be ready for null in place of a quotient that is not finite; `scale` must not
// be zero for a useful result.
json::Value char_number_value(double entered, double scale) {
  return json::finite_or_null(entered / scale);
}

// Leading is stored as an object with a "kind", and just the "points" kind has a number to show.
// {"kind": "points", "value": 14} gives 14, while another kind, or null, gives nothing and leaves
// the field without a number.
std::optional<double> shown_points_leading(const json::Value& leading) {
  if (!leading.is_object() || leading["kind"] != json::Value("points")) return std::nullopt;
  return leading["value"].get_f64();
}

// Flips one stylistic set and leaves the others as they were. Set n is bit n - 1 of the mask: with
// sets 1 and 3 on the mask is 5, and toggling 3 flips bit 2 and leaves 1, so set 1 stays. `n` has
// to be from 1 to 20; 0 would make the shift count wrap to a huge number.
json::Value toggle_stylistic_set(const json::Value& features, unsigned n) {
  doc::FeatureList list = feature_list(features);
  const std::uint32_t mask = doc::stylistic_set_mask(list) ^ (std::uint32_t{1} << (n - 1));
  // The old set entries go first, so that the list is rebuilt from the mask and a set just
  // switched off does not linger in it.
  doc::remove_stylistic_sets(list);
  doc::set_stylistic_sets(list, mask, 1, 20);
  return feature_json(list);
}

void edit_dialog_char_attr_checkbox(DialogFrame& frame, const CharAttrFieldContext& context, std::string_view name,
                                    std::string_view label) {
  const json::Value shown = shown_value(frame, context, name);
  // Null looks mixed just where it is a state the user may choose. Elsewhere it is drawn as a
  // plain unchecked box, which agrees with the next click turning it to true.
  const bool mixed = context.unset_allowed && shown.is_null();
  // The helper supplies the names and the id, and the callback draws the box. Its result tells
  // only that a click happened; the new value is worked out from `shown`, since a two-valued
  // widget state could not express the step to null.
  if (dialog_check_box(frame, widget_name(name), tr(frame, label), [&](const uikit::RecordedAs& as, const uikit::AccessibleName& heard, const std::string& id) {
        return uikit::three_state_checkbox(as, heard, id.c_str(), shown == json::Value(true), mixed);
      }))
    set_dialog_char_attr(frame.dialog, name, next_char_checkbox_value(shown, context.unset_allowed));
}

void edit_dialog_char_attr_choice(DialogFrame& frame, const CharAttrFieldContext& context, std::string_view name,
                                  const uikit::AccessibleName& heard, std::span<const CharAttrChoice> choices) {
  // Read once and used for the closed face, the unset entry and the selected row, so all three
  // agree even when a click in the open list changes the attribute.
  const json::Value shown = shown_value(frame, context, name);
  std::string face;
  // Whole JSON values are compared, so object choices such as the kerning kinds match by content.
  // If no choice matches, the face stays empty and no raw value is shown.
  for (const CharAttrChoice& c : choices)
    if (c.value == shown) {
      face = tr(frame, c.label);
      break;
    }
  // Entries are named by their position, "_0", "_1" and so on, so reordering `choices` changes
  // which widget name stands for which value.
  choice_box(frame, name, heard, face, 200, [&] {
    unset_entry(frame, context, name, shown);
    for (std::size_t i = 0; i < choices.size(); ++i)
      if (dialog_selectable(frame, widget_name(name) + "_" + std::to_string(i), tr(frame, choices[i].label),
                            choices[i].value == shown, true))
        set_dialog_char_attr(frame.dialog, name, choices[i].value);
  });
}

// `minimum` and `maximum` are in the units the user sees, not the stored ones. For a scale of 100,
// a stored 1.5 is shown as 150, and an entered 80 is stored as 0.8.
void edit_dialog_char_attr_number(DialogFrame& frame, const CharAttrFieldContext& context, std::string_view label,
                                  std::string_view name, std::string_view suffix, double scale, double minimum,
                                  double maximum) {
  const json::Value shown = shown_value(frame, context, name);
  SpinFieldSpec spec;
  // Leading needs its own branch because its number sits inside an object. Were it to fall through
  // to the test below, is_number would fail and the field would never show a value.
  if (name == "leading") {
    if (std::optional<double> points = shown_points_leading(shown)) spec.value = *points * scale;
  } else if (std::optional<double> v = shown.is_number() ? shown.get_f64() : std::nullopt) {
    spec.value = *v * scale;
  }
  spec.id_source = widget_name(name);
  spec.format = NumberFormat{std::string(suffix), 2};
  spec.min = minimum;
  spec.max = maximum;
  spec.width = 80;
  const SpinResult r = spin_field(frame.window, spec, uikit::AccessibleName(tr(frame, label)));
  // The result is one of several alternatives, and one that is neither set nor cleared falls
  // through both tests, so drawing the field without an edit writes nothing.
  if (const SpinSet* set = std::get_if<SpinSet>(&r)) {
    json::Value v = char_number_value(set->value, scale);
    // The entered number is wrapped back into the form `shown_points_leading` reads. Null is left
    // bare, so no "points" object is stored without a number.
    if (name == "leading" && !v.is_null()) v = json::Value::object({{"kind", "points"}, {"value", std::move(v)}});
    set_dialog_char_attr(frame.dialog, name, std::move(v));
  } else if (std::holds_alternative<SpinCleared>(r) && context.unset_allowed) {
    // Clearing the field stores null. Where unset is not allowed the clearing is ignored, and the
    // stored number is shown again the next time the field is drawn.
    set_dialog_char_attr(frame.dialog, name, json::Value());
  }
}

void edit_dialog_char_attr_swatch(DialogFrame& frame, const CharAttrFieldContext& context, std::string_view name,
                                  const uikit::AccessibleName& heard, std::optional<std::string_view> first,
                                  const doc::Document& document) {
  std::vector<CharAttrChoice> choices;
  // The optional extra entry must be pushed first: the loop that draws the list recognises it by
  // index 0.
  if (first) choices.push_back({json::Value(""), *first});
  // Swatch names are the document's own: shown as they are, the built-in
  // ones in the interface's language.
  const std::string_view language = frame.state.ui.language;
  for (const color::Swatch& s : document.swatches)
    choices.push_back({json::Value(s.name), shown_name(language, s.name, NameList::kSwatches)});
  const json::Value shown = shown_value(frame, context, name);
  std::string face;
  for (const CharAttrChoice& c : choices)
    if (c.value == shown) {
      face = c.value == json::Value("") ? tr(frame, c.label) : std::string(c.label);
      break;
    }
  choice_box(frame, name, heard, face, 200, [&] {
    unset_entry(frame, context, name, shown);
    for (std::size_t i = 0; i < choices.size(); ++i) {
      // The extra entry's label is still to be translated. A swatch's label has already been
      // through `shown_name`, and sending it through `tr` as well could change a name the user
      // chose.
      const std::string label = first && i == 0 ? tr(frame, choices[i].label) : std::string(choices[i].label);
      if (dialog_selectable(frame, widget_name(name) + "_" + std::to_string(i), label, choices[i].value == shown, true))
        set_dialog_char_attr(frame.dialog, name, choices[i].value);
    }
  });
}

void show_basic_character_formats(DialogFrame& frame, const CharAttrFieldContext& context) {
  {
    const json::Value family_value = shown_value(frame, context, "fontFamily");
    // A family that is unset, or stored as something other than text, is treated as empty. That
    // empty name also decides below how the font style is edited.
    const std::string family = family_value.is_string() ? *family_value.as_string() : std::string();
    const uikit::AccessibleName family_heard = row_label(frame, "Font Family:");
    // The interface's one list of families: sorted, hidden ones left out.
    const std::vector<FontFamilyEntry>& families = font_family_list(frame.state);
    // No family reads "—"; an installed one by its own name unless names
    // are shown in English; one not installed as stored.
    const std::string family_face =
        font_family_access_label(families, family, frame.state.engine.prefs.show_font_names_in_english);
    choice_box(
        frame, "fontFamily", family_heard, family_face, 200,
        [&] {
          unset_entry(frame, context, "fontFamily", family_value);
          if (std::optional<std::string> picked = show_font_family_combo(frame.state, frame.window, families, family, 200))
            set_dialog_char_attr(frame.dialog, "fontFamily", *picked);
        },
        kFontComboPopupHeight);

    const uikit::AccessibleName style_heard = row_label(frame, "Font Style:");
    const json::Value style_value = shown_value(frame, context, "fontStyle");
    const std::string style = style_value.is_string() ? *style_value.as_string() : std::string();
    // Without a family there are no styles to list, so the style becomes free text. Where unset is
    // not allowed the combo is kept even then.
    if (context.unset_allowed && family.empty()) {
      std::string typed = style;
      const std::string key = field_key("fontStyle");
      // The text editor works on a dialog's fields, so it gets a throwaway dialog holding just
      // this one text. The real dialog is then changed through `set_dialog_char_attr` alone, and
      // `inner` borrows the same state, window and width so that the field is drawn in place.
      DialogState probe{frame.dialog.id, json::Value::object({{key, typed}}), frame.dialog.unit};
      DialogFrame inner{frame.state, frame.window, probe, frame.width};
      edit_json_text_field(inner, key, style_heard, 200);
      // Comparing with the text put in is how an edit is noticed. Without the test, merely showing
      // the page would store a style.
      if (std::string now = json_field_text(probe.fields, key); now != typed) {
        const std::string_view trimmed = utf8::trim_white_space(now);
        // Text of nothing but white space counts as cleared and stores null. The trimmed view
        // serves that test alone; other text is stored as typed.
        set_dialog_char_attr(frame.dialog, "fontStyle", trimmed.empty() ? json::Value() : json::Value(now));
      }
    } else {
      // The face is the stored style name itself, so it is shown even when the chosen family has
      // no style of that name.
      choice_box(frame, "fontStyle", style_heard, style, 200, [&] {
        unset_entry(frame, context, "fontStyle", style_value);
        // Built inside the callback, so the font lookup happens only in frames where the list is
        // open.
        const std::vector<fonts::StyleTraits> styles = fonts::list_font_family_styles(resolver_for(frame.state), family);
        for (std::size_t i = 0; i < styles.size(); ++i)
          if (dialog_selectable(frame, "dialog_c.fontStyle_" + std::to_string(i), styles[i].style,
                                styles[i].style == style, true))
            set_dialog_char_attr(frame.dialog, "fontStyle", styles[i].style);
      });
    }

    row_label(frame, "Size:");
    edit_dialog_char_attr_number(frame, context, "Size:", "size", " pt", 1, 0.1, 1296);
    row_label(frame, "Leading:");
    edit_dialog_char_attr_number(frame, context, "Leading:", "leading", " pt", 1, 0, 5000);
    const uikit::AccessibleName kerning_heard = row_label(frame, "Kerning:");
    // Kerning is stored as an object, so each choice carries the whole object for the comparison
    // to match. The label "0" stands for the kind "none".
    const std::array<CharAttrChoice, 3> kerning = {
        CharAttrChoice{json::Value::object({{"kind", "metrics"}}), "Metrics"},
        {json::Value::object({{"kind", "optical"}}), "Optical"},
        {json::Value::object({{"kind", "none"}}), "0"}};
    edit_dialog_char_attr_choice(frame, context, "kerning", kerning_heard, kerning);
    row_label(frame, "Tracking:");
    edit_dialog_char_attr_number(frame, context, "Tracking:", "tracking", "", 1, -1000, 10000);
    const uikit::AccessibleName case_heard = row_label(frame, "Case:");
    const std::array<CharAttrChoice, 4> caps = {CharAttrChoice{json::Value("normal"), "Normal"},
                                                {json::Value("allCaps"), "All Caps"},
                                                {json::Value("smallCaps"), "Small Caps"},
                                                {json::Value("openTypeAllSmallCaps"), "OpenType All Small Caps"}};
    edit_dialog_char_attr_choice(frame, context, "capitalization", case_heard, caps);
    const uikit::AccessibleName position_heard = row_label(frame, "Position:");
    const std::array<CharAttrChoice, 7> positions = {CharAttrChoice{json::Value("normal"), "Normal"},
                                                     {json::Value("superscript"), "Superscript"},
                                                     {json::Value("subscript"), "Subscript"},
                                                     {json::Value("otSuperscript"), "OpenType Superscript"},
                                                     {json::Value("otSubscript"), "OpenType Subscript"},
                                                     {json::Value("otNumerator"), "OpenType Numerator"},
                                                     {json::Value("otDenominator"), "OpenType Denominator"}};
    edit_dialog_char_attr_choice(frame, context, "position", position_heard, positions);
  }
}

// Draws two rows of two check boxes and expects an open grid of two columns. The boxes bring their
// own labels, so the cells are opened directly and not through `row_label`.
void show_character_flags(DialogFrame& frame, const CharAttrFieldContext& context) {
  dialog_grid_row();
  dialog_grid_cell();
  edit_dialog_char_attr_checkbox(frame, context, "underline", "Underline");
  dialog_grid_cell();
  edit_dialog_char_attr_checkbox(frame, context, "ligatures", "Ligatures");
  dialog_grid_row();
  dialog_grid_cell();
  edit_dialog_char_attr_checkbox(frame, context, "strikethrough", "Strikethrough");
  dialog_grid_cell();
  edit_dialog_char_attr_checkbox(frame, context, "noBreak", "No Break");
}

void show_basic_character_section(DialogFrame& frame, const CharAttrFieldContext& context) {
  // The grid is ended only if it was begun, the same pairing as for a combo. The fields and flags
  // are two grids because one grid has a single spacing.
  if (begin_dialog_grid(frame, "psc", 2)) {
    show_basic_character_formats(frame, context);
    end_dialog_grid();
  }
  ImGui::Dummy(ImVec2(0, 4));
  // The flags stand further apart than the fields: 16 between the columns,
  // 4 between the rows.
  if (begin_dialog_grid(frame, "pscb", 2, 16, 4)) {
    show_character_flags(frame, context);
    end_dialog_grid();
  }
}

void show_advanced_character_formats(DialogFrame& frame, const CharAttrFieldContext& context) {
  row_label(frame, "Horizontal Scale:");
  // The scales are stored as factors and shown in percent: the limits 1 and 1000 correspond to
  // stored values from 0.01 to 10.
  edit_dialog_char_attr_number(frame, context, "Horizontal Scale:", "hScale", "%", 100, 1, 1000);
  row_label(frame, "Vertical Scale:");
  edit_dialog_char_attr_number(frame, context, "Vertical Scale:", "vScale", "%", 100, 1, 1000);
  row_label(frame, "Baseline Shift:");
  edit_dialog_char_attr_number(frame, context, "Baseline Shift:", "baselineShift", " pt", 1, -5000, 5000);
  row_label(frame, "Skew:");
  edit_dialog_char_attr_number(frame, context, "Skew:", "skew", "\u00b0", 1, -85, 85);
  const uikit::AccessibleName language_heard = row_label(frame, "Language:");
  std::vector<CharAttrChoice> languages;
  // The language's name serves as both the stored value and the label, so translating the label
  // does not affect what is stored.
  for (std::string_view name : doc::language_choices()) languages.push_back({json::Value(std::string(name)), name});
  edit_dialog_char_attr_choice(frame, context, "language", language_heard, languages);
}

void show_advanced_character_section(DialogFrame& frame, const CharAttrFieldContext& context) {
  if (!begin_dialog_grid(frame, "csa", 2)) return;
  show_advanced_character_formats(frame, context);
  end_dialog_grid();
}

namespace {

// "Fill" and "Stroke": which colour the page sets, stored in "colorTarget".
void show_color_target_buttons(DialogFrame& frame, bool stroke) {
  // The target is the dialog's own state, not a character attribute, so it is set directly in the
  // fields. The caller read `stroke` before drawing these buttons, so after a click the rest of
  // the page still shows the old target for this frame.
  const std::array<std::function<void()>, 2> targets = {
      [&] {
        if (dialog_selectable(frame, "dialog_colorTarget_fill", tr(frame, "Fill"), !stroke))
          frame.dialog.fields.set("colorTarget", "fill");
      },
      [&] {
        if (dialog_selectable(frame, "dialog_colorTarget_stroke", tr(frame, "Stroke"), stroke))
          frame.dialog.fields.set("colorTarget", "stroke");
      }};
  dialog_line(frame, "csc_target", targets);
}

// The figure style the features select, by its label; a pick sets it in
// `list` (`changed` when that differs).
void show_figure_style_combo(DialogFrame& frame, doc::FeatureList& list, bool& changed) {
  const std::string_view figure = doc::figure_style_of(list);
  std::string face;
  for (const auto& [id, label] : kFigureStyles)
    if (id == figure) face = tr(frame, label);
  ImGui::SetNextItemWidth(180);
  if (begin_dialog_combo(frame, "##otf_figures", face, "dialog_otf_figures", dialog_heard(frame, "Figure Style:"))) {
    for (const auto& [id, label] : kFigureStyles)
      if (dialog_selectable(frame, "dialog_otf_figure_" + std::string(id), tr(frame, label), id == figure, true)) {
        // The copy lets a pick that leaves the list as it was, such as choosing the current style
        // again, pass without marking a change.
        const doc::FeatureList before = list;
        if (doc::set_figure_style(list, id) && list != before) changed = true;
      }
    ImGui::EndCombo();
  }
}

}  // namespace

namespace {

// The Character Color page's rows: the target's tint, the stroke weight
// and Stroke Behind Fill.
void show_character_color_fields(DialogFrame& frame, const CharAttrFieldContext& context, bool stroke) {
  row_label(frame, "Tint:");
  // The tint follows the chosen target, while the two rows after it edit stroke attributes
  // whichever target is chosen.
  edit_dialog_char_attr_number(frame, context, "Tint:", stroke ? "strokeTint" : "fillTint", "%", 100, 0, 100);
  row_label(frame, "Weight:");
  edit_dialog_char_attr_number(frame, context, "Weight:", "strokeWeight", " pt", 1, 0, 800);
  dialog_grid_row();
  // The first of the two cells is left empty on purpose: it is the label column, and skipping it
  // puts the check box under the fields.
  dialog_grid_cell();
  dialog_grid_cell();
  edit_dialog_char_attr_checkbox(frame, context, "strokeBehindFill", "Stroke Behind Fill");
}

// The feature check boxes, two to a grid row; a toggle edits `list`.
void show_opentype_feature_toggles(DialogFrame& frame, doc::FeatureList& list, bool& changed) {
  for (std::size_t i = 0; i < kFeatureToggles.size(); ++i) {
    if (i % 2 == 0) dialog_grid_row();
    dialog_grid_cell();
    const FeatureToggle& f = kFeatureToggles[i];
    // The check box flips this local through its pointer, and the flipped value is then written to
    // the list. It has to be read afresh from `list` for each feature.
    bool on = doc::is_feature_enabled(list, f.tag);
    if (dialog_check_box(frame, "dialog_otf_" + std::string(f.tag), tr(frame, f.label),
                         [&](const uikit::RecordedAs& as, const uikit::AccessibleName& heard, const std::string& id) {
                           return uikit::checkbox(as, heard, id.c_str(), &on);
                         })) {
      doc::set_feature_setting(list, f.tag, on);
      changed = true;
    }
  }
}

// The twenty stylistic set toggles, those of `mask` pressed; a click turns
// its set on or off in `list`.
void show_stylistic_sets(DialogFrame& frame, std::uint32_t mask, doc::FeatureList& list, bool& changed) {
  // Two lines of ten, numbered in the page's direction.
  for (unsigned first : {1u, 11u}) {
    std::array<std::function<void()>, 10> buttons;
    // `n` is captured by value because the functions run after this loop has ended. The index n -
    // first maps sets 11 to 20 onto slots 0 to 9 of the second line.
    for (unsigned n = first; n < first + 10; ++n)
      buttons[n - first] = [&, n] {
        const bool on = (mask >> (n - 1)) & 1u;
        // ImGui shows the part before "##" and uses the whole string as the id, so the button
        // reads "5" while its id is "5##ss".
        const std::string id = std::to_string(n) + "##ss";
        // The colour is pushed and popped under the same constant `on`, so a click in between
        // cannot unbalance ImGui's style stack.
        if (on) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
        // A toggle named for the set it turns on, pressed while on.
        const bool clicked = uikit::button(
            uikit::made_as({.name = "dialog_otf_ss" + std::to_string(n)}, uikit::kind::toggle(on)),
            uikit::AccessibleName(fmt::format("{} {}", tr(frame, "Stylistic Set"), n)), id.c_str(), ImVec2(28, 20));
        if (on) ImGui::PopStyleColor();
        if (clicked) {
          // The toggle takes its mask from the current `list`, not from `mask`, which was computed
          // before any button was drawn and only decides which ones look pressed.
          list = feature_list(toggle_stylistic_set(feature_json(list), n));
          changed = true;
        }
      };
    // The first line's spacing below it is the gap between the two.
    if (first == 1) ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2));
    dialog_line(frame, first == 1 ? "cso_sets1" : "cso_sets11", buttons, 2);
    if (first == 1) ImGui::PopStyleVar();
  }
}

// The rows of an underline's or a strikethrough's options: weight,
// offset, colour and tint.
void show_line_options(DialogFrame& frame, const CharAttrFieldContext& context, const doc::Document& document,
                       std::string_view which) {
  // The attribute names are built from this prefix: "underline" gives "underlineWeight",
  // "underlineOffset", "underlineColor" and "underlineTint". The stored names must keep that
  // pattern for both kinds of line.
  const std::string w(which);
  row_label(frame, "Weight:");
  edit_dialog_char_attr_number(frame, context, "Weight:", w + "Weight", " pt", 1, 0, 800);
  row_label(frame, "Offset:");
  edit_dialog_char_attr_number(frame, context, "Offset:", w + "Offset", " pt", 1, -800, 800);
  const uikit::AccessibleName color_heard = row_label(frame, "Color:");
  edit_dialog_char_attr_swatch(frame, context, w + "Color", color_heard, "(Text Color)", document);
  row_label(frame, "Tint:");
  edit_dialog_char_attr_number(frame, context, "Tint:", w + "Tint", "%", 100, 0, 100);
}

}  // namespace

void show_char_color_section(DialogFrame& frame, const CharAttrFieldContext& context, const doc::Document& document) {
  // Whatever is not "stroke", a missing field included, means fill, so the page works before a
  // target has been picked.
  const bool stroke = json_field_text(frame.dialog.fields, "colorTarget") == "stroke";
  const std::string_view attribute = stroke ? "stroke" : "fill";
  show_color_target_buttons(frame, stroke);
  const json::Value shown = shown_value(frame, context, attribute);
  const std::string current = shown.is_string() ? *shown.as_string() : std::string();
  ImGui::BeginChild("##swatch_chips", ImVec2(0, 220), true);
  if (std::optional<std::string> picked =
          show_swatch_chip_list("dialog_c." + std::string(attribute), document, current, frame.state.ui.language)) {
    // Clicking the chip that is already current takes the colour away again where unset is
    // allowed. With "Red" current, a click on "Red" stores null and the next one stores "Red".
    // Elsewhere the same name is simply stored again.
    if (context.unset_allowed && *picked == current) set_dialog_char_attr(frame.dialog, attribute, json::Value());
    else set_dialog_char_attr(frame.dialog, attribute, *picked);
  }
  // ImGui requires EndChild whatever BeginChild returned, unlike the grids and combos, so this
  // call stands outside any condition.
  ImGui::EndChild();
  if (!begin_dialog_grid(frame, "cscg", 2)) return;
  show_character_color_fields(frame, context, stroke);
  end_dialog_grid();
}

void show_opentype_features_section(DialogFrame& frame, const CharAttrFieldContext& context) {
  // The page edits a local copy. The toggles, the figure style and the sets all work on this one
  // list and share `changed`, so their edits add up rather than overwrite each other.
  doc::FeatureList list = feature_list(shown_value(frame, context, "otfFeatures"));
  bool changed = false;
  // The toggles stand 16 apart across and 4 down, the set buttons 2 apart
  // both ways.
  if (begin_dialog_grid(frame, "csot", 2, 16, 4)) {
    show_opentype_feature_toggles(frame, list, changed);
    end_dialog_grid();
  }
  // The two functions capture by reference and do nothing until `dialog_line` is handed them
  // further down.
  const std::array<std::function<void()>, 2> figure_row = {
      [&] { dialog_inline_label(frame, "Figure Style:"); }, [&] { show_figure_style_combo(frame, list, changed); }};
  // A space of 6 above the figure style's row, one of 4 above the sets'
  // heading.
  ImGui::Dummy(ImVec2(0, 6));
  dialog_line(frame, "cso_figures", figure_row);
  ImGui::Dummy(ImVec2(0, 4));
  dialog_label(frame, "Stylistic Sets", "dialog_otf_sets");
  // The mask is taken here, after the other controls have run, so the buttons reflect whatever
  // those did to the list in this frame.
  show_stylistic_sets(frame, doc::stylistic_set_mask(list), list, changed);
  // One write at the end covers all the controls. Without the test, just opening the page would
  // turn an unset attribute into an empty array.
  if (changed) set_dialog_char_attr(frame.dialog, "otfFeatures", feature_json(list));
}

void show_underline_strikethrough_section(DialogFrame& frame, const CharAttrFieldContext& context,
                                          const doc::Document& document, std::string_view which) {
  // `which` is the check box's attribute name and the prefix of the option rows, so it has to be
  // exactly "underline" or "strikethrough". The comparison here merely picks the label.
  const bool underline = which == "underline";
  edit_dialog_char_attr_checkbox(frame, context, which, underline ? "Underline On" : "Strikethrough On");
  // A space of 4 between the switch and the line's fields.
  ImGui::Dummy(ImVec2(0, 4));
  // The name is part of the grid's id, giving the underline and strikethrough grids separate ones.
  // The rows are drawn whether the line is on or off, so its options can be set beforehand.
  if (!begin_dialog_grid(frame, "csline" + std::string(which), 2)) return;
  show_line_options(frame, context, document, which);
  end_dialog_grid();
}

}  // namespace qw::desktop
