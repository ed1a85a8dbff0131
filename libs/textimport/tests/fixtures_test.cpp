// Files made by python-docx, openpyxl and LibreOffice: text, styles, lists,
// footnotes and tables arrive, and LibreOffice's own text agrees.
#include <gtest/gtest.h>

#include <algorithm>

#include "qw/textimport/export.hpp"
#include "textimport_support.hpp"

namespace qw::textimport::test {
namespace {

// The input files are made once by a Python script in a scratch folder that all tests of the suite
// share, and the folder is removed after the last test. If the script fails, its log is kept and
// each test is skipped with it. Tests read a file through read(), which also validates the story,
// and have LibreOffice convert files in place through convert(), so a converted file can replace a
// generated one of the same name.
class Fixtures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = scratch_dir("fixtures");
    auto [status, log] = run_command("/usr/bin/python3 " QW_TEST_DATA_DIR "/make_fixtures.py " + dir_.string());
    made_ = status == 0;
    if (!made_) log_ = log;
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
  // Runs before each test and turns the stored outcome of the script into a skip, so a machine
  // without the Python packages reports skipped tests and not failures.
  void SetUp() override {
    if (!made_) GTEST_SKIP() << "python3-docx and python3-openpyxl are needed: " << log_;
  }

  static ImportedText read(const std::string& name) {
    const std::string bytes = read_file(dir_ / name);
    auto r = import_text_file(name, as_bytes(bytes));
    // EXPECT is used because the ASSERT macros need a function that returns void. After a failed
    // import the caller gets an empty result, so a caller must check sizes before it indexes.
    EXPECT_TRUE(r.has_value()) << name << ": " << (r ? "" : r.error().display());
    if (!r) return {};
    EXPECT_TRUE(doc::validate_story(r->story).has_value()) << name;
    return std::move(*r);
  }

  // LibreOffice converts the file in the scratch folder; false without it.
  static bool convert(const std::string& name, const std::string& to) {
    // False can also mean that the conversion failed, but then the status check below has already
    // marked the test as failed, so a skip by the caller does not hide it.
    if (!have_tool("soffice")) return false;
    // The target goes through the shell, so a filter name with spaces must bring its own quotes.
    // The result takes the source's base name with the new extension.
    auto [status, log] = run_command("cd " + dir_.string() + " && HOME=" + dir_.string() +
                                     " soffice --headless --convert-to " + to + " " + name);
    EXPECT_EQ(status, 0) << log;
    return status == 0;
  }

  // These are static because gtest builds a new fixture object for every test, while the folder
  // and the outcome must last for the whole suite.
  static inline std::filesystem::path dir_;
  static inline bool made_ = false;
  static inline std::string log_;
};

std::vector<std::string> style_names(const std::vector<ImportedStyle>& styles) {
  std::vector<std::string> out;
  for (const auto& s : styles) out.push_back(s.name);
  return out;
}

TEST_F(Fixtures, PythonDocxStylesListsAndTables) {
  auto t = read("story.docx");
  const auto paras = paragraphs(t.story);
  ASSERT_GE(paras.size(), 8u);
  EXPECT_EQ(paras[0], "Fixture Title");
  EXPECT_EQ(paras[1], "Plain text with bold and italic words.");
  EXPECT_EQ(t.story.paras[0].style, "heading 1");  // as the styles part writes it
  EXPECT_EQ(t.story.paras[1].style, "Normal");
  const auto names = style_names(t.paragraph_styles);
  for (auto name : {"Normal", "heading 1", "List Bullet", "List Number"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  EXPECT_EQ(t.story.paras[2].para.list_type, doc::ListType::kBullets);
  EXPECT_EQ(t.story.paras[4].para.list_type, doc::ListType::kNumbers);
  EXPECT_EQ(t.story.paras[4].para.number_expression, "^#.^t");
  // The flags are gathered over all runs, so bold and italic may be found in different runs and at
  // any place.
  bool bold = false, italic = false;
  for (const auto& r : t.story.chars) {
    bold = bold || r.format->over.font_style == "Bold";
    italic = italic || r.format->over.font_style == "Italic";
  }
  EXPECT_TRUE(bold && italic);
  ASSERT_EQ(t.story.extras->tables.size(), 1u);
  const doc::Table& table = *t.story.extras->tables.begin()->second;
  EXPECT_EQ(table.rows.size(), 2u);
  // Cells are stored row by row: with two columns, index 3 is row 1, column 1, counted from zero.
  EXPECT_EQ(table.cells[3].text.text, "b2");
  EXPECT_EQ(paras.back(), "Closing paragraph.");
}

TEST_F(Fixtures, OpenpyxlWorkbook) {
  auto t = read("book.xlsx");
  ASSERT_EQ(t.story.extras->tables.size(), 1u);
  const doc::Table& table = *t.story.extras->tables.begin()->second;
  ASSERT_EQ(table.columns.size(), 3u);
  ASSERT_EQ(table.rows.size(), 4u);
  // With three columns a cell's index is row * 3 + column, so 4 is row 1, column 1 and 10 is row
  // 3, column 1. Numbers arrive as text with at most ten digits here, which rounds two thirds to
  // 0.6666666667.
  EXPECT_EQ(table.cells[0].text.text, "name");
  EXPECT_EQ(table.cells[4].text.text, "0.5");
  EXPECT_EQ(table.cells[5].text.text, "TRUE");
  EXPECT_EQ(table.cells[7].text.text, "0.6666666667");
  EXPECT_EQ(table.cells[10].text.text, "3");

  const std::string bytes = read_file(dir_ / "book.xlsx");
  // The import above gives one table only. This call picks another sheet by its name and returns
  // its rows as bare strings, numbers included.
  auto rows = read_xlsx_rows(as_bytes(bytes), std::string("Stock"));
  ASSERT_TRUE(rows.has_value()) << rows.error().display();
  EXPECT_EQ(*rows, (std::vector<std::vector<std::string>>{{"item", "count"}, {"box", "12"}}));
}

TEST_F(Fixtures, LibreOfficeConversions) {
  if (!convert("story.docx", "rtf")) GTEST_SKIP() << "LibreOffice is not installed";
  auto rtf = read("story.rtf");
  const auto rtf_paras = paragraphs(rtf.story);
  EXPECT_NE(std::find(rtf_paras.begin(), rtf_paras.end(), "Fixture Title"), rtf_paras.end());
  EXPECT_NE(rtf.story.text.find("Plain text with bold and italic words."), std::string::npos);
  // Cells and rows stay apart.
  EXPECT_NE(rtf.story.text.find("a1\tb1\na2\tb2"), std::string::npos) << rtf.story.text;

  ASSERT_TRUE(convert("notes.rtf", "docx:\"MS Word 2007 XML\""));
  auto notes = read("notes.docx");
  EXPECT_NE(notes.story.text.find("Body text"), std::string::npos);
  // The count is asserted before the first note is read, since indexing an empty list would be
  // undefined.
  ASSERT_EQ(notes.story.extras->notes.size(), 1u);
  EXPECT_NE(notes.story.extras->notes[0]->text.text.find("The note text."), std::string::npos);

  // The trip through ods makes LibreOffice write the workbook anew, and the result replaces the
  // generated book.xlsx in the shared folder. OpenpyxlWorkbook needs the generated one and stands
  // earlier, as gtest runs a suite's tests in the order of definition by default.
  ASSERT_TRUE(convert("book.xlsx", "ods"));
  ASSERT_TRUE(convert("book.ods", "xlsx:\"Calc MS Excel 2007 XML\""));
  auto book = read("book.xlsx");
  const doc::Table& table = *book.story.extras->tables.begin()->second;
  EXPECT_EQ(table.cells[7].text.text, "0.6666666667");
}

TEST_F(Fixtures, LibreOfficeTextAgrees) {
  if (!convert("plain.docx", "txt:Text")) GTEST_SKIP() << "LibreOffice is not installed";
  std::string theirs = read_file(dir_ / "plain.txt");
  // The byte-order mark and the line ends at the end of the file belong to LibreOffice's way of
  // saving and not to the text, so they are removed before the comparison.
  if (theirs.starts_with("\xEF\xBB\xBF")) theirs.erase(0, 3);
  while (!theirs.empty() && (theirs.back() == '\n' || theirs.back() == '\r')) theirs.pop_back();
  std::string ours = export_story_plain_text(doc::Document{}, read("plain.docx").story);
  // LibreOffice ends lines with LF on this system.
  std::string::size_type at;
  while ((at = ours.find("\r\n")) != std::string::npos) ours.replace(at, 2, "\n");
  // Line ends were stripped from the end of their text only, so the match also requires that our
  // export adds none after the last paragraph.
  EXPECT_EQ(ours, theirs);
}

}  // namespace
}  // namespace qw::textimport::test
