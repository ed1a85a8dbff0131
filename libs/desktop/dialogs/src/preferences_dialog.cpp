// The Preferences dialog: its pages and its OK.
#include "qw/desktop/dialogs/preferences_dialog.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "qw/base/utf8.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/object_dialogs.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

using Section = std::pair<std::string_view, std::string_view>;

constexpr std::array<Section, 17> kDocumentSections = {{
    {"general", "General"},
    {"interface", "Interface"},
    {"type", "Type"},
    {"advancedType", "Advanced Type"},
    {"composition", "Composition"},
    {"units", "Units & Increments"},
    {"grids", "Grids"},
    {"guides", "Guides & Pasteboard"},
    {"dictionary", "Dictionary"},
    {"spelling", "Spelling"},
    {"autocorrect", "Autocorrect"},
    {"notes", "Notes"},
    {"trackChanges", "Track Changes"},
    {"storyEditor", "Story Editor Display"},
    {"display", "Display Performance"},
    {"black", "Appearance of Black"},
    {"files", "File Handling"},
}};

constexpr std::array<Section, 11> kPlainSections = {{
    {"general", "General"},
    {"interface", "Interface"},
    {"type", "Type"},
    {"composition", "Composition"},
    {"spelling", "Spelling"},
    {"autocorrect", "Autocorrect"},
    {"notes", "Notes"},
    {"trackChanges", "Track Changes"},
    {"storyEditor", "Story Editor Display"},
    {"display", "Display Performance"},
    {"files", "File Handling"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kUnits = {{
    {"points", "Points"},
    {"picas", "Picas"},
    {"inches", "Inches"},
    {"inchesDecimal", "Inches Decimal"},
    {"millimeters", "Millimeters"},
    {"centimeters", "Centimeters"},
    {"ciceros", "Ciceros"},
    {"agates", "Agates"},
    {"pixels", "Pixels"},
    {"q", "Q"},
    {"ha", "Ha"},
}};

json::Value finite_or_null(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(); }

// Reading OK's fields: a blank field is left out, a text that reads as no
// value is refused with the field's name.
struct Reader {
  const DialogState& dialog;
  std::optional<std::string> refused;

  bool flag(std::string_view key) const { return field_is_true(dialog.fields, key); }
  bool blank(std::string_view key) const {
    const json::Value* v = dialog.fields.find(key);
    return !v || v->is_null() || field_is_blank(dialog.fields, key);
  }
  void refuse(std::string_view name) {
    if (!refused) refused = unread_value_message(name);
  }
  std::optional<double> number(std::string_view key, std::string_view name) {
    if (blank(key)) return std::nullopt;
    std::optional<double> n = get_json_field_as_number(dialog, key);
    if (!n) refuse(name);
    return n;
  }
  std::optional<double> length(std::string_view key, std::string_view name) {
    if (blank(key)) return std::nullopt;
    std::optional<double> n = get_json_field_as_measure(dialog, key);
    if (!n) refuse(name);
    return n;
  }
};

// ---- Pages ----

struct Page {
  DialogFrame& frame;
  json::Value& fields = frame.dialog.fields;

  void heading(std::string_view text) {
    ImGui::Dummy(ImVec2(0, 6));
    dialog_heading(frame, text);
  }
  void checkbox(std::string_view key, std::string_view label) { edit_json_bool_checkbox(frame, key, tr(frame, label)); }
  bool grid(std::string_view id) { return begin_dialog_grid(id, 2); }
  void row(std::string_view label) {
    ImGui::TableNextRow();
    dialog_grid_cell();
    dialog_label(frame, label);
    dialog_grid_cell();
  }
  void text(std::string_view key, float width) { edit_json_text_field(frame, key, width); }
  void choice(std::string_view key, std::span<const std::pair<std::string_view, std::string_view>> options, float width = 220) {
    std::vector<DialogChoice> choices;
    for (const auto& [value, label] : options) choices.push_back({std::string(value), tr(frame, label)});
    edit_json_choice_combo(frame, key, choices, width);
  }
  // A choice between two labels standing for false and true.
  void bool_choice(std::string_view key, std::string_view off, std::string_view on) {
    const bool value = field_is_true(fields, key);
    ImGui::SetNextItemWidth(280);
    const std::string id = "##" + std::string(key);
    const bool open = begin_dialog_combo(frame, id, tr(frame, value ? on : off));
    record(key);
    if (!open) return;
    for (bool option : {false, true})
      if (dialog_selectable(frame, "dialog_" + std::string(key) + (option ? "_on" : "_off"), tr(frame, option ? on : off),
                            option == value, true))
        fields.set(std::string(key), option);
    ImGui::EndCombo();
  }
  void color(std::string_view key) {
    float rgb[3] = {128 / 255.f, 128 / 255.f, 128 / 255.f};
    if (const json::Array* a = fields[key].as_array(); a && a->size() == 3 &&
                                                       std::ranges::all_of(*a, [](const json::Value& v) { return v.is_integer(); }))
      for (std::size_t i = 0; i < 3; ++i) rgb[i] = std::clamp<float>(static_cast<float>(*(*a)[i].get_i64()), 0, 255) / 255.f;
    const std::string id = "##" + std::string(key);
    if (ImGui::ColorEdit3(id.c_str(), rgb, ImGuiColorEditFlags_NoInputs)) {
      json::Value out = json::Value::empty_array();
      for (float c : rgb) out.push(static_cast<std::uint64_t>(std::clamp(std::lround(c * 255), 0L, 255L)));
      fields.set(std::string(key), std::move(out));
    }
    record(key);
  }
  // A slider or drag on a number; `otherwise` when the field is no number.
  void number(std::string_view key, double otherwise, float min, float max, float speed, std::string_view format, bool slider) {
    const json::Value* v = fields.find(key);
    float n = static_cast<float>(v && v->is_number() && std::isfinite(*v->get_f64()) ? *v->get_f64() : otherwise);
    const std::string id = "##" + std::string(key);
    const std::string fmt(format);
    ImGui::SetNextItemWidth(220);
    const bool changed = slider ? ImGui::SliderFloat(id.c_str(), &n, min, max, fmt.c_str())
                                : ImGui::DragFloat(id.c_str(), &n, speed, min, max, fmt.c_str());
    record(key);
    if (changed) fields.set(std::string(key), finite_or_null(slider && speed > 0 ? std::round(n / speed) * speed : n));
  }
  // A multi-line box, one entry a line: Enter types a line break here.
  void lines(std::string_view key) {
    std::string text = json_field_text(fields, key);
    text.reserve(text.size() + 64);
    const std::string id = "##" + std::string(key);
    if (ImGui::InputTextMultiline(id.c_str(), text.data(), text.capacity() + 1, ImVec2(280, 160),
                                  ImGuiInputTextFlags_CallbackResize, kit::grow_string, &text))
      fields.set(std::string(key), std::string(text.c_str()));
    if (ImGui::IsItemActive()) frame.enter_taken = true;
    record(key);
  }
  void record(std::string_view key) {
    record_widget_rect(frame.window.widget_store(), "dialog_" + std::string(key), ImGui::GetItemRectMin(),
                       ImGui::GetItemRectMax());
  }
};

void show_page(Page& p, std::string_view section) {
  DialogFrame& frame = p.frame;
  if (section == "interface") {
    p.heading("UI Scaling");
    if (p.grid("pref_ui")) {
      p.row("UI Size:");
      p.number("uiScale", 100, 50, 200, 5, "%.0f%%", true);
      end_dialog_grid();
    }
  } else if (section == "type") {
    p.heading("Type Options");
    p.checkbox("typographersQuotes", "Use Typographer's Quotes");
    p.checkbox("showFontNamesInEnglish", "Show Font Names in English");
    p.heading("Smart Text Reflow");
    p.checkbox("smartTextReflow", "Add and remove pages as the primary text frame's story grows and shrinks");
  } else if (section == "advancedType") {
    p.heading("Character Settings");
    if (begin_dialog_grid("pref_adv", 3)) {
      ImGui::TableNextRow();
      dialog_grid_cell();
      dialog_grid_cell();
      dialog_label(frame, "Size");
      dialog_grid_cell();
      dialog_label(frame, "Position");
      for (std::string_view which : {"superscript", "subscript"}) {
        p.row(which == "superscript" ? "Superscript:" : "Subscript:");
        p.text("adv." + std::string(which) + "Size", 50);
        dialog_grid_cell();
        p.text("adv." + std::string(which) + "Position", 50);
      }
      end_dialog_grid();
    }
  } else if (section == "composition") {
    p.heading("Highlight");
    p.checkbox("highlightKeeps", "Keep Violations");
    p.checkbox("highlightHj", "H&J Violations");
    p.checkbox("highlightCustomTracking", "Custom Tracking/Kerning");
    p.checkbox("highlightSubstitutedFonts", "Substituted Fonts");
    if (p.fields.find("glyphFallback")) {
      p.heading("Missing Glyphs");
      p.checkbox("glyphFallback", "Draw Missing Glyphs from Fallback Fonts");
    }
  } else if (section == "units") {
    p.heading("Ruler Units");
    if (p.grid("pref_units")) {
      p.row("Horizontal:");
      p.choice("horizontalUnits", kUnits);
      p.row("Vertical:");
      p.choice("verticalUnits", kUnits);
      end_dialog_grid();
    }
    p.heading("Keyboard Increments");
    if (p.grid("pref_increments")) {
      p.row("Cursor Key:");
      p.text("keyboardIncrement", 80);
      end_dialog_grid();
    }
  } else if (section == "grids") {
    p.heading("Baseline Grid");
    if (p.grid("pref_bg")) {
      p.row("Color:");
      p.color("bg.color");
      p.row("Start:");
      p.text("bg.start", 80);
      p.row("Relative To:");
      static constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kRelative = {
          {{"topOfPage", "Top of Page"}, {"topMargin", "Top Margin"}}};
      p.choice("bg.relativeTo", kRelative);
      p.row("Increment Every:");
      p.text("bg.increment", 80);
      p.row("View Threshold:");
      p.text("bg.viewThreshold", 50);
      end_dialog_grid();
    }
    p.heading("Document Grid");
    if (p.grid("pref_grid")) {
      p.row("Color:");
      p.color("grid.color");
      p.row("Horizontal Gridline Every:");
      p.text("grid.horizontal", 80);
      p.row("Vertical Gridline Every:");
      p.text("grid.vertical", 80);
      p.row("Subdivisions:");
      p.text("grid.subdivisions", 50);
      end_dialog_grid();
    }
    p.checkbox("grid.inBack", "Grids in Back");
  } else if (section == "guides") {
    p.heading("Color");
    if (p.grid("pref_guides")) {
      for (const auto& [label, key] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
               {"Margins:", "marginColor"}, {"Columns:", "columnColor"}, {"Bleed:", "bleedColor"}, {"Slug:", "slugColor"}}) {
        p.row(label);
        p.color(key);
      }
      end_dialog_grid();
    }
    p.heading("Pasteboard Options");
    if (p.grid("pref_pasteboard")) {
      p.row("Horizontal Margins:");
      p.text("pasteboard.h", 80);
      p.row("Vertical Margins:");
      p.text("pasteboard.v", 80);
      end_dialog_grid();
    }
    p.checkbox("snap.alignEdges", "Align to Object Edges");
    p.checkbox("snap.alignCenters", "Align to Object Centers");
    p.checkbox("snap.dimensions", "Smart Dimensions");
    p.checkbox("snap.spacing", "Smart Spacing");
    if (p.grid("pref_snap")) {
      p.row("Snap to Zone");
      p.number("snap.zone", 4, 0, 0, 0.1f, "%.1f", false);
      end_dialog_grid();
    }
  } else if (section == "dictionary") {
    p.heading("User Dictionary (this document)");
    dialog_label(frame, "Words, one per line:");
    p.lines("userWords");
  } else if (section == "spelling") {
    p.heading("Dynamic Spelling");
    p.checkbox("dynamicSpelling", "Enable Dynamic Spelling (underline misspelled words)");
  } else if (section == "autocorrect") {
    p.heading("Options");
    p.checkbox("autocorrect", "Enable Autocorrect");
    dialog_label(frame, "Misspelled word \u2192 Correction (one per line):");
    p.lines("autocorrectText");
  } else if (section == "notes") {
    p.heading("Options");
    p.checkbox("showNoteAnchors", "Show Note Anchors in Rodove View");
  } else if (section == "trackChanges") {
    p.heading("Show");
    p.checkbox("showAddedText", "Added Text (highlighted)");
  } else if (section == "storyEditor") {
    p.heading("Text Display Options");
    if (p.grid("pref_story")) {
      p.row("Font Size:");
      p.number("storyEditorSize", 14, 8, 36, 1, "%.0f pt", true);
      end_dialog_grid();
    }
  } else if (section == "display") {
    p.heading("Options");
    if (p.grid("pref_display")) {
      p.row("Default View:");
      static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kQualities = {
          {{"fast", "Fast"}, {"typical", "Typical"}, {"high", "High Quality"}}};
      p.choice("displayQuality", kQualities);
      end_dialog_grid();
    }
  } else if (section == "black") {
    p.heading("Options for Black on RGB and Grayscale Devices");
    if (p.grid("pref_black")) {
      p.row("On Screen:");
      p.bool_choice("richBlack", "Display All Blacks Accurately", "Display All Blacks as Rich Black");
      p.row("Printing / Exporting:");
      p.bool_choice("richBlackOutput", "Output All Blacks Accurately", "Output All Blacks as Rich Black");
      end_dialog_grid();
    }
    if (p.fields.find("overprintBlack")) {
      p.heading("[Black] Overprint");
      p.checkbox("overprintBlack", "Overprint [Black] Swatch at 100%");
    }
  } else if (section == "files") {
    p.heading("Document Recovery Data");
    if (p.grid("pref_files")) {
      p.row("Save recovery data every:");
      p.number("recoveryMinutes", 0.5, 0.1f, 60, 0.1f, "%.1f min", false);
      end_dialog_grid();
    }
    p.heading("Links");
    p.checkbox("linkTextFiles", "Create Links When Placing Text Files");
  } else {
    p.heading("When Scaling");
    p.checkbox("scaleStrokes", "Include Stroke Weight");
    p.heading("Transform");
    p.checkbox("dimensionsIncludeStroke", "Dimensions Include Stroke Weight");
    p.checkbox("transformationsAreTotals", "Transformations are Totals");
    p.heading("Page Numbering");
    p.checkbox("absolutePageNumbers", "Absolute Numbering (instead of Section Numbering)");
  }
}

void show_preferences_body(DialogFrame& frame) {
  const float height = std::min(ImGui::GetMainViewport()->WorkSize.y - 160, 440.f);
  const std::string section = json_field_text(frame.dialog.fields, "section");
  ImGui::BeginChild("preferences_sections", ImVec2(150, std::max(240.f, height)), false);
  show_dialog_section_list(frame, preferences_sections(frame.dialog.fields));
  ImGui::EndChild();
  ImGui::SameLine();
  const std::string options = "preferences_options" + section;
  ImGui::BeginChild(options.c_str(), ImVec2(std::max(300.f, frame.width - 170), std::max(240.f, height)), false);
  Page page{frame};
  show_page(page, section);
  ImGui::EndChild();
}

CommandOutcome commit_preferences(AppState& state, DialogState dialog) {
  Result<json::Value, std::string> prefs = application_preferences_params(dialog);
  const bool has_document = dialog.fields.find("horizontalUnits") != nullptr;
  Result<json::Value, std::string> document =
      has_document ? document_preferences_params(dialog) : Result<json::Value, std::string>(json::Value());
  // A text that is no value runs nothing: the dialog is back with the reason.
  if (!prefs) return reopen_with_error(state, std::move(dialog), prefs.error());
  if (!document) return reopen_with_error(state, std::move(dialog), document.error());
  const json::Value& f = dialog.fields;
  if (CommandOutcome r = run_command_from_gui(state, "prefs.set", std::move(*prefs)); !r) return r;
  state.ui.dynamic_spelling = field_is_true(f, "dynamicSpelling");
  if (f.find("userWords")) {
    json::Value words = json::Value::empty_array();
    for (std::string& line : split_lines(json_field_text(f, "userWords"))) words.push(std::move(line));
    if (CommandOutcome r = run_command_from_gui(state, "spelling.setWords", json::Value::object({{"words", std::move(words)}})); !r)
      return r;
  }
  if (std::optional<double> size = f["storyEditorSize"].is_number() ? f["storyEditorSize"].get_f64() : std::nullopt;
      size && std::isfinite(*size))
    state.ui.story_editor_size = static_cast<float>(std::clamp(*size, 8.0, 36.0));
  const std::string quality = json_field_text(f, "displayQuality");
  const std::string_view display = quality == "typical" ? "view.typicalDisplay"
                                   : quality == "fast"  ? "view.fastDisplay"
                                                        : "view.highQualityDisplay";
  if (CommandOutcome r = run_command_from_gui(state, display, json::Value::empty_object()); !r) return r;
  if (CommandOutcome r = run_command_from_gui(state, "window.richBlack", json::Value::object({{"on", field_is_true(f, "richBlack")}})); !r)
    return r;
  if (std::optional<double> scale = get_json_field_as_number(dialog, "uiScale"))
    if (CommandOutcome r = run_command_from_gui(state, "window.uiScale", json::Value::object({{"scale", finite_or_null(*scale / 100)}})); !r)
      return r;
  if (f.find("snap.alignEdges")) {
    json::Value snap = json::Value::object({{"alignEdges", field_is_true(f, "snap.alignEdges")},
                                            {"alignCenters", field_is_true(f, "snap.alignCenters")},
                                            {"smartDimensions", field_is_true(f, "snap.dimensions")},
                                            {"smartSpacing", field_is_true(f, "snap.spacing")}});
    if (std::optional<double> zone = get_json_field_as_number(dialog, "snap.zone")) snap.set("zone", finite_or_null(*zone));
    if (CommandOutcome r = run_command_from_gui(state, "view.snapPreferences", std::move(snap)); !r) return r;
  }
  if (!has_document) return json::Value();
  return run_command_from_gui(state, "document.preferences", std::move(*document));
}

}  // namespace

std::span<const std::pair<std::string_view, std::string_view>> preferences_sections(const json::Value& fields) {
  if (fields.find("horizontalUnits")) return kDocumentSections;
  return kPlainSections;
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (line.ends_with('\r')) line.remove_suffix(1);
    out.emplace_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> autocorrect_pairs_from_text(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& line : split_lines(text)) {
    std::size_t at = line.find("\u2192");
    std::size_t width = 3;
    if (at == std::string::npos) {
      at = line.find("->");
      width = 2;
    }
    if (at == std::string::npos) continue;
    const std::string_view from = utf8::trim_white_space(std::string_view(line).substr(0, at));
    const std::string_view to = utf8::trim_white_space(std::string_view(line).substr(at + width));
    if (from.empty() || to.empty()) continue;
    out.emplace_back(from, to);
  }
  return out;
}

Result<json::Value, std::string> application_preferences_params(const DialogState& dialog) {
  Reader read{dialog, std::nullopt};
  json::Value out = json::Value::empty_object();
  for (std::string_view key : {"scaleStrokes", "dimensionsIncludeStroke", "transformationsAreTotals", "absolutePageNumbers",
                               "highlightHj", "highlightKeeps", "highlightCustomTracking", "highlightSubstitutedFonts",
                               "richBlackOutput", "typographersQuotes", "showFontNamesInEnglish", "smartTextReflow",
                               "autocorrect", "showAddedText", "showNoteAnchors"})
    out.set(std::string(key), read.flag(key));
  out.set("recoveryMinutes", finite_or_null(read.number("recoveryMinutes", "recovery interval").value_or(0.5)));
  out.set("linkTextFiles", read.flag("linkTextFiles"));
  json::Value pairs = json::Value::empty_array();
  for (auto& [from, to] : autocorrect_pairs_from_text(json_field_text(dialog.fields, "autocorrectText")))
    pairs.push(json::Value::array({json::Value(std::move(from)), json::Value(std::move(to))}));
  out.set("autocorrectList", std::move(pairs));
  if (read.refused) return fail(*read.refused);
  return out;
}

Result<json::Value, std::string> document_preferences_params(const DialogState& dialog) {
  Reader read{dialog, std::nullopt};
  const json::Value& f = dialog.fields;
  auto value_or = [&](std::string_view key, json::Value otherwise) {
    const json::Value* v = f.find(key);
    return v ? *v : otherwise;
  };
  json::Value out = json::Value::empty_object();
  out.set("horizontalUnits", value_or("horizontalUnits", json::Value()));
  out.set("verticalUnits", value_or("verticalUnits", json::Value()));

  json::Value bg = json::Value::object({{"relativeTo", json_field_text(f, "bg.relativeTo")},
                                        {"color", value_or("bg.color", json::Value::array({140, 205, 230}))}});
  if (std::optional<double> start = read.length("bg.start", "baseline grid start")) bg.set("start", finite_or_null(std::max(0.0, *start)));
  if (std::optional<double> inc = read.length("bg.increment", "baseline grid increment"); inc && *inc > 0)
    bg.set("increment", finite_or_null(*inc));
  if (std::optional<double> t = read.number("bg.viewThreshold", "view threshold"))
    bg.set("viewThreshold", finite_or_null(std::clamp(*t / 100, 0.05, 40.0)));
  out.set("baselineGrid", std::move(bg));

  json::Value grid = json::Value::object(
      {{"inBack", read.flag("grid.inBack")}, {"color", value_or("grid.color", json::Value::array({200, 200, 200}))}});
  if (std::optional<double> h = read.length("grid.horizontal", "horizontal gridline"); h && *h > 0) grid.set("horizontal", finite_or_null(*h));
  if (std::optional<double> v = read.length("grid.vertical", "vertical gridline"); v && *v > 0) grid.set("vertical", finite_or_null(*v));
  if (std::optional<double> s = read.number("grid.subdivisions", "subdivisions"))
    grid.set("subdivisions", static_cast<std::uint64_t>(std::isnan(*s) ? 1.0 : std::clamp(*s, 1.0, 100.0)));
  out.set("grid", std::move(grid));

  for (std::string_view key : {"marginColor", "columnColor", "bleedColor", "slugColor"})
    if (const json::Value* v = f.find(key)) out.set(std::string(key), *v);

  const std::optional<double> ph = read.length("pasteboard.h", "horizontal pasteboard margin");
  const std::optional<double> pv = read.length("pasteboard.v", "vertical pasteboard margin");
  if (ph && pv)
    out.set("pasteboard", json::Value::array({finite_or_null(std::max(0.0, *ph)), finite_or_null(std::max(0.0, *pv))}));

  if (const json::Value* inc = f.find("keyboardIncrement"); inc && inc->is_string() && !read.blank("keyboardIncrement")) {
    if (std::optional<double> points = parse_points_text(*inc->as_string()))
      out.set("keyboardIncrement", finite_or_null(std::max(0.001, *points)));
    else
      read.refuse("cursor key increment");
  }

  json::Value advanced = json::Value::empty_object();
  for (const auto& [key, lo, hi] : std::initializer_list<std::tuple<std::string_view, double, double>>{
           {"superscriptSize", 1, 200}, {"superscriptPosition", -500, 500}, {"subscriptSize", 1, 200}, {"subscriptPosition", -500, 500}})
    if (std::optional<double> n = read.number("adv." + std::string(key), key)) advanced.set(std::string(key), finite_or_null(std::clamp(*n, lo, hi)));
  out.set("advancedType", std::move(advanced));
  out.set("overprintBlack", read.flag("overprintBlack"));
  out.set("glyphFallback", read.flag("glyphFallback"));
  if (read.refused) return fail(*read.refused);
  return out;
}

DialogKind preferences_dialog_kind() {
  DialogKind kind = make_dialog_kind("preferences", "Preferences", commit_preferences, show_preferences_body);
  kind.defaults = json::Value::object({{"section", "general"}});
  kind.width = 680;
  return kind;
}

}  // namespace qw::desktop
