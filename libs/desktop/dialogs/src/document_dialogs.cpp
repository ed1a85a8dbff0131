#include "qw/desktop/dialogs/document_dialogs.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "dialog_bodies.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/document_language.hpp"
#include "qw/desktop/shell/field_rule.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/engine/execute.hpp"

namespace qw::desktop {

namespace {

using geom::Unit;

constexpr std::array<PagePreset, 17> kPresets = {{
    {"Letter", 612, 792, Unit::kPicas, PresetKind::print},
    {"Legal", 612, 1008, Unit::kPicas, PresetKind::print},
    {"Tabloid", 792, 1224, Unit::kPicas, PresetKind::print},
    {"Letter - Half", 396, 612, Unit::kPicas, PresetKind::print},
    {"A3", 841.8897637795277, 1190.5511811023623, Unit::kMillimeters, PresetKind::print},
    {"A4", 595.2755905511812, 841.8897637795277, Unit::kMillimeters, PresetKind::print},
    {"A5", 419.52755905511816, 595.2755905511812, Unit::kMillimeters, PresetKind::print},
    {"A6", 297.6377952755906, 419.52755905511816, Unit::kMillimeters, PresetKind::print},
    {"B5", 498.8976377952756, 708.6614173228347, Unit::kMillimeters, PresetKind::print},
    {"Business Card", 252, 144, Unit::kPicas, PresetKind::print},
    {"Postcard", 432, 288, Unit::kPicas, PresetKind::print},
    {"Web 1920 \u00d7 1080", 1920, 1080, Unit::kPixels, PresetKind::web},
    {"Web 1366 \u00d7 768", 1366, 768, Unit::kPixels, PresetKind::web},
    {"Web 1024 \u00d7 768", 1024, 768, Unit::kPixels, PresetKind::web},
    {"Mobile 1080 \u00d7 1920", 1080, 1920, Unit::kPixels, PresetKind::mobile},
    {"Mobile 390 \u00d7 844", 390, 844, Unit::kPixels, PresetKind::mobile},
    {"Tablet 1024 \u00d7 1366", 1024, 1366, Unit::kPixels, PresetKind::mobile},
}};

std::string length_text(Unit unit, double points) { return geom::format_length(unit, 3, points); }


// Reading the typed fields: a missing or blank text takes `fallback`; a
// text that reads as nothing is an error naming the field.
struct FieldReader {
  const DialogState& dialog;
  std::optional<std::string> unread;

  bool blank(std::string_view key) const { return field_is_blank(dialog.fields, key); }
  void fail_on(std::string_view name) {
    if (!unread) unread = unread_value_message(name);
  }
  json::Value length(std::string_view key, std::string_view name, double fallback) {
    if (blank(key)) return json::finite_or_null(fallback);
    std::optional<double> points = get_json_field_as_measure(dialog, key);
    if (!points) {
      fail_on(name);
      return json::Value();
    }
    return json::finite_or_null(*points);
  }
  std::optional<double> number(std::string_view key, std::string_view name) {
    if (blank(key)) return std::nullopt;
    std::optional<double> n = get_json_field_as_number(dialog, key);
    if (!n) fail_on(name);
    return n;
  }
  bool flag(std::string_view key) const { return get_json_field_as_bool(dialog.fields, key); }
};

}  // namespace

std::span<const PagePreset> page_presets() { return kPresets; }

std::string_view current_preset_name(double width, double height) {
  for (const PagePreset& p : kPresets)
    if (std::abs(p.width - width) < 0.5 && std::abs(p.height - height) < 0.5) return p.name;
  return "Custom";
}

void apply_page_preset(json::Value& fields, const PagePreset& preset, bool new_document) {
  if (new_document) fields.set("preset", std::string(preset.name));
  fields.set("width", length_text(preset.unit, preset.width));
  fields.set("height", length_text(preset.unit, preset.height));
  if (!new_document) return;
  fields.set("facingPages", preset.kind == PresetKind::print);
  // The other lengths read in the preset's unit too ("3p0" becomes
  // "12.7 mm" with A4); one that does not read is left as typed.
  for (std::string_view key : {"gutter", "marginTop", "marginBottom", "marginInside", "marginOutside", "bleed"}) {
    const json::Value* v = fields.find(key);
    if (!v || !v->is_string()) continue;
    // Bare numbers as the dialog reads them, in picas.
    if (auto points = geom::parse_length_text(*v->as_string(), Unit::kPicas); points && std::isfinite(*points))
      fields.set(std::string(key), length_text(preset.unit, *points));
  }
}

std::optional<json::Value> document_setup_fields(AppState& state) {
  engine::CommandResult setup = engine::execute_command(state.engine, "layout.documentSetup", json::Value::empty_object());
  if (!setup || !setup->is_object()) return std::nullopt;
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  const Unit unit = slot && slot->document ? slot->document->settings.horizontal_units : Unit::kPicas;
  const json::Value& r = *setup;
  json::Value fields = json::Value::empty_object();
  for (std::string_view key : {"intent", "pages", "startPage", "facingPages", "binding"}) {
    const json::Value* v = r.find(key);
    fields.set(std::string(key), v ? *v : json::Value());
  }
  for (std::string_view key : {"width", "height"}) fields.set(std::string(key), length_text(unit, r[key].get_f64().value_or(0)));
  static constexpr std::array<std::string_view, 4> kSides = {"Top", "Bottom", "Inside", "Outside"};
  for (std::string_view prefix : {"bleed", "slug"}) {
    const json::Value& sides = r[prefix];
    for (std::size_t i = 0; i < kSides.size(); ++i) {
      const double points = sides.is_array() && i < sides.size() ? sides[i].get_f64().value_or(0) : 0;
      fields.set(std::string(prefix) + std::string(kSides[i]), length_text(unit, points));
    }
  }
  return fields;
}

void open_document_setup_dialog(AppState& state) {
  std::optional<json::Value> fields = document_setup_fields(state);
  if (!fields) return;
  open_dialog(state, "documentSetup", std::move(*fields));
}

Result<json::Value, std::string> build_file_new_params(const engine::Engine& engine, const DialogState& dialog) {
  FieldReader read{dialog, std::nullopt};
  // A field left blank takes what file.new takes for its parameter left out.
  const auto fallback = [&](std::string_view parameter) {
    return declared_default_number(engine, "file.new", parameter).value_or(0);
  };
  const double margin = fallback("margins");
  json::Value params = json::Value::object({
      {"facingPages", read.flag("facingPages")},
      {"gutter", read.length("gutter", "gutter", fallback("gutter"))},
      {"margins", json::Value::object({{"top", read.length("marginTop", "top margin", margin)},
                                       {"bottom", read.length("marginBottom", "bottom margin", margin)},
                                       {"inside", read.length("marginInside", "inside margin", margin)},
                                       {"outside", read.length("marginOutside", "outside margin", margin)}})},
      {"bleed", read.length("bleed", "bleed", fallback("bleed"))},
      {"primaryTextFrame", read.flag("primaryTextFrame")},
  });
  // The page size left blank is the preset's, or a new document's.
  for (const std::string_view side : {"width", "height"})
    if (!read.blank(side)) params.set(std::string(side), read.length(side, side, 0));
  const std::optional<double> pages = read.number("pages", "pages");
  const std::optional<double> columns = read.number("columns", "columns");
  params.set("pages", pages ? saturating_count(*pages) : saturating_count(fallback("pages")));
  params.set("columns", columns ? saturating_count(*columns) : saturating_count(fallback("columns")));
  if (read.unread) return fail(std::move(*read.unread));
  // The preset still chosen, its size either way round, names the
  // document's units as the start page's card does (A4 in millimetres).
  const std::string preset = json_field_text(dialog.fields, "preset");
  const double width = params["width"].get_f64().value_or(0), height = params["height"].get_f64().value_or(0);
  if (preset != "Custom" && (current_preset_name(width, height) == preset || current_preset_name(height, width) == preset))
    params.set("preset", preset);
  return params;
}

Result<json::Value, std::string> build_document_setup_params(const DialogState& dialog) {
  FieldReader read{dialog, std::nullopt};
  auto at_least_one = [&](std::string_view key, std::string_view name) -> std::uint64_t {
    const std::optional<double> n = read.number(key, name);
    return n && *n >= 1 ? saturating_count(*n) : 1;
  };
  // One side of a four-side measure, its field named by the prefix and the
  // side ("bleedTop"); all four in the order the command takes them.
  auto read_side_measure = [&](std::string_view prefix, std::string_view side) {
    std::string key = std::string(prefix) + std::string(side);
    std::string name = std::string(side) + " " + std::string(prefix);
    name[0] = static_cast<char>(name[0] - 'A' + 'a');
    return read.length(key, name, 0);
  };
  auto read_four_side_measures = [&](std::string_view prefix) {
    json::Value out = json::Value::empty_array();
    for (std::string_view side : {"Top", "Bottom", "Inside", "Outside"}) out.push(read_side_measure(prefix, side));
    return out;
  };
  json::Value params = json::Value::object({
      {"intent", json_field_text(dialog.fields, "intent")},
      {"pages", at_least_one("pages", "pages")},
      {"startPage", at_least_one("startPage", "start page")},
      {"facingPages", read.flag("facingPages")},
      {"binding", json_field_text(dialog.fields, "binding")},
      {"bleed", read_four_side_measures("bleed")},
      {"slug", read_four_side_measures("slug")},
      {"adjustLayout", read.flag("adjustLayout")},
  });
  // A size left blank keeps the page's size.
  for (std::string_view key : {"width", "height"})
    if (!read.blank(key)) params.set(std::string(key), read.length(key, key, 0));
  if (read.unread) return fail(std::move(*read.unread));
  return params;
}

namespace {

// A count typed past the range file.new declares for it, which the
// command would bring into it without a word (0 pages made one page): the
// refusal that names the field and what it takes.
std::optional<std::string> count_past_declared_range(const AppState& state, const DialogState& dialog) {
  static constexpr std::pair<std::string_view, std::string_view> kCounts[] = {{"pages", "Pages"}, {"columns", "Columns"}};
  for (const auto& [key, label] : kCounts) {
    const std::optional<double> n = get_json_field_as_number(dialog, key);
    const std::optional<DeclaredRange> range = declared_range(state.engine, "file.new", key);
    if (!n || !range) continue;
    if (*n < range->min || *n > range->max)
      return field_refusal({tr(state, label), range->min, range->max, "", range->whole},
                           utf8::trim_white_space(json_field_text(dialog.fields, key)));
  }
  return std::nullopt;
}

// The fields New Document was last given OK with in this run, which the
// next one opens with.
struct LastNewDocument {
  json::Value fields;
};

void prefill_new_document(AppState& state, DialogState& dialog) {
  if (const LastNewDocument* last = state.layer_services.find<LastNewDocument>()) fill_missing_fields(dialog, last->fields);
}

CommandOutcome commit_new_document(AppState& state, DialogState dialog) {
  if (std::optional<std::string> refused = count_past_declared_range(state, dialog))
    return reopen_with_error(state, std::move(dialog), std::move(*refused));
  Result<json::Value, std::string> params = build_file_new_params(state.engine, dialog);
  if (!params) return reopen_with_error(state, std::move(dialog), params.error());
  // Made in the interface's language: its text, and the names of what is
  // made in it.
  if (const std::string_view language = text_language_of_interface(state.ui.language); !language.empty())
    params->set("language", std::string(language));
  CommandOutcome made = run_command_from_gui(state, "file.new", std::move(*params));
  if (made) state.layer_services.get<LastNewDocument>().fields = std::move(dialog.fields);
  return made;
}

void prefill_document_setup(AppState& state, DialogState& dialog);

CommandOutcome commit_document_setup(AppState& state, DialogState dialog) {
  // A field emptied keeps the document's value, as one never touched does.
  std::vector<std::string> blank;
  for (const json::Member& m : *dialog.fields.as_object())
    if (m.value.is_string() && field_is_blank(dialog.fields, m.key)) blank.push_back(m.key);
  for (const std::string& key : blank) dialog.fields.as_object()->erase(key);
  prefill_document_setup(state, dialog);
  Result<json::Value, std::string> params = build_document_setup_params(dialog);
  if (!params) return reopen_with_error(state, std::move(dialog), params.error());
  return run_command_from_gui(state, "layout.documentSetup", std::move(*params));
}

// The fields a dialog opened without them reads from the document: the
// setup as it is, so an untouched field changes nothing.
void prefill_document_setup(AppState& state, DialogState& dialog) {
  if (std::optional<json::Value> fields = document_setup_fields(state)) fill_missing_fields(dialog, *fields);
}

}  // namespace

std::vector<DialogKind> document_dialog_kinds() {
  std::vector<DialogKind> kinds;
  kinds.push_back(make_dialog_kind("newDocument", "New Document", commit_new_document, show_new_document_dialog_body,
                                   prefill_new_document));
  DialogKind setup = make_dialog_kind("documentSetup", "Document Setup", commit_document_setup,
                                      show_document_setup_dialog_body, prefill_document_setup);
  // Adjust Layout is off until it is ticked.
  setup.read_when_given = json::Value::object({{"adjustLayout", false}});
  kinds.push_back(std::move(setup));
  return kinds;
}

}  // namespace qw::desktop
