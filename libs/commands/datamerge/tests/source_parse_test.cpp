// Delimited text, spreadsheet rows and JSON rows into fields and records.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "qw/commands/datamerge/source_parse.hpp"

namespace qw::commands::datamerge {
namespace {

// "fields | records | warnings | delimiter" in one line, or "error: …".
std::string describe(const Result<ParsedSource, std::string>& r) {
  // An error has no fields to read, so it must be returned before the result is dereferenced.
  if (!r) return "error: " + r.error();
  std::vector<std::string> fields, records;
  for (const doc::DataField& f : r->fields)
    fields.push_back(f.kind == doc::DataFieldKind::kText ? f.name
                                                         : fmt::format("{}({})", f.name, doc::enum_name(f.kind)));
  for (const auto& rec : r->records) records.push_back(fmt::format("[{}]", fmt::join(rec, ",")));
  // The dash shows that there are no records, as opposed to one record with a single empty cell,
  // which would print as [].
  if (records.empty()) records.push_back("-");
  // Fields and cells are joined with commas whatever the delimiter was, so "a,b,c" can stand for
  // the two fields `a,b` and `c`. The last column helps tell such cases apart.
  return fmt::format("{} | {} | {} | {}", fmt::join(fields, ","), fmt::join(records, ""), r->warnings.size(),
                     doc::enum_name(r->delimiter));
}

// A .csv or .tsv name, in either case, fixes the delimiter; otherwise the header is tried with
// each one. On a tie the tab wins over the comma and the comma over the semicolon: `a,b;c` splits
// at the comma, while `a,b` and a closing tab split at the tab and leave an empty name. A quote
// opens a quoted cell only at the cell's start, so in `x,"a;b";c` both semicolons count and beat
// the one comma.
TEST(DelimitedText, Cases) {
  struct Case {
    // A std::string rather than a literal pointer, so a case can give its length and bytes
    // outright.
    std::string bytes;
    const char* name;
    // When set, it wins over the extension: a tab given for x.csv leaves `a,b` as one field.
    std::optional<doc::Delimiter> delimiter;
    // Header names lose outer white space and a leading apostrophe, then @ or # picks the kind,
    // and duplicates are looked for after that, so `x,@x` clashes. Data cells keep their spaces.
    // Short rows are filled with empty cells, and extra cells are cut with one warning for the
    // row.
    const char* expected;
  } cases[] = {
      {"name,age\nAnn,3\nBob,4\n", "data.csv", {}, "name,age | [Ann,3][Bob,4] | 0 | comma"},
      {"a;b\n1;2", "data.csv", {}, "a;b | [1;2] | 0 | comma"},
      {"a;b\n1;2", "data.txt", {}, "a,b | [1,2] | 0 | semicolon"},
      {"a;b\n1;2", "data", {}, "a,b | [1,2] | 0 | semicolon"},
      {"a;b\n1;2", ".csv", {}, "a,b | [1,2] | 0 | semicolon"},
      {"a;b\n1;2", "dir.csv/file", {}, "a,b | [1,2] | 0 | semicolon"},
      {"a;b\n1;2", "DATA.TSV", {}, "a;b | [1;2] | 0 | tab"},
      {"a,b\n1,2", "x.csv", doc::Delimiter::kTab, "a,b | [1,2] | 0 | tab"},
      {"a,b;c", "x", {}, "a,b;c | - | 0 | comma"},
      {"a;b\tc", "x", {}, "a;b,c | - | 0 | tab"},
      {"\"a,b\";c", "x", {}, "a,b,c | - | 0 | semicolon"},
      {"x,\"a;b\";c", "x", {}, "x,\"a,b\",c | - | 0 | semicolon"},
      {"x;\"a\"b,c", "x", {}, "x;\"a\"b,c | - | 0 | comma"},
      {"abc", "x", {}, "abc | - | 0 | comma"},
      {"\"say \"\"hi\"\"\",x", "x.csv", {}, "say \"hi\",x | - | 0 | comma"},
      {"a,b\n\"line1\nline2\",x", "x.csv", {}, "a,b | [line1\nline2,x] | 0 | comma"},
      {"a,b\r\n1,2\r\n", "x.csv", {}, "a,b | [1,2] | 0 | comma"},
      {"a,b\r1,2", "x.csv", {}, "a,b | [1,2] | 0 | comma"},
      {"a,b\n1,2\n\n\n", "x.csv", {}, "a,b | [1,2] | 0 | comma"},
      {"a,b\n,\n1,2", "x.csv", {}, "a,b | [1,2] | 0 | comma"},
      {"a,b\n\"  \",\"\"\n1,2", "x.csv", {}, "a,b | [1,2] | 0 | comma"},
      {"a,b,c\n1,2\n3,4,5,6", "x.csv", {}, "a,b,c | [1,2,][3,4,5] | 1 | comma"},
      {"a\n1,2,\"x\ny\",3\n4", "x.csv", {}, "a | [1][4] | 1 | comma"},
      {"a,b\n\"x\"  ,y", "x.csv", {}, "a,b | [x  ,y] | 0 | comma"},
      {"\"ab\"cd,\"a\"b\"c\",a\"\"b", "x.csv", {}, "abcd,ab\"c\",a\"\"b | - | 0 | comma"},
      {"a , b\n 1 , 2 ", "x.csv", {}, "a,b | [ 1 , 2 ] | 0 | comma"},
      {"@photo,#code,name", "x.csv", {}, "photo(image),code(qr),name | - | 0 | comma"},
      {"'@x,'y, '#z", "x.csv", {}, "x(image),y,z(qr) | - | 0 | comma"},
      {"a,A", "x.csv", {}, "a,A | - | 0 | comma"},
      {"a,b\n\"abc,1\n2,3", "x.csv", {}, "a,b | [abc,1\n2,3,] | 0 | comma"},
      {"a,b\n", "x.csv", {}, "a,b | - | 0 | comma"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF" "a", "x.csv", {}, "\xEF\xBB\xBF" "a | - | 0 | comma"},
      {"@,b", "x.csv", {}, "error: a field name is empty"},
      {"#,b", "x.csv", {}, "error: a field name is empty"},
      {"',b", "x.csv", {}, "error: a field name is empty"},
      {"a,,c", "x.csv", {}, "error: a field name is empty"},
      {"a,b\t", "x.txt", {}, "error: a field name is empty"},
      {"a,a", "x.csv", {}, "error: duplicate field name \"a\""},
      {"x,@x", "x.csv", {}, "error: duplicate field name \"x\""},
      {"", "x.csv", {}, "error: the file has no header"},
      {"   \n\n", "x.csv", {}, "error: the file has no header"},
      {std::string("a,b\n\xFF,1", 7), "dir/data.csv", {}, "error: dir/data.csv is not UTF-8"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(parse_delimited_text(c.bytes, c.name, c.delimiter)), c.expected) << c.bytes;
}

TEST(DelimitedText, RowNumbersInWarnings) {
  struct Case {
    const char* bytes;
    std::vector<std::string> warnings;
  } cases[] = {
      {"a,b\n\"x\ny\",1,2\n4,5,6", {"Row 2 has cells past the header. Those cells were ignored.",
                                    "Row 4 has cells past the header. Those cells were ignored."}},
      {"\n\na,b\n1,2,3", {"Row 4 has cells past the header. Those cells were ignored."}},
      {"a,b\r\r1,2,3", {"Row 3 has cells past the header. Those cells were ignored."}},
      {"a,b\n1,2,,", {"Row 2 has cells past the header. Those cells were ignored."}},
  };
  for (const Case& c : cases) {
    auto r = parse_delimited_text(c.bytes, "x.csv", std::nullopt);
    // Stops the test before a failed result's warnings are read.
    ASSERT_TRUE(r) << c.bytes;
    EXPECT_EQ(r->warnings, c.warnings) << c.bytes;
  }
}

TEST(DelimitedText, Limits) {
  std::string header;
  // Names f0 to f199 make exactly 200 columns, the largest header allowed; the check below adds
  // one more.
  for (int i = 0; i < 200; ++i) header += (i ? ",f" : "f") + std::to_string(i);
  EXPECT_TRUE(parse_delimited_text(header, "x.csv", std::nullopt));
  EXPECT_EQ(describe(parse_delimited_text(header + ",g", "x.csv", std::nullopt)),
            "error: the file has 201 columns; the limit is 200");
  // A long row under a short header costs nothing beyond header + 1 cells.
  auto wide = parse_delimited_text("a,b\n" + std::string(1000000, ','), "x.csv", std::nullopt);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->records.size(), 0u);  // the row is blank
  // The row has 301 cells, 300 of them past the header, and still gives a single warning.
  auto wide2 = parse_delimited_text("a,b\n1" + std::string(300, ','), "x.csv", std::nullopt);
  ASSERT_TRUE(wide2);
  EXPECT_EQ(wide2->warnings.size(), 1u);
  std::string rows = "a\n";
  // The header is not counted, so 100000 rows after it are the last size that passes. One more row
  // is an error, not a silent cut.
  for (int i = 0; i < 100000; ++i) rows += "1\n";
  EXPECT_EQ(parse_delimited_text(rows, "x.csv", std::nullopt)->records.size(), 100000u);
  EXPECT_EQ(describe(parse_delimited_text(rows + "2\n", "x.csv", std::nullopt)),
            "error: the file has more than 100000 data rows");
}

// The first object's keys make the header, sorted by name: `b` before `a` in the text still gives
// a,b. In later rows null becomes an empty cell, and a key outside the header is left out with a
// warning before its value is judged, which is why the array under `c` is no error while the one
// under `a` is. Rows of empty cells are dropped.
TEST(JsonRows, Cases) {
  struct Case {
    const char* json;
    const char* expected;
  } cases[] = {
      {R"([{"b": 1, "a": "x"}, {"a": null, "b": true, "c": [1]}])", "a,b | [x,1][,true] | 1 | comma"},
      {R"([{"n": 2.5}, {"n": -3}])", "n | [2.5][-3] | 0 | comma"},
      {R"([{"a": [1]}])", "error: a cell must be a string, number, bool, or null"},
      {R"([1])", "error: each row must be an object"},
      {R"([{"a": 1}, 2])", "error: each row must be an object"},
      {R"([])", "error: no records"},
      {R"([{"a": ""}, {"a": "y"}])", "a | [y] | 0 | comma"},
      {R"([{}])", "error: a field name is empty"},
  };
  for (const Case& c : cases) {
    auto v = json::parse(c.json);
    // The array is dereferenced next, so text that does not parse must end the test here.
    ASSERT_TRUE(v) << c.json;
    EXPECT_EQ(describe(parse_json_rows(*v->as_array())), c.expected) << c.json;
  }
}

// Sheet rows meet the same rules as delimited text: @ marks an image field, the row of white space
// goes, and the third cell of Ann's row is cut with a warning. The delimiter reads comma although
// nothing was split.
TEST(SheetRows, HeaderIsTheFirstRowAndBlankRowsGo) {
  EXPECT_EQ(describe(parse_sheet_rows({{"name", "@pic"}, {"", " "}, {"Ann", "a.png", "x"}})),
            "name,pic(image) | [Ann,a.png] | 1 | comma");
  EXPECT_EQ(describe(parse_sheet_rows({})), "error: the file has no header");
  EXPECT_EQ(describe(parse_sheet_rows({{"", "b"}})), "error: a field name is empty");
}

}  // namespace
}  // namespace qw::commands::datamerge
