// Style deletion with its replacement, and the paragraph rules page and
// dialog.
#include "qw/desktop/dialogs/paragraph_rules.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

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

bool builtin_name(std::string_view name) {
  return name == "[None]" || name == "[No Paragraph Style]" || name == "[Basic Paragraph]";
}
std::string display_name(const DialogFrame& frame, std::string_view name) {
  return builtin_name(name) ? tr(frame, name) : std::string(name);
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
  uikit::text_wrapped({.name = "dialog_question", .value = question}, question);
  ImGui::Dummy(ImVec2(0, 8));
  const doc::Document* document = active_document(frame.state);
  if (!document) return;
  const bool in_use = style_in_use(*document, name, paragraph);
  std::optional<UiPalette> palette = load_ui_palette(frame.window.widget_store());
  ImGui::PushStyleColor(ImGuiCol_Text, palette ? (*palette)[kPaletteWeakText] : IM_COL32(163, 163, 163, 255));
  uikit::text(
      tr(frame, in_use ? "This style is in use. Text using it will be reassigned to:" : "Replace with:"));
  ImGui::PopStyleColor();
  ImGui::Dummy(ImVec2(0, 4));
  std::vector<std::string> choices = paragraph ? collect_style_names_except(document->styles->paragraph, name)
                                               : collect_style_names_except(document->styles->character, name);
  if (!paragraph) choices.insert(choices.begin(), "[None]");
  if (!fields.find("replaceWith")) fields.set("replaceWith", paragraph ? "[Basic Paragraph]" : "[None]");
  const std::string current = json_field_text(fields, "replaceWith");
  ImGui::SetNextItemWidth(260);
  const char* id = paragraph ? "##del_para_replace" : "##del_char_replace";
  const bool open = begin_dialog_combo(frame, id, display_name(frame, current), "dialog_replaceWith");
  if (!open) return;
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (dialog_selectable(frame, "dialog_replaceWith_" + std::to_string(i), display_name(frame, choices[i]),
                          choices[i] == current, true))
      fields.set("replaceWith", choices[i]);
  ImGui::EndCombo();
}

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

// One length field of the rule grid.
void rule_length(DialogFrame& frame, const std::string& key, const json::Value& value, geom::Unit unit,
                 bool weight) {
  SpinFieldSpec spec;
  if (value.is_number()) spec.value = value.get_f64();
  spec.id_source = "dialog_" + key;
  // A weight reads in points whatever the document's unit.
  if (weight) spec.format = NumberFormat{" pt", 2};
  else spec.format = LengthFormat{unit};
  // No bounds in the field: a weight is brought into 0–1000 when stored.
  spec.min = std::numeric_limits<double>::lowest();
  spec.max = std::numeric_limits<double>::max();
  spec.width = 80;
  const SpinResult r = spin_field(frame.window, spec);
  if (const SpinSet* set = std::get_if<SpinSet>(&r))
    frame.dialog.fields.set(key, weight ? rule_weight_value(set->value)
                                        : (std::isfinite(set->value) ? json::Value(set->value) : json::Value()));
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

json::Value collect_rule_attrs(const DialogState& dialog) {
  json::Value out = json::Value::empty_object();
  const json::Object* fields = dialog.fields.as_object();
  if (!fields) return out;
  for (std::string_view rule : kRuleNames) {
    const std::string prefix = std::string(rule) + ".";
    json::Value collected = json::Value::empty_object();
    for (const json::Member& m : *fields)
      if (m.key.starts_with(prefix)) collected.set(m.key.substr(prefix.size()), m.value);
    if (!collected.as_object()->empty()) out.set(std::string(rule), std::move(collected));
  }
  return out;
}

void show_paragraph_rules_section(DialogFrame& frame, std::string_view prefix, const json::Value& current,
                                  geom::Unit unit) {
  json::Value& fields = frame.dialog.fields;
  const doc::Document* document = active_document(frame.state);
  std::vector<std::string> swatches;
  if (document)
    for (const color::Swatch& s : document->swatches)
      if (!s.hidden) swatches.push_back(s.name);
  if (!document) unit = geom::Unit::kPoints;
  // The offset is a vertical distance: it reads in the vertical unit.
  const geom::Unit vertical = document ? document->settings.vertical_units : geom::Unit::kPoints;
  const std::string rule = json_field_text(fields, "rule") == "ruleBelow" ? "ruleBelow" : "ruleAbove";
  json::Value values = json::Value::empty_object();
  if (const json::Value* r = current.is_object() ? current.find(rule) : nullptr; r && r->is_object()) values = *r;
  const std::string member_prefix = std::string(prefix) + rule + ".";
  for (const json::Member& m : *fields.as_object())
    if (m.key.starts_with(member_prefix)) values.set(m.key.substr(member_prefix.size()), m.value);
  auto key = [&](std::string_view member) { return member_prefix + std::string(member); };

  // The selector row.
  bool on = values["on"] == json::Value(true);
  const std::array<std::function<void()>, 2> selector = {
      [&] {
        ImGui::SetNextItemWidth(130);
        const std::string face = tr(frame, rule == "ruleBelow" ? "Rule Below" : "Rule Above");
        // Named for what it chooses: the rule its other fields set.
        if (begin_dialog_combo(frame, "##rule_which", face, "dialog_rule", tr(frame, "Rule"))) {
          for (std::string_view r : kRuleNames)
            if (dialog_selectable(frame, "dialog_rule_" + std::string(r),
                                  tr(frame, r == "ruleBelow" ? "Rule Below" : "Rule Above"), r == rule, true))
              fields.set("rule", std::string(r));
          ImGui::EndCombo();
        }
      },
      [&] {
        if (dialog_check_box(frame, "dialog_" + key("on"), tr(frame, "Rule On"),
                             [&](const uikit::RecordedAs& as, const std::string& id) { return uikit::checkbox(as, id.c_str(), &on); }))
          fields.set(key("on"), on);
      }};
  dialog_line(frame, "rule_selector", selector, 12);

  ImGui::Dummy(ImVec2(0, 6));
  ImGui::BeginDisabled(!on);
  const std::string grid = "rules" + rule;
  if (begin_dialog_grid(frame, grid, 4)) {
    auto label = [&](std::string_view text) {
      dialog_grid_cell();
      dialog_label(frame, text);
      dialog_grid_cell();
    };
    dialog_grid_row();
    label("Weight:");
    rule_length(frame, key("weight"), values["weight"], unit, true);
    label("Color:");
    {
      const std::string color = values["color"].is_string() ? *values["color"].as_string() : std::string();
      ImGui::SetNextItemWidth(130);
      const std::string id = "##" + key("color");
      if (begin_dialog_combo(frame, id, color, "dialog_" + key("color"))) {
        for (std::size_t i = 0; i < swatches.size(); ++i)
          if (dialog_selectable(frame, "dialog_" + key("color") + "_" + std::to_string(i), swatches[i], swatches[i] == color,
                                true))
            fields.set(key("color"), swatches[i]);
        ImGui::EndCombo();
      }
    }
    dialog_grid_row();
    label("Tint:");
    {
      SpinFieldSpec spec;
      if (values["tint"].is_number()) spec.value = *values["tint"].get_f64() * 100;
      spec.id_source = "dialog_" + key("tint");
      spec.format = NumberFormat{"%", 0};
      spec.min = std::numeric_limits<double>::lowest();
      spec.max = std::numeric_limits<double>::max();
      spec.width = 80;
      const SpinResult r = spin_field(frame.window, spec);
      if (const SpinSet* set = std::get_if<SpinSet>(&r)) fields.set(key("tint"), rule_tint_value(set->value));
    }
    label("Width:");
    {
      const bool column = values["columnWidth"] != json::Value(false);
      ImGui::SetNextItemWidth(130);
      const std::string id = "##" + key("columnWidth");
      if (begin_dialog_combo(frame, id, tr(frame, column ? "Column" : "Text"), "dialog_" + key("columnWidth"))) {
        for (bool option : {true, false})
          if (dialog_selectable(frame, "dialog_" + key("columnWidth") + (option ? "_column" : "_text"),
                                tr(frame, option ? "Column" : "Text"), option == column, true))
            fields.set(key("columnWidth"), option);
        ImGui::EndCombo();
      }
    }
    dialog_grid_row();
    label("Offset:");
    rule_length(frame, key("offset"), values["offset"], vertical, false);
    dialog_grid_row();
    label("Left Indent:");
    rule_length(frame, key("leftIndent"), values["leftIndent"], unit, false);
    label("Right Indent:");
    rule_length(frame, key("rightIndent"), values["rightIndent"], unit, false);
    end_dialog_grid();
  }
  ImGui::EndDisabled();
}

std::vector<DialogKind> paragraph_rules_dialog_kinds() {
  std::vector<DialogKind> kinds;
  kinds.push_back(make_dialog_kind(
      "deleteParagraphStyle", "Delete Paragraph Style",
      [](AppState& s, DialogState d) { return commit_delete_style(s, d, true); },
      [](DialogFrame& f) { show_delete_style_body(f, true); }));
  kinds.push_back(make_dialog_kind(
      "deleteCharacterStyle", "Delete Character Style",
      [](AppState& s, DialogState d) { return commit_delete_style(s, d, false); },
      [](DialogFrame& f) { show_delete_style_body(f, false); }));
  kinds.push_back(make_dialog_kind("paragraphRules", "Paragraph Rules", commit_paragraph_rules, [](DialogFrame& f) {
    const json::Value* current = f.dialog.fields.find("current");
    const json::Value values = current ? *current : json::Value();
    f.mirrored = dialog_reads_right_to_left(f);
    const doc::Document* document = active_document(f.state);
    show_paragraph_rules_section(f, "", values, document ? document->settings.horizontal_units : geom::Unit::kPoints);
  }));
  return kinds;
}

}  // namespace qw::desktop
