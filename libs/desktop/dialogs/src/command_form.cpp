#include "qw/desktop/dialogs/command_form.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

#include <fmt/format.h>
#include <imgui.h>

#include "dialog_bodies.hpp"
#include "qw/base/replace.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/tooltips.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/dialogs/display_texts.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/param_keys.hpp"
#include "qw/engine/queries_items.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/table.hpp"
#include "qw/uikit/widgets.hpp"

namespace qw::desktop {

namespace {

// The type text's first word: up to its first white space, "(", ";" or ",".
std::string_view first_word(std::string_view type_text) {
  return type_text.substr(0, std::min(type_text.size(), type_text.find_first_of(" \t\n\r\f\v(;,")));
}

std::string_view unquoted(std::string_view part) {
  if (part.size() >= 2 && part.front() == '"' && part.back() == '"') return part.substr(1, part.size() - 2);
  return part;
}

std::vector<std::string_view> alternatives(std::string_view word) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t bar = word.find('|', start);
    parts.push_back(word.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) return parts;
    start = bar + 1;
  }
}

// Words that name a kind of value rather than a value to choose.
constexpr std::string_view kNumberWords[] = {"n",     "number", "int",   "integer", "points", "pt",      "index",
                                              "count", "seconds", "degrees", "percent", "1-based", "0-based"};
constexpr std::string_view kOtherTypeWords[] = {"text", "string", "id", "ids", "name", "bool", "null"};

bool is_number_word(std::string_view w) {
  if (std::ranges::find(kNumberWords, w) != std::end(kNumberWords)) return true;
  // A number standing for the default ("count?: 1", "level?: 1").
  if (w.empty()) return false;
  if (w.front() == '-' || w.front() == '+') w.remove_prefix(1);
  return !w.empty() && std::isdigit(static_cast<unsigned char>(w.front())) &&
         std::ranges::all_of(w, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

bool is_type_word(std::string_view w) {
  return is_number_word(w) || std::ranges::find(kOtherTypeWords, w) != std::end(kOtherTypeWords);
}

// The values a choice list offers: two or more alternatives, each a value
// name (quoted or not), none a word for a kind of value ("n|null" is a
// number that may be left out, not a choice between "n" and "null").
std::vector<std::string> choices_of(std::string_view type_text) {
  const std::string_view word = first_word(type_text);
  if (word.find('|') == std::string_view::npos) return {};
  std::vector<std::string> choices;
  for (std::string_view part : alternatives(word)) {
    part = unquoted(part);
    if (!engine::is_param_identifier(part) || (is_type_word(part) && part != "null")) return {};
    choices.emplace_back(part);
  }
  if (std::ranges::all_of(choices, [](const std::string& c) { return c == "null"; })) return {};
  return choices;
}

bool is_bool_type(std::string_view t) {
  const std::string_view w = first_word(t);
  return t.starts_with("bool") || w == "true|false" || w == "false|true" || w == "true" || w == "false";
}

// A number, or a number or null ("n|null", "1-based | null").
bool is_number_type(std::string_view t) {
  for (std::string_view part : alternatives(first_word(t)))
    if (part != "null" && !is_number_word(part)) return false;
  return !first_word(t).empty();
}

// A colour as the engine reads one: "#rrggbb" first among its forms.
bool is_colour_type(std::string_view t) { return t.starts_with("\"#rrggbb\""); }

// A number, or a list in its place ("number|[t,l,b,r]").
bool is_number_or_list_type(std::string_view t) {
  const std::vector<std::string_view> parts = alternatives(t.substr(0, t.find_first_of(" \t\n\r\f\v(;")));
  bool number = false, list = false;
  for (std::string_view part : parts) {
    if (is_number_word(part)) number = true;
    else if (part.starts_with('[')) list = true;
    else return false;
  }
  return number && list;
}

FormEditor editor_of(const CommandFormField& field) {
  if (field.key == "parent") return FormEditor::parent;
  if (field.is_bool) return FormEditor::boolean;
  if (is_colour_type(field.type_text)) return FormEditor::colour;
  if (is_number_or_list_type(field.type_text)) return FormEditor::number_or_list;
  if (field.type_text.starts_with('[')) return FormEditor::list;
  if (!field.choices.empty()) return FormEditor::choice;
  if (is_number_type(field.type_text)) return FormEditor::number;
  return FormEditor::text;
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

// The head of a type text and its notes: "n|null (continue)" is the head
// "n|null" and the note "continue"; "1-based; starts a section there" the
// head "1-based" and the note "starts a section there".
struct TypeParts {
  std::string head;
  std::vector<std::string> notes;
};

TypeParts split_type_text(std::string_view t) {
  TypeParts parts;
  std::string current;
  int depth = 0;
  bool in_head = true;
  auto flush = [&] {
    const std::string_view trimmed = utf8::trim_white_space(current);
    if (in_head) parts.head = std::string(trimmed);
    else if (!trimmed.empty()) parts.notes.emplace_back(trimmed);
    current.clear();
    in_head = false;
  };
  for (char c : t) {
    if (depth == 0 && c == '(') {
      flush();
      ++depth;
      continue;
    }
    if (depth == 1 && c == ')') {
      flush();
      --depth;
      continue;
    }
    if (depth == 0 && c == ';') {
      flush();
      continue;
    }
    if (c == '[' || c == '{' || c == '(') ++depth;
    if ((c == ']' || c == '}' || c == ')') && depth > 0) --depth;
    current += c;
  }
  flush();
  return parts;
}

// `text` with each `from` replaced by `to`, in place.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  text = qw::replace_all(std::move(text), from, to);
}

bool names_pages(std::string_view key) {
  return key == "page" || key == "pages" || key.ends_with("Page") || key.ends_with("Pages");
}

// One alternative of a type text in a user's words.
std::string word_in_user_terms(std::string_view key, std::string_view word) {
  struct Word {
    std::string_view notation, words;
  };
  static constexpr Word kWords[] = {
      {"n", "a number"},       {"number", "a number"},  {"int", "a whole number"}, {"integer", "a whole number"},
      {"count", "how many"},   {"points", "in points"}, {"pt", "in points"},       {"seconds", "in seconds"},
      {"degrees", "in degrees"}, {"percent", "in percent"}, {"index", "a position, counted from 0"},
      {"0-based", "counted from 0"}, {"1-based", "counted from 1"}, {"text", "text"}, {"string", "text"},
      {"name", "a name"},
  };
  word = unquoted(utf8::trim_white_space(word));
  if ((word == "1-based" || word == "index" || word == "n") && names_pages(key)) return "a page number";
  if (word == "0-based" && names_pages(key)) return "a page position, counted from 0";
  for (const Word& w : kWords)
    if (w.notation == word) return std::string(w.words);
  if (is_number_word(word)) return "default " + std::string(word);
  std::string out(word);
  replace_all(out, "1-based page", "page number");
  replace_all(out, "page index", "page position, counted from 0");
  replace_all(out, "0-based", "counted from 0");
  replace_all(out, "1-based", "counted from 1");
  replace_all(out, "coords", "coordinates");
  return out;
}

// A list's items as they are typed, parted by commas; a one-letter item
// named for the side it stands for ("[t,l,b,r]": top, left, bottom, right).
std::string list_items_in_user_terms(std::string items) {
  static constexpr std::pair<std::string_view, std::string_view> kSides[] = {
      {"t", "top"}, {"l", "left"}, {"b", "bottom"}, {"r", "right"}};
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = items.find(',', start);
    std::string item(utf8::trim_white_space(std::string_view(items).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    for (const auto& [letter, side] : kSides)
      if (item == letter) item = side;
    out += (out.empty() ? "" : ", ") + item;
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

}  // namespace

std::string command_form_hint(std::string_view key, std::string_view type_text) {
  // A colour: its forms as a person types them.
  if (is_colour_type(type_text)) return "#ff8800, or C, M, Y, K (0\u2013100), or R, G, B (0\u2013255)";
  const TypeParts parts = split_type_text(type_text);
  std::string hint;
  bool or_empty = false;
  std::string_view head = parts.head;
  if (head.starts_with('[') && head.ends_with(']')) {
    // A list: its items as they are typed, parted by commas.
    std::string items(utf8::trim_white_space(head.substr(1, head.size() - 2)));
    if (items.find(',') != std::string::npos) {
      replace_all(items, ",", ", ");
      replace_all(items, ",  ", ", ");
      hint = items;
    } else if (!items.empty()) {
      hint = word_in_user_terms(key, items);
      if (hint == "a page number") hint = "page numbers";
      hint += ", parted by commas";
    }
  } else if (head.find('|') != std::string_view::npos && !head.starts_with('|')) {
    std::vector<std::string> words;
    for (std::string_view part : alternatives(head)) {
      part = utf8::trim_white_space(part);
      if (part == "null") {
        or_empty = true;
        continue;
      }
      if (part.starts_with('[') && part.ends_with(']'))
        words.push_back(list_items_in_user_terms(std::string(part.substr(1, part.size() - 2))));
      else if (std::string word = word_in_user_terms(key, part); !word.empty())
        words.push_back(std::move(word));  // not the empty text "" a list may offer
    }
    for (std::size_t i = 0; i < words.size(); ++i) hint += (i == 0 ? "" : " or ") + words[i];
  } else {
    hint = word_in_user_terms(key, head);
  }
  std::vector<std::string> notes;
  for (const std::string& note : parts.notes) notes.push_back(word_in_user_terms(key, note));
  if (or_empty) {
    // "n|null (continue)": a one-word note says what an empty field does.
    if (notes.size() == 1 && notes[0].find(' ') == std::string::npos && notes[0].find(':') == std::string::npos) {
      hint += (hint.empty() ? "empty to " : ", or empty to ") + notes[0];
      notes.clear();
    } else {
      hint += hint.empty() ? "may be empty" : ", or empty";
    }
  }
  for (const std::string& note : notes) hint += (hint.empty() ? "" : "; ") + note;
  return hint;
}

std::vector<CommandFormField> parse_command_params_doc(std::string_view doc, std::string_view defaulted) {
  std::vector<CommandFormField> fields;
  for (engine::DescribedParameter& parameter : engine::described_parameters(doc, defaulted)) {
    CommandFormField field;
    field.key = std::move(parameter.key);
    field.type_text = std::move(parameter.type_text);
    field.optional = parameter.optional;
    field.is_bool = is_bool_type(field.type_text);
    field.default_on = field.is_bool && first_word(field.type_text) == "true";
    if (!field.is_bool) field.choices = choices_of(field.type_text);
    field.editor = editor_of(field);
    if (field.editor == FormEditor::parent) field.choices.clear();
    fields.push_back(std::move(field));
  }
  return fields;
}

namespace {

// A field from a declared parameter: its type decides the editor, the
// description's words for it (when it has them) the hint.
CommandFormField declared_field(const engine::ParamDecl& decl, const CommandFormField* described) {
  using T = engine::DeclaredType;
  CommandFormField field;
  field.key = std::string(decl.name);
  field.optional = !decl.required;
  if (described) {
    field.type_text = described->type_text;
    field.optional = described->optional || !decl.required;
  }
  switch (decl.type) {
    case T::kBool:
      field.is_bool = true;
      field.editor = FormEditor::boolean;
      field.default_on = decl.fallback == "true" || (decl.fallback.empty() && described && described->default_on);
      break;
    case T::kInteger:
    case T::kNumber:
      field.editor = FormEditor::number;
      field.whole = decl.type == T::kInteger;
      field.minimum = decl.minimum;
      field.maximum = decl.maximum;
      field.unit = std::string(decl.unit);
      break;
    case T::kString:
      field.editor = FormEditor::text;
      break;
    case T::kArray: field.editor = FormEditor::list; break;
    case T::kObject: field.editor = FormEditor::text; break;
    case T::kAny:
      // Read by the command in several notations: as its description says.
      if (described) {
        field.editor = described->editor;
        field.choices = described->choices;
      }
      break;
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
  // A parent page named by its prefix or name (Margins and Columns' parent
  // is an index, typed as a number).
  if (field.key == "parent" && (decl.type == T::kString || decl.type == T::kAny)) {
    field.editor = FormEditor::parent;
    field.choices.clear();
  }
  return field;
}

}  // namespace

std::vector<CommandFormField> command_form_fields(const engine::CommandDescriptor& command) {
  std::vector<CommandFormField> described = parse_command_params_doc(command.params, command.defaulted);
  if (!command.declared || command.declared->members.empty()) return described;
  std::vector<CommandFormField> fields;
  for (const engine::ParamDecl& decl : command.declared->members) {
    const auto same = std::ranges::find(described, decl.name, &CommandFormField::key);
    fields.push_back(declared_field(decl, same == described.end() ? nullptr : &*same));
  }
  // An open list takes keys it does not declare: those its description names.
  if (command.declared->open)
    for (CommandFormField& f : described)
      if (std::ranges::find(fields, f.key, &CommandFormField::key) == fields.end()) fields.push_back(std::move(f));
  return fields;
}

namespace {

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

json::Value build_command_form_params(const std::vector<CommandFormField>& fields, const json::Value& values) {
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
    Result<json::Value, json::ParseError> read = json::parse_text(trimmed);
    // A length in points typed in another unit ("12mm", "1p6").
    if (field.editor == FormEditor::number && field.unit == "pt" && !(read && read->is_number()))
      if (std::optional<double> points = get_json_map_field_as_points(values, field.key); points && std::isfinite(*points)) {
        params.set(field.key, *points);
        continue;
      }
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
  const json::Value params = build_command_form_params(form_fields(state, command_id), dialog.fields);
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

// The parent pages a page can be given: none (null), then the document's
// parents by prefix, labelled as the Pages panel names them.
std::vector<DialogChoice> parent_choices(const AppState& state, std::string_view none) {
  std::vector<DialogChoice> choices = {{"", "\u2014"}, {"null", std::string(none)}};
  if (const doc::Document* d = active_document(state))
    for (const doc::SpreadHandle& parent : d->parents)
      if (parent->parent)
        choices.push_back({parent->parent->prefix,
                           shown_parent_name(state.ui.language, parent->parent->prefix, parent->parent->name)});
  return choices;
}

// A missing value counts as false: the form is opened with each
// boolean's default of true in its field map.
void boolean_field(DialogFrame& frame, const CommandFormField& field, std::string_view label) {
  const json::Value* v = frame.dialog.fields.find(field.key);
  bool on = v && *v == json::Value(true);
  // Drawn without a caption of its own: named by the row's label.
  if (dialog_check_box(frame, "dialog_" + field.key, "", [&](const uikit::RecordedAs& as, const std::string& id) {
        uikit::RecordedAs named = as;
        named.label = label;
        return uikit::checkbox(named, id.c_str(), &on);
      }))
    frame.dialog.fields.set(field.key, on);
}

}  // namespace

namespace {

std::string shown_number(double n) { return fmt::format("{}", n); }

// A number field's range in words, with its unit ("from 1 to 999999",
// "0.01 pt or more"); empty when it has none.
std::string number_range(const DialogFrame& frame, const CommandFormField& field) {
  const std::string unit = field.unit.empty() ? std::string() : " " + field.unit;
  const bool low = std::isfinite(field.minimum), high = std::isfinite(field.maximum);
  if (low && high)
    return fill_placeholder(fill_placeholder(tr(frame, "from {min} to {max}"), "min", shown_number(field.minimum)),
                            "max", shown_number(field.maximum) + unit);
  if (low) return fill_placeholder(tr(frame, "{min} or more"), "min", shown_number(field.minimum) + unit);
  if (high) return fill_placeholder(tr(frame, "at most {max}"), "max", shown_number(field.maximum) + unit);
  return field.unit;
}

// A number's text field with its declared range (the largest figures a
// field can hold where none is declared).
// The hint says what the description says of it, the tooltip its range.
void number_field(DialogFrame& frame, const CommandFormField& field) {
  const std::string hint = field.type_text.empty() ? tr(frame, field.whole ? "a whole number" : "a number")
                                                   : tr(frame, command_form_hint(field.key, field.type_text));
  edit_json_ranged_number_field(frame, field.key, 240, hint, std::isfinite(field.minimum) ? field.minimum : -1e9,
                                std::isfinite(field.maximum) ? field.maximum : 1e9);
  if (const std::string range = number_range(frame, field); !range.empty())
    control_tooltip(frame.window, range, ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled));
}

template <class Records>
void add_named(std::vector<std::string>& names, const Records& records) {
  for (const auto& r : records) names.push_back(r.name);
}

// The names of the document's records a lookup names, as the document
// holds them.
std::vector<std::string> document_names(const doc::Document& d, engine::Lookup lookup) {
  using L = engine::Lookup;
  std::vector<std::string> names;
  const doc::Styles& styles = *d.styles;
  switch (lookup) {
    case L::kNone: break;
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
  }
  return names;
}

// What a name declared as a lookup can be: none, the names the system
// holds built in ("[None]", in the interface's words), then the active
// document's of the kind, shown as the document holds them (a variable's
// name is the document's, as the Text Variables dialog lists it, in every
// language).
std::vector<DialogChoice> lookup_choices(const AppState& state, engine::Lookup lookup) {
  std::vector<DialogChoice> choices = {{"", "\u2014"}};
  for (std::string_view name : engine::built_in_names(lookup))
    choices.push_back({std::string(name), std::string(translate_ui_text(state.ui.language, name))});
  if (const doc::Document* d = active_document(state))
    for (std::string& name : document_names(*d, lookup))
      if (std::ranges::find(choices, name, &DialogChoice::value) == choices.end())
        choices.push_back({name, name});
  return choices;
}

// One grid row per field the form shows: its label, " *" after a required
// one, and its editor. A "type" is a kind of thing here, not the Type
// menu's lettering, which some languages call it by ("Texto").
void show_command_form_fields(DialogFrame& frame, const std::vector<CommandFormField>& fields) {
  for (const CommandFormField& field : fields) {
    dialog_grid_row();
    dialog_grid_cell();
    std::string label = field.key == "type"
                            ? translate_ui_text_in_context(frame.state.ui.language, "Type", "kind")
                            : tr(frame, humanize_attribute_key(field.key));
    if (!field.optional) label += " *";
    ImGui::AlignTextToFramePadding();
    dialog_text(frame, label, "dialog_" + field.key + "_label");
    dialog_grid_cell();
    switch (field.editor) {
      case FormEditor::boolean: boolean_field(frame, field, label); break;
      case FormEditor::choice: {
        std::vector<DialogChoice> choices = {{"", "\u2014"}};
        // Each value labelled in words ("zoomIn" reads "Zoom in"); the
        // value itself is what is stored and sent.
        for (const std::string& c : field.choices) choices.push_back({c, tr(frame, humanize_attribute_key(c))});
        edit_json_choice_combo(frame, field.key, choices);
        break;
      }
      case FormEditor::parent:
        edit_json_choice_combo(frame, field.key, parent_choices(frame.state, tr(frame, "[None]")));
        break;
      case FormEditor::lookup: edit_json_choice_combo(frame, field.key, lookup_choices(frame.state, field.lookup)); break;
      case FormEditor::number: number_field(frame, field); break;
      case FormEditor::list:
      case FormEditor::number_or_list:
      case FormEditor::colour:
      case FormEditor::text:
        edit_json_text_field(frame, field.key, 240, tr(frame, command_form_hint(field.key, field.type_text)));
        break;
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
  // Numbering & Section starts a section on the page of the selection.
  kind.prefill = [](AppState& state, DialogState& dialog) {
    // A boolean whose default is true shows it ticked; a name the command
    // must be given, of records the document holds (the variable Insert
    // Variable inserts), offers the document's first.
    for (const CommandFormField& field : form_fields(state, command_id_of(dialog.id))) {
      if (dialog.fields.find(field.key)) continue;
      if (field.editor == FormEditor::boolean && field.default_on) dialog.fields.set(field.key, true);
      if (field.editor == FormEditor::lookup && !field.optional)
        if (const doc::Document* d = active_document(state))
          if (std::vector<std::string> names = document_names(*d, field.lookup); !names.empty())
            dialog.fields.set(field.key, std::move(names.front()));
    }
    if (command_id_of(dialog.id) != "layout.section" || dialog.fields.find("page")) return;
    if (std::optional<std::uint64_t> page = selection_page_number(state))
      dialog.fields.set("page", std::to_string(*page));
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
