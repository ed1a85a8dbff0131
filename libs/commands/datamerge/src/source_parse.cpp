/*
 * Turns three kinds of input, delimited text, sheet rows and JSON rows, into one ParsedSource of
 * fields, records and warnings. Text is checked as UTF-8, given a delimiter by its extension or by
 * sniffing, and split by a one-pass reader into numbered rows. Those rows and the sheet rows meet
 * in build_parsed_source, which takes the first row as header and fits the others to its width.
 * JSON rows take their fields from the first object instead, but share the rules for field names.
 * Errors come back as plain message strings, without a command id.
 */
#include "qw/base/ascii.hpp"
#include "qw/commands/datamerge/source_parse.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "qw/base/utf8.hpp"

namespace qw::commands::datamerge {
namespace {

bool is_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

// Cuts white space from both ends, a whole character at a time, so that wide spaces such as U+3000
// go too.
std::string_view trim(std::string_view s) {
  while (!s.empty()) {
    std::size_t at = 0;
    const char32_t c = utf8::decode(s, at);
    if (!is_space(c)) break;
    s.remove_prefix(at);
  }
  while (!s.empty()) {
    // The last byte may lie inside a multi-byte character, so its start is found first and
    // decoding begins there.
    std::size_t start = utf8::clamp_back(s, s.size() - 1);
    std::size_t at = start;
    const char32_t c = utf8::decode(s, at);
    if (!is_space(c)) break;
    s.remove_suffix(s.size() - start);
  }
  return s;
}

bool is_blank(std::string_view s) { return trim(s).empty(); }

std::string too_many_rows() { return fmt::format("the file has more than {} data rows", kMaxDataRows); }
std::string too_many_columns(std::size_t n) {
  return fmt::format("the file has {} columns; the limit is {}", n, kMaxFields);
}

// The number is what warnings show the user: the line on which a text row starts, or the 1-based
// position of a sheet row.
struct NumberedRow {
  std::vector<std::string> cells;
  std::size_t number = 0;
};

// One leading apostrophe is dropped before the kind mark is looked for, so "'@photo" and "@photo"
// both give an image field named "photo". The name is trimmed again after each mark, and a mark
// with nothing behind it is refused as an empty name.
Result<doc::DataField, std::string> parse_field_name(std::string_view cell) {
  const auto empty = [] { return std::string("a field name is empty"); };
  std::string_view name = trim(cell);
  if (name.empty()) return fail(empty());
  if (name.front() == '\'') {
    name = trim(name.substr(1));
    if (name.empty()) return fail(empty());
  }
  doc::DataField field;
  if (name.front() == '@' || name.front() == '#') {
    field.kind = name.front() == '@' ? doc::DataFieldKind::kImage : doc::DataFieldKind::kQr;
    name = trim(name.substr(1));
    if (name.empty()) return fail(empty());
  }
  field.name = std::string(name);
  return field;
}

// Duplicates are judged on the stripped name, so "@logo" and "logo" in one header collide.
Result<void, std::string> add_field(ParsedSource& out, std::set<std::string>& names, std::string_view cell) {
  auto field = parse_field_name(cell);
  if (!field) return fail(std::move(field.error()));
  if (!names.insert(field->name).second) return fail(fmt::format("duplicate field name \"{}\"", field->name));
  out.fields.push_back(std::move(*field));
  return {};
}

// Moves the cells out of `rows`, which is spent afterwards.
Result<ParsedSource, std::string> build_parsed_source(std::vector<NumberedRow>& rows) {
  if (rows.empty()) return fail(std::string("the file has no header"));
  const std::vector<std::string>& header = rows.front().cells;
  if (header.size() > kMaxFields) return fail(too_many_columns(header.size()));
  if (header.empty()) return fail(std::string("a field name is empty"));
  ParsedSource out;
  std::set<std::string> names;
  for (const std::string& cell : header)
    if (auto added = add_field(out, names, cell); !added) return fail(std::move(added.error()));
  const std::size_t n = out.fields.size();
  for (std::size_t r = 1; r < rows.size(); ++r) {
    std::vector<std::string>& cells = rows[r].cells;
    // An empty row passes this test as well. Blank rows are skipped before the width check and the
    // limit, so they neither warn nor count.
    if (std::ranges::all_of(cells, [](const std::string& c) { return is_blank(c); })) continue;
    if (cells.size() > n)
      out.warnings.push_back(
          fmt::format("Row {} has cells past the header. Those cells were ignored.", rows[r].number));
    // Gives each record one cell per field, which lets records be indexed by field position. With
    // three fields, a row of two cells gains an empty third, and a row of four loses its last.
    cells.resize(n);
    if (out.records.size() >= kMaxDataRows) return fail(too_many_rows());
    out.records.push_back(std::move(cells));
  }
  return out;
}

// One pass over delimited text; rows end at LF, CR LF or a lone CR outside
// quotes. A data row keeps at most header + 1 cells while it is read.
class DelimitedReader {
 public:
  // Keeps a view, so the text must outlive the reader.
  DelimitedReader(std::string_view text, char delimiter) : text_(text), d_(delimiter) {}

  // Call once per reader, since the collected rows are moved out at the end. `fresh` means no
  // character of the current field has been seen, the one place where a quote opens a quoted
  // field. `read_any` means the current row has begun, so a line break at the end of the text adds
  // no further row.
  Result<std::vector<NumberedRow>, std::string> read() {
    bool in_quote = false, fresh = true, read_any = false;
    // Going byte by byte is enough: delimiters, quotes and line ends are ASCII, which never occurs
    // inside a multi-byte UTF-8 character.
    for (std::size_t i = 0; i < text_.size(); ++i) {
      const char ch = text_[i];
      if (in_quote) {
        if (ch == '"') {
          if (i + 1 < text_.size() && text_[i + 1] == '"') {
            field_ += '"';
            ++i;
          } else {
            // Characters between the closing quote and the next delimiter are still appended, so
            // "ab"c reads as abc.
            in_quote = false;
          }
          continue;
        }
        if (!dropping()) field_ += ch;
        // A line break inside quotes belongs to the cell but still advances the line count. CR LF
        // is counted once, at its LF.
        if (ch == '\n' || (ch == '\r' && !(i + 1 < text_.size() && text_[i + 1] == '\n'))) ++line_;
        continue;
      }
      if (ch == d_) {
        push_field();
        fresh = true;
        read_any = true;
        continue;
      }
      if (ch == '\n' || ch == '\r') {
        if (ch == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
        if (auto done = finish_text_row(); !done) return fail(std::move(done.error()));
        ++line_;
        row_line_ = line_;
        fresh = true;
        read_any = false;
        continue;
      }
      read_any = true;
      if (fresh && ch == '"') {
        in_quote = true;
        fresh = false;
        continue;
      }
      fresh = false;
      if (!dropping()) field_ += ch;
    }
    // The last row may lack a line break; a quote left open runs to the end of the text.
    if (read_any || in_quote)
      if (auto done = finish_text_row(); !done) return fail(std::move(done.error()));
    return std::move(rows_);
  }

 private:
  // One cell past the header is enough for build_parsed_source to notice an overlong row, and
  // bounds the memory a very wide row can take. The header itself may reach kMaxFields + 1.
  std::size_t cap() const { return rows_.empty() ? kMaxFields + 1 : rows_.front().cells.size() + 1; }
  bool dropping() const { return cells_.size() >= cap(); }

  void push_field() {
    if (!is_blank(field_)) nonblank_ = true;
    if (!dropping()) cells_.push_back(std::move(field_));
    // Counts dropped cells too, so the error about a wide header gives the true number of columns.
    ++count_;
    field_.clear();
  }

  Result<void, std::string> finish_text_row() {
    push_field();
    const bool keep = nonblank_;
    const std::size_t count = count_;
    std::vector<std::string> cells = std::move(cells_);
    // The row state is reset before the blank test, so a skipped row leaves nothing for the next
    // one.
    cells_.clear();
    count_ = 0;
    nonblank_ = false;
    // Dropping blank rows here lets blank lines stand before the header.
    if (!keep) return {};
    if (rows_.empty()) {
      if (count > kMaxFields) return fail(too_many_columns(count));
    } else if (++data_rows_ > kMaxDataRows) {
      return fail(too_many_rows());
    }
    rows_.push_back({std::move(cells), row_line_});
    return {};
  }

  std::string_view text_;
  char d_;
  std::vector<NumberedRow> rows_;
  std::vector<std::string> cells_;
  std::string field_;
  std::size_t count_ = 0;
  bool nonblank_ = false;
  std::size_t data_rows_ = 0;
  std::size_t line_ = 1;
  std::size_t row_line_ = 1;
};

char delimiter_char(doc::Delimiter d) {
  switch (d) {
    case doc::Delimiter::kTab: return '\t';
    case doc::Delimiter::kSemicolon: return ';';
    case doc::Delimiter::kComma: break;
  }
  return ',';
}

// A csv, tsv or tab extension settles it. Otherwise the first candidate that occurs and is clean
// wins, then the first that occurs at all, then comma. In "a";b,c the comma occurs but follows a
// quoted field with stray text, so the semicolon is chosen.
doc::Delimiter choose_delimiter(std::string_view text, std::string_view name) {
  const std::string ext = lowercase_extension(name);
  if (ext == "csv") return doc::Delimiter::kComma;
  if (ext == "tsv" || ext == "tab") return doc::Delimiter::kTab;
  const doc::Delimiter order[] = {doc::Delimiter::kTab, doc::Delimiter::kComma, doc::Delimiter::kSemicolon};
  SniffResult found[3];
  bool any_clean = false;
  for (int i = 0; i < 3; ++i) {
    found[i] = sniff_delimiter_candidate(text, delimiter_char(order[i]));
    any_clean = any_clean || (found[i].found && found[i].clean);
  }
  for (int i = 0; i < 3; ++i)
    if (found[i].found && (found[i].clean || !any_clean)) return order[i];
  return doc::Delimiter::kComma;
}

// Needs a number. Integers are tried first so that large ones keep all their digits instead of
// passing through a double.
std::string json_cell_number(const json::Value& v) {
  if (const auto* u = v.as_u64()) return std::to_string(*u);
  if (const auto* i = v.as_i64()) return std::to_string(*i);
  return fmt::format("{}", *v.as_f64());
}

}  // namespace

// Looks at the last path component alone: "dir/Names.CSV" gives "csv", while ".csv" and
// "v1.2/list" give an empty string.
std::string lowercase_extension(std::string_view name) {
  if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return lower_ascii(name.substr(dot + 1));
}

// Judges the first line that is not blank. `found` means the candidate occurs outside quotes;
// `clean` is lost when a quoted field is never closed or is followed by anything but white space
// before the next delimiter or line end.
SniffResult sniff_delimiter_candidate(std::string_view text, char c) {
  std::size_t pos = 0;
  const std::size_t n = text.size();
  while (pos < n) {
    SniffResult r;
    bool nonblank = false, fresh = true;
    std::size_t i = pos;
    while (i < n && text[i] != '\n' && text[i] != '\r') {
      if (fresh && text[i] == '"') {
        nonblank = true;
        bool closed = false;
        for (++i; i < n; ++i) {
          if (text[i] != '"') continue;
          if (i + 1 < n && text[i + 1] == '"') {
            ++i;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        if (!closed) {
          r.clean = false;
          break;
        }
        // The candidate is tested before white space, so a tab under test ends the field.
        while (i < n && text[i] != c && text[i] != '\n' && text[i] != '\r') {
          std::size_t at = i;
          if (!is_space(utf8::decode(text, at))) r.clean = false;
          i = at;
        }
        fresh = false;
        continue;
      }
      if (text[i] == c) {
        r.found = true;
        fresh = true;
        ++i;
        continue;
      }
      std::size_t at = i;
      if (!is_space(utf8::decode(text, at))) nonblank = true;
      i = at;
      fresh = false;
    }
    if (nonblank) return r;
    if (i < n && text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    pos = i + 1;
  }
  return {};
}

Result<ParsedSource, std::string> parse_delimited_text(std::string_view bytes, std::string_view name,
                                                       std::optional<doc::Delimiter> delimiter) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (!utf8::is_valid(bytes)) return fail(fmt::format("{} is not UTF-8", name));
  // A second byte order mark is removed as well. It is not white space, so trim would leave it in
  // the first field name.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const doc::Delimiter used = delimiter ? *delimiter : choose_delimiter(bytes, name);
  auto rows = DelimitedReader(bytes, delimiter_char(used)).read();
  if (!rows) return fail(std::move(rows.error()));
  auto out = build_parsed_source(*rows);
  if (!out) return out;
  out->delimiter = used;
  return out;
}

Result<ParsedSource, std::string> parse_sheet_rows(const std::vector<std::vector<std::string>>& rows) {
  // The extra row is the header. Blank rows count towards this limit, unlike in delimited text.
  if (rows.size() > kMaxDataRows + 1) return fail(too_many_rows());
  std::vector<NumberedRow> numbered;
  numbered.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) numbered.push_back({rows[i], i + 1});
  return build_parsed_source(numbered);
}

// The first object fixes the fields and their order. A key missing from a later row, or null
// there, gives an empty cell.
Result<ParsedSource, std::string> parse_json_rows(const json::Array& rows) {
  if (rows.empty()) return fail(std::string("no records"));
  if (rows.size() > kMaxDataRows) return fail(too_many_rows());
  const std::string not_object = "each row must be an object";
  const json::Object* first = rows.front().as_object();
  if (!first) return fail(not_object);
  if (first->size() > kMaxFields) return fail(too_many_columns(first->size()));
  if (first->empty()) return fail(std::string("a field name is empty"));
  ParsedSource out;
  std::set<std::string> names;
  std::vector<std::string> keys;
  for (const json::Member& m : *first) {
    if (auto added = add_field(out, names, m.key); !added) return fail(std::move(added.error()));
    // Rows are searched by the raw key, not the stripped name: the field "logo" may come from the
    // key "@logo".
    keys.push_back(m.key);
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const json::Object* row = rows[r].as_object();
    if (!row) return fail(not_object);
    std::vector<std::string> cells;
    bool all_empty = true;
    for (const std::string& key : keys) {
      std::string cell;
      if (const json::Value* v = row->find(key)) {
        if (v->is_bool()) cell = *v->get_bool() ? "true" : "false";
        else if (v->is_number()) cell = json_cell_number(*v);
        else if (v->is_string()) cell = *v->as_string();
        else if (!v->is_null()) return fail(std::string("a cell must be a string, number, bool, or null"));
      }
      all_empty = all_empty && cell.empty();
      cells.push_back(std::move(cell));
    }
    for (const json::Member& m : *row)
      if (!first->find(m.key))
        out.warnings.push_back(fmt::format("Row {} has an extra field \"{}\". It was ignored.", r + 1, m.key));
    // A row without any cell text makes no record, though its extra keys have already been warned
    // about.
    if (!all_empty) out.records.push_back(std::move(cells));
  }
  return out;
}

}  // namespace qw::commands::datamerge
