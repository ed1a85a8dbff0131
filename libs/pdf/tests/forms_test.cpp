// Form fields and media: the byte forms of the update, one field per name
// with a widget on each page, annotations added to existing arrays, and an
// export whose fields and screen annotations qpdf reads.
#include <gtest/gtest.h>

#include <regex>

#include "pdf_build.hpp"
#include "pdf_fixture.hpp"
#include "qw/pdf/forms.hpp"

namespace qw::pdf {
namespace {

using testing::HandPdf;
using testing::pages_pdf;
using testing::run_tool;
using testing::stream_object;
using testing::TestDoc;
using testing::text_of;
using testing::write_temp;

// The defaults here are the source of numbers in the expected strings below: the 200 by 24 point
// rectangle appears as /Rect[72.00 700.00 272.00 724.00] and the size as "/Helv 12.0 Tf". The page
// is a zero-based index, so 0 is the file's first page.
FormFieldExport field(std::string name, doc::FieldKind kind, std::uint64_t page = 0) {
  FormFieldExport f;
  f.rect = {72, 700, 272, 724};
  f.page = page;
  f.name = std::move(name);
  f.font_size = 12;
  f.kind = kind;
  return f;
}

// The update is appended to the input, so dropping the first in.size() bytes leaves just the new
// objects, and a search can't match text that was already in the file. A missing result becomes a
// marker string, which makes a search for PDF text fail with a readable message instead of
// dereferencing an empty optional.
std::string tail_after(const ByteVec& in, const std::optional<ByteVec>& out) {
  return out ? text_of(*out).substr(in.size()) : std::string("<no result>");
}

TEST(FormsUpdate, FieldDictionaries) {
  const ByteVec in = pages_pdf(1).bytes();  // the page is object 3, /Size 5
  using K = doc::FieldKind;
  // `expected` is a fragment to search for, so each case spells out only the part of the
  // dictionary that its settings change.
  struct Case {
    FormFieldExport f;
    std::string expected;
  };
  std::vector<Case> cases;
  cases.push_back({field("Name", K::kTextField),
                   "<</Type/Annot/Subtype/Widget/T(Name)/Rect[72.00 700.00 272.00 724.00]/F 4/P 3 0 R/MK<</BC[0.45 0.45 "
                   "0.45]/BG[1 1 1]>>/DA(/Helv 12.0 Tf 0 g)/FT/Tx/Ff 0/V()/DV()>>"});
  FormFieldExport notes = field("Notes", K::kTextField);
  // Required is 2 and multiline 4096 in /Ff, together 4098. The parentheses in the value must be
  // escaped, and a text field repeats its value as the default in /DV.
  notes.required = notes.multiline = true;
  notes.value = "a (b)";
  cases.push_back({notes, "/FT/Tx/Ff 4098/V(a \\(b\\))/DV(a \\(b\\))>>"});
  FormFieldExport combo = field("Pick", K::kComboBox);
  // The combo flag 131072 plus required 2 gives 131074. Unlike a text field, a choice field closes
  // right after /V, without /DV.
  combo.required = true;
  combo.options = {"One", "Two"};
  combo.value = "Two";
  cases.push_back({combo, "/FT/Ch/Ff 131074/Opt[(One) (Two)]/V(Two)>>"});
  FormFieldExport list = field("List", K::kListBox);
  // Multiline means something for text fields only, so a list box that has it set still gets /Ff
  // 0. Having no options gives an empty array, not a missing key.
  list.multiline = true;
  cases.push_back({list, "/FT/Ch/Ff 0/Opt[]/V()>>"});
  // A signature field has neither flags nor a value: its dictionary closes straight after /FT/Sig.
  cases.push_back({field("Sign", K::kSignature), "/DA(/Helv 12.0 Tf 0 g)/FT/Sig>>"});
  // A name outside ASCII is written as UTF-16 in hex after the byte order mark FEFF: ü is 00FC and
  // ß is 00DF.
  cases.push_back({field("Grüße", K::kTextField), "/T<FEFF0047007200FC00DF0065>/Rect"});
  FormFieldExport negative = field("Small", K::kTextField);
  // A negative size is written as 0, which in a /DA string asks the viewer to choose the size
  // itself.
  negative.font_size = -3;
  cases.push_back({negative, "/DA(/Helv 0.0 Tf 0 g)"});
  for (const Case& c : cases) {
    // Each case is a separate update of the same input, so numbering restarts at /Size every time:
    // the font is object 5 and the field object 6.
    const std::optional<ByteVec> out = add_forms_and_media(in, {c.f}, {});
    const std::string tail = tail_after(in, out);
    EXPECT_NE(tail.find(c.expected), std::string::npos) << c.f.name << ":\n" << tail;
    EXPECT_NE(tail.find("5 0 obj\n<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>"),
              std::string::npos);
    // The name Helv in each /DA resolves through this /DR entry. NeedAppearances asks the viewer
    // to draw the text fields, which carry no appearance of their own.
    EXPECT_NE(tail.find("/AcroForm<</Fields[6 0 R]/NeedAppearances true/DA(/Helv 0 Tf 0 g)/DR<</Font<</Helv 5 0 R>>>>>>"),
              std::string::npos);
  }

  // Check boxes: Off for no value or "Off", On otherwise; two appearances.
  for (const auto& [value, state] : std::vector<std::pair<std::string, std::string>>{{"", "Off"}, {"Off", "Off"}, {"Yes", "On"}}) {
    FormFieldExport box = field("Agree", K::kCheckBox);
    box.rect = {10, 10, 30, 30};
    box.value = value;
    const std::string tail = tail_after(in, add_forms_and_media(in, {box}, {}));
    // /V, /AS and the keys under /AP/N have to use the same names, so "Yes" is written as the
    // state On and not as its own text.
    EXPECT_NE(tail.find(fmt::format("/FT/Btn/Ff 0/V/{}/AS/{}/AP<</N<</On 6 0 R/Off 7 0 R>>>>>>", state, state)),
              std::string::npos)
        << tail;
    // The appearance has its own origin: a box from 10 to 30 becomes 0 to 20.
    EXPECT_NE(tail.find("6 0 obj\n<</Type/XObject/Subtype/Form/BBox[0 0 20.00 20.00]/Length"), std::string::npos);
    // The border is 1 wide, so it starts at 0.5 and is 19 long; its outer edge then falls exactly
    // on the 20 point box.
    EXPECT_NE(tail.find("0.45 G 1 w 0.5 0.5 19.00 19.00 re S 0 g 2.40 w 1 J 1 j 4.40 10.40 m 8.40 5.60 l 15.60 15.20 l S"),
              std::string::npos);
  }
}

TEST(FormsUpdate, OneFieldPerNameWithAWidgetOnEachPage) {
  const ByteVec in = pages_pdf(2).bytes();  // pages 3 and 5, /Size 7
  FormFieldExport left = field("Signature box", doc::FieldKind::kTextField, 0);
  // The copy keeps the name, and the shared name is what joins the two records into one field.
  FormFieldExport right = left;
  right.page = 1;
  right.rect = {0, 700, 50, 724};
  const std::optional<ByteVec> out = add_forms_and_media(in, {left, right, field("Other", doc::FieldKind::kTextField, 1)}, {});
  ASSERT_TRUE(out);
  const std::string tail = tail_after(in, out);
  // 7 font, 8 the field, 9 and 10 its widgets, 11 the other field.
  EXPECT_NE(tail.find("8 0 obj\n<</T(Signature box)/FT/Tx/Ff 0/V()/DV()/DA(/Helv 12.0 Tf 0 g)/Kids[9 0 R 10 0 R]>>"),
            std::string::npos)
      << tail;
  // Once a field has several widgets, name, type and value move to the parent; each widget keeps
  // its own rectangle and page.
  EXPECT_NE(tail.find("9 0 obj\n<</Type/Annot/Subtype/Widget/Rect[72.00 700.00 272.00 724.00]/F 4/P 3 0 R"),
            std::string::npos);
  EXPECT_NE(tail.find("/Parent 8 0 R>>"), std::string::npos);
  // Only top-level fields are listed here. Widgets 9 and 10 are reached through the /Kids of 8,
  // while 11 is field and widget in one object.
  EXPECT_NE(tail.find("/AcroForm<</Fields[8 0 R 11 0 R]"), std::string::npos);
  // A page lists the widgets it shows, so the parent field 8, which has no rectangle, is in
  // neither array.
  EXPECT_NE(tail.find("/Annots[9 0 R]"), std::string::npos);
  EXPECT_NE(tail.find("/Annots[10 0 R 11 0 R]"), std::string::npos);
  const std::string path = write_temp(*out, "fields.pdf");
  EXPECT_NE(run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
  const std::string json = run_tool("qpdf --json --json-key=acroform " + path);
  std::size_t named = 0;
  for (std::size_t at = json.find("\"fullname\": \"Signature box\""); at != std::string::npos;
       at = json.find("\"fullname\": \"Signature box\"", at + 1))
    ++named;
  EXPECT_EQ(named, 2u) << "both widgets belong to the one field:\n" << json;
  std::size_t parents = 0;
  for (std::size_t at = json.find("\"parent\": \"8 0 R\""); at != std::string::npos; at = json.find("\"parent\": \"8 0 R\"", at + 1))
    ++parents;
  EXPECT_EQ(parents, 2u) << json;
}

// A value with tabs and line feeds is written as it is typed, a literal; one
// with a carriage return or another control character as UTF-16, which
// reads back the same where a literal would not (a reader turns a carriage
// return into a line feed, and the others into other characters). qpdf
// reads each back as the text typed.
TEST(FormsUpdate, ValuesWithControlCharactersReadBackAsTyped) {
  const ByteVec in = pages_pdf(1).bytes();
  struct Case {
    std::string value;
    std::string written;  // the /V entry
    std::string read;     // qpdf's JSON of the value
  };
  // The last value is split into two literals because "\x1fb" would be read as one longer hex
  // escape.
  const Case cases[] = {
      {"a\tb", "/V(a\tb)", R"("u:a\tb")"},
      {"a\nb\n", "/V(a\nb\n)", R"("u:a\nb\n")"},
      {"(a)\\b", "/V(\\(a\\)\\\\b)", R"("u:(a)\\b")"},
      {"a\rb", "/V<FEFF0061000D0062>", R"("u:a\rb")"},
      {"a\r\nb", "/V<FEFF0061000D000A0062>", R"("u:a\r\nb")"},
      {"a\x1f" "b\x7f", "/V<FEFF0061001F0062007F>", "\"u:a\\u001fb\x7f\""},
  };
  for (const Case& c : cases) {
    FormFieldExport f = field("Notes", doc::FieldKind::kTextField);
    f.multiline = true;
    f.value = c.value;
    const std::optional<ByteVec> out = add_forms_and_media(in, {f}, {});
    ASSERT_TRUE(out);
    // Searching with "/DV" attached makes the match cover the whole value, up to the key that
    // follows it.
    EXPECT_NE(tail_after(in, out).find(c.written + "/DV"), std::string::npos) << c.written << "\n" << tail_after(in, out);
    const std::string path = write_temp(*out, "control-characters.pdf");
    EXPECT_NE(run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
    const std::string json = run_tool("qpdf --json --json-key=acroform " + path);
    EXPECT_NE(json.find("\"value\": " + c.read), std::string::npos) << c.read << "\n" << json;
  }
}

TEST(FormsUpdate, MediaAndExistingAnnotations) {
  HandPdf pdf = pages_pdf(1);
  // The vector counts from zero, so index 2 is object 3, the page.
  pdf.objects[2] = "<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]/Annots[5 0 R]/Contents 4 0 R>>";
  pdf.add("<</Type/Annot/Subtype/Text/Rect[0 0 1 1]>>");  // object 5, /Size 6
  const ByteVec in = pdf.bytes();
  MediaExport m;
  m.file_name = "clip.mp4";
  m.mime = "video/mp4";
  m.data = doc::AssetBytes(std::vector<std::uint8_t>{'m', 'o', 'o', 'v'});
  m.rect = {10, 20, 90, 80};
  // Looping is written as a repeat count of 0, which means without end; playing once is /RC 1, as
  // checked further down.
  m.loop = true;
  const std::optional<ByteVec> out = add_forms_and_media(in, {}, {m});
  const std::string tail = tail_after(in, out);
  EXPECT_NE(tail.find("6 0 obj\n<</Type/EmbeddedFile/Subtype/video#2Fmp4/Length 4>>\nstream\nmoov\nendstream"),
            std::string::npos)
      << tail;
  EXPECT_NE(tail.find("7 0 obj\n<</Type/Filespec/F(clip.mp4)/UF(clip.mp4)/EF<</F 6 0 R>>>>"), std::string::npos);
  EXPECT_NE(tail.find("/CT(video/mp4)/D 7 0 R/P<</TF(TEMPACCESS)>>>>/P<</BE<</C false/RC 0>>>>>>"), std::string::npos);
  // The new objects form a chain: 6 holds the bytes, 7 names the file, 8 is the rendition and 9
  // the annotation. The action inside 9 refers to 9 itself, so its number must be settled before
  // it is written.
  EXPECT_NE(tail.find("9 0 obj\n<</Type/Annot/Subtype/Screen/Rect[10.00 20.00 90.00 80.00]/P 3 0 R/F 4/T(clip.mp4)"
                      "/A<</S/Rendition/OP 0/AN 9 0 R/R 8 0 R>>>>"),
            std::string::npos);
  // The annotation that was already on the page stays, ahead of the new one.
  EXPECT_NE(tail.find("/Annots[5 0 R 9 0 R]"), std::string::npos);
  EXPECT_EQ(tail.find("AcroForm"), std::string::npos) << "only media: no font, no AcroForm";
  EXPECT_EQ(tail.find("Helvetica"), std::string::npos);
  EXPECT_EQ(tail.find("/AA"), std::string::npos);

  m.play_on_page_load = true;
  m.controls = true;
  m.loop = false;
  EXPECT_NE(tail_after(in, add_forms_and_media(in, {}, {m})).find("/C true/RC 1>>>>>>"), std::string::npos);
  // Playing on page load adds a page-open action with the same target as the click action.
  EXPECT_NE(tail_after(in, add_forms_and_media(in, {}, {m})).find("/AA<</PO<</S/Rendition/OP 0/AN 9 0 R/R 8 0 R>>>>"),
            std::string::npos);

  // An indirect /Annots array is extended in place of the page.
  HandPdf indirect = pages_pdf(1);
  indirect.objects[2] = "<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]/Annots 5 0 R/Contents 4 0 R>>";
  indirect.add("[ ]");
  const ByteVec in2 = indirect.bytes();
  const std::string t2 = tail_after(in2, add_forms_and_media(in2, {field("F", doc::FieldKind::kTextField)}, {}));
  // The array is object 5, so it alone is rewritten with the new widget at its end; the font takes
  // 6 and the field 7. The page still refers to 5 and needs no new version.
  EXPECT_NE(t2.find("5 0 obj\n[ 7 0 R]\nendobj"), std::string::npos) << t2;
  EXPECT_EQ(t2.find("3 0 obj"), std::string::npos);
  // Records beyond the file's pages are dropped; nothing at all: a copy.
  EXPECT_EQ(add_forms_and_media(in, {}, {}), in);
  // Page index 4 is the fifth page, and this file has one.
  const std::string t3 = tail_after(in, add_forms_and_media(in, {field("Far", doc::FieldKind::kTextField, 4)}, {}));
  EXPECT_EQ(t3.find("Far"), std::string::npos);
}

TEST(FormsExport, FieldAcrossFacingPagesAndMedia) {
  TestDoc t(3, true);  // pages 2 and 3 share a spread
  ASSERT_EQ(t.d.spreads.size(), 2u);
  const doc::Page& left = t.d.spreads[1]->pages[0];
  const doc::Page& right = t.d.spreads[1]->pages[1];
  // The box reaches from 50 points before the left page's outer right edge to 50 points into the
  // right page, so it needs a widget on both.
  doc::Item& box = t.rect(1, {left.x + left.width - 50, 100, right.x + 50, 130}, "[None]");
  box.extras.mut().form_field = doc::FormField{doc::FieldKind::kTextField, "Across", "hello", {}, false, false, 10};
  doc::Item& clip = t.graphic(0, {100, 100, 300, 250}, "clip.mp4", "video/mp4", {'m', 'o', 'o', 'v'}, 200, 150);
  clip.extras.mut().media = doc::MediaOptions{};
  auto cache = compose::make_composition_cache();
  PdfOptions o;
  o.media = true;
  auto r = export_pdf_guarded(t.d, *cache, o);
  ASSERT_TRUE(r) << r.error().display();
  // The message after << is evaluated only when the check fails, and then there is a first warning
  // to read.
  EXPECT_TRUE(r->warnings.empty()) << r->warnings.front();
  const std::string path = write_temp(r->bytes, "forms_export.pdf");
  EXPECT_NE(run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
  const std::string json = run_tool("qpdf --json " + path);
  EXPECT_NE(json.find("\"/Subtype\": \"/Screen\""), std::string::npos);
  const std::string acro = run_tool("qpdf --json --json-key=acroform " + path);
  std::size_t widgets = 0;
  for (std::size_t at = acro.find("\"fullname\": \"Across\""); at != std::string::npos; at = acro.find("\"fullname\": \"Across\"", at + 1))
    ++widgets;
  EXPECT_EQ(widgets, 2u) << acro;
  // The first and last positions agree only if the name is not written twice; the widget count
  // above shows that it is there.
  EXPECT_EQ(text_of(r->bytes).find("/T(Across)"), text_of(r->bytes).rfind("/T(Across)")) << "one field named Across";

  // The standards leave fields and media out with a warning.
  o.standard = PdfStandard::kA2b;
  // Media is still switched on in these options, so it is the standard that leaves it out.
  r = export_pdf_guarded(t.d, *cache, o);
  ASSERT_TRUE(r);
  EXPECT_NE(std::find(r->warnings.begin(), r->warnings.end(), "PDF/A-2b: form fields and media were left out"),
            r->warnings.end());
  EXPECT_EQ(text_of(r->bytes).find("/AcroForm"), std::string::npos);
  o.standard = PdfStandard::kX4;
  r = export_pdf_guarded(t.d, *cache, o);
  ASSERT_TRUE(r);
  EXPECT_NE(std::find(r->warnings.begin(), r->warnings.end(), "PDF/X-4: form fields and media were left out"),
            r->warnings.end());
  // The PDF/X output intent must still be written when the fields and media are dropped.
  EXPECT_NE(text_of(r->bytes).find("/S/GTS_PDFX"), std::string::npos);
}

}  // namespace
}  // namespace qw::pdf
