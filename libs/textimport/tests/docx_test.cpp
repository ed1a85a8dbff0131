// Word documents built part by part: runs, properties, breaks, tables,
// footnotes, styles and lists.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "qw/doc/story_notes.hpp"
#include "qw/doc/table_model.hpp"
#include "symbol_fonts.hpp"
#include "textimport_support.hpp"

namespace qw::textimport::test {
namespace {

// Builds a package around the given body, imports it by its .docx name and checks that it succeeds
// and that the story is valid, so each test that uses it checks validity too. After a failed
// import it returns an empty result, which lets the test go on without reading an absent value;
// expectations on sizes should therefore be ASSERTs before any indexing.
ImportedText read_docx(std::string_view body, Entries more = {}) {
  auto r = import_text_file("t.docx", as_bytes(docx(body, std::move(more))));
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().display());
  if (!r) return {};
  EXPECT_TRUE(doc::validate_story(r->story).has_value());
  return std::move(*r);
}

// Builds one run from raw XML properties and raw text, so special characters must already be
// escaped. The space attribute keeps blanks at the ends of the text.
std::string run(std::string_view props, std::string_view text) {
  return "<w:r><w:rPr>" + std::string(props) + "</w:rPr><w:t xml:space=\"preserve\">" +
         std::string(text) + "</w:t></w:r>";
}

// One paragraph mixes breaks, special characters, tracked changes and a hyperlink, to show what
// each becomes in the story's text and what leaves no trace but a warning.
TEST(Docx, ParagraphsRunsAndBreaks) {
  auto t = read_docx(
      "<w:p><w:r><w:t>A</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>one</w:t><w:br w:type=\"page\"/><w:t>two</w:t><w:br/><w:tab/>"
      "<w:softHyphen/><w:noBreakHyphen/></w:r>"
      "<w:del><w:r><w:delText>gone</w:delText></w:r></w:del>"
      "<w:ins><w:r><w:t>kept</w:t></w:r></w:ins>"
      "<w:hyperlink><w:r><w:t> link</w:t></w:r></w:hyperlink>"
      "<w:r><w:drawing/></w:r><w:r><w:pict/></w:r></w:p>");
  // The page break becomes U+E004 and ends its paragraph, so two paragraphs of the file give
  // three. The plain break becomes U+2028, and the soft and unbreakable hyphens become U+00AD and
  // U+2011. Deleted text is gone, while inserted and hyperlink text stays.
  EXPECT_EQ(paragraphs(t.story),
            (std::vector<std::string>{"A", "one\xEE\x80\x84", "two\u2028\t\u00AD\u2011kept link"}));
  // The count joins both picture forms, one w:drawing and one w:pict.
  EXPECT_EQ(t.warnings, std::vector<std::string>{
                            "Images and drawings in the Word file were not imported (2 in the file; place "
                            "them separately)."});
  // A body without a paragraph still has to give a story that passes the validation in read_docx.
  EXPECT_EQ(read_docx("").story.text, "");
  // A picture wrapped in alternatives is skipped with the same warning.
  auto wrapped = read_docx(
      "<w:p><w:r><w:t>x</w:t></w:r><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing/>"
      "</mc:Choice><mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent></w:r></w:p>");
  EXPECT_EQ(wrapped.story.text, "x");
  // The choice and its fallback are two forms of one picture, so the count is 1 and not 2.
  EXPECT_EQ(wrapped.warnings, std::vector<std::string>{
                                  "Images and drawings in the Word file were not imported (1 in the file; "
                                  "place them separately)."});
}

// Checks the units: w:sz counts half points, while indents and spacing count twentieths of a
// point. Values that are not usable numbers must leave the property unset.
TEST(Docx, RunAndParagraphProperties) {
  auto t = read_docx(
      "<w:p><w:pPr><w:ind w:hanging=\"360\" w:left=\"720\"/><w:jc w:val=\"both\"/>"
      "<w:spacing w:before=\"240\" w:after=\"nan\"/></w:pPr>" +
      run("<w:sz w:val=\"21\"/><w:b/><w:i w:val=\"off\"/><w:u w:val=\"single\"/>", "a") +
      run("<w:u w:val=\"none\"/><w:b w:val=\"on\"/><w:i/><w:rFonts w:hAnsi=\"Arial\"/>"
          "<w:vertAlign w:val=\"superscript\"/><w:caps/>",
          "b") +
      run("<w:sz w:val=\"nan\"/><w:b w:val=\"0\"/>", "c") + run("<w:sz w:val=\"-4\"/>", "d") +
      "</w:p><w:p><w:pPr><w:ind w:firstLine=\"100\" w:hanging=\"360\" w:right=\"inf\"/></w:pPr></w:p>");
  // The four runs differ in their formats, so they stay four runs and can be indexed in the order
  // they were written.
  ASSERT_EQ(t.story.chars.size(), 4u);
  const auto& a = t.story.chars[0].format->over;
  // 21 half points are 10.5 points.
  EXPECT_EQ(a.size, 10.5);
  // Bold is on by its mere presence and italic is switched off by its value, so only "Bold" is
  // left.
  EXPECT_EQ(a.font_style, "Bold");
  EXPECT_EQ(a.underline, true);
  const auto& b = t.story.chars[1].format->over;
  // An underline of "none" is stored as false and not left unset, so that it can override a style.
  EXPECT_EQ(b.underline, false);
  EXPECT_EQ(b.font_style, "Bold Italic");
  EXPECT_EQ(b.font_family, "Arial");
  EXPECT_EQ(b.position, doc::Position::kSuperscript);
  EXPECT_EQ(b.capitalization, doc::Capitalization::kAllCaps);
  // "nan" parses as a number but is no size, so nothing is stored.
  EXPECT_EQ(t.story.chars[2].format->over.size, std::nullopt);
  // Bold switched off on the run itself gives an explicit "Regular", not an unset face.
  EXPECT_EQ(t.story.chars[2].format->over.font_style, "Regular");
  EXPECT_EQ(t.story.chars[3].format->over.size, std::nullopt);
  const auto& p = t.story.paras[0].para;
  // The hanging indent of 360 is 18 points to the left of the paragraph's own indent, hence the
  // minus sign; the left indent of 720 is 36.
  EXPECT_EQ(p.first_line_indent, -18);
  EXPECT_EQ(p.left_indent, 36);
  EXPECT_EQ(p.align, doc::Align::kLeftJustified);
  EXPECT_EQ(p.space_before, 12);
  EXPECT_EQ(p.space_after, std::nullopt);
  // With both firstLine and hanging given, the value expected is that of firstLine: 100 / 20 = 5.
  // The infinite right indent is dropped as "nan" is.
  EXPECT_EQ(t.story.paras[1].para.first_line_indent, 5);
  EXPECT_EQ(t.story.paras[1].para.right_indent, std::nullopt);
}

// A number past what its attribute holds is read at the end of its range
// and said, in the text and in a style alike: the first edit that placed
// it refused the whole file.
TEST(Docx, NumbersPastTheirRangeAreReadAtItsEnd) {
  auto t = read_docx(
      "<w:p><w:pPr><w:pStyle w:val=\"Big\"/><w:ind w:left=\"99999999999\" w:firstLine=\"-99999999999\"/>"
      "<w:spacing w:before=\"1e40\"/></w:pPr>" +
          run("<w:sz w:val=\"99999999\"/>", "a") + "</w:p>",
      {{"word/styles.xml", word_part("styles", "<w:style w:type=\"paragraph\" w:styleId=\"Big\"><w:name w:val=\"Big\"/>"
                                               "<w:rPr><w:sz w:val=\"1e40\"/></w:rPr></w:style>")}});
  // The paragraph, its run and its style all carry values far past the range. Each must come back
  // as the nearest end of it, 15552 for indents and spacing and 1296 for sizes, with the sign
  // kept.
  const auto& p = t.story.paras[0].para;
  EXPECT_EQ(p.left_indent, 15552);
  EXPECT_EQ(p.first_line_indent, -15552);
  EXPECT_EQ(p.space_before, 15552);
  EXPECT_EQ(t.story.chars[0].format->over.size, 1296);
  ASSERT_EQ(t.paragraph_styles.size(), 1u);
  // The style goes through the same limits as the text, and its warning names the style where the
  // text's warnings name the paragraph.
  EXPECT_EQ(t.paragraph_styles[0].chars.size, 1296);
  // Only the start of each warning is compared: the place and the property. The wording after that
  // may change without breaking the test.
  for (std::string_view said : {"the text, paragraph 1: leftIndent", "the text, paragraph 1: firstLineIndent",
                                "the text, paragraph 1: size", "paragraph style Big: size"})
    EXPECT_TRUE(std::ranges::any_of(t.warnings, [&](const std::string& w) { return w.starts_with(said); }))
        << said << " in " << fmt::format("{}", fmt::join(t.warnings, " | "));
}

// Covers how cell contents are flattened into text, how short rows are filled, and what happens at
// the limits on columns and cells.
TEST(Docx, TablesTakeTheSpreadsheetLimits) {
  auto t = read_docx(
      "<w:p><w:r><w:t>before</w:t></w:r></w:p><w:tbl>"
      "<w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc>"
      "<w:tc><w:p><w:r><w:t>x</w:t><w:br w:type=\"page\"/><w:t>y</w:t>"
      "<w:footnoteReference w:id=\"1\"/></w:r></w:p></w:tc><w:tc/></w:tr>"
      "<w:tr><w:tc><w:p/></w:tc><w:tc><w:p><w:r><w:t>z</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
      {{"word/footnotes.xml", word_part("footnotes", "<w:footnote w:id=\"1\"><w:p><w:r><w:t>n</w:t></w:r></w:p></w:footnote>")}});
  ASSERT_EQ(t.story.extras->tables.size(), 1u);
  const doc::Table& table = *t.story.extras->tables.begin()->second;
  ASSERT_EQ(table.rows.size(), 2u);
  // The first row has three cells and the second two. The table takes the widest row, and the
  // second gets an empty cell.
  ASSERT_EQ(table.columns.size(), 3u);
  // Cells are stored row by row. The two paragraphs of the first cell are joined by a line end.
  EXPECT_EQ(table.cells[0].text.text, "a\nb");
  // A cell cannot hold a page break, so the break turns into a line end. The footnote reference
  // after it leaves nothing in the text.
  EXPECT_EQ(table.cells[1].text.text, "x\ny");
  // Index 5 is row 1, column 2: the cell that was filled in.
  EXPECT_EQ(table.cells[5].text.text, "");
  // Note 1 is defined in the footnotes part, yet no note is made, because its only reference
  // stands in a table cell.
  EXPECT_TRUE(t.story.extras->notes.empty());

  // Rows of one cell beside a row of 1500 would each be filled out to the
  // width: a hundred thousand cells from a few kilobytes is refused.
  auto table_of = [](int columns, int rows, bool full) {
    std::string cells;
    for (int i = 0; i < columns; ++i) cells += "<w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc>";
    std::string t = "<w:tbl><w:tr>" + cells + "</w:tr>";
    // With full unset, each row after the first is a single empty cell, which keeps the file small
    // while the grid it asks for stays large.
    for (int i = 1; i < rows; ++i) t += full ? "<w:tr>" + cells + "</w:tr>" : "<w:tr><w:tc/></w:tr>";
    return t + "</w:tbl>";
  };
  // The file writes 1500 + 149 = 1649 cells, but 150 rows filled out to 1500 columns would be
  // 225,000. The import must fail here and not merely cut the table.
  auto ragged = import_text_file("t.docx", as_bytes(docx(table_of(1500, 150, false))));
  ASSERT_FALSE(ragged);
  EXPECT_NE(ragged.error().display().find("would take more than"), std::string::npos) << ragged.error().display();

  // The rows stop at the most cells a table holds, as every table does.
  auto w = read_docx(table_of(1001, 141, true));
  ASSERT_EQ(w.story.extras->tables.size(), 1u);
  const doc::Table& limited = *w.story.extras->tables.begin()->second;
  // One column and one row too many are written on purpose, so that both cuts show. The 1000 by
  // 140 cells that stay are 140,000, more than the 100,000 import_xlsx places, so the two readers
  // do not share that limit.
  EXPECT_EQ(limited.columns.size(), 1000u);
  EXPECT_EQ(limited.rows.size(), 140u);
  // The whole list is compared, so the column warning has to come before the row warning and
  // nothing else may be added.
  EXPECT_EQ(w.warnings, (std::vector<std::string>{"only the first 1000 columns were placed",
                                                  "only the first 140 rows were placed"}));
}

// Content controls: one inside a paragraph gives the paragraph its text,
// one around a table cell or row gives the table that cell or row, in its
// place.
TEST(Docx, ContentControlsInParagraphsAndTables) {
  auto t = read_docx(
      "<w:p><w:r><w:t xml:space=\"preserve\">Before </w:t></w:r><w:sdt><w:sdtPr><w:alias w:val=\"x\"/></w:sdtPr>"
      "<w:sdtContent><w:r><w:t>inside</w:t></w:r><w:sdt><w:sdtContent><w:r><w:t>!</w:t></w:r></w:sdtContent>"
      "</w:sdt></w:sdtContent></w:sdt><w:r><w:t xml:space=\"preserve\"> after</w:t></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>A</w:t></w:r></w:p></w:tc>"
      "<w:sdt><w:sdtContent><w:tc><w:p><w:r><w:t>B</w:t></w:r></w:p></w:tc></w:sdtContent></w:sdt>"
      "<w:tc><w:p><w:r><w:t>C</w:t></w:r></w:p></w:tc></w:tr>"
      "<w:sdt><w:sdtContent><w:tr><w:tc><w:p><w:r><w:t>D</w:t></w:r></w:p></w:tc></w:tr></w:sdtContent></w:sdt>"
      "</w:tbl>");
  // The control's text, that of the control nested in it and the runs on either side join in
  // reading order, with the blanks at the edges kept.
  EXPECT_EQ(paragraphs(t.story).at(0), "Before inside! after");
  ASSERT_EQ(t.story.extras->tables.size(), 1u);
  const doc::Table& table = *t.story.extras->tables.begin()->second;
  ASSERT_EQ(table.rows.size(), 2u);
  ASSERT_EQ(table.columns.size(), 3u);
  std::vector<std::string> cells;
  for (const auto& c : table.cells) cells.push_back(c.text.text);
  // B sits in a control around its cell and D in one around its row. Both keep their places, and
  // D's row is filled with two empty cells to the width of three.
  EXPECT_EQ(cells, (std::vector<std::string>{"A", "B", "C", "D", "", ""}));
  EXPECT_TRUE(t.warnings.empty());
  // So is custom markup around paragraphs: its text is the story's own.
  const auto custom = read_docx("<w:customXml w:element=\"a\"><w:p><w:r><w:t>held</w:t></w:r></w:p></w:customXml>");
  EXPECT_EQ(custom.story.text, "held");
}

// What the body holds that is not placed is named by kind with its count;
// a text box written twice, for newer and older readers, counts once.
TEST(Docx, EndnotesCommentsAndTextBoxesAreCounted) {
  // The same box written both ways, as a drawing for readers that know it and as w:pict for the
  // others. It must count as one text box.
  const std::string box =
      "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wps:txbx><w:txbxContent><w:p><w:r>"
      "<w:t>boxed</w:t></w:r></w:p></w:txbxContent></wps:txbx></w:drawing></mc:Choice><mc:Fallback><w:pict>"
      "<v:textbox><w:txbxContent><w:p><w:r><w:t>boxed</w:t></w:r></w:p></w:txbxContent></v:textbox></w:pict>"
      "</mc:Fallback></mc:AlternateContent></w:r>";
  const std::string endnote = "<w:r><w:endnoteReference w:id=\"2\"/></w:r>";
  // A comment leaves three traces in the body: the start of its range, the end, and the reference.
  // They belong to one comment and must be counted once.
  const std::string comment = "<w:commentRangeStart w:id=\"0\"/><w:r><w:t>x</w:t></w:r><w:commentRangeEnd "
                              "w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r>";
  // The cases cover the grammar of the sentence as well as the counts: one or several of a kind,
  // "was" or "were", and kinds listed in the fixed order of endnotes, comments and text boxes. The
  // last case puts the box in a table cell, where it must be counted too.
  const struct {
    std::string body, warning;
  } cases[] = {
      {"<w:p>" + endnote + comment + box + endnote + "</w:p>",
       "2 endnotes, 1 comment and 1 text box were not placed"},
      {"<w:p>" + comment + "</w:p>", "1 comment was not placed"},
      {"<w:p>" + comment + comment + "</w:p>", "2 comments were not placed"},
      {"<w:p><w:r><w:t>y</w:t></w:r>" + endnote + "</w:p><w:tbl><w:tr><w:tc><w:p>" + box + "</w:p></w:tc></w:tr></w:tbl>",
       "1 endnote and 1 text box were not placed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto t = read_docx(c.body);
    // Looks for the sentence anywhere in the list, since a body may bring other warnings with it.
    EXPECT_NE(std::find(t.warnings.begin(), t.warnings.end(), c.warning), t.warnings.end())
        << ::testing::PrintToString(t.warnings);
  }
}

// A story that comes in empty says why: what the body held instead, or
// that it held nothing.
TEST(Docx, AnEmptyStorySaysWhy) {
  // The first two bodies hold things that are not placed, and the reason must list them with their
  // counts. The last holds only an empty paragraph and section properties, which are no content,
  // so its reason says there was no text at all.
  const struct {
    std::string body, reason;
  } cases[] = {
      {"<w:p><w:del><w:r><w:delText>gone</w:delText></w:r></w:del></w:p><w:p/>",
       "The story is empty: the Word file's body holds no text of its own, only 1 tracked deletion, which is not "
       "placed."},
      {"<w:p><w:r><w:pict><v:textbox><w:txbxContent><w:p/></w:txbxContent></v:textbox></w:pict></w:r></w:p>"
       "<w:altChunk r:id=\"c1\"/><w:altChunk r:id=\"c2\"/><w:p><w:r><w:drawing/></w:r></w:p>",
       "The story is empty: the Word file's body holds no text of its own, only 1 text box, 2 embedded file parts "
       "(altChunk) and 1 picture or drawing, which are not placed."},
      {"<w:p/><w:sectPr/>", "The story is empty: the Word file's body holds no text."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto t = read_docx(c.body);
    ASSERT_FALSE(t.warnings.empty());
    // The reason is the last warning; the ones about single kinds of content may stand before it.
    EXPECT_EQ(t.warnings.back(), c.reason);
  }
}

TEST(Docx, Footnotes) {
  // The paragraph refers to three notes: 2 is an ordinary one, 0 is defined but holds the
  // separator text, and 9 is not defined. Note 2 also refers to itself, which would never end if
  // references were followed inside notes.
  auto t = read_docx(
      "<w:p><w:r><w:t>see</w:t><w:footnoteReference w:id=\"2\"/><w:footnoteReference w:id=\"0\"/>"
      "<w:footnoteReference w:id=\"9\"/></w:r></w:p>",
      {{"word/footnotes.xml",
        word_part("footnotes",
                  "<w:footnote w:id=\"0\"><w:p><w:r><w:t>sep</w:t></w:r></w:p></w:footnote>"
                  "<w:footnote w:id=\"2\"><w:p><w:r><w:t>note</w:t>"
                  "<w:footnoteReference w:id=\"2\"/></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p></w:footnote>")}});
  // One marker, U+E00A, stands for note 2. The references to 0 and 9 leave nothing in the text.
  EXPECT_EQ(t.story.text, "see\xEE\x80\x8A");
  ASSERT_EQ(t.story.extras->notes.size(), 1u);
  // The note's two paragraphs are joined by a line end, and the reference to itself is gone.
  EXPECT_EQ(t.story.extras->notes[0]->text.text, "note\ntwo");
}

TEST(Docx, FileTextCannotForgeMarkers) {
  // A footnote marker written as text in a run, and nesting past the limit.
  auto t = read_docx("<w:p><w:r><w:t>a\xEE\x80\x8A" "b&#xE009;c&#xE004;d</w:t></w:r></w:p>");
  // U+E00A written as bytes and U+E009 written as a character reference both become U+FFFD, so the
  // filter has to run after the XML is decoded. U+E004 may come from a file; it acts as a page
  // break and ends the paragraph, which puts "d" in the next one.
  EXPECT_EQ(paragraphs(t.story),
            (std::vector<std::string>{"a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEE\x80\x84", "d"}));
  // No note or table may come out of the text alone, since a marker without its record would make
  // the story invalid.
  EXPECT_TRUE(t.story.extras->notes.empty());
  EXPECT_TRUE(t.story.extras->tables.empty());

  // The 300 nested controls are well-formed XML, so only the depth can make the parser refuse
  // them. The import must return an error here, not run out of stack.
  std::string nested;
  for (int i = 0; i < 300; ++i) nested += "<w:sdt><w:sdtContent>";
  nested += "<w:p><w:r><w:t>deep</w:t></w:r></w:p>";
  for (int i = 0; i < 300; ++i) nested += "</w:sdtContent></w:sdt>";
  auto r = import_text_file("n.docx", as_bytes(docx(nested)));
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().message.find("XML error"), std::string::npos);
}

TEST(Docx, PackageErrors) {
  // A package whose content types name its main part.
  auto naming = [](std::string part, std::string type) {
    // Declares the given part as the package's main one under the given type. The part holds a
    // Word document in every case, so the cases differ only in what the package says of itself.
    const std::string types =
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/" + part +
        "\" ContentType=\"application/vnd." + type + ".main+xml\"/></Types>";
    return make_zip({{"[Content_Types].xml", types}, {part, word_document("<w:p/>")}});
  };
  const std::string elsewhere =
      "no word/document.xml: the package names its main part elsewhere (`word/document2.xml`), and only "
      "word/document.xml is read";
  // An empty error means that only the failure and its kind are checked, as for broken XML, where
  // the message comes from the parser.
  struct Case {
    std::string bytes, error;
  } cases[] = {
      {make_zip({{"xl/workbook.xml", "<workbook/>"}}), "no word/document.xml (not a Word document)"},
      {make_zip({{"word/document.xml", "<w:document xmlns:w=\"u\"/>"}}), "no document body"},
      {docx("<w:p>", {}), ""},
      {docx("", {{"word/styles.xml", "<w:styles"}}), ""},
      {naming("word/document2.xml", "openxmlformats-officedocument.wordprocessingml.document"), elsewhere},
      {naming("word/document2.xml", "ms-word.document.macroEnabled"), elsewhere},
      {naming("xl/workbook.xml", "openxmlformats-officedocument.spreadsheetml.sheet"),
       "no word/document.xml (not a Word document)"},
  };
  for (const auto& c : cases) {
    auto r = import_text_file("x.docx", as_bytes(c.bytes));
    ASSERT_FALSE(r.has_value());
    // All of these are faults of the file, so they share one kind, whatever the message says.
    EXPECT_EQ(r.error().kind, TextImportError::Kind::kUnreadable);
    if (!c.error.empty()) {
      EXPECT_EQ(r.error().message, c.error);
    }
  }
  // Broken list definitions only warn.
  auto t = read_docx("<w:p><w:r><w:t>a</w:t></w:r></w:p>", {{"word/numbering.xml", "<w:numbering"}});
  // A list part that cannot be read costs only the numbering: the text still comes in, as plain
  // paragraphs. Broken styles, in contrast, fail the import in the cases above.
  EXPECT_EQ(t.warnings, std::vector<std::string>{
                            "The Word file's list definitions could not be read: lists were "
                            "imported as plain paragraphs."});
}

// Shared by the style test and the list test, so a change here touches both. Unused is there to be
// left out. ListPara names list 3, and ListPara2 adds only level 1, so the pair is complete only
// through the based-on chain.
const std::string kStyles = word_part(
    "styles",
    "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/></w:pPr></w:pPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
    "<w:basedOn w:val=\"Normal\"/><w:rPr><w:b/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Unused\"><w:name w:val=\"Unused\"/></w:style>"
    "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
    "<w:name w:val=\"Default Paragraph Font\"/></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"ListPara\"><w:name w:val=\"List Para\"/>"
    "<w:pPr><w:numPr><w:numId w:val=\"3\"/></w:numPr></w:pPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"ListPara2\"><w:name w:val=\"List Para 2\"/>"
    "<w:basedOn w:val=\"ListPara\"/><w:pPr><w:numPr><w:ilvl w:val=\"1\"/></w:numPr></w:pPr></w:style>");

// Only styles that the text uses, and those they are based on, are imported. The second paragraph
// names Strong, a character style, as its paragraph style.
TEST(Docx, StylesKeptAreThoseInUseAndTheirAncestors) {
  auto t = read_docx(
      "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>"
      "<w:r><w:rPr><w:rStyle w:val=\"DefaultParagraphFont\"/></w:rPr><w:t>T</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:pStyle w:val=\"Strong\"/></w:pPr><w:r><w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr><w:t>x</w:t></w:r></w:p>",
      {{"word/styles.xml", kStyles}});
  EXPECT_EQ(t.story.paras[0].style, "heading 1");
  // A paragraph style id that belongs to a character style does not count, so the paragraph falls
  // back to the default style.
  EXPECT_EQ(t.story.paras[1].style, "Normal");
  // The default character style means no character style at all in the story.
  EXPECT_EQ(t.story.chars[0].format->style, "[None]");
  // Normal is kept as a base and as the fallback, heading 1 by use. Unused and the list styles are
  // in the file but not in the result.
  ASSERT_EQ(t.paragraph_styles.size(), 2u);
  EXPECT_EQ(t.paragraph_styles[0].name, "Normal");
  // The document defaults are folded into the root style: 22 half points are 11, and spacing of
  // 160 twentieths is 8.
  EXPECT_EQ(t.paragraph_styles[0].chars.size, 11);
  EXPECT_EQ(t.paragraph_styles[0].para.space_after, 8);
  EXPECT_EQ(t.paragraph_styles[1].name, "heading 1");
  EXPECT_EQ(t.paragraph_styles[1].based_on, "Normal");
  // A style based on another carries only what it sets itself. Repeating the 11 points here would
  // cut heading 1 off from later changes to Normal.
  EXPECT_EQ(t.paragraph_styles[1].chars.size, std::nullopt);
  EXPECT_EQ(t.paragraph_styles[1].chars.font_style, "Bold");
  ASSERT_EQ(t.character_styles.size(), 1u);
  EXPECT_EQ(t.character_styles[0].name, "Strong");
}

// Colours are not imported; the warning says so once, when the text shows
// one: through a run, a style in use or the defaults under a root style.
TEST(Docx, TextColoursAreNamedInTheWarnings) {
  const std::string coloured = "Text colours in the Word file were not imported.";
  // Makes a styles part with one set of run properties in the defaults and another in heading 1,
  // so a case can place the colour in either or in neither.
  auto styles = [](std::string_view defaults, std::string_view heading) {
    return word_part("styles", "<w:docDefaults><w:rPrDefault><w:rPr>" + std::string(defaults) +
                                   "</w:rPr></w:rPrDefault></w:docDefaults>"
                                   "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
                                   "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
                                   "<w:basedOn w:val=\"Normal\"/><w:rPr>" +
                                   std::string(heading) + "</w:rPr></w:style>");
  };
  const std::string blue = "<w:color w:val=\"2F5496\" w:themeColor=\"accent1\" w:themeShade=\"BF\"/>";
  const std::string heading = "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>H</w:t></w:r></w:p>";
  const std::string plain = "<w:p><w:r><w:t>p</w:t></w:r></w:p>";
  // The pairs differ in one point each: the same coloured style used and not used, and colours
  // that show against ones that look like ordinary text. Automatic and black must not warn.
  struct Case {
    const char* name;
    std::string body, styles;
    bool warned;
  } cases[] = {
      {"a heading style in use", heading, styles("", blue), true},
      {"the coloured style unused", plain, styles("", blue), false},
      {"coloured defaults under the root style", plain, styles(blue, ""), true},
      {"a red run, twice", run("<w:color w:val=\"FF0000\"/>", "a") + run("<w:color w:val=\"FF0000\"/>", "b"), "",
       true},
      {"automatic and black runs", run("<w:color w:val=\"auto\"/>", "a") + run("<w:color w:val=\"000000\"/>", "b"),
       "", false},
  };
  for (const Case& c : cases) {
    Entries more;
    // An empty string means that the package gets no styles part at all, not an empty one.
    if (!c.styles.empty()) more.push_back({"word/styles.xml", c.styles});
    const std::string body = c.body.starts_with("<w:p>") ? c.body : "<w:p>" + c.body + "</w:p>";
    auto t = read_docx(body, std::move(more));
    // Comparing whole lists also proves that two red runs give the warning once.
    EXPECT_EQ(t.warnings, c.warned ? std::vector<std::string>{coloured} : std::vector<std::string>{}) << c.name;
  }
}

// One level of an abstract list. The text is put into an attribute as it is, so it must be escaped
// already; more goes in after it, for a start number, a suffix or a bullet font.
std::string level(int ilvl, std::string_view fmt, std::string_view text, std::string_view more = "") {
  return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:numFmt w:val=\"" + std::string(fmt) +
         "\"/><w:lvlText w:val=\"" + std::string(text) + "\"/>" + std::string(more) + "</w:lvl>";
}

// A paragraph that names its list and level itself, without the help of a style.
std::string numbered(std::string_view num, int ilvl, std::string_view text) {
  return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(ilvl) + "\"/><w:numId w:val=\"" +
         std::string(num) + "\"/></w:numPr></w:pPr><w:r><w:t>" + std::string(text) +
         "</w:t></w:r></w:p>";
}

TEST(Docx, ListNumbering) {
  // Abstract 0 counts in Roman numbers from 3 and is shared by lists 1, 2 and 4, the last with a
  // start of its own. Abstract 1 is decimal on both levels. Abstract 2 holds the bullets, each in
  // another font, and a level whose number format is "none".
  const std::string numbering = word_part(
      "numbering",
      "<w:abstractNum w:abstractNumId=\"0\">" + level(0, "upperRoman", "%1.", "<w:start w:val=\"3\"/>") +
          level(1, "decimal", "%1.%2^", "<w:suff w:val=\"space\"/>") + "</w:abstractNum>"
          "<w:abstractNum w:abstractNumId=\"1\">" + level(0, "decimal", "%1.", "<w:isLgl/>") +
          level(1, "decimal", "%1.%2", "<w:isLgl/>") + "</w:abstractNum>"
          "<w:abstractNum w:abstractNumId=\"2\">" +
          level(0, "bullet", "\xEF\x82\xA7", "<w:rPr><w:rFonts w:ascii=\"Wingdings\"/></w:rPr>") +
          level(1, "bullet", "\xEF\x82\xB7", "<w:rPr><w:rFonts w:ascii=\"Symbol\"/></w:rPr>") +
          level(2, "bullet", "o", "<w:rPr><w:rFonts w:ascii=\"Courier New\"/></w:rPr>") +
          level(3, "none", "(%4)") + "</w:abstractNum>"
          "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
          "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/></w:num>"
          "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"2\"/></w:num>"
          "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\">"
          "<w:startOverride w:val=\"7\"/></w:lvlOverride></w:num>"
          "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"1\"/></w:num>");
  auto t = read_docx("<w:p><w:r><w:t>plain</w:t></w:r></w:p>" + numbered("1", 0, "a") +
                         numbered("1", 1, "b") + numbered("2", 0, "c") + numbered("4", 0, "d") +
                         numbered("3", 0, "e") + numbered("3", 1, "f") + numbered("3", 2, "g") +
                         numbered("3", 3, "h") + numbered("5", 0, "i") + numbered("5", 1, "j") +
                         "<w:p><w:pPr><w:pStyle w:val=\"ListPara2\"/></w:pPr><w:r><w:t>k</w:t></w:r></w:p>",
                     {{"word/numbering.xml", numbering}, {"word/styles.xml", kStyles}});
  const auto& p = t.story.paras;
  // Paragraph 0 is the plain one, so a to k stand at 1 to 11 in the order they are written above.
  ASSERT_EQ(p.size(), 12u);
  EXPECT_EQ(p[0].para.list_type, std::nullopt);
  EXPECT_EQ(p[1].para.list_type, doc::ListType::kNumbers);
  EXPECT_EQ(p[1].para.number_style, doc::NumberStyle::kUpperRoman);
  // "^#" stands for the paragraph's own number. The tab after it comes from the level having no
  // suffix of its own, which means a tab.
  EXPECT_EQ(p[1].para.number_expression, "^#.^t");
  EXPECT_EQ(p[1].para.start_at, 3u);  // 3 does not follow the plain paragraph's 0
  // The number of the level above is written out as fixed text, "III.", because only the own
  // number can be a code. The caret in the label is doubled so that it is not read as the start of
  // a code, and the suffix "space" gives the blank.
  EXPECT_EQ(p[2].para.number_expression, "III.^#^^ ");
  EXPECT_EQ(p[2].para.start_at, 1u);
  EXPECT_EQ(p[3].para.start_at, 4u);   // numId 2 shares the count of abstract 0
  EXPECT_EQ(p[4].para.start_at, 7u);   // a start override counts on its own
  // Private-use bullets are read through their font: F0A7 in Wingdings and F0B7 in Symbol are a
  // square and a round bullet. The letter "o" in Courier New is the usual hollow bullet and
  // becomes U+25E6.
  EXPECT_EQ(p[5].para.bullet_char, "\u25AA");
  EXPECT_EQ(p[6].para.bullet_char, "\u2022");
  EXPECT_EQ(p[7].para.bullet_char, "\u25E6");
  EXPECT_EQ(p[8].para.list_type, doc::ListType::kBullets);
  // A "none" level has no number to show, so "%4" vanishes and only the brackets around it are
  // left as the label.
  EXPECT_EQ(p[8].para.bullet_char, "()");
  // The first level's number is fixed text here as well, this time the decimal 1 of paragraph 9.
  EXPECT_EQ(p[10].para.number_expression, "1.^#^t");
  EXPECT_EQ(p[11].para.list_type, doc::ListType::kBullets);  // numId 3 from the style chain, level 1
  EXPECT_EQ(p[11].para.bullet_char, "\u2022");
}

// Levels without a number: their text is the label; an empty one with no
// suffix (headings' outline numbering) is no list, its indents kept.
TEST(Docx, UnnumberedLevels) {
  // Three levels without a number: no text and no suffix, no text but a tab, and a text with the
  // suffix left to its default.
  const std::string numbering = word_part(
      "numbering", "<w:abstractNum w:abstractNumId=\"0\">" +
                       level(0, "none", "", "<w:suff w:val=\"nothing\"/><w:pPr><w:ind w:left=\"720\"/></w:pPr>") +
                       level(1, "none", "", "<w:suff w:val=\"tab\"/>") + level(2, "none", "Note") +
                       "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
  auto t = read_docx(numbered("1", 0, "a") + numbered("1", 1, "b") + numbered("1", 2, "c"),
                     {{"word/numbering.xml", numbering}});
  struct Row {
    std::optional<doc::ListType> type;
    std::optional<std::string> bullet, separator;
  };
  // One row per paragraph. The first has to be an explicit kNone and not unset. The second is
  // still a list, since its tab moves the text though its label is empty. The third takes its tab
  // from the default.
  const Row rows[] = {
      {doc::ListType::kNone, std::nullopt, std::nullopt},
      {doc::ListType::kBullets, "", "\t"},
      {doc::ListType::kBullets, "Note", "\t"},
  };
  const auto& p = t.story.paras;
  ASSERT_EQ(p.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(p[i].para.list_type, rows[i].type) << i;
    EXPECT_EQ(p[i].para.bullet_char, rows[i].bullet) << i;
    EXPECT_EQ(p[i].para.list_separator, rows[i].separator) << i;
  }
  // The level's left indent of 720 twentieths holds although the paragraph is no list.
  EXPECT_EQ(p[0].para.left_indent, 36.0);
}


// Word keeps a drop cap as a paragraph of its letters in a frame before
// the paragraph they begin: the letters join that paragraph, which takes
// the drop cap of their lines, and the letters lose the size that made
// them tall in the frame.
TEST(Docx, ADropCapJoinsTheParagraphItBegins) {
  // Builds the framed paragraph with the lowered position and the large size that go with such
  // letters, so that the test can see them removed.
  auto drop = [](std::string_view frame, std::string_view letters) {
    return "<w:p><w:pPr><w:framePr " + std::string(frame) +
           " w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"text\"/></w:pPr>"
           "<w:r><w:rPr><w:position w:val=\"-7\"/><w:sz w:val=\"123\"/></w:rPr><w:t>" +
           std::string(letters) + "</w:t></w:r></w:p>";
  };
  const std::string para = "<w:p><w:r><w:t>rop cap.</w:t></w:r></w:p>";
  const std::string next = "<w:p><w:r><w:t>Next.</w:t></w:r></w:p>";
  // Each case gives the paragraphs expected after the join and the drop cap's lines and letters;
  // unset lines mean that no join may happen. Without a line count 3 is expected, and 90 lines are
  // held to 25. A frame marked "none" and letters with no paragraph after them stay paragraphs of
  // their own.
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> paragraphs;
    std::optional<std::uint32_t> lines, chars;
  } cases[] = {
      {"three lines", drop("w:dropCap=\"drop\" w:lines=\"3\"", "D") + para + next, {"Drop cap.", "Next."}, 3, 1},
      {"in the margin, two letters", drop("w:dropCap=\"margin\" w:lines=\"2\"", "Dr") + para + next,
       {"Drrop cap.", "Next."}, 2, 2},
      {"no lines given", drop("w:dropCap=\"drop\"", "D") + para, {"Drop cap."}, 3, 1},
      {"lines past the drop cap's limit", drop("w:dropCap=\"drop\" w:lines=\"90\"", "D") + para, {"Drop cap."}, 25, 1},
      {"a frame that is no drop cap", drop("w:dropCap=\"none\"", "D") + para, {"D", "rop cap."}, std::nullopt,
       std::nullopt},
      {"nothing after it", next + drop("w:dropCap=\"drop\" w:lines=\"3\"", "D"), {"Next.", "D"}, std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = read_docx(c.body);
    EXPECT_EQ(paragraphs(t.story), c.paragraphs);
    // In the last case an ordinary paragraph comes first, so the letters are found at index 1.
    const auto& first = t.story.paras[c.name == std::string("nothing after it") ? 1 : 0].para;
    EXPECT_EQ(first.drop_cap_lines, c.lines);
    EXPECT_EQ(first.drop_cap_chars, c.chars);
    if (c.lines) {
      // The size of 123 half points made the letters tall in the frame; kept, it would enlarge
      // them a second time under the drop cap.
      EXPECT_EQ(t.story.chars.front().format->over.size, std::nullopt);
      // The following paragraph must not take the drop cap. Where only one paragraph is left, the
      // last one is the joined one and does have it.
      EXPECT_EQ(t.story.paras.back().para.drop_cap_lines, t.story.paras.size() == 1 ? c.lines : std::nullopt);
    }
  }
}

// A run's own bold or italic adds to the face its styles give (character
// style over paragraph style, each through its based-on chain); a run that
// says nothing of either keeps the styles' face.
TEST(Docx, DirectBoldAndItalicAddToTheStylesFace) {
  // Bold can reach a run by four ways here: from DT, from DT2, which only inherits it, from
  // Strong, or from the run itself. Italic comes from Emphasis or the run.
  const std::string styles = word_part(
      "styles",
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"DT\"><w:name w:val=\"Definition Term\"/><w:basedOn w:val=\"Normal\"/>"
      "<w:rPr><w:b/></w:rPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"DT2\"><w:name w:val=\"Definition Term 2\"/><w:basedOn w:val=\"DT\"/></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Emphasis\"><w:name w:val=\"Emphasis\"/><w:rPr><w:i/></w:rPr></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/><w:rPr><w:b/></w:rPr></w:style>");
  // An empty style name leaves its element out, so the paragraph falls back to Normal and the run
  // has no character style.
  auto in = [](std::string_view para_style, std::string_view char_style, std::string_view props) {
    std::string p = "<w:p>";
    if (!para_style.empty()) p += "<w:pPr><w:pStyle w:val=\"" + std::string(para_style) + "\"/></w:pPr>";
    p += "<w:r><w:rPr>";
    if (!char_style.empty()) p += "<w:rStyle w:val=\"" + std::string(char_style) + "\"/>";
    return p + std::string(props) + "</w:rPr><w:t>x</w:t></w:r></w:p>";
  };
  // The face is a single name, so a run that sets only bold must repeat the italic its style
  // gives, or it would lose it. "Regular" is the explicit answer when the only bold is switched
  // off; unset means the run leaves the face to its styles.
  struct Case {
    const char* name;
    std::string body;
    std::optional<std::string> face;
  } cases[] = {
      {"bold in Emphasis", in("", "Emphasis", "<w:b/>"), "Bold Italic"},
      {"italic in Strong", in("", "Strong", "<w:i/>"), "Bold Italic"},
      {"italic in a bold paragraph style", in("DT", "", "<w:i/>"), "Bold Italic"},
      {"italic in a style based on a bold one", in("DT2", "", "<w:i/>"), "Bold Italic"},
      {"bold switched off in Strong", in("", "Strong", "<w:b w:val=\"0\"/>"), "Regular"},
      {"italic off in Emphasis in a bold paragraph", in("DT", "Emphasis", "<w:i w:val=\"false\"/>"), "Bold"},
      {"bold in a plain paragraph", in("", "", "<w:b/>"), "Bold"},
      {"nothing of its own in Strong", in("", "Strong", ""), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = read_docx(c.body, {{"word/styles.xml", styles}});
    ASSERT_FALSE(t.story.chars.empty());
    // Only the run's own override is compared. The styles' faces are not copied into it unless the
    // run sets bold or italic.
    EXPECT_EQ(t.story.chars.front().format->over.font_style, c.face);
  }
}

// A table in a table cell keeps its text in the cell, in reading order: a
// line a row, its cells separated by tabs (a table deeper in joined into
// its cell); and the warnings say so. A list in a cell keeps its labels as
// text, counted too.
TEST(Docx, TablesAndListsInCellsKeepTheirText) {
  // Small builders for a paragraph, cell, row and table, so that the nesting below can be read at
  // a glance.
  auto p = [](std::string_view text) { return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>"; };
  auto cell = [](std::string_view content) { return "<w:tc>" + std::string(content) + "</w:tc>"; };
  auto row = [](std::string_view cells) { return "<w:tr>" + std::string(cells) + "</w:tr>"; };
  auto tbl = [](std::string_view rows) { return "<w:tbl>" + std::string(rows) + "</w:tbl>"; };
  const std::string deepest = tbl(row(cell(p("d1")) + cell(p("d2"))));
  // A table of two rows whose last cell holds another table, giving three levels once it is put in
  // the outer cell.
  const std::string inner = tbl(row(cell(p("a")) + cell(p("b"))) + row(cell(p("c")) + cell(deepest)));
  const std::string numbering = word_part(
      "numbering", "<w:abstractNum w:abstractNumId=\"0\">" + level(0, "decimal", "%1.") +
                       "</w:abstractNum><w:abstractNum w:abstractNumId=\"1\">" + level(0, "bullet", "\xE2\x80\xA2") +
                       "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
                       "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>");
  auto t = read_docx(tbl(row(cell(p("before") + inner + p("after")) +
                             cell(numbered("1", 0, "one") + numbered("1", 0, "two") + numbered("2", 0, "dot")))),
                     {{"word/numbering.xml", numbering}});
  ASSERT_EQ(t.story.extras->tables.size(), 1u);
  const doc::Table& table = *t.story.extras->tables.begin()->second;
  ASSERT_EQ(table.cells.size(), 2u);
  // The inner table gives a line per row with a tab between its cells, at its place between the
  // two paragraphs. The deepest table has neither lines nor tabs to itself, so its cells are
  // joined by a blank: "d1 d2".
  EXPECT_EQ(table.cells[0].text.text, "before\na\tb\nc\td1 d2\nafter");
  // The numbers are worked out before they become text, so the second paragraph reads "2.", and
  // each label is followed by its tab.
  EXPECT_EQ(table.cells[1].text.text, "1.\tone\n2.\ttwo\n\xE2\x80\xA2\tdot");
  // Two tables are counted, the inner and the deepest; the outer one is a real table. The three
  // list paragraphs are two numbered and one with a bullet.
  EXPECT_EQ(t.warnings,
            (std::vector<std::string>{
                "2 tables inside table cells came in as text: a line a row, their cells separated by tabs.",
                "3 list paragraphs in table cells came in with their numbers and bullets as text."}));
}

// Hyperlinks keep their targets: a link element through the document's
// relationships, a HYPERLINK field simple or complex; mail addresses as
// such. Links the story cannot hold (to a bookmark, in a cell) come in as
// text, counted.
TEST(Docx, HyperlinksKeepTheirTargets) {
  // Two relationships are hyperlinks, one to a web page and one to a mail address with a subject.
  // The third is of another type and must not be taken for one.
  const std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/a" TargetMode="External"/>)"
      R"(<Relationship Id="rId6" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="mailto:ed@example.org?subject=Hi" TargetMode="External"/>)"
      R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
      R"(</Relationships>)";
  // Opens a run and its text and leaves both open, so each use has to close them after its words.
  const std::string r = "<w:r><w:t xml:space=\"preserve\">";
  // The second paragraph starts with a page break and then has a simple field, a complex field
  // whose instruction is split over two runs, and a PAGE field, which is no hyperlink. The pieces
  // of the split instruction must be joined before it is read.
  auto t = read_docx(
      "<w:p>" + r + "See </w:t></w:r><w:hyperlink r:id=\"rId5\">" + r + "the site</w:t></w:r></w:hyperlink>" + r +
          ", </w:t></w:r><w:hyperlink r:id=\"rId6\">" + r + "mail</w:t></w:r></w:hyperlink>" + r +
          ", </w:t></w:r><w:hyperlink w:anchor=\"_Toc1\">" + r + "inside</w:t></w:r></w:hyperlink></w:p>"
          "<w:p><w:r><w:br w:type=\"page\"/></w:r><w:fldSimple w:instr=\" HYPERLINK &quot;https://example.org/b&quot; \\o &quot;tip&quot; \">" +
          r + "simple</w:t></w:r></w:fldSimple>" + r + " and </w:t></w:r>"
          "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> HYPERLINK </w:instrText></w:r>"
          "<w:r><w:instrText>\"https://example.org/c\"</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
          r + "complex</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
          "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
          "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + r + " 3</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
          "<w:tbl><w:tr><w:tc><w:p><w:hyperlink r:id=\"rId5\">" + r + "cell</w:t></w:r></w:hyperlink></w:p></w:tc></w:tr></w:tbl>",
      {{"word/_rels/document.xml.rels", rels}});
  // Start and end are byte offsets into the story's text, with the end not included, so this cuts
  // out just the linked words.
  auto linked = [&](const ImportedLink& l) { return t.story.text.substr(l.start, l.end - l.start); };
  // Four of the six hyperlinks are kept: the one to a bookmark and the one in the cell are not.
  ASSERT_EQ(t.links.size(), 4u);
  EXPECT_EQ(linked(t.links[0]), "the site");
  EXPECT_EQ(t.links[0].dest, (doc::HyperlinkDest{doc::HyperlinkDest::Url{"https://example.org/a"}}));
  EXPECT_EQ(linked(t.links[1]), "mail");
  // The mail address is stored bare, without its scheme and without the subject.
  EXPECT_EQ(t.links[1].dest, (doc::HyperlinkDest{doc::HyperlinkDest::Email{"ed@example.org"}}));
  // After the page break the reader put a paragraph end in: the links
  // there moved with their text.
  EXPECT_EQ(linked(t.links[2]), "simple");
  EXPECT_EQ(t.links[2].dest, (doc::HyperlinkDest{doc::HyperlinkDest::Url{"https://example.org/b"}}));
  EXPECT_EQ(linked(t.links[3]), "complex");
  EXPECT_EQ(t.links[3].dest, (doc::HyperlinkDest{doc::HyperlinkDest::Url{"https://example.org/c"}}));
  // The two counted are the bookmark and the one in the cell, the latter through a relationship
  // that works in the body text.
  EXPECT_EQ(t.warnings, std::vector<std::string>{"2 hyperlinks came in as text only: links to places inside the Word "
                                                 "file, and links in footnotes and table cells, are not kept."});
}

// A cell's slots in its table: row, column, spans and text.
struct Slot {
  std::size_t row, column;
  std::uint32_t row_span, col_span;
  std::string text;
  // Needed by EXPECT_EQ, which compares whole lists of slots.
  bool operator==(const Slot&) const = default;
};

// Lists only the slots where a cell begins. The grid names for each slot the position of the cell
// that covers it, so a slot that names itself is a beginning. With 3 columns, index 4 is row 1,
// column 1, and is listed only if the grid says the same.
std::vector<Slot> anchor_slots(const doc::Table& table) {
  std::vector<Slot> out;
  const auto grid = doc::table_cell_grid(table);
  const std::size_t columns = table.columns.size();
  for (std::size_t i = 0; i < table.cells.size(); ++i)
    if (grid[i] == doc::SlotPos{i / columns, i % columns}) {
      const doc::Cell& cell = table.cells[i];
      out.push_back(Slot{i / columns, i % columns, cell.row_span, cell.col_span, cell.text.text});
    }
  return out;
}

// Merged cells stand over the columns and rows they span, and the cells
// after them in their own columns; gridBefore and gridAfter leave empty
// cells; leading tblHeader rows are the header rows, never all of the
// table, and never cutting a merged cell across.
TEST(Docx, MergedCellsAndHeaderRowsInTheirColumns) {
  const std::string span2 = "<w:gridSpan w:val=\"2\"/>";
  const std::string restart = "<w:vMerge w:val=\"restart\"/>";
  const std::string go_on = "<w:vMerge/>";
  const std::string header = "<w:tblHeader/>";
  // Each case holds its rows, the expected width, the number of header rows and the slots in
  // reading order. Slots covered by a merged cell are not listed: the first case has 15 slots and
  // lists 12 cells, since "Name", "Size" and "wide" cover two each.
  struct Case {
    std::string what, rows;
    std::size_t columns, header_rows;
    std::vector<Slot> slots;
  } cases[] = {
      {"spans over columns and rows, grid before and after",
       word_row(header, word_cell(restart, "Name") + word_cell(span2, "Size")) +
           word_row(header, word_cell(go_on, "") + word_cell("", "w") + word_cell("", "h")) +
           word_row("", word_cell(span2, "wide") + word_cell("", "next")) +
           word_row("<w:gridBefore w:val=\"1\"/>", word_cell("", "c") + word_cell("", "d")) +
           word_row("<w:gridAfter w:val=\"2\"/>", word_cell("", "e")),
       3, 2,
       {{0, 0, 2, 1, "Name"}, {0, 1, 1, 2, "Size"}, {1, 1, 1, 1, "w"}, {1, 2, 1, 1, "h"},
        {2, 0, 1, 2, "wide"}, {2, 2, 1, 1, "next"}, {3, 0, 1, 1, ""}, {3, 1, 1, 1, "c"},
        {3, 2, 1, 1, "d"}, {4, 0, 1, 1, "e"}, {4, 1, 1, 1, ""}, {4, 2, 1, 1, ""}}},
      {"a continued cell's own text joins the cell it continues; one of another width is a cell",
       word_row("", word_cell(restart, "top") + word_cell("", "x")) +
           word_row("", word_cell(go_on, "more") + word_cell("", "y")) +
           word_row("", word_cell(span2 + go_on, "own")),
       2, 0, {{0, 0, 2, 1, "top\nmore"}, {0, 1, 1, 1, "x"}, {1, 1, 1, 1, "y"}, {2, 0, 1, 2, "own"}}},
      {"a header cell merged into the body leaves the header rows before it",
       word_row(header, word_cell("", "h")) + word_row(header, word_cell(restart, "both")) +
           word_row("", word_cell(go_on, "")),
       1, 1, {{0, 0, 1, 1, "h"}, {1, 0, 2, 1, "both"}}},
      {"a header row after a body row is a body row",
       word_row(header, word_cell("", "a")) + word_row(header, word_cell("", "b")) +
           word_row("<w:tblHeader w:val=\"0\"/>", word_cell("", "c")) + word_row(header, word_cell("", "d")),
       1, 2, {{0, 0, 1, 1, "a"}, {1, 0, 1, 1, "b"}, {2, 0, 1, 1, "c"}, {3, 0, 1, 1, "d"}}},
      {"a table of header rows keeps its last row as the body", word_row(header, word_cell("", "a")) + word_row(header, word_cell("", "b")), 1, 1,
       {{0, 0, 1, 1, "a"}, {1, 0, 1, 1, "b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = read_docx("<w:tbl>" + c.rows + "</w:tbl>");
    ASSERT_EQ(t.story.extras->tables.size(), 1u);
    const doc::Table& table = *t.story.extras->tables.begin()->second;
    // Spans that overlap or run past the table would be refused here, before the slots are
    // compared.
    EXPECT_TRUE(doc::validate_table(table).has_value());
    EXPECT_EQ(table.columns.size(), c.columns);
    std::size_t headers = 0;
    // Adds 1 for each header row; the count alone is checked, not which rows they are.
    for (const doc::Row& row : table.rows) headers += row.kind == doc::RowKind::kHeader;
    EXPECT_EQ(headers, c.header_rows);
    EXPECT_EQ(anchor_slots(table), c.slots);
    // Merging joins or moves text but loses none, so there is nothing to warn about.
    EXPECT_TRUE(t.warnings.empty());
  }
}

// The paragraph after a table is the next paragraph, with no empty one
// between; a table at the end leaves the story's last paragraph empty.
TEST(Docx, AParagraphAfterATableFollowsIt) {
  const std::string table = "<w:tbl>" + word_row("", word_cell("", "x")) + "</w:tbl>";
  const std::string p = "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>after</w:t></w:r></w:p>";
  // U+E009 in UTF-8, the marker that stands for a table and fills a paragraph of its own.
  const std::string anchor = "\xEE\x80\x89";
  auto t = read_docx("<w:p><w:r><w:t>before</w:t></w:r></w:p>" + table + p + table + table);
  // The two tables at the end keep a paragraph each, and one empty paragraph follows the last.
  // Between the first table and "after" there is none.
  EXPECT_EQ(paragraphs(t.story), (std::vector<std::string>{"before", anchor, "after", anchor, anchor, ""}));
  // The paragraph keeps its own alignment and no table record, so it has not been merged with the
  // table's paragraph before it.
  EXPECT_EQ(t.story.paras[2].para.align, doc::Align::kCenter);
  EXPECT_EQ(t.story.paras[2].table, std::nullopt);
  EXPECT_EQ(t.story.extras->tables.size(), 3u);
}

// A numbering that overrides its start restarts the count of its abstract
// numbering where it is first used; the list's other paragraphs count on
// from there, as the author saw them: 1, 2, 3, then 1, 2, 3, 4. (A level
// down and back gives its start number again, as ever.)
TEST(Docx, ARestartedListCountsOnFromItsRestart) {
  // Lists 1, 2 and 3 share one abstract list and so one count. List 2 restarts it at 1 and list 3
  // at 10.
  const std::string numbering = word_part(
      "numbering", "<w:abstractNum w:abstractNumId=\"0\">" + level(0, "decimal", "%1.") +
                       level(1, "lowerLetter", "%2)") +
                       "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
                       "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\">"
                       "<w:startOverride w:val=\"1\"/></w:lvlOverride></w:num>"
                       "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\">"
                       "<w:startOverride w:val=\"10\"/></w:lvlOverride></w:num>");
  // List 2 is used twice. Its override takes effect at "one" only; at "three" the count goes on,
  // or it would read 1 again.
  auto t = read_docx(numbered("1", 0, "a") + numbered("1", 0, "b") + numbered("1", 0, "c") +
                         "<w:p><w:r><w:t>between</w:t></w:r></w:p>" + numbered("2", 0, "one") +
                         numbered("1", 0, "two") + numbered("1", 1, "two a") + numbered("2", 0, "three") +
                         numbered("1", 0, "four") + numbered("3", 0, "ten") + numbered("3", 0, "eleven"),
                     {{"word/numbering.xml", numbering}});
  const auto& p = t.story.paras;
  ASSERT_EQ(p.size(), 11u);
  // A start is stored only where the number would not follow by itself. "one" needs none, since
  // the plain paragraph before it already ends the list. "two a" opens a level and starts at 1,
  // "three" comes back from that level and needs its 3, and "ten" jumps to 10.
  const std::vector<std::optional<std::uint32_t>> starts{std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                         std::nullopt, std::nullopt, 1u,          3u,
                                                         std::nullopt, 10u,          std::nullopt};
  for (std::size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i].para.start_at, starts[i]) << i;
}

// A link keeps its whole address, the place in its target included; one to
// a place inside the file comes in as text, counted; REF and PAGEREF
// fields keep the text the file showed, named.
TEST(Docx, LinkFragmentsAndReferenceFields) {
  const std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/a" TargetMode="External"/>)"
      R"(</Relationships>)";
  const std::string r = "<w:r><w:t xml:space=\"preserve\">";
  // The first hyperlink has its place in the anchor attribute, the second in the field's \l
  // switch, and the third has only a place and no address. A REF and two PAGEREF fields follow,
  // one of them in the simple form.
  auto t = read_docx(
      "<w:p><w:hyperlink r:id=\"rId5\" w:anchor=\"part\">" + r + "anchored</w:t></w:r></w:hyperlink>" + r +
          " </w:t></w:r>" + word_field(" HYPERLINK \"https://example.org/b\" \\l \"sec 2\" \\o \"tip\" ", "located") + r +
          " </w:t></w:r>" + word_field(" HYPERLINK \\l \"_Toc1\" ", "inside") + r + " see </w:t></w:r>" +
          word_field(" REF _Ref1 \\h ", "Table 1") + r + " on page </w:t></w:r>" + word_field(" PAGEREF _Ref1 \\h ", "4") +
          "<w:fldSimple w:instr=\" PAGEREF _Ref2 \">" + r + "5</w:t></w:r></w:fldSimple></w:p>",
      {{"word/_rels/document.xml.rels", rels}});
  // The fields leave the text they last showed. The "45" at the end is the 4 of one page reference
  // and the 5 of the next, with nothing between them.
  EXPECT_EQ(t.story.text, "anchored located inside see Table 1 on page 45");
  auto linked = [&](const ImportedLink& l) { return t.story.text.substr(l.start, l.end - l.start); };
  ASSERT_EQ(t.links.size(), 2u);
  EXPECT_EQ(linked(t.links[0]), "anchored");
  // The anchor is added to the relationship's target after a "#".
  EXPECT_EQ(t.links[0].dest, (doc::HyperlinkDest{doc::HyperlinkDest::Url{"https://example.org/a#part"}}));
  EXPECT_EQ(linked(t.links[1]), "located");
  // The place from the \l switch is added the same way, its blank unchanged, and the tip from the
  // \o switch is left out.
  EXPECT_EQ(t.links[1].dest, (doc::HyperlinkDest{doc::HyperlinkDest::Url{"https://example.org/b#sec 2"}}));
  EXPECT_EQ(t.warnings,
            (std::vector<std::string>{
                "1 hyperlink came in as text only: links to places inside the Word file, and links in footnotes "
                "and table cells, are not kept.",
                "3 cross-references (REF, PAGEREF and NOTEREF fields) came in as the text the Word file last "
                "showed: they do not follow their targets."}));
}

// Symbol characters: w:sym and text in a symbol font are read as the
// characters they show, in the paragraph's font; what no character shows
// is left out, counted by font.
TEST(Docx, SymbolFontCharactersAreTheCharactersTheyShow) {
  // The first run uses w:sym, with the font named on each character; the second holds plain text
  // in a run set in Symbol. Both ways have to give the same kind of result.
  auto t = read_docx(
      "<w:p><w:r><w:t>a</w:t><w:sym w:font=\"Symbol\" w:char=\"F061\"/><w:sym w:font=\"Wingdings\" w:char=\"F0FC\"/>"
      "<w:sym w:font=\"Wingdings\" w:char=\"F0DA\"/><w:sym w:font=\"Wingdings\" w:char=\"F021\"/>"
      "<w:sym w:font=\"Arial\" w:char=\"00E9\"/></w:r>"
      "<w:r><w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\"/></w:rPr><w:t>\xEF\x82\xB7 p\xEF\x82\xA5</w:t></w:r></w:p>");
  // F061 in Symbol is alpha and F0FC in Wingdings a check mark. The Arial character is ordinary
  // Unicode and stays U+00E9. In the second run the letter "p" is read by its slot too and becomes
  // pi, and F0A5 becomes infinity.
  EXPECT_EQ(t.story.text, "a\u03B1\u2713\u00E9\u2022 \u03C0\u221E");
  // The symbol font must not stay on the run: the text now holds real characters, which that font
  // would show as something else.
  for (const doc::CharRun& run : t.story.chars) EXPECT_EQ(run.format->over.font_family, std::nullopt);
  // F0DA and F021 have no counterpart and are counted together, because the sentence groups them
  // by font.
  EXPECT_EQ(t.warnings, std::vector<std::string>{
                            "2 symbol characters in the Wingdings font were left out: no Unicode character shows them."});
}

// Only the symbol faces themselves are read by their slots: a face whose
// name merely holds "Symbol" is a text face and keeps its letters.
TEST(Docx, AFaceNamedLikeSymbolKeepsItsLetters) {
  // Were these faces read by slots, the plain letters of "are fonts" would turn into Greek ones.
  // The face name must also stay on the run.
  for (const char* face : {"Apple Symbols", "Bookshelf Symbol 7", "Segoe UI Symbol"}) {
    auto t = read_docx(fmt::format("<w:p><w:r><w:rPr><w:rFonts w:ascii=\"{0}\" w:hAnsi=\"{0}\"/></w:rPr>"
                                   "<w:t>are fonts</w:t></w:r></w:p>",
                                   face));
    EXPECT_EQ(t.story.text, "are fonts") << face;
    ASSERT_FALSE(t.story.chars.empty());
    EXPECT_EQ(t.story.chars[0].format->over.font_family, face);
  }
  // Blanks around the name and its case do not matter. Relatives such as "Wingdings 2" are known
  // as symbol fonts of another kind, while a longer name that only begins with "Symbol" is none.
  EXPECT_EQ(symbol_font_of(" symbol "), SymbolFont::kSymbol);
  EXPECT_EQ(symbol_font_of("WINGDINGS"), SymbolFont::kWingdings);
  EXPECT_EQ(symbol_font_of("Wingdings 2"), SymbolFont::kOther);
  EXPECT_EQ(symbol_font_of("Webdings"), SymbolFont::kOther);
  EXPECT_EQ(symbol_font_of("Symbol MT Extra"), SymbolFont::kNone);
}

}  // namespace
}  // namespace qw::textimport::test
