// Stories written as plain text, RTF and tagged text, and read back by the
// tools users trust and by our own readers.
#include <gtest/gtest.h>

#include "qw/base/utf8.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/textimport/export.hpp"
#include "textimport_support.hpp"

namespace qw::textimport::test {
namespace {

// The callback gets the override set by reference and fills in just the fields under test; the
// others stay unset, so the run takes its remaining look from the defaults.
doc::CharFormat with(auto&& set) {
  doc::CharFormat f;
  set(f.over);
  return f;
}

// Text goes in at the current end of the story, so the order of the calls is the order of the
// runs. Without a format the new text carries no overrides.
void add(doc::Story& s, std::string_view text, const doc::CharFormat& f = {}) {
  doc::insert_text_with_format_reconciled(s, s.text.size(), text, f);
}

// Markers of every kind, a table, a deleted run and a hidden condition.
doc::Story marker_story() {
  // Each marker stands between plain letters, so an export that drops a neighbouring letter along
  // with a marker shows at once. The literal is split before "a" because a hex escape takes every
  // hex digit that follows and would swallow that letter.
  doc::Story s = doc::new_story(7);
  add(s, "p\xEE\x80\x80" "g\xEE\x80\x81" "v\xEE\x84\x80" "n\xEE\x80\x8A" "a\u2028b");
  add(s, "gone", with([](doc::CharAttrs& a) { a.change = doc::ChangeMark::kDeleted; }));
  // Only a document that declares "Hidden" as not visible leaves this run out. No document in
  // these tests declares "Nowhere", the condition of the next run, so that text is written
  // everywhere.
  add(s, "hid", with([](doc::CharAttrs& a) { a.conditions = doc::TextList{"Hidden"}; }));
  add(s, "odd", with([](doc::CharAttrs& a) { a.conditions = doc::TextList{"Nowhere"}; }));
  // The second cell holds two paragraphs, which an export must join with a space so that the break
  // is not taken for a new row.
  doc::Table t = doc::table_from_text(1, {{"c1", "c\n2"}, {"c3", "c4"}}, doc::default_para_format(),
                                      doc::default_char_format(), 200);
  doc::insert_table_into_story(s, s.text.size(), std::move(t));
  add(s, "end\n");
  return s;
}

doc::Document document_with_hidden_condition() {
  doc::Document d;
  // The last field switches the condition off, so exports made with this document drop the text
  // "hid", while those made with an empty document keep it.
  d.conditions.push_back({"Hidden", {}, false});
  return d;
}

// Looks at whole code points from U+E000 to U+E1FF, the range of the markers used here. The
// decoder moves the index forward itself, so the loop has no step of its own.
bool has_story_markers(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = utf8::decode(text, i);
    if (c >= 0xE000 && c <= 0xE1FF) return true;
  }
  return false;
}

TEST(PlainExport, MarkersTablesAndDeletions) {
  const std::string out = export_story_plain_text(doc::Document{}, marker_story());
  // U+E000 comes out as "#" and the other three markers as nothing. U+2028 becomes a bare LF, so
  // it stays distinct from the CR LF that ends a paragraph or a table row. "hid" is present
  // because this document declares no conditions; "gone" is left out whatever the document says.
  EXPECT_EQ(out, "p#gvna\nbhidodd\r\nc1\tc 2\r\nc3\tc4\r\nend\r\n");
  EXPECT_FALSE(has_story_markers(out));
  // A new story, which has a single empty paragraph, gives no output at all, not even a line end.
  EXPECT_EQ(export_story_plain_text(doc::Document{}, doc::new_story(1)), "");
}

// A text variable shows its value on the page and a right indent tab a
// space up to the right indent: every format writes the value and a tab
// where the markers stand, in running text and in a table cell, and a
// marker naming no variable is left out.
TEST(TextExport, TextVariablesGiveTheirValues) {
  doc::Document d;
  // The value is written between its two affixes, giving "<Spring>". The angle brackets are
  // special in tagged text alone, so they must come out escaped there and bare in the other two
  // formats.
  d.text_variables.push_back({"Edition", doc::Custom{"Spring"}, "<", ">"});
  doc::Story s = doc::new_story(3);
  add(s, "a\uE100b\uE105c\uE0063\n");
  doc::Table t =
      doc::table_from_text(1, {{"x\uE100\uE006y"}}, doc::default_para_format(), doc::default_char_format(), 100);
  doc::insert_table_into_story(s, s.text.size(), std::move(t));

  const std::string plain = export_story_plain_text(d, s);
  EXPECT_EQ(plain, "a<Spring>bc\t3\r\nx<Spring>\ty\r\n");
  const std::string rtf = export_story_rtf(d, s);
  // The space after \tab ends the control word and is not text; without it the "3" would be read
  // as the word's number.
  EXPECT_NE(rtf.find("a<Spring>bc\\tab 3"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("x<Spring>\\tab y"), std::string::npos) << rtf;
  const std::string tagged = export_tagged_text(d, s);
  EXPECT_NE(tagged.find("a\\<Spring\\>bc\t3"), std::string::npos) << tagged;
  for (const std::string* out : {&plain, &rtf, &tagged}) EXPECT_FALSE(has_story_markers(*out)) << *out;
}

TEST(RtfExport, WordsAndEscapes) {
  doc::Story s = doc::new_story(1);
  add(s, "a{\\}\t\u00E9\u20AC\xF0\x9F\x98\x80",
      with([](doc::CharAttrs& a) {
        // RTF counts font size in half points: 10.25 points is 20.5 half points, which is written
        // rounded up as \fs21. The default size of 12 gives \fs24 in the second paragraph.
        a.size = 10.25;
        // RTF has no style names, only bold and italic switches. "Semibold Italic" turns into
        // \b\i, and "Black" below into \b.
        a.font_style = "Semibold Italic";
        a.font_family = "F{x}\u00E9";
        a.underline = true;
        a.position = doc::Position::kOtSubscript;
      }));
  add(s, "\nB", with([](doc::CharAttrs& a) { a.font_style = "Black"; }));
  // Indents are written in twentieths of a point, so -18 points becomes \fi-360. Alignment towards
  // the spine has no match among the basic RTF alignments and comes out as \qj.
  s.paras.edit(1).para.first_line_indent = -18;
  s.paras.edit(1).para.align = doc::Align::kTowardsSpine;
  const std::string rtf = export_story_rtf(doc::Document{}, s);
  EXPECT_EQ(rtf,
            "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl{\\f0\\fnil F\\{x\\}\\u233?;}"
            "{\\f1\\fnil Source Serif 4;}}\n"
            "\\pard\\ql\\li0\\ri0\\fi0\\sb0\\sa0{\\plain\\f0\\fs21\\b\\i\\ul\\sub "
            "a\\{\\\\\\}\\tab \\u233?\\u8364?\\u-10179?\\u-8704?}\\par\n"
            "\\pard\\qj\\li0\\ri0\\fi-360\\sb0\\sa0{\\plain\\f1\\fs24\\b B}\\par\n}");
  // Unlike plain text, an empty story still gives a complete RTF file with one empty paragraph in
  // the default font.
  const std::string empty = export_story_rtf(doc::Document{}, doc::new_story(2));
  EXPECT_EQ(empty,
            "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl{\\f0\\fnil Source Serif 4;}}\n"
            "\\pard\\ql\\li0\\ri0\\fi0\\sb0\\sa0\\plain\\f0\\fs24 \\par\n}");
}

TEST(RtfExport, MarkersTablesAndConditions) {
  const std::string rtf = export_story_rtf(document_with_hidden_condition(), marker_story());
  // The closing brace straight after "b" shows that the run ends there: the deleted and hidden
  // runs that follow leave no empty group behind.
  EXPECT_NE(rtf.find(" p#gvna\\line b}"), std::string::npos) << rtf;
  EXPECT_EQ(rtf.find("hid"), std::string::npos);
  EXPECT_EQ(rtf.find("gone"), std::string::npos);
  EXPECT_NE(rtf.find("odd"), std::string::npos);
  // All rows stay in one paragraph, with \line between rows and \tab between cells, where plain
  // text ends each row with CR LF.
  EXPECT_NE(rtf.find("c1\\tab c 2\\line c3\\tab c4"), std::string::npos) << rtf;
  EXPECT_FALSE(has_story_markers(rtf));
}

TEST(RtfExport, ReadByUnrtfAndLibreOffice) {
  doc::Story s = doc::new_story(1);
  add(s, "Caf\u00E9 first\nSecond {braced} \\ line\n");
  add(s, "bold", with([](doc::CharAttrs& a) { a.font_style = "Bold"; }));
  const std::string rtf = export_story_rtf(doc::Document{}, s);
  const auto dir = scratch_dir("rtf");
  write_file(dir / "story.rtf", rtf);

  if (!have_tool("unrtf")) GTEST_SKIP() << "unrtf is not installed";
  auto [status, text] = run_command("unrtf --text " + (dir / "story.rtf").string());
  ASSERT_EQ(status, 0) << text;
  // unrtf's text output shows a character outside ASCII by its fallback.
  EXPECT_NE(text.find("Caf? first"), std::string::npos) << text;
  EXPECT_NE(text.find("Second {braced} \\ line"), std::string::npos) << text;
  EXPECT_NE(text.find("bold"), std::string::npos) << text;

  // Our own reader gives the story text back.
  auto back = import_rtf(as_bytes(rtf));
  ASSERT_TRUE(back.has_value());
  // The whole text must match, so the braces and the backslash have to be unescaped and no extra
  // paragraph may appear after the last \par.
  EXPECT_EQ(back->story.text, "Caf\u00E9 first\nSecond {braced} \\ line\nbold");

  // This step comes last because GTEST_SKIP leaves the test at once; the checks above have run by
  // then.
  if (!have_tool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  // LibreOffice writes its output to the current folder, hence the cd, and keeps its profile under
  // HOME, which points at the scratch folder so that the user's own settings are neither read nor
  // changed.
  auto [lo, log] = run_command("cd " + dir.string() + " && HOME=" + dir.string() +
                               " soffice --headless --convert-to txt:Text story.rtf");
  ASSERT_EQ(lo, 0) << log;
  const std::string converted = read_file(dir / "story.txt");
  EXPECT_NE(converted.find("Caf\u00E9 first\nSecond {braced} \\ line\nbold"), std::string::npos)
      << converted;
  std::filesystem::remove_all(dir);
}

// A right-to-left paragraph says so (\\rtlpar), and LibreOffice sets it
// from right to left with its words as typed; the left-to-right one
// before it is as it was.
TEST(RtfExport, RightToLeftParagraphsReadByLibreOffice) {
  const std::string hello = "\u0645\u0631\u062D\u0628\u0627";                    // مرحبا
  const std::string test = "\u0644\u0644\u0627\u062E\u062A\u0628\u0627\u0631";  // للاختبار
  doc::Story s = doc::new_story(1);
  add(s, hello + " " + test + "\n" + hello + " Hello " + test);
  // Only the second paragraph is turned. The first one also holds right-to-left letters but keeps
  // the default direction, so the test shows that the paragraph's setting counts and not its
  // characters.
  s.paras.edit(1).para.direction = doc::TextDirection::kRightToLeft;
  const std::string rtf = export_story_rtf(doc::Document{}, s);
  // The brace here closes the font table, so this matches the first paragraph, with no \rtlpar
  // between \pard and \ql.
  EXPECT_NE(rtf.find("}\n\\pard\\ql\\li0"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\par\n\\pard\\rtlpar\\ql\\li0"), std::string::npos) << rtf;
  // The first and the last match are at the same place, so the word occurs exactly once.
  EXPECT_EQ(rtf.find("\\rtlpar"), rtf.rfind("\\rtlpar"));

  if (!have_tool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const auto dir = scratch_dir("rtf-rtl");
  write_file(dir / "story.rtf", rtf);
  auto [lo, log] = run_command("cd " + dir.string() + " && HOME=" + dir.string() +
                               " soffice --headless --convert-to fodt story.rtf");
  ASSERT_EQ(lo, 0) << log;
  // Each paragraph's text and the writing mode of its automatic style.
  auto [py, read] = run_command(
      "/usr/bin/python3 -c '"
      "import re\n"
      "s=open(\"" + (dir / "story.fodt").string() + "\",encoding=\"utf-8\").read()\n"
      "modes={m.group(1):m.group(2) for m in re.finditer(r\"<style:style style:name=.(P[0-9]+).[^>]*>(?:(?!</style:style>).)*?writing-mode=.([a-z-]+)\",s,re.S)}\n"
      "body=s[s.index(\"<office:body>\"):]\n"
      "for m in re.finditer(r\"<text:p(?: text:style-name=.([^\\x22]*).)?[^>]*>(.*?)</text:p>\",body,re.S):\n"
      "  print(modes.get(m.group(1),\"-\"),re.sub(r\"<[^>]+>\",\"\",m.group(2)))\n"
      "'");
  // The script prints one line per paragraph: the writing mode of its style, or "-" if none is
  // found, then a space and the text without tags. Its patterns match the quotes around attribute
  // values with a dot or \x22, because a single quote would end the shell argument and a double
  // quote the Python string.
  ASSERT_EQ(py, 0) << read;
  EXPECT_NE(read.find(" " + hello + " " + test + "\n"), std::string::npos) << read;
  // Any mode but rl-tb will do for the first paragraph, so the check holds both for an explicit
  // left-to-right mode and for "-".
  EXPECT_EQ(read.find("rl-tb " + hello + " " + test + "\n"), std::string::npos) << read;
  EXPECT_NE(read.find("rl-tb " + hello + " Hello " + test + "\n"), std::string::npos) << read;
  std::filesystem::remove_all(dir);
}

TEST(TaggedExport, TagsAndCharacters) {
  doc::Story s = doc::new_story(1);
  add(s, "Hello\nWorld");
  // Every paragraph opens with its style tag, even when the style is the same as before. CR LF
  // stands between paragraphs and not after the last one.
  EXPECT_EQ(export_tagged_text(doc::Document{}, s),
            "<ASCII-WIN>\r\n<Version:7>\r\n<ParaStyle:[Basic Paragraph]>Hello\r\n"
            "<ParaStyle:[Basic Paragraph]>World");

  doc::Story t = doc::new_story(2);
  doc::CharFormat f = with([](doc::CharAttrs& a) {
    // Inside a tag, characters that would break its syntax are dropped and not escaped: this
    // family becomes "Times", and the paragraph style "A:B<1>" below becomes "AB1". In running
    // text angle brackets and backslashes get a backslash instead.
    a.font_family = "Ti<m>es";
    a.font_style = "Bold";
    a.size = 9.5;
  });
  f.style = "Emphasis";
  add(t, "x", f);
  add(t, "a<b>\\c\u2014\u00A0\u2028\x7F\t\xF0\x9F\x98\x80");
  t.paras.edit(0).style = "A:B<1>";
  // Tags open in the order style, font, typeface, size and close in reverse with empty values,
  // which returns the next run to its defaults. Characters outside printable ASCII are written as
  // four hex digits, so U+1F600 takes two tags for its surrogate pair; the tab alone is kept as it
  // is.
  EXPECT_EQ(export_tagged_text(doc::Document{}, t),
            "<ASCII-WIN>\r\n<Version:7>\r\n<ParaStyle:AB1><CharStyle:Emphasis><cFont:Times>"
            "<cTypeface:Bold><cSize:9.500000>x<cSize:><cTypeface:><cFont:><CharStyle:>"
            "a\\<b\\>\\\\c<0x2014><0x00A0><0x2028><0x007F>\t<0xD83D><0xDE00>");

  const std::string marked = export_tagged_text(document_with_hidden_condition(), marker_story());
  // Tagged text writes such characters as hex tags in plain ASCII, where has_story_markers would
  // not see a leaked marker, so the check looks for the start of its tag.
  EXPECT_EQ(marked.find("<0xE"), std::string::npos) << marked;
  EXPECT_NE(marked.find("p#gvna<0x2028>b"), std::string::npos) << marked;
  EXPECT_NE(marked.find("c1\tc 2<0x2028>c3\tc4"), std::string::npos) << marked;
  EXPECT_EQ(marked.find("hid"), std::string::npos);
  EXPECT_EQ(marked.find("gone"), std::string::npos);
}

TEST(TaggedExport, ReadsBackWithItsFields) {
  doc::Story s = doc::new_story(1);
  add(s, "Head", with([](doc::CharAttrs& a) { a.size = 18; a.font_family = "Inter"; }));
  // This run has no overrides, so it checks that the empty closing tags after "Head" are read back
  // as unset fields and not as empty values.
  add(s, "\nbody ");
  doc::CharFormat em = with([](doc::CharAttrs& a) { a.font_style = "Italic"; });
  em.style = "Em";
  add(s, "word", em);
  s.paras.edit(0).style = "Title";
  const std::string tagged = export_tagged_text(doc::Document{}, s);
  auto back = import_text_file("s.txt", as_bytes(tagged));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->story.text, s.text);
  EXPECT_EQ(back->story.paras[0].style, "Title");
  EXPECT_EQ(back->story.paras[1].style, "[Basic Paragraph]");
  // Equal run counts are asserted first because the loop uses one index for both lists. They also
  // show that the tags split no run in two.
  ASSERT_EQ(back->story.chars.size(), s.chars.size());
  for (std::size_t i = 0; i < s.chars.size(); ++i) {
    EXPECT_EQ(back->story.chars[i].format->style, s.chars[i].format->style);
    EXPECT_EQ(back->story.chars[i].format->over.size, s.chars[i].format->over.size);
    EXPECT_EQ(back->story.chars[i].format->over.font_family, s.chars[i].format->over.font_family);
    EXPECT_EQ(back->story.chars[i].format->over.font_style, s.chars[i].format->over.font_style);
  }
  // Styles are listed in the order in which the text first uses them, so "Title" comes before the
  // basic style.
  ASSERT_EQ(back->paragraph_styles.size(), 2u);
  EXPECT_EQ(back->paragraph_styles[1].name, "[Basic Paragraph]");
  EXPECT_TRUE(back->warnings.empty());
}

// What the text formats leave out is named, once per kind, with how many.
TEST(TextExportWarnings, WhatEachFormatLeavesOut) {
  doc::Story notes = doc::new_story(1);
  add(notes, "Text with notes.");
  // Two footnotes and one endnote let the test tell the two counts apart; where the notes stand in
  // the text does not matter to it.
  doc::insert_footnote(notes, 4, "One.", doc::default_para_format());
  doc::insert_footnote(notes, 9, "Two.", doc::default_para_format());
  doc::insert_endnote(notes, 2, "End.", doc::default_para_format());
  doc::insert_table_into_story(notes, notes.text.size(),
                               doc::table_from_text(1, {{"a", "b"}}, doc::default_para_format(),
                                                    doc::default_char_format(), 100));
  doc::Story xref = doc::new_story(3);
  add(xref, "See ");
  (void)doc::insert_xref_marker(xref, xref.text.size(), {1, "Full Paragraph"});
  // Two bulleted paragraphs, one of them and a third in a style of their own.
  doc::Story lists = doc::new_story(4);
  add(lists, "One\nTwo\nThree\nFour");
  // The text has three breaks and so four paragraphs; the edits below reach index 3 and need a
  // record for each.
  lists.paras.resize(4);
  lists.paras.edit(0).para.list_type = doc::ListType::kBullets;
  lists.paras.edit(1).para.list_type = doc::ListType::kBullets;
  // Two paragraphs share "Item", yet the RTF warning counts one, as it counts distinct styles and
  // leaves out the basic one. The warning about bullets counts paragraphs and gives two.
  lists.paras.edit(1).style = "Item";
  lists.paras.edit(2).style = "Item";
  lists.paras.edit(3).para.list_type = doc::ListType::kNumbers;
  const std::string footnotes = "Footnotes were not exported (2 in the story).";
  const std::string endnotes = "Endnotes were not exported (1 in the story).";
  const std::string one_footnote = "Footnotes were not exported (1 in the story).";
  const std::string tables = "Tables were not exported (1 in the story): tagged text holds the story's text only.";
  const std::string tab_lines =
      "Tables were exported as tab-separated lines (1 in the story): their rows, columns and cell formatting were "
      "not kept.";
  // A right-to-left paragraph and a centred one.
  doc::Story turned = doc::new_story(5);
  add(turned, "One\nTwo\nThree");
  turned.paras.resize(3);
  // Direction and alignment are set on different paragraphs but fall under a single warning that
  // counts both. RTF can write the two settings, so its row expects no warning.
  turned.paras.edit(0).para.direction = doc::TextDirection::kRightToLeft;
  turned.paras.edit(2).para.align = doc::Align::kCenter;
  struct Case {
    const char* name;
    doc::Story story;
    TextExportFormat format;
    std::vector<std::string> warnings;
  } cases[] = {
      {"notes, plain", notes, TextExportFormat::kPlain, {footnotes, endnotes}},
      {"notes, rtf", notes, TextExportFormat::kRtf, {footnotes, endnotes, tab_lines}},
      {"notes, tagged", notes, TextExportFormat::kTagged, {footnotes, endnotes, tables}},
      {"every marker, plain", marker_story(), TextExportFormat::kPlain, {one_footnote}},
      {"every marker, tagged", marker_story(), TextExportFormat::kTagged, {one_footnote, tables}},
      {"no text", doc::new_story(2), TextExportFormat::kTagged, {}},
      {"a cross-reference, rtf", xref, TextExportFormat::kRtf, {"Cross-references were not exported (1 in the story)."}},
      {"styles and bullets, rtf", lists, TextExportFormat::kRtf,
       {"Paragraph styles were not exported (1 in the story): each paragraph keeps their formatting as its own.",
        "Bullets were not exported (2 paragraphs in the story)."}},
      {"styles and bullets, tagged", lists, TextExportFormat::kTagged, {}},
      {"direction and alignment, tagged", turned, TextExportFormat::kTagged,
       {"Paragraph direction and alignment overrides were not exported (2 paragraphs in the story): tagged text keeps "
        "each paragraph's style only."}},
      {"direction and alignment, rtf", turned, TextExportFormat::kRtf, {}},
  };
  // The lists are compared whole, so both the order of the warnings and the absence of others are
  // checked. The marker story is counted by its markers: it has one footnote in the count although
  // no note was ever inserted.
  for (const Case& c : cases) EXPECT_EQ(text_export_warnings(doc::Document{}, c.story, c.format), c.warnings) << c.name;
}

}  // namespace
}  // namespace qw::textimport::test
