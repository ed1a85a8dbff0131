// Style deletion with its replacement, and the paragraph rules page and
// dialog.
#include "qw/desktop/dialogs/paragraph_rules.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <span>
#include <string>

#include "dialog_sections.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/doc/document.hpp"
#include "qw/uikit/window.hpp"
#include "qw/uikit/widgets.hpp"

namespace qw::desktop {

namespace {

constexpr std::string_view kRuleNames[] = {"ruleAbove", "ruleBelow"};

std::string display_name(const DialogFrame& frame, std::string_view name) {
  return std::string(shown_name(frame.state.ui.language, name, NameList::kStyles));
}


bool style_in_use(const doc::Document& document, std::string_view name, bool paragraph) {
  for (const auto& [id, story] : document.stories) {
    if (paragraph) {
      for (const doc::ParaFormat& p : story->paras)
        if (p.style == name) return true;
    } else {
      for (const doc::CharRun& r : story->chars)
        if (r.format->style == name) return true;
    }
  }
  return false;
}

void show_delete_style_body(DialogFrame& frame, bool paragraph) {
  json::Value& fields = frame.dialog.fields;
  ImGui::Dummy(ImVec2(std::max(380.f, 0.f), 0));
  const std::string name = json_field_text(fields, "name");
  const std::string question = fill_placeholder(
      tr(frame, paragraph ? "Delete the paragraph style \"{name}\"?" : "Delete the character style \"{name}\"?"), "name",
      display_name(frame, name));
  dialog_wrapped_text(frame, question, 12.5f, "dialog_question");
  ImGui::Dummy(ImVec2(0, 8));
  const doc::Document* document = active_document(frame.state);
  if (!document) return;
  const bool in_use = style_in_use(*document, name, paragraph);
  const std::string note =
      tr(frame, in_use ? "This style is in use. Text using it will be reassigned to:" : "Replace with:");
  dialog_note(frame, note, 11);
  ImGui::Dummy(ImVec2(0, 4));
  std::vector<std::string> choices = paragraph ? collect_style_names_except(document->styles->paragraph, name)
                                               : collect_style_names_except(document->styles->character, name);
  // "[None]" first, once: the document's list holds it too.
  if (!paragraph) {
    std::erase(choices, "[None]");
    choices.insert(choices.begin(), "[None]");
  }
  if (!fields.find("replaceWith")) fields.set("replaceWith", paragraph ? "[Basic Paragraph]" : "[None]");
  const std::string current = json_field_text(fields, "replaceWith");
  ImGui::SetNextItemWidth(260);
  const char* id = paragraph ? "##del_para_replace" : "##del_char_replace";
  // Named by the note above it, which is drawn as a region of its own.
  const bool open =
      begin_dialog_combo(frame, id, display_name(frame, current), "dialog_replaceWith", uikit::AccessibleName(note));
  if (!open) return;
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (dialog_selectable(frame, "dialog_replaceWith_" + std::to_string(i), display_name(frame, choices[i]),
                          choices[i] == current, true))
      fields.set("replaceWith", choices[i]);
  ImGui::EndCombo();
}

void show_delete_paragraph_style_dialog_body(DialogFrame& frame) { show_delete_style_body(frame, true); }
void show_delete_character_style_dialog_body(DialogFrame& frame) { show_delete_style_body(frame, false); }

CommandOutcome commit_delete_style(AppState& state, const DialogState& dialog, bool paragraph) {
  std::string replacement = json_field_text(dialog.fields, "replaceWith");
  if (replacement.empty()) replacement = paragraph ? "[Basic Paragraph]" : "[None]";
  return run_command_from_gui(
      state, paragraph ? "style.paragraph.delete" : "style.character.delete",
      json::Value::object({{"name", json_field_text(dialog.fields, "name")}, {"replaceWith", std::move(replacement)}}));
}

CommandOutcome commit_paragraph_rules(AppState& state, DialogState dialog) {
  json::Value attrs = collect_rule_attrs(dialog);
  if (attrs.as_object()->empty()) return json::Value();
  return run_command_from_gui(state, "type.para", json::Value::object({{"attrs", std::move(attrs)}}));
}

// One length field of the rule grid, heard as its label `heard` (its
// English).
void rule_length(DialogFrame& frame, std::string_view heard, const std::string& key, const json::Value& value,
                 geom::Unit unit, bool weight) {
  SpinFieldSpec spec;
  if (value.is_number()) spec.value = value.get_f64();
  spec.id_source = "dialog_" + key;
  // A weight reads in points whatever the document's unit.
  if (weight) spec.format = NumberFormat{" pt", 2};
  else spec.format = LengthFormat{unit};
  // The dialog's fields go to type.para's attributes ("ruleAbove.weight").
  take_declared_bounds(spec, frame.state.engine, "type.para", "attrs." + key);
  spec.width = 80;
  // Typed, not stepped: the rule's fields draw no arrows.
  spec.spin_buttons = false;
  const SpinResult r = spin_field(frame.window, spec, uikit::AccessibleName(tr(frame, heard)));
  if (const SpinSet* set = std::get_if<SpinSet>(&r))
    frame.dialog.fields.set(key, weight ? rule_weight_value(set->value) : json::finite_or_null(set->value));
}

}  // namespace

json::Value rule_weight_value(double points) {
  if (std::isnan(points)) return json::Value(0.0);
  return json::Value(std::clamp(points, 0.0, 1000.0));
}

json::Value rule_tint_value(double percent) {
  if (std::isnan(percent)) return json::Value(0.0);
  return json::Value(std::clamp(percent / 100, 0.0, 1.0));
}

namespace {

// The field's key without `prefix` and a copy of its value, when the key
// starts with it.
std::optional<std::pair<std::string, json::Value>> take_prefixed_field(std::string_view prefix,
                                                                       const json::Member& field) {
  if (!field.key.starts_with(prefix)) return std::nullopt;
  return std::pair{field.key.substr(prefix.size()), field.value};
}

}  // namespace

json::Value collect_rule_attrs(const DialogState& dialog) {
  json::Value out = json::Value::empty_object();
  const json::Object* fields = dialog.fields.as_object();
  if (!fields) return out;
  for (std::string_view rule : kRuleNames) {
    const std::string prefix = std::string(rule) + ".";
    json::Value collected = json::Value::empty_object();
    for (const json::Member& m : *fields)
      if (auto field = take_prefixed_field(prefix, m)) collected.set(std::move(field->first), std::move(field->second));
    if (!collected.as_object()->empty()) out.set(std::string(rule), std::move(collected));
  }
  return out;
}

namespace {

// The colour a rule stores to take the text's own, as a new rule does.
constexpr std::string_view kRuleTextColor = "Text Color";

// The rule the page shows ("ruleAbove" or "ruleBelow") and its values: the
// style's own, under what the dialog holds for it so far.
struct ShownRule {
  std::string rule;
  json::Value values;
  std::string member_prefix;  // the dialog's field key of a member, less the member

  std::string key(std::string_view member) const { return member_prefix + std::string(member); }
};

ShownRule shown_rule(const json::Value& fields, std::string_view prefix, const json::Value& current) {
  ShownRule shown;
  shown.rule = json_field_text(fields, "rule") == "ruleBelow" ? "ruleBelow" : "ruleAbove";
  shown.values = json::Value::empty_object();
  if (const json::Value* r = current.is_object() ? current.find(shown.rule) : nullptr; r && r->is_object())
    shown.values = *r;
  shown.member_prefix = std::string(prefix) + shown.rule + ".";
  for (const json::Member& m : *fields.as_object())
    if (m.key.starts_with(shown.member_prefix)) shown.values.set(m.key.substr(shown.member_prefix.size()), m.value);
  return shown;
}

// The selector row: which rule the page sets, and whether it is on. Gives
// whether it is on after this frame's click.
bool show_rule_selector_row(DialogFrame& frame, const ShownRule& shown) {
  json::Value& fields = frame.dialog.fields;
  bool on = shown.values["on"] == json::Value(true);
  const std::array<std::function<void()>, 2> selector = {
      [&] {
        ImGui::SetNextItemWidth(130);
        const std::string face = tr(frame, shown.rule == "ruleBelow" ? "Rule Below" : "Rule Above");
        // Named for what it chooses: the rule its other fields set.
        if (begin_dialog_combo(frame, "##rule_which", face, "dialog_rule", dialog_heard(frame, "Rule"))) {
          // An entry is marked when the field names its rule exactly: one
          // holding another text ("RuleAbove") shows the rule above but
          // marks neither.
          const std::string chosen = json_field_text(fields, "rule");
          for (std::string_view r : kRuleNames)
            if (dialog_selectable(frame, "dialog_rule_" + std::string(r),
                                  tr(frame, r == "ruleBelow" ? "Rule Below" : "Rule Above"), r == chosen, true))
              fields.set("rule", std::string(r));
          ImGui::EndCombo();
        }
      },
      [&] {
        if (dialog_check_box(frame, "dialog_" + shown.key("on"), tr(frame, "Rule On"),
                             [&](const uikit::RecordedAs& as, const uikit::AccessibleName& heard, const std::string& id) {
                           return uikit::checkbox(as, heard, id.c_str(), &on);
                         }))
          fields.set(shown.key("on"), on);
      }};
  dialog_line(frame, "rule_selector", selector, 12);
  return on;
}

// A rule's colour as the list shows it: the text's own ("Text Color", the
// rule's default) as "(Text Color)" and a built-in swatch ("[Black]") in
// the interface's language, where both showed as stored, in English.
std::string rule_color_shown(const DialogFrame& frame, std::string_view color) {
  if (color == kRuleTextColor) return std::string(tr(frame, "(Text Color)"));
  return std::string(shown_name(frame.state.ui.language, color, NameList::kSwatches));
}

// The rule's colour: the text's own, then the document's shown swatches.
void rule_color_combo(DialogFrame& frame, const ShownRule& shown, std::span<const std::string> swatches,
                      const uikit::AccessibleName& heard) {
  const std::string color = shown.values["color"].is_string() ? *shown.values["color"].as_string() : std::string();
  ImGui::SetNextItemWidth(130);
  const std::string key = shown.key("color");
  const std::string id = "##" + key;
  if (begin_dialog_combo(frame, id, rule_color_shown(frame, color), "dialog_" + key, heard)) {
    for (std::size_t i = 0; i < swatches.size(); ++i)
      if (dialog_selectable(frame, "dialog_" + key + "_" + std::to_string(i), rule_color_shown(frame, swatches[i]),
                            swatches[i] == color, true))
        frame.dialog.fields.set(key, swatches[i]);
    ImGui::EndCombo();
  }
}

// The rule's tint in per cent, stored as a fraction.
void rule_tint_field(DialogFrame& frame, const ShownRule& shown) {
  SpinFieldSpec spec;
  if (shown.values["tint"].is_number()) spec.value = *shown.values["tint"].get_f64() * 100;
  spec.id_source = "dialog_" + shown.key("tint");
  spec.format = NumberFormat{"%", 0};
  take_declared_bounds(spec, frame.state.engine, "type.para", "attrs." + shown.key("tint"), 100);
  spec.width = 80;
  spec.spin_buttons = false;
  const SpinResult r = spin_field(frame.window, spec, uikit::AccessibleName(tr(frame, "Tint:")));
  if (const SpinSet* set = std::get_if<SpinSet>(&r)) frame.dialog.fields.set(shown.key("tint"), rule_tint_value(set->value));
}

// The rule's weight, in points whatever the document's unit.
void rule_weight_field(DialogFrame& frame, const ShownRule& shown) {
  rule_length(frame, "Weight:", shown.key("weight"), shown.values["weight"], geom::Unit::kPoints, true);
}

// The rule's offset, a vertical distance in the document's vertical unit.
void rule_offset_field(DialogFrame& frame, const ShownRule& shown, geom::Unit vertical) {
  rule_length(frame, "Offset:", shown.key("offset"), shown.values["offset"], vertical, false);
}

// The rule's "leftIndent" or "rightIndent", in the document's unit.
void rule_indent_field(DialogFrame& frame, const ShownRule& shown, std::string_view side, geom::Unit unit) {
  rule_length(frame, side == "leftIndent" ? "Left Indent:" : "Right Indent:", shown.key(side), shown.values[side], unit,
              false);
}

// Whether the rule is as wide as the column or as the text.
void rule_width_combo(DialogFrame& frame, const ShownRule& shown, const uikit::AccessibleName& heard) {
  const bool column = shown.values["columnWidth"] != json::Value(false);
  ImGui::SetNextItemWidth(130);
  const std::string key = shown.key("columnWidth");
  const std::string id = "##" + key;
  if (begin_dialog_combo(frame, id, tr(frame, column ? "Column" : "Text"), "dialog_" + key, heard)) {
    for (bool option : {true, false})
      if (dialog_selectable(frame, "dialog_" + key + (option ? "_column" : "_text"), tr(frame, option ? "Column" : "Text"),
                            option == column, true))
        frame.dialog.fields.set(key, option);
    ImGui::EndCombo();
  }
}

// The rule's fields, two label and field pairs a row; lengths in the
// document's units, the offset (a vertical distance) in its vertical one.
void paragraph_rule_grid(DialogFrame& frame, const ShownRule& shown, std::span<const std::string> swatches,
                         geom::Unit unit, geom::Unit vertical) {
  dialog_grid_row();
  dialog_label_cell(frame, "Weight:");
  rule_weight_field(frame, shown);
  rule_color_combo(frame, shown, swatches, dialog_label_cell(frame, "Color:"));
  dialog_grid_row();
  dialog_label_cell(frame, "Tint:");
  rule_tint_field(frame, shown);
  rule_width_combo(frame, shown, dialog_label_cell(frame, "Width:"));
  dialog_grid_row();
  dialog_label_cell(frame, "Offset:");
  rule_offset_field(frame, shown, vertical);
  dialog_grid_row();
  dialog_label_cell(frame, "Left Indent:");
  rule_indent_field(frame, shown, "leftIndent", unit);
  dialog_label_cell(frame, "Right Indent:");
  rule_indent_field(frame, shown, "rightIndent", unit);
}

// The grid of the rule's fields, greyed while the rule is off.
void show_rule_fields_grid(DialogFrame& frame, bool on, const ShownRule& shown, std::span<const std::string> swatches,
                           geom::Unit unit, geom::Unit vertical) {
  ImGui::BeginDisabled(!on);
  if (begin_dialog_grid(frame, "rules" + shown.rule, 4)) {
    paragraph_rule_grid(frame, shown, swatches, unit, vertical);
    end_dialog_grid();
  }
  ImGui::EndDisabled();
}

}  // namespace

void show_paragraph_rules_section(DialogFrame& frame, std::string_view prefix, const json::Value& current,
                                  geom::Unit unit) {
  const doc::Document* document = active_document(frame.state);
  std::vector<std::string> swatches = {std::string(kRuleTextColor)};
  if (document)
    for (const color::Swatch& s : document->swatches)
      if (!s.hidden) swatches.push_back(s.name);
  if (!document) unit = geom::Unit::kPoints;
  // The offset is a vertical distance: it reads in the vertical unit.
  const geom::Unit vertical = document ? document->settings.vertical_units : geom::Unit::kPoints;
  const ShownRule shown = shown_rule(frame.dialog.fields, prefix, current);

  const bool on = show_rule_selector_row(frame, shown);
  ImGui::Dummy(ImVec2(0, 6));
  show_rule_fields_grid(frame, on, shown, swatches, unit, vertical);
}

std::vector<DialogKind> paragraph_rules_dialog_kinds() {
  std::vector<DialogKind> kinds;
  kinds.push_back(make_dialog_kind(
      "deleteParagraphStyle", "Delete Paragraph Style",
      [](AppState& s, DialogState d) { return commit_delete_style(s, d, true); },
      show_delete_paragraph_style_dialog_body));
  kinds.push_back(make_dialog_kind(
      "deleteCharacterStyle", "Delete Character Style",
      [](AppState& s, DialogState d) { return commit_delete_style(s, d, false); },
      show_delete_character_style_dialog_body));
  kinds.push_back(make_dialog_kind("paragraphRules", "Paragraph Rules", commit_paragraph_rules, [](DialogFrame& f) {
    const json::Value* current = f.dialog.fields.find("current");
    const json::Value values = current ? *current : json::Value();
    const doc::Document* document = active_document(f.state);
    show_paragraph_rules_section(f, "", values, document ? document->settings.horizontal_units : geom::Unit::kPoints);
  }));
  return kinds;
}

}  // namespace qw::desktop
