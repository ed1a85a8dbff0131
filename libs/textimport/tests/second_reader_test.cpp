// Word and RTF files of the shapes other readers place differently (merged
// and header cells, a restarted list, links with a place in their target,
// references, raised and capital text, hidden text, link fields), read here
// and by LibreOffice: both place the cells in the same columns, give the
// same numbers and links, and the same attributes.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <regex>

#include "qw/doc/table_model.hpp"
#include "textimport_support.hpp"

namespace qw::textimport::test {
namespace {

// A paragraph at the first level of list num. The text goes into the XML unescaped, so it must
// hold no markup characters.
std::string numbered(int num, std::string_view text) {
  return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" + std::to_string(num) +
         "\"/></w:numPr></w:pPr><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

// Opens a run and its text; whoever uses it must add the closing </w:t></w:r>. The space attribute
// keeps blanks at the ends, as in " see ".
const std::string kRun = "<w:r><w:t xml:space=\"preserve\">";

// A whole package, as a word processor opens it.
std::string shapes_docx() {
  const std::string ns = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  const std::string span2 = "<w:gridSpan w:val=\"2\"/>", restart = "<w:vMerge w:val=\"restart\"/>",
                    go_on = "<w:vMerge/>", header = "<w:tblHeader/>";
  // Three grid columns. "Name" starts a merge that the empty cell below continues, so it covers
  // two rows, while "Size" covers two columns above "Width" and "Height". The fourth row leaves
  // out its first column and the last row its final two, so a reader that ignores gridBefore would
  // put "c" and "d" one column too far left.
  const std::string table =
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>" +
      word_row(header, word_cell(restart, "Name") + word_cell(span2, "Size")) +
      word_row(header, word_cell(go_on, "") + word_cell("", "Width") + word_cell("", "Height")) +
      word_row("", word_cell(span2, "wide") + word_cell("", "next")) +
      word_row("<w:gridBefore w:val=\"1\"/>", word_cell("", "c") + word_cell("", "d")) +
      word_row("<w:gridAfter w:val=\"2\"/>", word_cell("", "e")) + "</w:tbl>";
  // List 1 runs alpha to gamma, then "one" comes from list 2 and "two" to "four" from list 1
  // again. The links come in both forms: an element whose address is in the relationships part and
  // whose place is in w:anchor, and a HYPERLINK field that carries both itself.
  const std::string body =
      "<w:p><w:r><w:t>before</w:t></w:r></w:p>" + table + numbered(1, "alpha") + numbered(1, "beta") +
      numbered(1, "gamma") + "<w:p><w:r><w:t>between</w:t></w:r></w:p>" + numbered(2, "one") + numbered(1, "two") +
      numbered(1, "three") + numbered(1, "four") + "<w:p><w:hyperlink r:id=\"rId5\" w:anchor=\"part\">" + kRun +
      "anchored</w:t></w:r></w:hyperlink>" + kRun + " </w:t></w:r>" +
      word_field(" HYPERLINK \"https://example.org/b\" \\l \"sec2\" ", "located") + kRun + " see </w:t></w:r>" +
      word_field(" REF _Ref1 \\h ", "Table 1") + kRun + " on page </w:t></w:r>" + word_field(" PAGEREF _Ref1 \\h ", "4") +
      "</w:p><w:p><w:bookmarkStart w:id=\"0\" w:name=\"_Ref1\"/>" + kRun +
      "Table 1</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>";
  // Both lists share abstract list 0, and list 2 restarts it at 1. That is why "two", though in
  // list 1, is expected to follow "one" as 2 and not "gamma" as 4.
  const std::string numbering =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:numbering " + ns +
      "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt "
      "w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId "
      "w:val=\"0\"/></w:num><w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride "
      "w:ilvl=\"0\"><w:startOverride w:val=\"1\"/></w:lvlOverride></w:num></w:numbering>";
  const std::string relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // The ids have to agree across the parts: rId5 is the one the body's w:hyperlink names, and rId9
  // ties the numbering part to the document.
  return make_zip(
      {{"[Content_Types].xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
        "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/numbering.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/></Types>"},
       {"_rels/.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
            relationships + "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
       {"word/document.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document " + ns +
                                 "><w:body>" + body + "</w:body></w:document>"},
       {"word/numbering.xml", numbering},
       {"word/_rels/document.xml.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId5\" Type=\"" +
            relationships + "hyperlink\" Target=\"https://example.org/a\" TargetMode=\"External\"/><Relationship "
            "Id=\"rId9\" Type=\"" + relationships + "numbering\" Target=\"numbering.xml\"/></Relationships>"}});
}

// The raised 2 must stay ahead of the lowered one, and no other 2 may come before them in the
// text, because the test finds them by their order. Four backslashes here are two in the RTF, an
// escaped backslash, so the field instruction reads \l and \h.
const std::string kShapesRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}} E=mc{\\super 2} H{\\sub 2}O {\\caps capitals} {\\scaps small}"
    "{\\v hidden} shown\\par see {\\field{\\*\\fldinst{ HYPERLINK \"https://example.org/r\" \\\\l \"sec\" }}"
    "{\\fldrslt{\\ul the part}}} on page {\\field{\\*\\fldinst PAGEREF _Ref1 \\\\h}{\\fldrslt 4}}\\par}";

// Markup stripped, white space run together and trimmed.
std::string plain(std::string_view html) {
  // The flag is set before a character is looked at and cleared after it, so both angle brackets
  // are dropped with the tag. A blank is added only after a character that is not one, which also
  // drops leading white space: "<p> Size\n </p>" gives "Size". A tag adds no blank of its own, and
  // entities are left as written.
  std::string out;
  bool in_tag = false;
  for (char c : html) {
    if (c == '<') in_tag = true;
    if (!in_tag) {
      // The cast is needed because isspace is undefined for negative values, which bytes of UTF-8
      // text can be where char is signed.
      if (std::isspace(static_cast<unsigned char>(c))) {
        if (!out.empty() && out.back() != ' ') out.push_back(' ');
      } else {
        out.push_back(c);
      }
    }
    if (c == '>') in_tag = false;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// One cell in a form both readers can be brought to. Vectors of these are compared whole, so
// order, spans and text all have to agree.
struct CellSeen {
  std::uint32_t row_span, col_span;
  std::string text;
  bool operator==(const CellSeen&) const = default;
};

// Lets a failed comparison print cells readably, for example 2x1 'Name' for two rows by one
// column.
std::ostream& operator<<(std::ostream& os, const CellSeen& c) {
  return os << c.row_span << "x" << c.col_span << " '" << c.text << "'";
}

class SecondReader : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running, so the tests need no check of their own for the
  // tool. The directory is made only after that check; on a skip dir_ is still an empty path when
  // TearDown runs.
  void SetUp() override {
    if (!have_tool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    dir_ = scratch_dir("second_reader");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // LibreOffice's reading of the file, converted; empty when it fails.
  std::string convert(const std::string& name, const std::string& bytes, const std::string& to,
                      const std::string& ending) {
    // HOME points into the scratch directory, so the converter's settings land there and not in
    // the user's own. The result is named after the input's stem: "shapes.docx" with ending
    // ".html" is read from out/shapes.html. The ending is passed apart from the format because the
    // format can also name a filter, as "txt:Text" does.
    write_file(dir_ / name, bytes);
    auto [status, log] = run_command("cd " + dir_.string() + " && HOME=" + dir_.string() +
                                     " soffice --headless --convert-to " + to + " --outdir out " + name);
    // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a function
    // that returns a string.
    EXPECT_EQ(status, 0) << log;
    return read_file(dir_ / "out" / (std::filesystem::path(name).stem().string() + ending));
  }

  std::filesystem::path dir_;
};

TEST_F(SecondReader, WordCellsNumbersAndLinks) {
  const std::string bytes = shapes_docx();
  auto ours = import_text_file("shapes.docx", as_bytes(bytes));
  ASSERT_TRUE(ours.has_value()) << ours.error().display();
  // The HTML serves for cells, header rows and links, the plain text for the list numbers, which
  // are written out there.
  const std::string html = convert("shapes.docx", bytes, "html", ".html");
  const std::string text = convert("shapes.docx", bytes, "txt:Text", ".txt");
  ASSERT_FALSE(html.empty());

  // The cells, row by row, as each reader spans them.
  std::vector<CellSeen> theirs_cells;
  // [\s\S] matches across line ends, which a dot does not. The lazy match stops at the first
  // closing tag, so this holds only for tables without nested ones.
  static const std::regex td(R"(<td([^>]*)>([\s\S]*?)</td>)");
  // The backslash before the last quote keeps )" from ending the raw string early; to the regex it
  // is a plain quote.
  static const std::regex rowspan(R"(rowspan="(\d+)\")"), colspan(R"(colspan="(\d+)\")");
  for (std::sregex_iterator it(html.begin(), html.end(), td), end; it != end; ++it) {
    // A named copy, because the match results point into the string that was searched.
    const std::string attrs = (*it)[1];
    std::smatch m;
    // A span attribute that is absent means 1.
    CellSeen c{1, 1, plain((*it)[2].str())};
    if (std::regex_search(attrs, m, rowspan)) c.row_span = static_cast<std::uint32_t>(std::stoul(m[1]));
    if (std::regex_search(attrs, m, colspan)) c.col_span = static_cast<std::uint32_t>(std::stoul(m[1]));
    theirs_cells.push_back(c);
  }
  ASSERT_EQ(ours->story.extras->tables.size(), 1u);
  const doc::Table& table = *ours->story.extras->tables.begin()->second;
  std::vector<CellSeen> our_cells;
  // The grid has an entry for each slot, row by row, naming the slot where its cell starts. A slot
  // that names itself is a cell's start; the others are covered by a span and are passed over.
  // With three columns slot 2 is row 0, column 2, which "Size" covers from column 1, while slot 4
  // is row 1, column 1, where "Width" starts.
  const auto grid = doc::table_cell_grid(table);
  const std::size_t columns = table.columns.size();
  for (std::size_t i = 0; i < table.cells.size(); ++i)
    if (grid[i] == doc::SlotPos{i / columns, i % columns})
      our_cells.push_back({table.cells[i].row_span, table.cells[i].col_span, table.cells[i].text.text});
  // Blank cells are not filtered out on either side, so the columns a row leaves out must come to
  // the same cells too.
  EXPECT_EQ(our_cells, theirs_cells);
  // Header rows: those of the table head.
  const std::size_t head = html.find("<thead>"), head_end = html.find("</thead>");
  std::size_t their_headers = 0;
  // Counts row tags between the head's two ends. Without a head the first condition ends the loop
  // at once; after the last row find gives npos, which is not below head_end.
  for (std::size_t at = html.find("<tr", head); head != std::string::npos && at < head_end; at = html.find("<tr", at + 1))
    ++their_headers;
  std::size_t our_headers = 0;
  for (const doc::Row& r : table.rows) our_headers += r.kind == doc::RowKind::kHeader;
  EXPECT_EQ(our_headers, their_headers);
  // The fixed count keeps the comparison above from passing when neither reader finds a header
  // row.
  EXPECT_EQ(our_headers, 2u);

  // The numbers: theirs as text, ours as the story shows them (a numbered
  // paragraph's start number, else one more than the numbered paragraph
  // before it).
  std::map<std::string, std::uint32_t> their_numbers, our_numbers;
  // Finds pairs such as "1. alpha". The word is the map's key, so list items must be single words
  // that differ from each other. The digits in "Table 1" and "page 4" have no such dot and word
  // after them.
  static const std::regex item(R"((\d+)\.\s+(\w+))");
  for (std::sregex_iterator it(text.begin(), text.end(), item), end; it != end; ++it)
    their_numbers[(*it)[2]] = static_cast<std::uint32_t>(std::stoul((*it)[1]));
  // paras[i] is the text of the story's paragraph i, so one index serves both.
  const auto paras = paragraphs(ours->story);
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < paras.size(); ++i) {
    const doc::ParaAttrs& a = ours->story.paras[i].para;
    if (a.list_type != doc::ListType::kNumbers) {
      // Any paragraph outside a numbered list breaks the run: after "between" the count is 0
      // again, and a numbered paragraph with no start of its own would get 1.
      number = 0;
      continue;
    }
    // start_at is tested at two levels, as it can be set and still hold no number; in both empty
    // cases the count goes on.
    number = a.start_at && *a.start_at ? **a.start_at : number + 1;
    our_numbers[paras[i]] = number;
  }
  EXPECT_EQ(our_numbers, their_numbers);
  // The literal values guard against both readers being wrong alike, or both maps being empty.
  EXPECT_EQ(our_numbers, (std::map<std::string, std::uint32_t>{
                             {"alpha", 1}, {"beta", 2}, {"gamma", 3}, {"one", 1}, {"two", 2}, {"three", 3}, {"four", 4}}));

  // The links out of the file, whole.
  std::vector<std::pair<std::string, std::string>> their_links, our_links;
  // The first character class refuses "#", which leaves out links to places inside the file, such
  // as those a converter may make for references.
  static const std::regex a(R"(<a href="([^"#][^"]*)\"[^>]*>([\s\S]*?)</a>)");
  for (std::sregex_iterator it(html.begin(), html.end(), a), end; it != end; ++it)
    their_links.emplace_back((*it)[1], plain((*it)[2].str()));
  // std::get throws if a link is not a Url, which fails the test; this file has only web
  // addresses.
  for (const ImportedLink& l : ours->links)
    our_links.emplace_back(std::get<doc::HyperlinkDest::Url>(l.dest.value).value,
                           ours->story.text.substr(l.start, l.end - l.start));
  EXPECT_EQ(our_links, their_links);
  // Two: the hyperlink element and the HYPERLINK field. REF and PAGEREF fields add none, even with
  // their \h switch.
  EXPECT_EQ(our_links.size(), 2u);
  // Both keep the references' text; this reader names them.
  EXPECT_NE(html.find("see <span style=\"background: #c0c0c0\">Table 1</span>"), std::string::npos);
  EXPECT_NE(ours->story.text.find("see Table 1 on page 4"), std::string::npos);
  // The whole list is compared, so any further warning, about the table or the lists for instance,
  // would fail here. The 2 are the REF and the PAGEREF field.
  EXPECT_EQ(ours->warnings, std::vector<std::string>{
                                "2 cross-references (REF, PAGEREF and NOTEREF fields) came in as the text the "
                                "Word file last showed: they do not follow their targets."});
}

TEST_F(SecondReader, RtfAttributesHiddenTextAndLinks) {
  auto ours = import_rtf(as_bytes(kShapesRtf));
  ASSERT_TRUE(ours.has_value());
  const std::string html = convert("shapes.rtf", kShapesRtf, "html", ".html");
  ASSERT_FALSE(html.empty());
  // Each marked stretch of theirs, and the attribute our run over it has.
  const doc::Story& story = ours->story;
  // Pairs the converter's markup with a test of our attributes. The order matters: the first two
  // entries are checked by position, the rest by their text.
  struct Mark {
    std::string markup, text;
    std::function<bool(const doc::CharAttrs&)> ours;
  } marks[] = {
      {"<sup>2</sup>", "2", [](const doc::CharAttrs& a) { return a.position == doc::Position::kSuperscript; }},
      {"<sub>2</sub>", "2", [](const doc::CharAttrs& a) { return a.position == doc::Position::kSubscript; }},
      {"<span style=\"text-transform: uppercase\">capitals</span>", "capitals",
       [](const doc::CharAttrs& a) { return a.capitalization == doc::Capitalization::kAllCaps; }},
      {"<span style=\"font-variant: small-caps\">small</span>", "small",
       [](const doc::CharAttrs& a) { return a.capitalization == doc::Capitalization::kSmallCaps; }},
  };
  for (const Mark& m : marks) {
    SCOPED_TRACE(m.markup);
    // This loop looks at the converter's side only; our runs are checked below.
    EXPECT_NE(html.find(m.markup), std::string::npos);
  }
  // The two 2s: the first raised, the second lowered.
  const std::size_t first_two = story.text.find('2'), second_two = story.text.find('2', first_two + 1);
  std::size_t at = 0;
  std::vector<doc::CharAttrs> at_twos;
  for (const auto& r : story.chars) {
    // Runs store only lengths, so at adds up to each run's start, and a run covers at up to but
    // not including at + len. A run holding both 2s would be added once, and the size check below
    // would then fail.
    if ((first_two >= at && first_two < at + r.len) || (second_two >= at && second_two < at + r.len))
      at_twos.push_back(r.format->over);
    at += r.len;
  }
  ASSERT_EQ(at_twos.size(), 2u);
  EXPECT_TRUE(marks[0].ours(at_twos[0]));
  EXPECT_TRUE(marks[1].ours(at_twos[1]));
  // Starts at 2 because the entries for the two 2s are already checked; each remaining text occurs
  // once in the story.
  for (std::size_t i = 2; i < std::size(marks); ++i) {
    auto attrs = attrs_of_run_holding(story, marks[i].text);
    ASSERT_TRUE(attrs) << marks[i].text;
    EXPECT_TRUE(marks[i].ours(*attrs)) << marks[i].text;
  }
  // Hidden: theirs not shown, ours under a hidden condition.
  EXPECT_NE(html.find("<span style=\"display: none\">hidden</span>"), std::string::npos);
  const auto hidden = attrs_of_run_holding(story, "hidden");
  ASSERT_TRUE(hidden);
  // The condition's name on the run has to match the one in the import's list, where visible is
  // false: the text is kept in the story and the condition hides it.
  EXPECT_EQ(hidden->conditions, doc::TextList{"Hidden"});
  ASSERT_EQ(ours->conditions.size(), 1u);
  EXPECT_FALSE(ours->conditions[0].visible);
  // The link field: the same address and text.
  EXPECT_NE(html.find("<a href=\"https://example.org/r#sec\"><u>the"), std::string::npos);
  ASSERT_EQ(ours->links.size(), 1u);
  EXPECT_EQ(ours->links[0].dest, (doc::HyperlinkDest{doc::HyperlinkDest::Url{"https://example.org/r#sec"}}));
  // A link's end is exclusive, so end - start is the length of its text.
  EXPECT_EQ(story.text.substr(ours->links[0].start, ours->links[0].end - ours->links[0].start), "the part");
  // The order of the warnings counts as well. The one reference is the PAGEREF field; the
  // HYPERLINK field became a link and is not counted.
  EXPECT_EQ(ours->warnings,
            (std::vector<std::string>{
                "Hidden text in the RTF file came in under the condition \"Hidden\", which hides it (1 passage in "
                "the file).",
                "Cross-references in the RTF file (REF, PAGEREF and NOTEREF fields) came in as the text the file "
                "last showed (1 in the file)."}));
}

}  // namespace
}  // namespace qw::textimport::test
