#include "qw/desktop/dialogs/command_form.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

#include <fmt/format.h>
#include <imgui.h>

#include "dialog_bodies.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/canvas/rulers.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/object_dialogs.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/tooltips.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/dialogs/display_texts.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/queries_items.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/table.hpp"
#include "qw/uikit/widgets.hpp"

namespace qw::desktop {

namespace {

// The document's units, where a document is open.
FormUnits form_units(const AppState& state) {
  if (!active_document(state)) return {};
  return {document_unit(state, false), document_unit(state, true)};
}

std::string_view command_id_of(std::string_view kind) { return kind.size() >= 4 ? kind.substr(4) : std::string_view(); }

std::vector<CommandFormField> form_fields(const AppState& state, std::string_view command_id) {
  const engine::CommandDescriptor* row = state.engine.table().find(command_id);
  return row ? command_form_fields(*row) : std::vector<CommandFormField>{};
}

std::string form_title(const AppState& state, const DialogState& dialog) {
  const engine::CommandDescriptor* row = state.engine.table().find(command_id_of(dialog.id));
  if (!row) return "Dialog";
  // Translated with its ellipsis, which the title then leaves out.
  return std::string(row->label);
}

constexpr std::string_view kColourHint = "#ff8800, or C, M, Y, K (0\u2013100), or R, G, B (0\u2013255)";

bool is_numeric(engine::DeclaredType type) {
  return type == engine::DeclaredType::kInteger || type == engine::DeclaredType::kNumber;
}
bool has_range(const engine::ParamDecl& decl) { return std::isfinite(decl.minimum) || std::isfinite(decl.maximum); }

// A number's unit in a user's words ("in points"); empty for a unit the
// range beside the field names itself.
std::string_view unit_words(std::string_view unit) {
  if (unit == "pt") return "in points";
  if (unit == "s") return "in seconds";
  if (unit == "\u00b0") return "in degrees";
  if (unit == "%") return "in percent";
  return {};
}

// A default as its hint says it: "default {value}" with the value.
HintPart default_part(std::string value) { return {.text = "default {value}", .value = std::move(value)}; }

// What a declaration says of a value to type, where it declares no hint:
// a number's kind or unit, and the default a field left empty takes
// ("in points", then "default {value}" with 12), each a text of the
// catalogue.
std::vector<HintPart> derived_hint(const engine::ParamDecl& decl, FormEditor editor) {
  if (decl.entry == engine::Entry::kColour) return {{.text = std::string(kColourHint)}};
  std::vector<HintPart> parts;
  const bool number = editor == FormEditor::number || editor == FormEditor::number_or_list ||
                      (editor == FormEditor::suggested && has_range(decl));
  if (number && !unit_words(decl.unit).empty()) parts.push_back({.text = std::string(unit_words(decl.unit))});
  if (!decl.fallback.empty() && editor != FormEditor::boolean) {
    std::string fallback(decl.fallback);
    if (fallback.size() >= 2 && fallback.front() == '"' && fallback.back() == '"')
      fallback = fallback.substr(1, fallback.size() - 2);
    if (!fallback.empty()) parts.push_back(default_part(std::move(fallback)));
  }
  if (parts.empty() && editor == FormEditor::number)
    parts.push_back({.text = decl.type == engine::DeclaredType::kInteger ? "a whole number" : "a number"});
  return parts;
}

// A declared hint's parts, as a declaration writes them: parted by "; ",
// a default with its value as "default 2" (a default in words, "default:
// all colour swatches", is a text of its own).
std::vector<HintPart> declared_hint(std::string_view hint) {
  std::vector<HintPart> parts;
  for (std::size_t start = 0; start < hint.size();) {
    const std::size_t end = std::min(hint.find("; ", start), hint.size());
    const std::string_view part = hint.substr(start, end - start);
    if (part.starts_with("default ") && !part.starts_with("default: "))
      parts.push_back(default_part(std::string(part.substr(8))));
    else
      parts.push_back({.text = std::string(part)});
    start = end + 2;
  }
  return parts;
}

// The hint in English, its parts joined.
std::string english_hint(const std::vector<HintPart>& parts) {
  std::string out;
  for (const HintPart& part : parts)
    out += (out.empty() ? "" : "; ") + (part.value ? fill_placeholder(part.text, "value", *part.value) : part.text);
  return out;
}

// The editor of a value the handler reads in several forms: as the
// declaration says a person types it, a number in range or a list of
// them, else its JSON.
FormEditor editor_of_any(const engine::ParamDecl& decl) {
  switch (decl.entry) {
    case engine::Entry::kColour: return FormEditor::colour;
    case engine::Entry::kFlag: return FormEditor::boolean;
    case engine::Entry::kByType: break;
  }
  return has_range(decl) && decl.members.empty() ? FormEditor::number_or_list : FormEditor::text;
}

}  // namespace

CommandFormField command_form_field(const engine::ParamDecl& decl) {
  using T = engine::DeclaredType;
  CommandFormField field;
  field.key = std::string(decl.name);
  field.optional = !decl.required;
  switch (decl.type) {
    case T::kBool: field.editor = FormEditor::boolean; break;
    case T::kInteger:
    case T::kNumber: field.editor = FormEditor::number; break;
    case T::kString:
    case T::kObject: field.editor = FormEditor::text; break;
    case T::kArray: field.editor = FormEditor::list; break;
    case T::kAny: field.editor = editor_of_any(decl); break;
  }
  if (is_numeric(decl.type) || (decl.type == T::kAny && has_range(decl))) {
    field.whole = decl.type == T::kInteger;
    field.minimum = decl.minimum;
    field.maximum = decl.maximum;
    field.unit = std::string(decl.unit);
  }
  if (!decl.suggested.empty()) {
    field.editor = FormEditor::suggested;
    field.choices.assign(decl.suggested.begin(), decl.suggested.end());
  }
  if (!decl.values.empty()) {
    field.editor = FormEditor::choice;
    field.choices.assign(decl.values.begin(), decl.values.end());
  }
  if (decl.lookup != engine::Lookup::kNone && (decl.type == T::kString || decl.type == T::kAny)) {
    field.editor = FormEditor::lookup;
    field.lookup = decl.lookup;
    field.choices.clear();
  }
  if (decl.type == T::kAny && decl.members.data() == engine::kSpreadParam.members.data())
    field.editor = FormEditor::spread;
  field.length = field.unit == "pt" && !decl.type_size && (field.editor == FormEditor::number || field.editor == FormEditor::suggested ||
                                        field.editor == FormEditor::number_or_list);
  field.is_bool = field.editor == FormEditor::boolean;
  field.start = decl.form_start;
  field.default_on = field.is_bool && decl.fallback == "true";
  field.hint_parts = decl.hint.empty() ? derived_hint(decl, field.editor) : declared_hint(decl.hint);
  field.hint = english_hint(field.hint_parts);
  return field;
}

std::vector<CommandFormField> command_form_fields(const engine::CommandDescriptor& command) {
  std::vector<CommandFormField> fields;
  if (!command.declared) return fields;
  for (const engine::ParamDecl& decl : command.declared->members) {
    CommandFormField field = command_form_field(decl);
    field.selection_target = !decl.required && (decl.name == "ids" || decl.name == "id");
    fields.push_back(std::move(field));
  }
  return fields;
}

std::string shown_command_form_hint(std::string_view language, const CommandFormField& field) {
  // Whole where the catalogue holds the whole hint, else a part at a time;
  // a default is shown whole where the catalogue holds it ("default
  // Alternate"), else by "default {value}" with its value.
  if (has_translation(language, field.hint)) return std::string(translate_ui_text(language, field.hint));
  std::string out;
  for (const HintPart& part : field.hint_parts) {
    std::string shown;
    if (!part.value) {
      shown = translate_ui_text(language, part.text);
    } else if (const std::string whole = fill_placeholder(part.text, "value", *part.value);
               has_translation(language, whole)) {
      shown = translate_ui_text(language, whole);
    } else {
      shown = fill_placeholder(std::string(translate_ui_text(language, part.text)), "value", *part.value);
    }
    out += (out.empty() ? "" : "; ") + shown;
  }
  return out;
}

geom::Unit form_field_unit(const CommandFormField& field, const FormUnits& units) {
  const std::string_view key = field.key;
  const bool down = key == "y" || key == "dy" || key == "height" ||
                    (key.size() > 1 && key.front() == 'y' && std::isupper(static_cast<unsigned char>(key[1])));
  return down ? units.vertical : units.horizontal;
}

std::string shown_length_hint(std::string_view language, const CommandFormField& field, geom::Unit unit) {
  if (unit == geom::Unit::kPoints) return shown_command_form_hint(language, field);
  CommandFormField rest = field;
  rest.hint_parts.clear();
  bool has_default = false;
  for (const HintPart& part : field.hint_parts) {
    if (part.value)
      if (const std::optional<double> points = json_field_number(json::Value::object({{"v", *part.value}}), "v")) {
        rest.hint_parts.push_back(default_part(geom::format_length(unit, 3, *points)));
        has_default = true;
        continue;
      }
    // The unit's name stands for "in points"; a default says it itself.
    if (part.text != unit_words("pt")) rest.hint_parts.push_back(part);
  }
  rest.hint = english_hint(rest.hint_parts);
  // The rest as the catalogue holds it (a declared hint whole).
  const std::string shown = rest.hint_parts.empty() ? std::string() : shown_command_form_hint(language, rest);
  if (has_default) return shown;
  const std::string name(translate_ui_text(language, unit_label(unit)));
  return shown.empty() ? name : name + "; " + shown;
}

namespace {

// A length typed as a person types one: a number in `unit` or with a unit
// of its own ("12", "3mm", "1p6"); for a field that takes one for every
// side, several parted by commas or spaces. None for a text that is none
// (a word the field suggests, which goes as it is).
std::optional<json::Value> typed_length(const CommandFormField& field, std::string_view text, geom::Unit unit) {
  auto read = [&](std::string_view t) -> std::optional<double> {
    Result<double, geom::UnparsedLength> points = geom::parse_length_text(t, unit);
    if (!points || !std::isfinite(*points)) return std::nullopt;
    return *points;
  };
  if (std::optional<double> one = read(text)) return json::Value(*one);
  if (field.editor != FormEditor::number_or_list) return std::nullopt;
  json::Array list;
  std::string part;
  auto take = [&] {
    if (part.empty()) return true;
    std::optional<double> n = read(part);
    part.clear();
    if (!n) return false;
    list.emplace_back(*n);
    return true;
  };
  for (const char c : text) {
    if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
      if (!take()) return std::nullopt;
    } else {
      part += c;
    }
  }
  if (!take() || list.size() < 2) return std::nullopt;
  return json::Value(std::move(list));
}

// A list typed without its brackets, its items parted by commas or spaces
// ("10, 20, 30, 40", "3 4"); none when that reads as no list.
std::optional<json::Value> bare_list(std::string_view text) {
  std::string items;
  bool gap = false;
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t space = utf8::white_space_length(text, at)) {
      gap = true;
      at += space;
      continue;
    }
    const char c = text[at++];
    if (gap && !items.empty() && items.back() != ',' && c != ',') items += ',';
    gap = false;
    items += c;
  }
  Result<json::Value, json::ParseError> read = json::parse_text("[" + items + "]");
  if (!read || !read->is_array()) return std::nullopt;
  return std::move(*read);
}

bool is_hex_digits(std::string_view s) {
  return s.size() == 6 && std::ranges::all_of(s, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// A colour typed as a person types one: six hexadecimal digits with or
// without "#", four numbers (C, M, Y, K from 0 to 100) or three (R, G, B
// from 0 to 255), parted by commas or spaces; none for anything else (a
// name such as red, or the engine's own JSON forms, go as they are).
std::optional<json::Value> typed_colour(std::string_view text) {
  if (is_hex_digits(text)) return json::Value("#" + std::string(text));
  if (text.starts_with('#') && is_hex_digits(text.substr(1))) return json::Value(std::string(text));
  if (text.starts_with('[') || text.starts_with('{')) return std::nullopt;
  std::optional<json::Value> list = bare_list(text);
  if (!list) return std::nullopt;
  const json::Array& items = *list->as_array();
  if (!std::ranges::all_of(items, [](const json::Value& v) { return v.is_number(); })) return std::nullopt;
  if (items.size() == 3) return list;
  if (items.size() != 4) return std::nullopt;
  return json::Value::object({{"c", items[0]}, {"m", items[1]}, {"y", items[2]}, {"k", items[3]}});
}

}  // namespace

json::Value build_command_form_params(const std::vector<CommandFormField>& fields, const json::Value& values,
                                      const FormUnits& units) {
  json::Value params = json::Value::empty_object();
  for (const CommandFormField& field : fields) {
    const json::Value* v = values.find(field.key);
    if (!v) continue;
    const std::string* text = v->as_string();
    if (!text) {
      params.set(field.key, *v);
      continue;
    }
    const std::string_view trimmed = utf8::trim_white_space(*text);
    if (trimmed.empty()) continue;
    if (field.editor == FormEditor::colour)
      if (std::optional<json::Value> colour = typed_colour(trimmed)) {
        params.set(field.key, std::move(*colour));
        continue;
      }
    if (field.length)
      if (std::optional<json::Value> length = typed_length(field, trimmed, form_field_unit(field, units))) {
        params.set(field.key, std::move(*length));
        continue;
      }
    Result<json::Value, json::ParseError> read = json::parse_text(trimmed);
    if (field.editor == FormEditor::number_or_list && !(read && read->is_number()))
      if (std::optional<json::Value> list = bare_list(trimmed); list && list->as_array()->size() > 1) {
        params.set(field.key, std::move(*list));
        continue;
      }
    if (field.editor == FormEditor::list && (!read || !read->is_array()))
      if (std::optional<json::Value> list = bare_list(trimmed)) {
        params.set(field.key, std::move(*list));
        continue;
      }
    if (read && !read->is_string()) params.set(field.key, std::move(*read));
    else params.set(field.key, std::string(trimmed));
  }
  return params;
}

std::string query_answer_text(std::string_view command_id, std::string_view label, const json::Value& answer) {
  if (command_id == "spelling.check" && answer.is_array()) {
    const json::Array& found = *answer.as_array();
    if (found.empty()) return "Check Spelling: every word is in the dictionary";
    const std::string first(found.front()["word"].get_string().value_or(""));
    if (found.size() == 1) return "Check Spelling: 1 word is not in the dictionary: \u201c" + first + "\u201d";
    return "Check Spelling: " + std::to_string(found.size()) + " words are not in the dictionary, the first \u201c" +
           first + "\u201d";
  }
  constexpr std::size_t kLongest = 160;
  const std::string shown = utf8::cut_with_ellipsis(json::to_compact(answer).value_or(""), kLongest);
  std::string title(label);
  while (title.ends_with("\u2026")) title.resize(title.size() - 3);
  return title + ": " + shown;
}

CommandOutcome commit_command_form(AppState& state, DialogState dialog, std::string_view command_id) {
  const json::Value params = build_command_form_params(form_fields(state, command_id), dialog.fields, form_units(state));
  CommandOutcome outcome = run_command_from_gui(state, command_id, params);
  if (!outcome) {
    reopen_dialog_with_status(state, std::move(dialog), outcome.error());
    return outcome;
  }
  // A command that only asks has nothing to show but its answer: the form
  // closing would otherwise be all the user sees of it.
  const engine::CommandDescriptor* row = state.engine.table().find(command_id);
  if (row && !row->changes_state) state.last_command_error = query_answer_text(command_id, tr(state, row->label), *outcome);
  return outcome;
}

namespace {

// A missing value counts as false: the form is opened with each
// boolean's default of true in its field map.
void boolean_field(DialogFrame& frame, const CommandFormField& field, std::string_view label) {
  const json::Value* v = frame.dialog.fields.find(field.key);
  bool on = v && *v == json::Value(true);
  // Drawn without a caption of its own: named by the row's label.
  if (dialog_check_box(frame, "dialog_" + field.key, "",
                       [&](const uikit::RecordedAs& as, const uikit::AccessibleName&, const std::string& id) {
                         return uikit::checkbox(as, uikit::AccessibleName(label), id.c_str(), &on);
                       }))
    frame.dialog.fields.set(field.key, on);
}

}  // namespace

namespace {

std::string shown_number(double n) { return fmt::format("{}", n); }

// A number field's range in words, with its unit ("from 1 to 999999",
// "0.01 pt or more"), a length's in `length_unit` ("from 0p0 to 216p0");
// empty when it has none.
std::string number_range(const DialogFrame& frame, const CommandFormField& field,
                         std::optional<geom::Unit> length_unit = std::nullopt) {
  const std::string unit = field.unit.empty() || length_unit ? std::string() : " " + field.unit;
  auto shown = [&](double n) { return length_unit ? geom::format_length(*length_unit, 3, n) : shown_number(n); };
  const bool low = std::isfinite(field.minimum), high = std::isfinite(field.maximum);
  if (low && high)
    return fill_placeholder(fill_placeholder(tr(frame, "from {min} to {max}"), "min", shown(field.minimum)), "max",
                            shown(field.maximum) + unit);
  if (low) return fill_placeholder(tr(frame, "{min} or more"), "min", shown(field.minimum) + unit);
  if (high) return fill_placeholder(tr(frame, "at most {max}"), "max", shown(field.maximum) + unit);
  return length_unit ? std::string() : field.unit;
}

// A length's text field, in the document's units: the hint says them
// (or the default in them), the tooltip the range in them; typed in
// another unit it keeps what was typed.
void length_field(DialogFrame& frame, const CommandFormField& field, const uikit::AccessibleName& heard, float width) {
  const geom::Unit unit = form_field_unit(field, form_units(frame.state));
  const std::string hint = shown_length_hint(frame.state.ui.language, field, unit);
  edit_json_text_field(frame, field.key, heard, width, hint);
  const std::string range = number_range(frame, field, unit);
  if (!range.empty()) control_tooltip(frame.window, range, ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled));
  uikit::describe_last_widget(frame.window.widget_store(), range.empty() ? hint : hint + ", " + range);
}

// A number's text field with its declared range (the largest figures a
// field can hold where none is declared), heard by its row's label: the
// hint says what its declaration says of it, the tooltip its range; to
// assistive technology both describe it.
void number_field(DialogFrame& frame, const CommandFormField& field, const uikit::AccessibleName& heard) {
  if (field.length) return length_field(frame, field, heard, 240);
  const std::string hint = shown_command_form_hint(frame.state.ui.language, field);
  edit_json_ranged_number_field(frame, field.key, heard, 240, hint, std::isfinite(field.minimum) ? field.minimum : -1e9,
                                std::isfinite(field.maximum) ? field.maximum : 1e9);
  const std::string range = number_range(frame, field);
  if (!range.empty()) control_tooltip(frame.window, range, ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled));
  if (!hint.empty()) uikit::describe_last_widget(frame.window.widget_store(), range.empty() ? hint : hint + ", " + range);
}

template <class Records>
void add_named(std::vector<DialogChoice>& names, const Records& records) {
  for (const auto& r : records) names.push_back({r.name, r.name});
}

// The document's records a lookup names, each by the name the document
// holds it by (what is sent) and as it is shown: a name as the document
// holds it (a variable's is the document's, as the Text Variables dialog
// lists it, in every language), a parent page by its prefix, labelled as
// the Pages panel names it.
std::vector<DialogChoice> document_names(const AppState& state, const doc::Document& d, engine::Lookup lookup) {
  using L = engine::Lookup;
  std::vector<DialogChoice> names;
  const doc::Styles& styles = *d.styles;
  switch (lookup) {
    case L::kNone:
    case L::kLanguage: break;  // the languages are the program's, not the document's
    case L::kParagraphStyle: add_named(names, styles.paragraph); break;
    case L::kCharacterStyle: add_named(names, styles.character); break;
    case L::kObjectStyle: add_named(names, styles.object); break;
    case L::kTableStyle: add_named(names, styles.table); break;
    case L::kCellStyle: add_named(names, styles.cell); break;
    case L::kSwatch:
    case L::kRuleColor: add_named(names, d.swatches); break;
    case L::kLayer: add_named(names, d.layers); break;
    case L::kList: add_named(names, d.settings.lists); break;
    case L::kCondition: add_named(names, d.conditions); break;
    case L::kVariable: add_named(names, d.text_variables); break;
    case L::kParentPage:
      for (const doc::SpreadHandle& parent : d.parents)
        if (const std::optional<doc::ParentInfo>& info = parent->parent)
          names.push_back({info->prefix, shown_parent_name(state.ui.language, info->prefix, info->name)});
      break;
  }
  return names;
}

// What a name declared as a lookup can be: none, the names the system
// holds built in ("[None]", in the interface's words), then the active
// document's of the kind.
std::vector<DialogChoice> lookup_choices(const AppState& state, engine::Lookup lookup) {
  std::vector<DialogChoice> choices = {{"", "\u2014"}};
  for (std::string_view name : engine::built_in_names(lookup))
    choices.push_back({std::string(name), std::string(translate_ui_text(state.ui.language, name))});
  if (const doc::Document* d = active_document(state))
    for (DialogChoice& name : document_names(state, *d, lookup))
      if (std::ranges::find(choices, name.value, &DialogChoice::value) == choices.end())
        choices.push_back(std::move(name));
  return choices;
}

// The document's spreads, each by its pages' numbers ("2–3") and sent as
// its position, then its parents, by name, sent as {kind: parent, index};
// none first (the command's own choice).
std::vector<DialogChoice> spread_choices(const AppState& state) {
  std::vector<DialogChoice> choices = {{"", "\u2014"}};
  const doc::Document* d = active_document(state);
  if (!d) return choices;
  std::size_t page = 0;
  for (std::size_t i = 0; i < d->spreads.size(); ++i) {
    const std::size_t count = d->spreads[i]->pages.size();
    std::string label = count == 0 ? std::to_string(i + 1) : doc::format_page_number(*d, page);
    if (count > 1) label += "\u2013" + doc::format_page_number(*d, page + count - 1);
    choices.push_back({std::to_string(i), std::move(label)});
    page += count;
  }
  for (std::size_t i = 0; i < d->parents.size(); ++i)
    if (const std::optional<doc::ParentInfo>& info = d->parents[i]->parent)
      choices.push_back({json::to_compact(json::Value::object({{"kind", "parent"}, {"index", static_cast<std::uint64_t>(i)}}))
                             .value_or(""),
                         shown_parent_name(state.ui.language, info->prefix, info->name)});
  return choices;
}

// The position of the spread in view, where a document shows one.
std::optional<std::size_t> spread_in_view(const AppState& state) {
  const doc::Document* d = active_document(state);
  const std::optional<std::uint64_t> page = page_at_view_center(state);
  if (!d || !page) return std::nullopt;
  std::size_t first = 0;
  for (std::size_t i = 0; i < d->spreads.size(); ++i) {
    first += d->spreads[i]->pages.size();
    if (*page < first) return i;
  }
  return std::nullopt;
}

// A text field heard by its row's label, its hint shown while it is empty
// and describing it to assistive technology.
void hinted_text_field(DialogFrame& frame, const CommandFormField& field, const uikit::AccessibleName& heard,
                       float width) {
  const std::string hint = shown_command_form_hint(frame.state.ui.language, field);
  edit_json_text_field(frame, field.key, heard, width, hint);
  uikit::describe_last_widget(frame.window.widget_store(), hint);
}

// A text field beside a list of the values its declaration suggests: a
// pick puts the value in the field, where it may be typed over.
void suggested_field(DialogFrame& frame, const CommandFormField& field, const uikit::AccessibleName& heard) {
  const float button = ImGui::GetFrameHeight();
  const float width = 240 - button - ImGui::GetStyle().ItemInnerSpacing.x;
  if (field.length) length_field(frame, field, heard, width);
  else hinted_text_field(frame, field, heard, width);
  ImGui::SameLine(0, ImGui::GetStyle().ItemInnerSpacing.x);
  const std::string name = "dialog_" + field.key + "_suggested";
  ImGui::SetNextItemWidth(button);
  if (!begin_dialog_combo(frame, "##" + name, "", name, heard)) return;
  const std::string current = frame.dialog.fields.find(field.key) && frame.dialog.fields[field.key].is_string()
                                  ? *frame.dialog.fields[field.key].as_string()
                                  : std::string();
  for (const std::string& c : field.choices)
    if (dialog_selectable(frame, name + "_" + c, tr(frame, humanize_attribute_key(c)), c == current, true))
      frame.dialog.fields.set(field.key, c);
  ImGui::EndCombo();
}

// One grid row per field the form shows: its label, " *" after a required
// one, and its editor. A "type" is a kind of thing here, not the Type
// menu's lettering, which some languages call it by ("Texto").
void show_command_form_fields(DialogFrame& frame, const std::vector<CommandFormField>& fields) {
  for (const CommandFormField& field : fields) {
    if (field.selection_target) continue;
    dialog_grid_row();
    dialog_grid_cell();
    std::string label = field.key == "type"
                            ? translate_ui_text_in_context(frame.state.ui.language, "Type", "kind")
                            : tr(frame, humanize_attribute_key(field.key));
    if (!field.optional) label += " *";
    ImGui::AlignTextToFramePadding();
    dialog_text(frame, label, "dialog_" + field.key + "_label");
    // Each field is heard by the label beside it; its hint describes it.
    const uikit::AccessibleName heard(label);
    dialog_grid_cell();
    switch (field.editor) {
      case FormEditor::boolean: boolean_field(frame, field, label); break;
      case FormEditor::choice: {
        std::vector<DialogChoice> choices = {{"", "\u2014"}};
        // Each value labelled in words ("zoomIn" reads "Zoom in"); the
        // value itself is what is stored and sent.
        for (const std::string& c : field.choices) choices.push_back({c, tr(frame, humanize_attribute_key(c))});
        edit_json_choice_combo(frame, field.key, heard, choices);
        break;
      }
      case FormEditor::lookup:
        edit_json_choice_combo(frame, field.key, heard, lookup_choices(frame.state, field.lookup));
        break;
      case FormEditor::spread: edit_json_choice_combo(frame, field.key, heard, spread_choices(frame.state)); break;
      case FormEditor::number: number_field(frame, field, heard); break;
      case FormEditor::suggested: suggested_field(frame, field, heard); break;
      case FormEditor::number_or_list:
        if (field.length) length_field(frame, field, heard, 240);
        else hinted_text_field(frame, field, heard, 240);
        break;
      case FormEditor::list:
      case FormEditor::colour:
      case FormEditor::text: hinted_text_field(frame, field, heard, 240); break;
    }
  }
}

}  // namespace

void show_command_form_dialog_body(DialogFrame& frame) {
  const std::vector<CommandFormField> fields = form_fields(frame.state, command_id_of(frame.dialog.id));
  if (!fields.empty() && begin_dialog_grid(frame, "cmdform", 2)) {
    show_command_form_fields(frame, fields);
    end_dialog_grid();
  }
  if (const json::Value* status = frame.dialog.fields.find("status"); status && status->is_string()) {
    std::optional<UiPalette> palette = load_ui_palette(frame.window.widget_store());
    ImGui::PushStyleColor(ImGuiCol_Text, palette ? (*palette)[kPaletteWeakText] : IM_COL32(163, 163, 163, 255));
    ImGui::PushTextWrapPos(0);
    uikit::text(translate_known_parts(frame.state.ui.language, *status->as_string()));
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
  }
}

namespace {

std::optional<std::uint64_t> selection_page_number(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document) return std::nullopt;
  const engine::SelectionState& selection = slot->selection;
  // The page the Pages panel or the Page tool selected, else the page of
  // the first selected object, else of the frame holding the caret, else
  // the page in view.
  if (selection.page) return *selection.page + 1;
  std::optional<std::size_t> page;
  if (!selection.items.empty()) page = engine::item_page_index(*slot->document, ItemId{selection.items.front()});
  if (!page && selection.text && selection.text->frame)
    page = engine::item_page_index(*slot->document, *selection.text->frame);
  if (page) return *page + 1;
  if (std::optional<std::uint64_t> viewed = page_at_view_center(state)) return *viewed + 1;
  return std::nullopt;
}

}  // namespace

DialogKind command_form_kind() {
  DialogKind kind;
  kind.kind = "cmd:";
  kind.prefix = true;
  kind.prefill = [](AppState& state, DialogState& dialog) {
    // A boolean whose default is true shows it ticked; a name the command
    // must be given, of records the document holds (the variable Insert
    // Variable inserts), offers the document's first.
    for (const CommandFormField& field : form_fields(state, command_id_of(dialog.id))) {
      if (dialog.fields.find(field.key)) continue;
      if (field.editor == FormEditor::boolean && field.default_on) dialog.fields.set(field.key, true);
      // A place is made on the spread in view.
      if (field.editor == FormEditor::spread)
        if (std::optional<std::size_t> spread = spread_in_view(state)) dialog.fields.set(field.key, std::to_string(*spread));
      if (field.editor == FormEditor::lookup && !field.optional)
        if (const doc::Document* d = active_document(state))
          if (std::vector<DialogChoice> names = document_names(state, *d, field.lookup); !names.empty())
            dialog.fields.set(field.key, std::move(names.front().value));
      // A section starts on the page of the selection.
      if (field.start == engine::FormStart::kSelectionPage)
        if (std::optional<std::uint64_t> page = selection_page_number(state))
          dialog.fields.set(field.key, std::to_string(*page));
    }
  };
  kind.title_of = form_title;
  kind.body = show_command_form_dialog_body;
  kind.commit = [](AppState& state, DialogState dialog) {
    const std::string id(command_id_of(dialog.id));
    return commit_command_form(state, std::move(dialog), id);
  };
  return kind;
}

}  // namespace qw::desktop
