// The style options dialogs: default names, openers, the regrouping of
// the dialog's fields and OK.
#include "qw/desktop/dialogs/style_options.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "qw/base/json_non_finite.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/document_language.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/dialogs/display_texts.hpp"
#include "qw/desktop/widgets/list_filters.hpp"
#include "qw/doc/attr_set.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/engine/execute.hpp"

namespace qw::desktop {

namespace {

// Both names are the untranslated ones that the dialogs hold and compare with; the body files
// translate them only for display, so a translated name must never reach these comparisons.
constexpr std::string_view kNoParagraphStyle = "[No Paragraph Style]";
constexpr std::string_view kNoCharacterStyle = "[None]";

// A name typed as blanks only comes out empty, and both params functions below treat an empty
// rename as none given.
std::string trimmed(std::string_view text) { return std::string(utf8::trim_white_space(text)); }

// A chosen character style's name, none for "[None]" (no style).
std::optional<std::string> optional_name_unless_none(std::optional<std::string> name) {
  // "[None]" and a missing name both come out as nullopt, so a caller that must tell "unset the
  // base" from "base not touched" has to test the optional before calling this.
  if (name && *name == kNoCharacterStyle) return std::nullopt;
  return name;
}

// Null for a missing field and for one that is not a string. The pointer leads into `fields`, so
// it is good only while they stay unchanged.
const json::Value* string_field(const json::Value& fields, std::string_view key) {
  const json::Value* v = fields.find(key);
  return v && v->is_string() ? v : nullptr;
}

// Gives a new nested, line or GREP row its starting style: from {"[None]", "Bold"} it takes
// "Bold", and with fewer than two names the row starts with an empty style.
std::string second_style_or_empty(const std::vector<std::string>& names) {
  return names.size() >= 2 ? names[1] : std::string();
}

}  // namespace

// Builds the name from the translated word for the kind of style and the lowest free number. With
// "Paragraph Style 1" and "Paragraph Style 3" in the document, an English caller gets "Paragraph
// Style 2". Paragraph and character styles are numbered apart, each against its own list.
std::string next_free_style_name(const doc::Styles& styles, bool paragraph, std::string_view language) {
  const std::string_view base = translate_ui_text(language, paragraph ? "Paragraph Style" : "Character Style");
  const std::size_t n = paragraph ? styles.paragraph.size() : styles.character.size();
  auto taken = [&](const std::string& name) {
    if (paragraph) return std::ranges::any_of(styles.paragraph, [&](const auto& s) { return s.name == name; });
    return std::ranges::any_of(styles.character, [&](const auto& s) { return s.name == name; });
  };
  // Of n + 1 different candidates the n existing styles can hold at most n, so one of them is free
  // by the last round; with no styles the single round gives number 1.
  for (std::size_t k = 1; k <= n + 1; ++k) {
    std::string candidate = std::string(base) + " " + std::to_string(k);
    if (!taken(candidate)) return candidate;
  }
  return std::string(base) + " " + std::to_string(n + 1);  // unreachable: n styles cannot take n + 1 names
}

void open_new_style_options_dialog(AppState& state, bool paragraph) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document) return;
  // The suggested name goes under "rename", the field the Style Name box edits and the one the
  // params functions read for a new style. "name" stays unset, as it identifies an existing style.
  open_dialog(state, paragraph ? "paragraphStyleOptions" : "characterStyleOptions",
              json::Value::object({{"new", true}, {"rename", next_free_style_name(*slot->document->styles, paragraph, document_naming_language(*slot->document))}}));
}

void open_style_options_dialog(AppState& state, bool paragraph, std::string_view name) {
  // The entry that stands for no style cannot be edited, so the request ends without a dialog.
  if (name == (paragraph ? kNoParagraphStyle : kNoCharacterStyle)) return;
  open_dialog(state, paragraph ? "paragraphStyleOptions" : "characterStyleOptions",
              json::Value::object({{"name", std::string(name)}}));
}

// Regroups the dialog's flat keys into the nested objects the style commands take. "c.size"
// becomes chars.size, "p.align" becomes para.align, and "p.a.b" becomes member b of the object
// para.a. Keys with other prefixes, such as "name", "section" or "x.tag", are passed over. Null
// values are carried along, since a null asks for an attribute to be unset.
StyleAttrObjects style_attr_objects(const json::Value& fields) {
  StyleAttrObjects out;
  const json::Object* map = fields.as_object();
  if (!map) return out;
  for (const json::Member& m : *map) {
    const std::string_view key = m.key;
    if (key.size() < 2) continue;
    if (key.starts_with("c.")) {
      out.chars.set(std::string(key.substr(2)), m.value);
      continue;
    }
    if (!key.starts_with("p.")) continue;
    const std::string_view rest = key.substr(2);
    // Only the first dot splits the key: "p.a.b.c" sets the member "b.c" of attribute a. Character
    // keys are not split at all.
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos) {
      out.para.set(std::string(rest), m.value);
      continue;
    }
    const std::string attr(rest.substr(0, dot));
    json::Object& para = *out.para.as_object();
    // The object is made once and then added to, so that several keys of one attribute, "p.a.b"
    // and "p.a.c", end up side by side in it.
    if (!para.contains(attr)) para.set(attr, json::Value::empty_object());
    // A member of an attribute that holds something other than an object
    // has nowhere to go.
    if (json::Object* object = para.find(attr)->as_object()) object->set(std::string(rest.substr(dot + 1)), m.value);
  }
  return out;
}

// Turns the fields into the parameters of style.paragraph.create or style.paragraph.edit. In a
// create, "name" is the name typed; in an edit it is the name the style has now, and a new one
// travels separately as "rename".
json::Value paragraph_style_command_params(const DialogState& dialog, const doc::Styles& styles) {
  StyleAttrObjects attrs = style_attr_objects(dialog.fields);
  const std::string based_on = json_field_text(dialog.fields, "basedOn");
  const std::string rename = trimmed(json_field_text(dialog.fields, "rename"));
  json::Value params = json::Value::object({{"para", std::move(attrs.para)}, {"chars", std::move(attrs.chars)}});
  if (get_json_field_as_bool(dialog.fields, "new")) {
    params.set("name", rename.empty() ? next_free_style_name(styles, true) : rename);
    // A new style has no base to remove, so "[No Paragraph Style]" and an untouched field both
    // leave "basedOn" out.
    if (!based_on.empty() && based_on != kNoParagraphStyle) params.set("basedOn", based_on);
    return params;
  }
  const std::string name = json_field_text(dialog.fields, "name");
  params.set("name", name);
  // Three cases when editing: an empty or missing field sends no "basedOn", "[No Paragraph Style]"
  // sends null to remove the base, and any other name is sent as it is.
  if (!based_on.empty()) params.set("basedOn", based_on == kNoParagraphStyle ? json::Value() : json::Value(based_on));
  // The General page fills "rename" with the present name as soon as it is drawn, so an equal name
  // means that nothing was renamed.
  if (!rename.empty() && rename != name) params.set("rename", rename);
  return params;
}

json::Value character_style_command_params(const DialogState& dialog, const doc::Styles& styles) {
  json::Value chars = style_attr_objects(dialog.fields).chars;
  const std::string name = json_field_text(dialog.fields, "name");
  const std::string rename = trimmed(json_field_text(dialog.fields, "rename"));
  const json::Value* based_on_field = string_field(dialog.fields, "basedOn");
  // Kept as an optional because absence matters in an edit: nullopt means the base was not picked,
  // while "[None]" means it was picked to be removed.
  const std::optional<std::string> based_on =
      based_on_field ? std::optional<std::string>(*based_on_field->as_string()) : std::nullopt;
  if (get_json_field_as_bool(dialog.fields, "new")) {
    // A new style has nothing to unset.
    json::Value kept = json::Value::empty_object();
    for (const json::Member& m : *chars.as_object())
      if (!m.value.is_null()) kept.set(m.key, m.value);
    json::Value params = json::Value::object(
        {{"name", rename.empty() ? next_free_style_name(styles, false) : rename}, {"chars", std::move(kept)}});
    if (const std::optional<std::string> base = optional_name_unless_none(based_on)) params.set("basedOn", *base);
    return params;
  }
  json::Value params = json::Value::object({{"name", name}, {"chars", std::move(chars)}});
  // "[None]" unsets the base.
  if (based_on) {
    const std::optional<std::string> base = optional_name_unless_none(based_on);
    params.set("basedOn", base ? json::Value(*base) : json::Value());
  }
  // The character dialog also fills "rename" with the present name, so an unchanged name is left
  // out here too.
  if (!rename.empty() && rename != name) params.set("rename", rename);
  return params;
}

namespace {

// A failed OK keeps every page's edits: the dialog is back on its General
// page with the engine's message.
CommandOutcome reopen_on_general(AppState& state, DialogState dialog, std::string message) {
  // The character style's General page is the one that draws the "status" text, so a person who
  // pressed OK on another page would not see the message there.
  dialog.fields.set("section", "general");
  return reopen_with_error(state, std::move(dialog), std::move(message));
}

}  // namespace

// Runs up to two commands: the create or edit first, then style.exportTag, which needs a style
// that exists under its final name. If the first fails, the second is not run and the dialog
// reopens with its fields.
CommandOutcome commit_paragraph_style_options(AppState& state, DialogState dialog) {
  const doc::Document* document = active_document(state);
  if (!document) return fail(std::string("no document open"));
  const bool is_new = get_json_field_as_bool(dialog.fields, "new");
  // Built before the command runs, while `document` still describes the styles the dialog was
  // filled from; the pointer is not used again afterwards.
  json::Value params = paragraph_style_command_params(dialog, *document->styles);
  CommandOutcome made =
      run_command_from_gui(state, is_new ? "style.paragraph.create" : "style.paragraph.edit", params);
  if (!made) return reopen_on_general(state, std::move(dialog), made.error());
  // Showing the Export Tagging page is what fills "x.tag", unless a request sets it. Without the
  // field there is no tag to send, and the style's present one is left alone.
  if (!dialog.fields.find("x.tag")) return made;
  std::string style;
  // A created style goes by the name in the command's reply. An edited one goes by its new name if
  // it was renamed: after "Body" becomes "Text", the tag must be sent for "Text", as "Body" no
  // longer names it.
  if (is_new) {
    const json::Value* name = made->find("name");
    style = name && name->is_string() ? *name->as_string() : std::string();
  } else {
    const json::Value* rename = params.find("rename");
    style = rename ? *rename->as_string() : *params["name"].as_string();
  }
  std::string tag = json_field_text(dialog.fields, "x.tag");
  // "[Automatic]" is only the list's word for having no tag. The command gets an empty string, and
  // show_export_page turns an empty tag back into "[Automatic]".
  if (tag == "[Automatic]") tag.clear();
  CommandOutcome tagged = run_command_from_gui(
      state, "style.exportTag",
      json::Value::object({{"style", style}, {"tag", tag}, {"class", json_field_text(dialog.fields, "x.class")}}));
  // The create or edit has already succeeded and is not undone here; the tag's error goes to the
  // caller without reopening the dialog through reopen_on_general.
  if (!tagged) return fail(tagged.error());
  return made;
}

CommandOutcome commit_character_style_options(AppState& state, DialogState dialog) {
  const doc::Document* document = active_document(state);
  if (!document) return fail(std::string("no document open"));
  const bool is_new = get_json_field_as_bool(dialog.fields, "new");
  // The params function only reads `dialog`, so its fields are still whole when a failure hands
  // them to reopen_on_general.
  CommandOutcome made = run_command_from_gui(state, is_new ? "style.character.create" : "style.character.edit",
                                             character_style_command_params(dialog, *document->styles));
  if (!made) return reopen_on_general(state, std::move(dialog), made.error());
  return made;
}

// Turns a typed number into the unsigned integer that is stored. With the drop cap lines' cap of
// 25, 40 becomes 25; the hyphenation counts pass no cap, so only saturating_count limits them.
json::Value whole_count_value(double entered, std::optional<std::uint64_t> cap) {
  std::uint64_t n = saturating_count(entered);
  if (cap) n = std::min(n, *cap);
  return json::Value(n);
}

// The field shows per cent but the attribute is a factor: 80 is stored as 0.8, and
// percent_spin_field multiplies by 100 to show it again. JSON has no infinity or NaN, hence
// finite_or_null.
json::Value percent_value(double entered) { return json::finite_or_null(entered / 100); }


// Pairs each stored value with its English label, in the order the list shows them. The values
// must be spelled as read_alignment returns them, or no entry is marked and the Alignment box has
// an empty face.
std::vector<AlignmentLabel> alignment_labels() {
  return {{"left", "Align left"},
          {"center", "Align center"},
          {"right", "Align right"},
          {"leftJustified", "Justify with last line aligned left"},
          {"centerJustified", "Justify with last line aligned center"},
          {"rightJustified", "Justify with last line aligned right"},
          {"fullyJustified", "Justify all lines"},
          {"towardsSpine", "Align towards spine"},
          {"awayFromSpine", "Align away from spine"}};
}

// A missing or unknown alignment reads as left. The result comes from the enum and not from
// `value`, which matters because callers pass a temporary and keep the view.
std::string_view read_alignment(const json::Value& value) {
  return doc::align_to_json_string(doc::deserialize_align_from_json(value).value_or(doc::Align::kLeft));
}

// Keeps the "Based On" links free of loops. If B is based on A and C on B, then while A is edited
// both B and C are refused, because A is in their chains. A new style can take any base, as no
// style builds on it yet.
bool is_based_on_candidate(bool is_new, std::string_view edited, const std::vector<doc::CharacterStyle>& styles,
                           const doc::CharacterStyle& candidate) {
  if (is_new) return true;
  if (candidate.name == edited) return false;
  for (const doc::CharacterStyle* s : doc::character_style_chain(styles, candidate.name))
    if (s->name == edited) return false;
  return true;
}

// Starts as "through 1 words". The count is an integer because edit_nested_count shows 1 for
// anything else, and "until" is an object because the "chars" kind carries its characters beside
// the kind.
json::Value new_nested_style(const std::vector<std::string>& character_styles) {
  return json::Value::object({{"style", second_style_or_empty(character_styles)},
                              {"through", true},
                              {"count", std::uint64_t{1}},
                              {"until", json::Value::object({{"kind", "words"}})}});
}

json::Value new_nested_line_style(const std::vector<std::string>& character_styles) {
  return json::Value::object({{"style", second_style_or_empty(character_styles)}, {"lines", std::uint64_t{1}}});
}

// The pattern is \d+, a run of digits, so a new row starts with one that compiles and is not drawn
// in red.
json::Value new_grep_style(const std::vector<std::string>& character_styles) {
  return json::Value::object({{"style", second_style_or_empty(character_styles)}, {"pattern", "\\d+"}});
}

// Writes the base's name, then " + " and a text for each setting. The caller passes as `effective`
// only what the style itself sets; resolved values would list inherited settings as if they were
// its own.
std::string character_style_summary(std::string_view language, std::string_view base_shown,
                                    const json::Value& effective, const json::Value& fields) {
  // The dialog's unsaved edits are laid over the stored settings, so the summary follows them
  // before OK. A map keeps the settings in key order, whatever order they were edited in.
  std::map<std::string, json::Value> members;
  if (const json::Object* o = effective.as_object())
    for (const json::Member& m : *o) members[m.key] = m.value;
  if (const json::Object* o = fields.as_object())
    for (const json::Member& m : *o) {
      if (!m.key.starts_with("c.") || m.key.size() < 3) continue;
      // Null marks an attribute unset in the dialog: with size stored and "c.size" null, size
      // drops out of the summary.
      if (m.value.is_null()) members.erase(m.key.substr(2));
      else members[m.key.substr(2)] = m.value;
    }
  json::Value attributes = json::Value::empty_object();
  for (auto& [key, value] : members) attributes.set(key, std::move(value));
  std::string out(base_shown);
  for (const std::string& text : style_setting_texts(
           attributes, [&](std::string_view key) { return attribute_display_name(language, key); },
           [&](const json::Value& value) {
             // A switch reads "on" or "off" in the interface's words; names
             // and figures as they are.
             if (value.is_bool()) return std::string(translate_ui_text(language, attribute_value_text(value)));
             return attribute_value_text(value);
           }))
    out += " + " + text;
  return out;
}

std::vector<DialogKind> style_options_dialog_kinds() {
  std::vector<DialogKind> kinds;
  for (bool paragraph : {true, false}) {
    DialogKind kind = make_dialog_kind(paragraph ? "paragraphStyleOptions" : "characterStyleOptions",
                                       paragraph ? "Paragraph Style Options" : "Character Style Options",
                                       paragraph ? commit_paragraph_style_options : commit_character_style_options,
                                       paragraph ? show_paragraph_style_options_body : show_character_style_options_body);
    kind.defaults = json::Value::object({{"section", "general"}});
    // These two fields say which style the dialog is for: open_style_options_dialog gives "name"
    // and open_new_style_options_dialog gives "new".
    kind.opened_on = {"name", "new"};
    kind.opened_on_what = "the style `name` names, or a new style with `new`";
    // What the General page shows that the dialog holds only once a person
    // picks or types it (the base, the name typed, the colour edited, the
    // export tag): a request sets each as the page does.
    kind.read_when_given = json::Value::object({{"name", ""}, {"new", false}, {"rename", ""}, {"basedOn", ""},
                                                {"colorTarget", "fill"}});
    if (paragraph) {
      // Must be the same word that show_export_page stores and commit_paragraph_style_options
      // turns into an empty tag.
      kind.read_when_given.set("x.tag", "[Automatic]");
      kind.read_when_given.set("x.class", "");
    }
    kind.read_prefixes = paragraph ? std::vector<std::string>{"p.", "c."} : std::vector<std::string>{"c."};
    // `paragraph` is captured by value because the function is kept in the kind and called after
    // this loop has ended.
    kind.sections = [paragraph](const json::Value&) {
      return paragraph ? paragraph_style_sections() : character_style_sections();
    };
    kinds.push_back(std::move(kind));
  }
  return kinds;
}

}  // namespace qw::desktop
