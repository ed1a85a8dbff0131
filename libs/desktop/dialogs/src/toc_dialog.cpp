/*
 * Keeps the Table of Contents dialog's state as JSON fields and converts it to and from typed
 * rows. Opening fills the fields from the active document. While the dialog is drawn, its body
 * reads the rows out, edits the copies and writes them back, and OK turns the fields into the
 * parameters of `toc.generate`. Each JSON row is read by `read_toc_row`, so the check on a given
 * `included` value and the reading of the rows agree on what a valid row is. A failed command
 * reopens the dialog with its error.
 */
#include "qw/desktop/dialogs/toc_dialog.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "dialog_bodies.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/text_enums.hpp"
#include "qw/engine/new_names.hpp"

namespace qw::desktop {

namespace {

// A member that must be a string when present; absent reads as empty.
std::optional<std::string> read_text_member(const json::Value& row, std::string_view key, std::string& out) {
  const json::Value* v = row.find(key);
  if (!v) return std::nullopt;
  if (!v->is_string()) return json::invalid_type(*v, "a string").message;
  out = *v->as_string();
  return std::nullopt;
}

// A level is a whole number from 0 to 255 written as an integer: 1.0 is
// refused as readily as 256 or -1.
std::optional<std::string> read_level(const json::Value& v, std::uint8_t& out) {
  if (!v.is_integer()) return json::invalid_type(v, "u8").message;
  const std::optional<std::uint64_t> n = v.get_u64();
  // No value here means an integer that does not fit an unsigned one, such as -1. It must be
  // tested before `*n` is read.
  if (!n || *n > 255) return json::invalid_value(v, "u8").message;
  out = static_cast<std::uint8_t>(*n);
  return std::nullopt;
}

// For the array form, where an element that is there must be a text. As with the other readers
// here, a returned text is the error and nullopt is success.
std::optional<std::string> read_text(const json::Value& v, std::string& out) {
  if (!v.is_string()) return json::invalid_type(v, "a string").message;
  out = *v.as_string();
  return std::nullopt;
}

}  // namespace

// A row is an object whose five keys may each be missing (empty texts,
// level 0) or an array of up to five values in the order style, level,
// entry style, page number, separator.
Result<TocRow, std::string> read_toc_row(const json::Value& value) {
  TocRow row;
  row.level = 0;
  if (const json::Array* items = value.as_array()) {
    // A shorter array is fine: ["Heading", 2] sets the style and level 2 and leaves the other
    // three texts empty. The limit also keeps `i` inside the five slots of `texts`.
    if (items->size() > 5) return fail(json::invalid_length(items->size(), "fewer elements in array").message);
    // The null slot marks position 1, the level, which goes to `read_level` instead of a text. The
    // order of the slots is the order of the array form.
    std::string* texts[] = {&row.style, nullptr, &row.entry_style, &row.page_number, &row.separator};
    for (std::size_t i = 0; i < items->size(); ++i) {
      const json::Value& v = (*items)[i];
      if (std::optional<std::string> bad = texts[i] ? read_text(v, *texts[i]) : read_level(v, row.level))
        return fail(std::move(*bad));
    }
    return row;
  }
  if (!value.is_object()) return fail(json::invalid_type(value, "struct TocRow").message);
  // The level is read before the texts, so a row with several bad members reports its level first.
  // Keys other than the five are ignored.
  if (const json::Value* level = value.find("level"))
    if (std::optional<std::string> bad = read_level(*level, row.level)) return fail(std::move(*bad));
  for (auto [key, out] : {std::pair<std::string_view, std::string*>{"style", &row.style},
                          {"entryStyle", &row.entry_style},
                          {"pageNumber", &row.page_number},
                          {"separator", &row.separator}})
    if (std::optional<std::string> bad = read_text_member(value, key, *out)) return fail(std::move(*bad));
  return row;
}

// Stops at the first row that does not read and counts from one: when only the second element is
// bad, the message names row 2.
std::optional<std::string> toc_rows_refusal(const json::Value& included) {
  const json::Array* rows = included.as_array();
  if (!rows) return std::nullopt;  // the field's type is held apart
  for (std::size_t i = 0; i < rows->size(); ++i)
    if (Result<TocRow, std::string> row = read_toc_row((*rows)[i]); !row)
      return fmt::format("`included` row {} does not read: {}", i + 1, row.error());
  return std::nullopt;
}

namespace {

void prefill_toc(AppState& state, DialogState& dialog) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot || !slot->document) return;
  fill_missing_fields(dialog, toc_dialog_fields(*slot->document));
}

CommandOutcome commit_toc(AppState& state, DialogState dialog) {
  std::optional<std::uint64_t> page = page_at_view_center(state);
  // The command gets the page one higher than the view reports it, so 0 is sent as 1. With no page
  // in view, `page` is left out of the parameters.
  if (page) *page += 1;
  // The parameters are built from `dialog` before it is moved into the reopened one below, which
  // keeps what the user entered.
  CommandOutcome r = run_command_from_gui(state, "toc.generate", build_toc_generate_params(dialog, page));
  if (r) return r;
  return reopen_with_error(state, std::move(dialog), r.error());
}

}  // namespace

// The object form that `read_toc_row` takes back, with all five keys written. The level is widened
// to an unsigned 64-bit integer, since `read_level` accepts integers only.
json::Value toc_row_to_json(const TocRow& row) {
  return json::Value::object({{"style", row.style},
                              {"level", static_cast<std::uint64_t>(row.level)},
                              {"entryStyle", row.entry_style},
                              {"pageNumber", row.page_number},
                              {"separator", row.separator}});
}

// Without a document there is no table to define: nothing opens.
void open_toc_generate_dialog(AppState& state) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot || !slot->document) return;
  open_dialog(state, "cmd:toc.generate", json::Value::empty_object());
}

// All or nothing: one unreadable row gives an empty list, not the rows before it. A missing
// `included`, or one that is no array, gives the same.
std::vector<TocRow> read_toc_rows(const json::Value& fields) {
  const json::Value* included = fields.is_object() ? fields.find("included") : nullptr;
  if (!included || !included->is_array()) return {};
  std::vector<TocRow> rows;
  for (const json::Value& v : *included->as_array()) {
    Result<TocRow, std::string> row = read_toc_row(v);
    if (!row) return {};
    rows.push_back(std::move(*row));
  }
  return rows;
}

// Accepts a number or a text holding one, and reads everything else as 0. The index is not held
// against the number of rows, so a caller must compare the two before using it.
std::uint64_t read_toc_selected(const json::Value& fields) {
  const json::Value* v = fields.is_object() ? fields.find("selected") : nullptr;
  if (!v || !(v->is_number() || v->is_string())) return 0;
  std::optional<double> n = json_field_number(fields, "selected");
  return n ? saturating_count(*n) : 0;
}

std::vector<TocRow> toc_rows_from_entries(const doc::Toc& toc) {
  std::vector<TocRow> rows;
  for (const doc::TocEntry& e : toc.entries) {
    TocRow row;
    row.style = e.style;
    row.level = e.level;
    row.entry_style = e.entry_style.value_or("");
    // Page numbers turned off for the whole table override each entry's own position, so all its
    // rows show "none".
    row.page_number = toc.page_numbers ? std::string(doc::enum_name(e.page_number)) : "none";
    // The separator is edited in its escaped form, and `toc_entries_from_rows` reverses this. An
    // entry without one starts as "^t".
    row.separator = e.separator ? escape_caret_codes(*e.separator) : "^t";
    rows.push_back(std::move(row));
  }
  return rows;
}

// An empty entry style or page number is left out instead of being sent as an empty text. The
// separator is sent even when empty, so a user can clear it.
json::Value toc_entries_from_rows(const std::vector<TocRow>& rows) {
  json::Array entries;
  for (const TocRow& row : rows) {
    json::Value e = json::Value::object({{"style", row.style},
                                         {"level", static_cast<std::uint64_t>(row.level)},
                                         {"separator", unescape_caret_codes(row.separator)}});
    if (!row.entry_style.empty()) e.set("entryStyle", row.entry_style);
    if (!row.page_number.empty()) e.set("pageNumber", row.page_number);
    entries.push_back(std::move(e));
  }
  return json::Value(std::move(entries));
}

json::Value toc_dialog_fields(const doc::Document& document) {
  json::Array styles;
  // The names include styles the table already uses; the dialog body filters those out when it
  // draws the other list.
  for (const auto& style : document.styles->paragraph) styles.push_back(style.name);
  // A table whose story was deleted is no table to replace.
  const doc::Toc* toc = document.toc && doc::story_by_id(document, StoryId(document.toc->story)) ? &*document.toc : nullptr;
  json::Array included;
  if (toc)
    for (const TocRow& row : toc_rows_from_entries(*toc)) included.push_back(toc_row_to_json(row));
  // `hasToc` and `replace` start out equal but differ in use: `hasToc` enables the checkbox, while
  // `replace` holds the user's choice and is what the command receives.
  return json::Value::object({{"title", toc ? toc->title : engine::new_name_words(document, "Contents")},
                              {"titleStyle", toc ? toc->title_style.value_or("") : std::string()},
                              {"included", json::Value(std::move(included))},
                              {"selected", std::uint64_t{0}},
                              {"styles", json::Value(std::move(styles))},
                              {"hasToc", toc != nullptr},
                              {"replace", toc != nullptr}});
}

// Moves the style named by `other` into the rows and selects it. Nothing changes, and the result
// is false, when the name is not among `styles` or already has a row.
bool toc_add_row(std::vector<TocRow>& rows, std::uint64_t& selected, std::string& other,
                 const std::vector<std::string>& styles) {
  const bool listed = std::find(styles.begin(), styles.end(), other) != styles.end();
  const bool included = std::any_of(rows.begin(), rows.end(), [&](const TocRow& r) { return r.style == other; });
  if (!listed || included) return false;
  TocRow row;
  row.style = other;
  // A new row goes one level deeper than the count of rows, up to 9: after two rows it gets level
  // 3, after twelve it gets 9.
  row.level = static_cast<std::uint8_t>(std::min<std::size_t>(rows.size() + 1, 9));
  row.page_number = "after";
  row.separator = "^t";
  rows.push_back(std::move(row));
  selected = rows.size() - 1;
  other.clear();
  return true;
}

bool toc_remove_row(std::vector<TocRow>& rows, std::uint64_t& selected, std::string& other) {
  if (selected >= rows.size()) return false;
  // The name is copied before the erase, which shifts or destroys the row it is in. Held in
  // `other`, it lets Add bring the style back, as a new last row with default settings.
  other = rows[selected].style;
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(selected));
  // The selection keeps its index and so lands on the next row. Removing the last of three rows
  // moves it from 2 to 1. The empty case comes first because `rows.size() - 1` would wrap around.
  selected = rows.empty() ? 0 : std::min<std::uint64_t>(selected, rows.size() - 1);
  return true;
}

// Rows may hold levels from 0 to 255, so the number is clamped: 0 gives "TOC Level 1" and 12 gives
// "TOC Level 9".
std::string toc_level_placeholder(std::uint8_t level) {
  return "TOC Level " + std::to_string(std::clamp<int>(level, 1, 9));
}

// An empty or unknown value also shows as "After Entry".
std::string_view toc_page_number_label(std::string_view value) {
  if (value == "before") return "Before Entry";
  if (value == "none") return "No Page Number";
  return "After Entry";
}

// Rows that do not read yield an empty `entries`. `page` is passed on as given, since `commit_toc`
// has already added the one.
json::Value build_toc_generate_params(const DialogState& dialog, std::optional<std::uint64_t> page) {
  const json::Value& fields = dialog.fields;
  json::Value params = json::Value::object({{"title", get_json_field_as_string(dialog, "title")},
                                            {"entries", toc_entries_from_rows(read_toc_rows(fields))},
                                            {"replace", get_json_field_as_bool(fields, "replace")}});
  if (std::string style = get_json_field_as_string(dialog, "titleStyle"); !style.empty())
    params.set("titleStyle", std::move(style));
  if (page) params.set("page", *page);
  return params;
}

DialogKind toc_dialog_kind() {
  DialogKind kind = make_dialog_kind("cmd:toc.generate", "Table of Contents", commit_toc, show_toc_dialog_body, prefill_toc);
  // The style picked in Other Styles, held once the list is drawn.
  kind.read_when_given = json::Value::object({{"other", ""}});
  // Only `included` is checked here; for other keys this reports no refusal.
  kind.field_refusal = [](std::string_view key, const json::Value& value) -> std::optional<std::string> {
    return key == "included" ? toc_rows_refusal(value) : std::nullopt;
  };
  return kind;
}

}  // namespace qw::desktop
