// Spreadsheets placed as tables and read as data-merge rows.
#include <gtest/gtest.h>

#include "textimport_support.hpp"
#include "xlsx.hpp"

namespace qw::textimport::test {
namespace {

// Builds small workbooks in memory and checks the two ways a spreadsheet is read: as a table
// placed in a story, and as rows of strings for data merge. Row and cell fragments are wrapped
// into a worksheet, then zipped with a fixed workbook of two sheets. The two readers treat
// extremes differently: placing crops a large sheet and accepts an empty one with warnings, while
// reading rows returns an error for both. Cell texts and cell references are also tested directly,
// without a package.
std::string sheet(std::string_view rows) {
  return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
         std::string(rows) + "</sheetData></worksheet>";
}

// An inline string keeps its text in is/t, other types in v, and an empty type leaves out the
// attribute, which makes the cell a number. The value is not escaped, so a test can pass a
// character reference such as &#xE009; through to the XML parser.
std::string cell(std::string_view ref, std::string_view value, std::string_view type = "") {
  std::string c = "<c r=\"" + std::string(ref) + "\"";
  if (type == "inlineStr")
    return c + " t=\"inlineStr\"><is><t>" + std::string(value) + "</t></is></c>";
  if (!type.empty()) c += " t=\"" + std::string(type) + "\"";
  return c + "><v>" + std::string(value) + "</v></c>";
}

// One target is relative to the xl folder and the other starts at the package root, so both forms
// of path have to resolve for the two sheets to be found.
const std::string kWorkbookRels =
    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/sheet2.xml\"/></Relationships>";
// A sheet is reached through its relationship id: "Stock" leads to rId2 and from there to
// sheet2.xml.
const std::string kWorkbook =
    "<workbook xmlns:r=\"rel\"><sheets><sheet name=\"Prices\" r:id=\"rId1\"/>"
    "<sheet name=\"Stock\" r:id=\"rId2\"/></sheets></workbook>";

// The shared strings part is written only when given, so the default book has none at all.
std::string book(std::string_view sheet1, std::string_view sheet2 = "<worksheet/>",
                 std::string shared = "") {
  Entries e{{"xl/workbook.xml", kWorkbook},
            {"xl/_rels/workbook.xml.rels", kWorkbookRels},
            {"xl/worksheets/sheet1.xml", std::string(sheet1)},
            {"xl/worksheets/sheet2.xml", std::string(sheet2)}};
  if (!shared.empty()) e.push_back({"xl/sharedStrings.xml", shared});
  return make_zip(e);
}

// Takes the first table without checking that there is one, so assert that the import succeeded
// before calling it.
const doc::Table& only_table(const ImportedText& t) { return *t.story.extras->tables.begin()->second; }

TEST(Xlsx, CellTexts) {
  const std::vector<std::string> shared{"zero", "one"};
  // Numbers are rounded to hide binary noise: 0.6666666666666666 keeps ten decimals, and 1e300 is
  // written out as a 1 and 300 zeros, not as the digits of its nearest double.
  struct Case {
    std::string xml, text;
  } cases[] = {
      {cell("A1", "1", "b"), "TRUE"},       {cell("A1", "true", "b"), "FALSE"},
      {cell("A1", "1", "s"), "one"},        {cell("A1", "5", "s"), ""},
      {cell("A1", "3.0"), "3"},             {cell("A1", "-0"), "0"},
      {cell("A1", "0.6666666666666666"), "0.6666666667"},
      {cell("A1", "0.30000000000000004"), "0.3"},
      {cell("A1", "12345.678901234567"), "12345.6789012346"},
      {cell("A1", "1e300"), "1" + std::string(300, '0')},
      {cell("A1", "#DIV/0!", "e"), "#DIV/0!"},
      {cell("A1", " x ", "inlineStr"), " x "},
  };
  // The boolean "1" is TRUE but the word "true" reads as FALSE, and shared index 5, past the two
  // strings, gives empty text instead of an error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    auto e = parse_xml(c.xml);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(xlsx_cell_text(*e, shared), c.text);
  }
  // The result is row then column, both counted from zero, so B3 is {2, 1}.
  EXPECT_EQ(parse_cell_ref("B3"), (std::pair<std::uint64_t, std::uint64_t>{2, 1}));
  // Letters count in base 26 and may be lower case: "az" is 1 * 26 + 26 = 52, or 51 from zero.
  EXPECT_EQ(parse_cell_ref("az1"), (std::pair<std::uint64_t, std::uint64_t>{0, 51}));
  for (auto bad : {"$B$3", "3", "A0", "A", "A1x"}) EXPECT_EQ(parse_cell_ref(bad), std::nullopt) << bad;
}

TEST(Xlsx, PlacedAsOneTable) {
  auto t = import_string("b.xlsx", book(sheet("<row>" + cell("B2", "x", "inlineStr") + "</row><row>" +
                                              cell("D5", "7") + "</row>")));
  ASSERT_TRUE(t.has_value()) << t.error().display();
  const doc::Table& table = only_table(*t);
  // The table covers only the used range B2 to D5, giving 4 rows and 3 columns; the empty row 1
  // and column A are left out.
  EXPECT_EQ(table.rows.size(), 4u);
  EXPECT_EQ(table.columns.size(), 3u);
  EXPECT_EQ(table.cells.front().text.text, "x");
  EXPECT_EQ(table.cells.back().text.text, "7");
  EXPECT_TRUE(t->warnings.empty());

  // These cells carry no reference, so each takes the column after the one before it. The sheet is
  // 1500 columns by 151 rows, past both limits.
  std::string wide = "<row>";
  for (int i = 0; i < 1500; ++i) wide += "<c><v>1</v></c>";
  wide += "</row>";
  for (int i = 0; i < 150; ++i) wide += "<row><c><v>2</v></c></row>";
  auto w = import_string("w.xlsx", book(sheet(wide)));
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(only_table(*w).columns.size(), 1000u);
  EXPECT_EQ(only_table(*w).rows.size(), 100u);
  EXPECT_EQ(w->warnings, (std::vector<std::string>{"only the first 1000 columns were placed",
                                                   "only the first 100 rows were placed"}));

  auto empty = import_string("e.xlsx", book(sheet("<row><c/></row>")));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->warnings, std::vector<std::string>{"the worksheet is empty"});
  // An empty sheet still gives a table of one cell, so the story has something to hold.
  EXPECT_EQ(only_table(*empty).cells.size(), 1u);

  // A record marker in a cell becomes U+FFFD.
  auto marked = import_string("m.xlsx", book(sheet("<row>" + cell("A1", "a&#xE009;", "inlineStr") + "</row>")));
  ASSERT_TRUE(marked.has_value());
  EXPECT_EQ(only_table(*marked).cells[0].text.text, "a\uFFFD");
  EXPECT_TRUE(doc::validate_story(marked->story).has_value());

  // A valid zip with no workbook part is reported by the default sheet path, whereas reading data
  // rows names xl/workbook.xml.
  auto missing = import_string("n.xlsx", make_zip({{"a", "b"}}));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().display(),
            "can't read the file: no xl/worksheets/sheet1.xml (not an Excel workbook)");
}

TEST(Xlsx, DataRows) {
  const std::string header = "<row>" + cell("A1", "0", "s") + cell("B1", "1", "s") + cell("C1", "2", "s") + "</row>";
  // The third string is split into two formatted runs, which must be joined to give "quant".
  const std::string shared =
      "<sst><si><t>name</t></si><si><t>price</t></si><si><r><t>qu</t></r><r><t>ant</t></r></si></sst>";
  // The row numbered 5 comes first in the file but must come out last. The name picks the second
  // sheet; the first is empty.
  auto rows = read_xlsx_rows(
      as_bytes(book("<worksheet/>",
                    sheet("<row r=\"5\">" + cell("A5", "late", "inlineStr") + "</row>" + header + "<row>" +
                          cell("A2", "a", "inlineStr") + cell("C2", "c", "inlineStr") + cell("E2", "e", "inlineStr") +
                          "</row><row>" + cell("B3", "", "inlineStr") + "</row><row>" + cell("E4", "only", "inlineStr") + "</row>"),
                    shared)),
      "Stock");
  ASSERT_TRUE(rows.has_value()) << rows.error().display();
  // Row 3 holds only an empty string and is dropped. Column D is empty throughout and is dropped
  // too, so the value from E lands at index 3. Short rows are padded to the three header columns,
  // as "late" shows.
  EXPECT_EQ(*rows, (std::vector<std::vector<std::string>>{{"name", "price", "quant"},
                                                          {"a", "", "c", "e"},
                                                          {"", "", "", "only"},
                                                          {"late", "", ""}}));

  // Folds success and failure into one string, so each limit can be checked on a single line.
  auto err = [](const std::string& bytes, std::optional<std::string> name = std::nullopt) {
    auto r = read_xlsx_rows(as_bytes(bytes), name);
    return r ? std::string("ok") : r.error().message;
  };
  std::string cols201 = "<row>", cols200 = "<row>";
  for (int i = 0; i < 201; ++i) cols201 += "<c><v>1</v></c>";
  for (int i = 0; i < 200; ++i) cols200 += "<c><v>1</v></c>";
  cols201 += "</row>";
  cols200 += "</row>";
  // The first row is the header and does not count as data, so the 100000 rows added to it reach
  // the limit exactly.
  std::string rows100001 = "<row><c><v>h</v></c></row>", rows100000 = rows100001;
  for (int i = 0; i < 100000; ++i) rows100000 += "<row><c><v>1</v></c></row>";
  // The last row holds only an empty string and is not counted, so the error says 100001 and not
  // 100002.
  rows100001 = rows100000 + "<row><c><v>1</v></c></row><row><c t=\"inlineStr\"><is><t></t></is></c></row>";
  EXPECT_EQ(err(book(sheet(cols201))), "the sheet has 201 columns; the limit is 200");
  EXPECT_EQ(err(book(sheet(cols200))), "ok");
  EXPECT_EQ(err(book(sheet(rows100000))), "ok");
  EXPECT_EQ(err(book(sheet(rows100001))), "the sheet has 100001 data rows; the limit is 100000");
  // Sheet names are matched with case, so "stock" does not find "Stock".
  EXPECT_EQ(err(book(sheet(header)), "stock"), "no worksheet \"stock\"");
  EXPECT_EQ(err(make_zip({{"xl/worksheets/sheet1.xml", sheet(header)}})),
            "no xl/workbook.xml (not an Excel workbook)");
  EXPECT_EQ(err(book(sheet(""))), "the worksheet is empty");
  EXPECT_EQ(err(make_zip({{"xl/workbook.xml", "<workbook/>"}})), "the workbook has no sheets");
}

}  // namespace
}  // namespace qw::textimport::test
