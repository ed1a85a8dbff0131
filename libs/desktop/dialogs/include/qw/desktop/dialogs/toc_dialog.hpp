#pragma once
// The Table of Contents dialog ("cmd:toc.generate"): the paragraph styles
// the table collects, each with its level, entry style, page-number
// position and separator, the title and its style, and whether to
// regenerate the table already in the document. It opens filled from the
// document's table of contents, so reopening shows what was generated last.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/doc/document.hpp"

namespace qw::desktop {

// One included style of the table, as the dialog keeps it.
struct TocRow {
  std::string style;
  std::uint8_t level = 1;
  std::string entry_style;   // empty: the engine's "TOC Level <level>"
  std::string page_number;   // "after", "before" or "none"
  std::string separator;     // in caret form ("^t" a tab)
  bool operator==(const TocRow&) const = default;
};

// {"style", "level", "entryStyle", "pageNumber", "separator"}.
json::Value toc_row_to_json(const TocRow& row);
// One row from its object (keys may be missing) or its array of up to five
// values in order; anything else fails with the reader's words ("invalid
// type: string \"A\", expected struct TocRow").
Result<TocRow, std::string> read_toc_row(const json::Value& value);
// Why rows given for "included" from outside do not read: the first row
// that does not, by its place and the reader's words; none when all read.
std::optional<std::string> toc_rows_refusal(const json::Value& included);
// The field "included" as rows; a missing field or any malformed row (a
// level that is no whole number up to 255, a member of another type)
// gives no rows at all.
std::vector<TocRow> read_toc_rows(const json::Value& fields);

// Opens the Table of Contents dialog, filled from the document's table
// when it has one, replacing any open dialog.
void open_toc_generate_dialog(AppState& state);
// The field "selected": a number or a decimal text, the fraction dropped,
// negative and unreadable values 0, past the range its largest value.
std::uint64_t read_toc_selected(const json::Value& fields);

// The rows of a document's table of contents, one per entry: a missing
// entry style empty, every position "none" when the table has page numbers
// off, the separator in caret form ("^t" when there is none).
std::vector<TocRow> toc_rows_from_entries(const doc::Toc& toc);
// "toc.generate"'s entries: the separator with its caret codes replaced,
// "entryStyle" and "pageNumber" only when not empty.
json::Value toc_entries_from_rows(const std::vector<TocRow>& rows);

// The fields the dialog opens with for a document: its paragraph styles,
// and, when its table of contents still has its story, that table's
// title, title style and rows with "hasToc" and "replace" true.
json::Value toc_dialog_fields(const doc::Document& document);

// The lists' buttons, on the body's copies. "« Add" appends `other` when
// it is a document style no row holds (level: rows before it + 1, at most
// 9) and selects it; "Remove »" takes out the selected row, puts its style
// into `other` and keeps the selection on the rows left. Each is true when
// it changed anything.
bool toc_add_row(std::vector<TocRow>& rows, std::uint64_t& selected, std::string& other,
                 const std::vector<std::string>& styles);
bool toc_remove_row(std::vector<TocRow>& rows, std::uint64_t& selected, std::string& other);

// What the entry style box shows when empty: "TOC Level " and the level
// held to 1 … 9.
std::string toc_level_placeholder(std::uint8_t level);
// The page-number box's label for a position ("After Entry" for any
// value it does not know).
std::string_view toc_page_number_label(std::string_view value);

// "toc.generate"'s parameters; `page` is the 1-based page under the
// view's centre, sent when there is one.
json::Value build_toc_generate_params(const DialogState& dialog, std::optional<std::uint64_t> page);

DialogKind toc_dialog_kind();

}  // namespace qw::desktop
