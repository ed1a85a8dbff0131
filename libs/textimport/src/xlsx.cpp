// Spreadsheets: the first worksheet placed as one table, and a worksheet
// read as the header and rows of a data-merge source.
#include "xlsx.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <map>

#include "qw/doc/record_ranges.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/base/utf8.hpp"
#include "text_util.hpp"

namespace qw::textimport {

namespace {

// The most bytes taken from one package entry, 64 MiB, passed to each entry read below.
constexpr std::size_t kEntryLimit = 67108864;
constexpr std::uint64_t kMaxColumns = 1000;
// A placed sheet is cut to 100,000 cells, within what a table holds.
constexpr std::uint64_t kMaxCells = 100000;
// Stops the build if the table limit ever drops below what import_xlsx may place.
static_assert(kMaxCells <= doc::kMaxTableCells);
// The data-merge reader refuses a sheet past these two limits, where import_xlsx cuts the sheet
// and warns.
constexpr std::uint64_t kMaxHeaderColumns = 200;
constexpr std::uint64_t kMaxDataRows = 100000;
constexpr std::string_view kDefaultSheet = "xl/worksheets/sheet1.xml";

TextImportError unreadable(std::string text) {
  return TextImportError{TextImportError::Kind::kUnreadable, std::move(text)};
}

// Targets in the workbook's relationships are relative to "xl/" or start at the package root.
// "worksheets/sheet2.xml" and "/xl/worksheets/sheet2.xml" both give "xl/worksheets/sheet2.xml",
// the form without a leading slash that entries are looked up by.
std::string sheet_path_from_target(std::string_view target) {
  while (!target.empty() && target.front() == '/') target.remove_prefix(1);
  return target.starts_with("xl/") ? std::string(target) : "xl/" + std::string(target);
}

std::optional<std::string> relationship_target(const XmlElement& rels, std::string_view id) {
  const XmlElement* r = find_relationship(rels, id);
  const std::string* target = r ? attribute(*r, "Target") : nullptr;
  if (!target) return std::nullopt;
  return *target;
}

Result<std::vector<std::string>, TextImportError> read_shared_strings(const ZipArchive& zip) {
  auto part = read_package_entry(zip, "xl/sharedStrings.xml", kEntryLimit);
  if (!part) return fail(unreadable(part.error().message));
  std::vector<std::string> out;
  // A workbook need not have shared strings, so an absent part gives an empty list and not an
  // error.
  if (!*part) return out;
  auto root = parse_xml(**part);
  if (!root) return fail(unreadable(root.error().message));
  // Cells refer to these strings by position, so an empty "si" must still take its place in the
  // list.
  for_each_child(*root, "si", [&](const XmlElement& si) { out.push_back(descendant_text(si)); });
  return out;
}

// Cells of the first "sheetData", positioned by "r" or by their place.
std::vector<SheetCell> collect_cells(const XmlElement& sheet, const std::vector<std::string>& shared,
                                     bool keep_empty, bool& any_cell) {
  std::vector<SheetCell> cells;
  any_cell = false;
  const XmlElement* data = child_element(sheet, "sheetData");
  if (!data) return cells;
  std::uint64_t row_index = 0;
  for_each_child(*data, "row", [&](const XmlElement& row) {
    std::uint64_t column_index = 0;
    for_each_child(row, "c", [&](const XmlElement& c) {
      any_cell = true;
      // The counted place is only the starting value. A reference that parse_cell_ref can read
      // replaces both row and column; one it refuses leaves the cell where it was counted.
      SheetCell cell{row_index, column_index, clean_file_text(xlsx_cell_text(c, shared))};
      if (const std::string* r = attribute(c, "r"))
        if (auto pos = parse_cell_ref(*r)) std::tie(cell.row, cell.column) = *pos;
      // import_xlsx drops empty cells, so that they do not widen the area it places.
      // read_xlsx_rows keeps them, because an empty header cell still holds a column.
      if (keep_empty || !cell.text.empty()) cells.push_back(std::move(cell));
      ++column_index;
    });
    ++row_index;
  });
  return cells;
}

}  // namespace

// Reads the letters as a number in base 26 with digits 1 to 26, then the row, and makes both
// zero-based. "AA10" gives 1 * 26 + 1 = 27, hence column 26 and row 9.
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_cell_ref(std::string_view text) {
  std::size_t k = 0;
  std::uint64_t column = 0;
  while (k < text.size() && ((text[k] >= 'A' && text[k] <= 'Z') || (text[k] >= 'a' && text[k] <= 'z'))) {
    // Setting bit 0x20 turns a capital into its small letter, so both cases count alike.
    const auto letter = static_cast<std::uint64_t>((text[k] | 0x20) - 'a' + 1);
    // Tests before multiplying whether the next step still fits in 64 bits, so a long run of
    // letters gives none and not a wrapped column.
    if (column > (UINT64_MAX - letter) / 26) return std::nullopt;
    column = column * 26 + letter;
    ++k;
  }
  auto row = parse_unsigned(text.substr(k));
  // Row 0 and a reference without letters are refused here, which also keeps the subtractions
  // below from wrapping.
  if (!row || *row < 1 || column < 1) return std::nullopt;
  return std::pair{*row - 1, column - 1};
}

std::string format_cell_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The bound keeps the conversion to a 64-bit integer in range. Larger whole numbers take the
  // digit path below.
  if (std::fabs(value) < 1e15 && value == std::trunc(value))
    return std::to_string(static_cast<std::int64_t>(value));
  // Ten decimals at most; a value too large to scale keeps its digits.
  const double scaled = value * 1e10;
  // Rounding drops the noise of binary fractions: 0.1 + 0.2 becomes 0.3. The scaled value can
  // overflow to infinity for huge numbers, and dividing that would lose the number.
  const double rounded = std::isfinite(scaled) ? std::round(scaled) / 1e10 : value;
  // The shortest digits that read back, written out without an exponent.
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::scientific);
  if (ec != std::errc()) return fmt::format("{}", rounded);
  const std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = sci.find('e');
  std::string digits;
  bool negative = false;
  for (char c : sci.substr(0, e)) {
    if (c == '-') negative = true;
    else if (c != '.') digits.push_back(c);
  }
  // stoi reads the exponent with its sign and leading zeros, as in "+15" or "-05".
  const int exponent = std::stoi(std::string(sci.substr(e + 1)));
  // The value is 0.digits × 10^(exponent + 1).
  const int point = exponent + 1;
  std::string out = negative ? "-" : "";
  // The point falls before the digits. 0.05 arrives as 5e-02, so the digits are "5" and point is
  // -1, which puts one zero after "0.".
  if (point <= 0) {
    out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    // The digits end before the point, so zeros fill the gap: 1e+15 has one digit and point 16,
    // and gets fifteen zeros.
    out += digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    // The point falls inside the digits: 12.5 arrives as 1.25e+01, and "125" is split after two.
    out += digits.substr(0, static_cast<std::size_t>(point)) + "." +
           digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

// Picks the text by the cell's type "t". Booleans, shared strings and inline strings have branches
// of their own; a cell of another type or none shows its value as a formatted number if it parses
// as one, and as written otherwise.
std::string xlsx_cell_text(const XmlElement& cell, const std::vector<std::string>& shared) {
  const std::string* type = attribute(cell, "t");
  const XmlElement* v = child_element(cell, "v");
  const std::string v_text = v ? descendant_text(*v) : std::string{};
  if (type && *type == "b") return trim_white(v_text) == "1" ? "TRUE" : "FALSE";
  if (type && *type == "s") {
    auto index = parse_unsigned(trim_white(v_text));
    // An index that is no number or lies past the list gives an empty cell, so a damaged reference
    // does not stop the import.
    if (index && *index < shared.size()) return shared[*index];
    return {};
  }
  if (type && *type == "inlineStr") {
    const XmlElement* is = child_element(cell, "is");
    return is ? descendant_text(*is) : std::string{};
  }
  auto number = parse_number(trim_white(v_text));
  if (!number) return v_text;
  return format_cell_number(*number);
}

// Finds the first sheet through the workbook and its relationships, reads its cells, and lays the
// area they cover into a grid that becomes the story's one table. Entries that fail to read end
// the import; sizes past the limits only cut it.
ImportResult import_xlsx(Bytes bytes) {
  auto zip = ZipArchive::open(bytes);
  if (!zip) return fail(unreadable(zip.error().message));

  // Stays in force when the workbook or its relationships are absent, cannot be parsed, or do not
  // lead to a target. An entry that exists but fails to read is still an error.
  std::string sheet_path(kDefaultSheet);
  auto workbook = read_package_entry(*zip, "xl/workbook.xml", kEntryLimit);
  if (!workbook) return fail(unreadable(workbook.error().message));
  if (*workbook) {
    auto rels = read_package_entry(*zip, "xl/_rels/workbook.xml.rels", kEntryLimit);
    if (!rels) return fail(unreadable(rels.error().message));
    if (*rels) {
      auto book = parse_xml(**workbook);
      const XmlElement* sheets = book ? child_element(*book, "sheets") : nullptr;
      const XmlElement* sheet = sheets ? child_element(*sheets, "sheet") : nullptr;
      const std::string* rid = sheet ? attribute(*sheet, "id") : nullptr;
      if (rid) {
        auto rel_root = parse_xml(**rels);
        if (rel_root)
          if (auto target = relationship_target(*rel_root, *rid))
            sheet_path = sheet_path_from_target(*target);
      }
    }
  }
  auto sheet_bytes = read_package_entry(*zip, sheet_path, kEntryLimit);
  if (!sheet_bytes) return fail(unreadable(sheet_bytes.error().message));
  if (!*sheet_bytes) return fail(unreadable(fmt::format("no {} (not an Excel workbook)", sheet_path)));
  auto sheet = parse_xml(**sheet_bytes);
  if (!sheet) return fail(unreadable(sheet.error().message));
  auto shared = read_shared_strings(*zip);
  if (!shared) return fail(shared.error());

  bool any_cell = false;
  const std::vector<SheetCell> cells = collect_cells(*sheet, *shared, false, any_cell);
  ImportedText out;
  std::vector<std::vector<std::string>> grid;
  std::uint64_t columns = 1;
  // A sheet without text still gives a valid story: a table of one empty cell, with a warning.
  if (cells.empty()) {
    out.warnings.emplace_back("the worksheet is empty");
    grid = {{std::string{}}};
  } else {
    // The table covers only the area that holds text, so a sheet whose first text stands in C5
    // gets no empty rows or columns before it.
    std::uint64_t min_row = UINT64_MAX, max_row = 0, min_col = UINT64_MAX, max_col = 0;
    for (const auto& c : cells) {
      min_row = std::min(min_row, c.row);
      max_row = std::max(max_row, c.row);
      min_col = std::min(min_col, c.column);
      max_col = std::max(max_col, c.column);
    }
    columns = max_col - min_col + 1;
    // The test for 0 covers a span so wide that adding 1 wraps around.
    if (columns > kMaxColumns || columns == 0) {
      out.warnings.push_back(fmt::format("only the first {} columns were placed", kMaxColumns));
      columns = kMaxColumns;
    }
    // Worked out after the columns are cut, since the cell limit is shared between both: 1000
    // columns leave 100 rows, 300 columns leave 333.
    const std::uint64_t row_limit = std::max<std::uint64_t>(1, kMaxCells / columns);
    std::uint64_t rows = max_row - min_row + 1;
    if (rows > row_limit || rows == 0) {
      out.warnings.push_back(fmt::format("only the first {} rows were placed", row_limit));
      rows = row_limit;
    }
    grid.assign(rows, std::vector<std::string>(columns));
    for (const auto& c : cells) {
      const std::uint64_t r = c.row - min_row, k = c.column - min_col;
      // Cells beyond the cut are passed over. When two cells name the same position, the later one
      // in the file stays.
      if (r < rows && k < columns) grid[r][k] = c.text;
    }
  }
  doc::Table table = doc::table_from_text(1, grid, doc::default_para_format(),
                                          doc::default_char_format(),
                                          static_cast<double>(columns) * 72);
  out.story = doc::new_story(0);
  doc::insert_table_into_story(out.story, 0, std::move(table));
  return out;
}

namespace {

// A workbook's "sheet" element: its name and the relationship id of its
// part; none when either is missing.
struct SheetEntry {
  std::string name, id;
};
std::optional<SheetEntry> sheet_entry(const XmlElement& sheet) {
  const std::string* name = attribute(sheet, "name");
  const std::string* id = attribute(sheet, "id");
  if (!name || !id) return std::nullopt;
  return SheetEntry{*name, *id};
}

}  // namespace

// Returns the header row first, then the data rows in sheet order. Unlike import_xlsx it guesses
// no default sheet: an absent workbook, relationship or worksheet is an error that names what was
// not found.
Result<std::vector<std::vector<std::string>>, TextImportError> read_xlsx_rows(
    Bytes bytes, const std::optional<std::string>& sheet_name) {
  auto zip = ZipArchive::open(bytes);
  if (!zip) return fail(unreadable(zip.error().message));
  auto workbook = read_package_entry(*zip, "xl/workbook.xml", kEntryLimit);
  if (!workbook) return fail(unreadable(workbook.error().message));
  if (!*workbook) return fail(unreadable("no xl/workbook.xml (not an Excel workbook)"));
  auto book = parse_xml(**workbook);
  if (!book) return fail(unreadable(book.error().message));

  std::vector<SheetEntry> entries;
  if (const XmlElement* sheets = child_element(*book, "sheets"))
    for_each_child(*sheets, "sheet", [&](const XmlElement& s) {
      if (std::optional<SheetEntry> entry = sheet_entry(s)) entries.push_back(std::move(*entry));
    });
  const SheetEntry* entry = nullptr;
  if (!sheet_name) {
    if (entries.empty()) return fail(unreadable("the workbook has no sheets"));
    // Points into entries, which must not change from here on, as the pointer is read again when
    // the path is looked up.
    entry = &entries.front();
  } else {
    // Names are compared exactly, and the first of two equal names wins.
    for (const auto& e : entries)
      if (!entry && e.name == *sheet_name) entry = &e;
    if (!entry) return fail(unreadable(fmt::format("no worksheet \"{}\"", *sheet_name)));
  }
  auto rels = read_package_entry(*zip, "xl/_rels/workbook.xml.rels", kEntryLimit);
  if (!rels) return fail(unreadable(rels.error().message));
  if (!*rels) return fail(unreadable("no workbook relationships"));
  auto rel_root = parse_xml(**rels);
  if (!rel_root) return fail(unreadable(rel_root.error().message));
  auto target = relationship_target(*rel_root, entry->id);
  if (!target) return fail(unreadable(fmt::format("worksheet \"{}\" has no file", entry->name)));
  const std::string path = sheet_path_from_target(*target);
  auto sheet_bytes = read_package_entry(*zip, path, kEntryLimit);
  if (!sheet_bytes) return fail(unreadable(sheet_bytes.error().message));
  if (!*sheet_bytes) return fail(unreadable(fmt::format("no {} (not an Excel workbook)", path)));
  auto sheet = parse_xml(**sheet_bytes);
  if (!sheet) return fail(unreadable(sheet.error().message));
  auto shared = read_shared_strings(*zip);
  if (!shared) return fail(shared.error());

  bool any_cell = false;
  std::vector<SheetCell> cells = collect_cells(*sheet, *shared, true, any_cell);
  if (cells.empty()) return fail(unreadable("the worksheet is empty"));

  // The header is the lowest row that has a cell at all, whether or not it is row 1 or comes first
  // in the file.
  std::uint64_t header_row = UINT64_MAX;
  for (const auto& c : cells) header_row = std::min(header_row, c.row);
  std::uint64_t min_col = UINT64_MAX, max_col = 0;
  for (const auto& c : cells)
    if (c.row == header_row) {
      min_col = std::min(min_col, c.column);
      max_col = std::max(max_col, c.column);
    }
  // Only the header's cells set the width. It is checked before the rows are built, because each
  // of them allocates that many strings.
  const std::uint64_t width = max_col - min_col + 1;
  if (width > kMaxHeaderColumns || width == 0)
    return fail(unreadable(fmt::format("the sheet has {} columns; the limit is {}",
                                       width == 0 ? UINT64_MAX : width, kMaxHeaderColumns)));

  // The map puts the rows in order of their numbers, however the file lists them. It holds
  // pointers into cells, so that vector must stay as it is until the rows are built.
  std::map<std::uint64_t, std::vector<const SheetCell*>> groups;
  for (const auto& c : cells) groups[c.row].push_back(&c);
  std::uint64_t data_rows = 0;
  for (const auto& [row, group] : groups) {
    // The limit counts rows with some text; the header and blank rows do not use it up.
    if (row == header_row) continue;
    for (const SheetCell* c : group)
      if (!c->text.empty()) {
        ++data_rows;
        break;
      }
  }
  if (data_rows > kMaxDataRows)
    return fail(unreadable(
        fmt::format("the sheet has {} data rows; the limit is {}", data_rows, kMaxDataRows)));

  std::vector<std::vector<std::string>> rows;
  for (const auto& [row, group] : groups) {
    std::vector<std::string> texts(width);
    std::vector<std::string> aside;
    // Text outside the header's columns is kept after the others. With a header over columns 1 to
    // 3, a row with "x" in column 5 has its three header texts and then "x", four in all.
    for (const SheetCell* c : group) {
      if (c->column >= min_col && c->column <= max_col)
        texts[c->column - min_col] = c->text;
      else if (!c->text.empty())
        aside.push_back(c->text);
    }
    for (auto& t : aside) texts.push_back(std::move(t));
    // The header row stays even when its cells are all empty, since callers take the first row as
    // the header. Other rows without text are left out.
    bool any = row == header_row;
    for (const auto& t : texts) any = any || !t.empty();
    if (any) rows.push_back(std::move(texts));
  }
  return rows;
}

}  // namespace qw::textimport
