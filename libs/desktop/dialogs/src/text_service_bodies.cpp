// The bodies of the text service dialogs: User Dictionary, Find/Change in
// its text, GREP and object modes, and Find/Replace Font.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <functional>

#include <fmt/format.h>

#include "dialog_bodies.hpp"
#include "dialog_sections.hpp"
#include "find_change_scope.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/text_service_dialogs.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/engine/execute.hpp"
#include "qw/desktop/widgets/font_family_picker.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/widget_kinds.hpp"

namespace qw::desktop {

namespace {

void set_status(DialogFrame& frame, std::string text) { frame.dialog.fields.set("status", std::move(text)); }

// A list's scroll area is as tall as its rows, at most 180 points (then it
// scrolls); an empty list takes a point, as a zero height would fill the body.
float list_height(std::size_t rows, float row_height) {
  // With rows 20 points high, 5 rows take 100 points, 12 would need 240 and are held to 180, and
  // none gives 1.
  return std::clamp(static_cast<float>(rows) * row_height, 1.0f, 180.0f);
}

// "Text", "GREP" and "Object"; leaving or entering the object page ends a
// search in progress.
void show_find_mode_buttons(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  // Both flags are read before any tab is drawn, so all three tabs are highlighted from the same
  // state even when one of them is clicked during this frame.
  const bool object = get_json_field_as_bool(fields, "objectMode");
  const bool grep = get_json_field_as_bool(fields, "grep");
  // The search is dropped only when set_dialog_field returns true, so clicking the tab that is
  // already open does not lose the place.
  auto to_mode = [&](bool object_mode) {
    if (set_dialog_field(frame.dialog, "objectMode", object_mode)) frame.state.engine.find_state.reset();
  };
  const std::array<std::function<void()>, 3> modes = {
      [&] {
        if (dialog_selectable(frame, "dialog_mode_text", tr(frame, "Text"), !object && !grep)) {
          to_mode(false);
          fields.set("grep", false);
        }
      },
      [&] {
        if (dialog_selectable(frame, "dialog_mode_grep", tr(frame, "GREP"), !object && grep)) {
          to_mode(false);
          fields.set("grep", true);
        }
      },
      [&] {
        // Leaves "grep" as it was. Object mode outranks it in the highlighting, and either of the
        // other tabs writes it afresh.
        if (dialog_selectable(frame, "dialog_mode_object", tr(frame, "Object"), object)) to_mode(true);
      }};
  // The modes switch the page of fields below them: tabs of one list.
  uikit::begin_access_group(frame.window.widget_store(), "fc_modes", uikit::kind::tab_list());
  // The tabs must be drawn between the begin and end calls to belong to the tab list.
  dialog_line(frame, "fc_modes", modes);
  uikit::end_access_group(frame.window.widget_store());
}

// The entries of a fill list: the placeholder (no fill asked for), then
// the document's swatches; a pick is stored under `key`.
void show_fill_choices(DialogFrame& frame, std::string_view placeholder, std::string_view key,
                       const std::vector<std::string>& swatches) {
  // The empty string stands for the placeholder, so no separate flag is stored for "no fill".
  const std::string current = json_field_text(frame.dialog.fields, key);
  if (dialog_selectable(frame, "dialog_" + std::string(key) + "_none", tr(frame, placeholder), current.empty(), true))
    frame.dialog.fields.set(std::string(key), "");
  // Widget names use the position instead of the swatch name, so they stay distinct whatever the
  // swatches are called. The stored value is still the name.
  for (std::size_t i = 0; i < swatches.size(); ++i)
    if (dialog_selectable(frame, "dialog_" + std::string(key) + "_" + std::to_string(i), swatches[i],
                          swatches[i] == current, true))
      frame.dialog.fields.set(std::string(key), swatches[i]);
}

// The closed combo shows the stored name as it is, even when the document no longer has such a
// swatch.
void fill_combo(DialogFrame& frame, std::string_view key, const uikit::AccessibleName& heard,
                std::string_view placeholder, const std::vector<std::string>& swatches) {
  const std::string current = json_field_text(frame.dialog.fields, key);
  ImGui::SetNextItemWidth(180);
  // ImGui does not display what follows "##" but uses it as the widget's id, so the label comes
  // from the grid cell alone.
  const std::string id = "##" + std::string(key);
  const bool open = begin_face_combo(frame, {.name = "dialog_" + std::string(key)}, heard, id,
                                    current.empty() ? tr(frame, placeholder) : std::string_view(current));
  // ImGui wants EndCombo only after a combo that opened, hence the early return.
  if (!open) return;
  show_fill_choices(frame, placeholder, key, swatches);
  ImGui::EndCombo();
}

// "(any)", then the kinds of object, each stored by its name.
void show_object_kind_choices(DialogFrame& frame) {
  // The first entry stores an empty string, which the object search leaves out of its criteria;
  // "any" appears only in the widget's name.
  const std::string kind = json_field_text(frame.dialog.fields, "objKind");
  for (std::string_view value : {"", "text", "graphic", "shape", "line", "group"})
    if (dialog_selectable(frame, "dialog_objKind_" + std::string(value.empty() ? "any" : value),
                          tr(frame, value.empty() ? "(any)" : value), kind == value, true))
      frame.dialog.fields.set("objKind", std::string(value));
}

// Each scope by its name in the list, the stored value apart.
constexpr std::pair<std::string_view, std::string_view> kScopes[] = {
    {"document", "Document"}, {"story", "Story"}, {"selection", "Selection"}};

// The scopes; choosing another one ends a search in progress.
void show_search_scope_choices(DialogFrame& frame) {
  // Selection is judged by the stored value, not the label: "story" is stored while "Story" is
  // shown, so translating the label does not affect the search.
  const std::string scope = json_field_text(frame.dialog.fields, "scope");
  for (const auto& [value, label] : kScopes)
    if (dialog_selectable(frame, "dialog_scope_" + std::string(value), tr(frame, label), scope == value, true))
      if (set_dialog_field(frame.dialog, "scope", std::string(value))) frame.state.engine.find_state.reset();
}

void show_find_object_section(DialogFrame& frame) {
  // Hidden swatches are left out. With no document the list is empty and both fill combos offer
  // just their placeholder.
  std::vector<std::string> swatches;
  if (const engine::DocumentSlot* slot = active_document_slot(frame.state); slot && slot->document)
    for (const color::Swatch& s : slot->document->swatches)
      if (!s.hidden) swatches.push_back(s.name);
  // Returning here skips end_dialog_grid, which is called only for a grid that began.
  if (!begin_dialog_grid(frame, "fco", 2)) return;
  dialog_grid_row();
  // The first fill is a search criterion and the second the replacement, which is read only when
  // "Change All" is pressed.
  fill_combo(frame, "objFill", dialog_label_cell(frame, "Find fill:"), "(any)", swatches);
  dialog_grid_row();
  fill_combo(frame, "objChangeFill", dialog_label_cell(frame, "Change fill to:"), "(unchanged)", swatches);
  dialog_grid_row();
  const uikit::AccessibleName kind_heard = dialog_label_cell(frame, "Kind:");
  const std::string kind = json_field_text(frame.dialog.fields, "objKind");
  const bool open = begin_face_combo(frame, {.name = "dialog_objKind"}, kind_heard, "##objKind",
                                    kind.empty() ? tr(frame, "(any)") : std::string_view(kind));
  if (open) {
    show_object_kind_choices(frame);
    ImGui::EndCombo();
  }
  end_dialog_grid();
}

void show_find_text_section(DialogFrame& frame) {
  if (!begin_dialog_grid(frame, "fc", 2)) return;
  dialog_grid_row();
  edit_json_text_field(frame, "find", dialog_label_cell(frame, "Find what:"), 260);
  dialog_grid_row();
  edit_json_text_field(frame, "change", dialog_label_cell(frame, "Change to:"), 260);
  dialog_grid_row();
  const uikit::AccessibleName scope_heard = dialog_label_cell(frame, "Search:");
  const std::string scope = json_field_text(frame.dialog.fields, "scope");
  // Falls back to the stored text when it matches none of the known scopes; otherwise the loop
  // swaps in the label, so "document" shows as "Document".
  std::string face = tr(frame, scope);
  for (const auto& [value, label] : kScopes)
    if (value == scope) face = tr(frame, label);
  const bool open = begin_face_combo(frame, {.name = "dialog_scope"}, scope_heard, "##fcscope", face);
  if (open) {
    show_search_scope_choices(frame);
    ImGui::EndCombo();
  }
  end_dialog_grid();
}

// "Find Next", "Change All" and "Count", each leaving its outcome in
// "status".
void show_find_text_actions(DialogFrame& frame) {
  // Built from the fields on each frame, so a button press acts on what is entered now. The
  // buttons capture these locals by reference, so they must run before this function returns.
  const json::Value query = build_find_change_query(frame.dialog);
  // Finding takes no replacement text.
  json::Value search = query;
  // Erased from the copy only, because "Change All" below still needs the replacement in the full
  // query.
  search.as_object()->erase("change");
  const std::array<std::function<void()>, 3> buttons = {
      [&] {
        if (dialog_button(frame, "dialog_find_next", "Find Next")) {
          CommandOutcome r = run_command_from_gui(frame.state, "find.next", search);
          // Three outcomes are told apart: an error shows its message, a null result means the
          // search ran and matched nothing, and anything else is a match.
          set_status(frame, !r ? r.error() : tr(frame, r->is_null() ? "No matches" : "Found"));
        }
      },
      [&] {
        if (dialog_button(frame, "dialog_change_all", "Change All")) {
          CommandOutcome r = run_command_from_gui(frame.state, "find.change", query);
          // On success the status comes from the command's result; on failure the error text takes
          // its place.
          set_status(frame, r ? change_all_status(frame.state.ui.language, *r) : r.error());
        }
      },
      [&] {
        if (dialog_button(frame, "dialog_count", "Count")) {
          CommandOutcome r = run_command_from_gui(frame.state, "find.find", search);
          set_status(frame, r ? count_status(frame.state.ui.language, *r) : r.error());
        }
      }};
  dialog_line(frame, "fc_actions", buttons);
}

// "Find All" and "Change All" over the objects the criteria match.
void show_find_object_actions(DialogFrame& frame) {
  // A field left at "(any)" is empty and adds no key, so with both untouched the criteria are an
  // empty object.
  json::Value criteria = json::Value::empty_object();
  for (auto [field, key] : {std::pair{"objFill", "fill"}, {"objKind", "kind"}})
    if (std::string text = json_field_text(frame.dialog.fields, field); !text.empty()) criteria.set(key, text);
  const std::array<std::function<void()>, 2> buttons = {
      [&] {
        if (dialog_button(frame, "dialog_find_all", "Find All")) {
          CommandOutcome r = run_command_from_gui(frame.state, "find.objects", criteria);
          // Points into the command's result, so the ids have to be counted while that result is
          // still alive.
          const json::Array* ids = r && r->is_object() ? (*r)["ids"].as_array() : nullptr;
          set_status(frame, fill_placeholder(tr(frame, "{} found"), "", std::to_string(ids ? ids->size() : 0)));
        }
      },
      [&] {
        if (!dialog_button(frame, "dialog_change_objects", "Change All")) return;
        const std::string fill = json_field_text(frame.dialog.fields, "objChangeFill");
        // With "(unchanged)" chosen there is nothing to apply, so no command runs and the previous
        // status stays.
        if (fill.empty()) return;
        json::Value params = criteria;
        // Nests the new fill under "change", apart from the fill searched for: finding "Red" and
        // changing to "Blue" sends {"fill": "Red", "change": {"fill": "Blue"}}.
        params.set("change", json::Value::object({{"fill", fill}}));
        CommandOutcome r = run_command_from_gui(frame.state, "find.changeObjects", params);
        const std::uint64_t changed = r && r->is_object() ? (*r)["changed"].get_u64().value_or(0) : 0;
        set_status(frame, fill_placeholder(tr(frame, "{} changed"), "", std::to_string(changed)));
      }};
  dialog_line(frame, "fc_object_actions", buttons);
}

// "Case sensitive" and "Whole word", side by side.
void show_find_text_options(DialogFrame& frame) {
  const std::array<std::function<void()>, 2> options = {
      [&] { edit_json_bool_checkbox(frame, "caseSensitive", tr(frame, "Case sensitive")); },
      [&] { edit_json_bool_checkbox(frame, "wholeWord", tr(frame, "Whole word")); }};
  dialog_line(frame, "fc_options", options);
}

}  // namespace

// Prints the "count" member as JSON text, so {"count": 3} puts 3 in the placeholder; a result
// without that member prints null.
std::string change_all_status(std::string_view language, const json::Value& result) {
  const json::Value* count = result.is_object() ? result.find("count") : nullptr;
  return fill_placeholder(std::string(translate_ui_text(language, "{} replacement(s) made")), "",
                          json::to_compact(count ? *count : json::Value()).value_or("null"));
}

// The number is the length of the returned array, so five matches give 5, and a result that is not
// an array counts as 0.
std::string count_status(std::string_view language, const json::Value& result) {
  return fill_placeholder(std::string(translate_ui_text(language, "{} match(es)")), "",
                          std::to_string(result.is_array() ? result.size() : 0));
}

void show_find_change_body(DialogFrame& frame) {
  show_find_mode_buttons(frame);
  ImGui::Dummy(ImVec2(0, 6));
  // Read after the tabs are drawn, so a click on a tab already switches the page in the same
  // frame.
  const bool object = get_json_field_as_bool(frame.dialog.fields, "objectMode");
  // The object page has its own fields and actions and returns before the text ones, so the two
  // sets are never drawn together.
  if (object) {
    show_find_object_section(frame);
    ImGui::Dummy(ImVec2(0, 6));
    show_find_object_actions(frame);
    return;
  }
  show_find_text_section(frame);
  show_find_text_options(frame);
  ImGui::Dummy(ImVec2(0, 6));
  show_find_text_actions(frame);
}

namespace {

// The word to add, typed with ~ at its breaks, and "Add"; the field is
// heard by the note above it, which says how to type it.
void show_hyphenation_add_row(DialogFrame& frame, std::string_view note) {
  const std::array<std::function<void()>, 2> adding = {
      [&] { edit_json_text_field(frame, "word", uikit::AccessibleName(note), 200); },
      [&] {
        if (!dialog_button(frame, "dialog_add_word", "Add")) return;
        const std::string typed = json_field_text(frame.dialog.fields, "word");
        // Surrounding spaces are dropped before the emptiness test, so an entry of spaces alone
        // adds nothing and raises no error.
        const std::string word(utf8::trim_white_space(typed));
        if (word.empty()) return;
        CommandOutcome r = run_command_from_gui(frame.state, "hyphenation.addException", json::Value::object({{"word", word}}));
        // The field is cleared only on success, ready for the next word; a rejected word stays
        // there to be corrected while the error goes to the state.
        if (r) frame.dialog.fields.set("word", "");
        else frame.state.last_command_error = "User Dictionary: " + r.error();
      }};
  dialog_line(frame, "ud_add", adding);
}

// One exception and its "Remove".
void show_hyphenation_exception_row(DialogFrame& frame, std::size_t i, const std::string& word) {
  const std::array<std::function<void()>, 2> row = {
      [&] {
        // Lowers the plain text by the frame padding so that it lines up with the framed button
        // beside it.
        ImGui::AlignTextToFramePadding();
        dialog_text(frame, word);
      },
      [&] {
        // Removing an exception that is gone already leaves nothing to say.
        if (dialog_button(frame, "dialog_remove_" + std::to_string(i), "Remove"))
          (void)run_command_from_gui(frame.state, "hyphenation.removeException", json::Value::object({{"word", word}}));
      }};
  // The index keeps each row's line and button names distinct even if two entries had the same
  // text.
  dialog_line(frame, "ud_word_" + std::to_string(i), row);
}

// The document's exceptions in a list as tall as its rows, at most 180.
void show_hyphenation_exception_rows(DialogFrame& frame, const json::Array* words) {
  // A null list is laid out as zero rows. EndChild below runs in either case, as ImGui requires it
  // after every BeginChild.
  ImGui::BeginChild("ud_list", ImVec2(0, list_height(words ? words->size() : 0, ImGui::GetFrameHeightWithSpacing())));
  if (words)
    for (std::size_t i = 0; i < words->size(); ++i) {
      // An entry that is not a string still gets a row, with empty text, so the row numbers keep
      // matching the positions in the list.
      const std::string* text = (*words)[i].as_string();
      show_hyphenation_exception_row(frame, i, text ? *text : std::string());
    }
  ImGui::EndChild();
}

// A row for each font the document uses, a missing one flagged in red; a
// click picks it as the font to replace.
void show_find_font_rows(DialogFrame& frame, const json::Value& fonts) {
  json::Value& fields = frame.dialog.fields;
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const json::Value& f = fonts[i];
    // A family or style that is absent or not a string becomes empty text, so an odd entry still
    // gets its row.
    const std::string family = f.is_object() && f["family"].is_string() ? *f["family"].as_string() : std::string();
    const std::string style = f.is_object() && f["style"].is_string() ? *f["style"].as_string() : std::string();
    // Worked out once per row so that the colour push and its pop further down take the same
    // branch; ImGui's style stack has to balance.
    const bool flagged = font_is_missing(f);
    if (flagged) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(229, 75, 75, 255));
    // Family and style must both match, as one family can be listed in several styles.
    const bool selected = json_field_text(fields, "family") == family && json_field_text(fields, "style") == style;
    // The warning sign marks a missing font in the text itself, so the red colour is not the only
    // cue.
    const std::string label = (flagged ? "\u26a0 " : "") + family + " " + style;
    if (dialog_selectable(frame, "dialog_font_" + std::to_string(i), label, selected, true)) {
      fields.set("family", family);
      fields.set("style", style);
    }
    if (flagged) ImGui::PopStyleColor();
  }
}

}  // namespace

void show_hyphenation_exceptions_dialog_body(DialogFrame& frame) {
  dialog_heading(frame, "Hyphenation Exceptions");
  const std::string note =
      tr(frame, "Type a word with ~ at each allowed break (ex~am~ple); without ~ the word is never hyphenated.");
  dialog_note(frame, note);
  show_hyphenation_add_row(frame, note);
  // Listed afresh each time the body is drawn and after the add row, so a word just added can
  // appear at once. A word removed from the rows below disappears at the next drawing.
  engine::CommandResult listed = engine::execute_command(frame.state.engine, "hyphenation.list", json::Value::empty_object());
  // The rows borrow the array inside this local result, so removing a word while they are drawn
  // does not change the array being walked. A failed listing draws an empty list.
  show_hyphenation_exception_rows(frame, listed && listed->is_array() ? listed->as_array() : nullptr);
}

// Adds rows to a two-column grid that the caller must already have begun and will end.
void show_font_replacement_section(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  // A copy taken before the picker runs, so after a new family is picked the style list follows it
  // from the next frame.
  const std::string family = json_field_text(fields, "toFamily");
  dialog_grid_row();
  dialog_label_cell(frame, "Font Family:");
  if (std::optional<std::string> picked = font_family_picker_combo(frame.state, frame.window, "dialog_toFamily", family, 170))
    fields.set("toFamily", *picked);
  // The style is kept when the family changes: one the new family lacks
  // shows as it is stored.
  std::vector<DialogChoice> styles;
  // The stored value and the text shown are the same, so style names are not translated.
  for (std::string& s : font_family_styles(frame.state, family)) styles.push_back({s, s});
  dialog_grid_row();
  edit_json_choice_combo(frame, "toStyle", dialog_label_cell(frame, "Font Style:"), styles);
}

void show_find_font_dialog_body(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  // The fonts are listed once per dialog and kept in its fields. A failure is stored as null, so
  // the command is not run again on every frame.
  if (!fields.find("_fonts")) {
    engine::CommandResult listed = engine::execute_command(frame.state.engine, "font.list", json::Value::empty_object());
    fields.set("_fonts", listed ? *listed : json::Value());
  }
  // Anything but an array is replaced by an empty one, which the loop below depends on when it
  // dereferences as_array.
  const json::Value fonts = fields["_fonts"].is_array() ? fields["_fonts"] : json::Value::empty_array();
  std::size_t missing = 0;
  // Each test adds 0 or 1, so a font lacking both its family and its style counts once.
  for (const json::Value& f : *fonts.as_array()) missing += font_is_missing(f);
  // Filled in two passes, the inner one for {count} and the outer for {missing}: four fonts with
  // one missing give 4 and 1.
  const std::string summary =
      fill_placeholder(fill_placeholder(tr(frame, "Fonts in Document: {count}    Missing: {missing}"), "count",
                                        std::to_string(fonts.size())),
                       "missing", std::to_string(missing));
  dialog_text(frame, summary);
  // Measured in text lines, not framed rows as in the exceptions list, because these rows hold
  // only selectable text.
  ImGui::BeginChild("ff_list", ImVec2(0, list_height(fonts.size(), ImGui::GetTextLineHeightWithSpacing())));
  uikit::describe_window(frame.window.widget_store(), uikit::kind::list(), tr(frame, "Fonts in Document"));
  show_find_font_rows(frame, fonts);
  ImGui::EndChild();
  ImGui::Dummy(ImVec2(0, 8));
  dialog_heading(frame, "Replace With");
  if (begin_dialog_grid(frame, "ff_to", 2)) {
    show_font_replacement_section(frame);
    end_dialog_grid();
  }
  dialog_note(frame, tr(frame, "OK changes all: text and paragraph/character styles."));
}

// Either flag is enough, but it must be the JSON value true; an absent flag or an entry that is
// not an object counts as present. The summary count and the red rows both use this test, so they
// agree.
bool font_is_missing(const json::Value& font) {
  if (!font.is_object()) return false;
  return font["missing"] == json::Value(true) || font["styleMissing"] == json::Value(true);
}

}  // namespace qw::desktop
