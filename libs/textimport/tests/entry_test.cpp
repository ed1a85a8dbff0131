// The choice of reader and plain text.
#include <gtest/gtest.h>

#include "textimport_support.hpp"

namespace qw::textimport::test {
namespace {

// The RTF signature stands at the very first byte. The cases below give these bytes a .txt and a
// .doc name, and both must still be read as RTF.
const std::string kRtf = "{\\rtf1 hello}";

TEST(ImportEntry, ChoosesTheReaderByNameAndBytes) {
  const std::string workbook = make_zip({{"xl/worksheets/sheet1.xml",
                                          "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>cell</t></is></c></row></sheetData></worksheet>"}});
  const std::string word = docx("<w:p><w:r><w:t>word</w:t></w:r></w:p>");
  struct Case {
    std::string name, bytes, text, error;
  } cases[] = {
      {"A.DOCX", word, "word", ""},
      {"path/to/doc.docx", word, "word", ""},
      {"book.xlsx", workbook, "\xEE\x80\x89\n", ""},
      {"book.zip", workbook, "", "can't read the file: no word/document.xml (not a Word document)"},
      {"", workbook, "", "can't read the file: no word/document.xml (not a Word document)"},
      {"notes.txt", kRtf, "hello", ""},
      {"notes.doc", kRtf, "hello", ""},
      {"old.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), "",
       "unsupported text file: legacy Word .doc (save it as .docx)"},
      {"plain.rtf", "just text", "", "can't read the file: not an RTF file"},
      {"x.txt", "  {\\rtf1 a}", "  {\\rtf1 a}", ""},
      {"x.rtf", "  {\\rtf1 a}", "  a", ""},
      {"t.txt", "<ASCII-WIN>\r\nhi", "hi", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = import_string(c.name, c.bytes);
    // An empty error string marks a row that must succeed; its text is then compared whole. For
    // the workbook that text is only U+E009 and a line end, since the cells live in the story's
    // table and not in its text.
    if (!c.error.empty()) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().display(), c.error);
    } else {
      ASSERT_TRUE(r.has_value()) << r.error().display();
      EXPECT_EQ(r->story.text, c.text);
      EXPECT_EQ(r->story.id, 0u);
    }
  }
}

// A bare ".rtf" counts as a text file name, but "md" without a dot does not. The name check is
// narrower than the import itself: "a.doc" is refused here although RTF bytes under a .doc name
// are read above.
TEST(ImportEntry, TextFileNames) {
  for (auto name : {"a.txt", "a.TEXT", "README.MD", ".rtf", "x.Docx", "b.xlsx"})
    EXPECT_TRUE(is_text_file_name(name)) << name;
  for (auto name : {"md", "a.doc", "a.csv", "a.pdf", ""}) EXPECT_FALSE(is_text_file_name(name)) << name;
}

TEST(PlainText, LineEndsByteOrderMarksAndBadBytes) {
  // Each CR, LF or CR LF pair ends one paragraph, so "\r\r\n" holds two ends and gives three empty
  // paragraphs, and an empty file still gives one. Byte-order marks are dropped at the start, even
  // two in a row, but kept inside the text. The UTF-16 rows pass an explicit length because their
  // literals contain NUL bytes, at which a plain conversion to std::string would stop.
  struct Case {
    std::string bytes;
    std::vector<std::string> paragraphs;
  } cases[] = {
      {"", {""}},
      {"\xEF\xBB\xBF\xEF\xBB\xBF", {""}},
      {"a\r\nb\rc", {"a", "b", "c"}},
      {"a\n", {"a", ""}},
      {"\r\r\n", {"", "", ""}},
      {"x\xFFy", {"x\xEF\xBF\xBDy"}},
      {"a\xEF\xBB\xBF" "b\t\f", {"a\xEF\xBB\xBF" "b\t\f"}},
      // UTF-16 with its byte-order mark, both orders, with a pair.
      {std::string("\xFF\xFE" "h\0i\0\n\0=\xD8\x00\xDE", 12), {"hi", "\xF0\x9F\x98\x80"}},
      {std::string("\xFE\xFF\0h\0i", 6), {"hi"}},
      // Record markers and unassigned private-use story characters from a
      // file become U+FFFD; the assigned ones stay.
      {"a\xEE\x80\x8A" "b\xEE\x80\x89" "c\xEE\x80\x93\xEE\x84\x80", {"a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEE\x84\x80"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto r = import_string("f.txt", c.bytes);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(paragraphs(r->story), c.paragraphs);
    EXPECT_TRUE(r->warnings.empty());
    EXPECT_TRUE(r->story.extras->notes.empty());
    EXPECT_TRUE(r->story.extras->tables.empty());
    EXPECT_TRUE(doc::validate_story(r->story).has_value());
    for (const auto& p : r->story.paras) EXPECT_EQ(p.style, "[Basic Paragraph]");
  }
}

}  // namespace
}  // namespace qw::textimport::test
