// PDF/X-4 post-processing of a finished export: the output intent update
// and the CMYK blend space of transparency groups.
#include <algorithm>

#include <fmt/format.h>

#include "qw/color/icc_profile.hpp"
#include "qw/pdf/pdfx.hpp"
#include "qw/pdf/update.hpp"
#include "update_text.hpp"

namespace qw::pdf {
namespace {

// Turns a finished PDF into PDF/X-4 in two independent steps. One reads the cross-reference index,
// gathers new and rewritten objects (profile, output intent, catalog, information, metadata) in an
// update writer and returns a new file, leaving its input alone. The other overwrites transparency
// group dictionaries inside the caller's buffer, keeping every byte offset. Both return none when
// the file's structure can't be followed, and the in-place step settles that before it changes a
// byte.
constexpr std::string_view kCondition = "Omvex Rodove Generic CMYK (SWOP-like)";
constexpr std::string_view kRegistry = "http://www.color.org";

// The XMP block naming PDF/X-4 and the trapping state.
constexpr std::string_view kPdfxXmp =
    "<rdf:Description rdf:about=\"\" xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\">"
    "<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion></rdf:Description>"
    "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">"
    "<pdf:Trapped>False</pdf:Trapped></rdf:Description>";

// The text before the last ">>" (trimmed) + `insert` + the rest (trimmed);
// none without ">>".
std::optional<std::string> insert_before_close(std::string_view body, std::string_view insert) {
  // The last ">>" closes the outermost dictionary, so nested ones don't matter: "<</A<</B 1>>>>"
  // with "/C 2" becomes "<</A<</B 1>>/C 2>>".
  const std::size_t close = body.rfind(">>");
  if (close == std::string_view::npos) return std::nullopt;
  return trim_pdf_space(trim_pdf_space(body.substr(0, close)) + std::string(insert) + std::string(body.substr(close)));
}

// The metadata object rewritten with the PDF/X identification, or none
// when its stream can't be edited.
std::optional<std::string> pdfx_metadata(std::string_view body) {
  const std::size_t stream = body.find("stream");
  if (stream == std::string_view::npos) return std::nullopt;
  std::size_t data = stream + 6;
  while (data < body.size() && (body[data] == '\r' || body[data] == '\n')) ++data;
  // Searched from the back, so the word inside the XMP can't cut the data short. An end before the
  // data start means no usable stream was found.
  const std::size_t end = body.rfind("endstream");
  if (end == std::string_view::npos || end < data) return std::nullopt;
  std::string xmp = lenient_utf8(body.substr(data, end - data));
  while (!xmp.empty() && is_pdf_space(xmp.back())) xmp.pop_back();
  std::string_view dict = body.substr(0, stream);
  // The XMP is edited as plain text, which a filtered (for example compressed) stream doesn't
  // allow.
  if (dict.find("/Filter") != std::string_view::npos) return std::nullopt;
  // The block must go inside the RDF element, next to the descriptions already there, for XMP
  // readers to find it.
  if (const std::size_t rdf = xmp.find("</rdf:RDF>"); rdf != std::string::npos) xmp.insert(rdf, kPdfxXmp);
  const std::size_t length = dict.find("/Length");
  if (length == std::string_view::npos) return std::nullopt;
  std::size_t digits = length + 7;
  while (digits < dict.size() && is_pdf_space(dict[digits])) ++digits;
  while (digits < dict.size() && dict[digits] >= '0' && dict[digits] <= '9') ++digits;
  // The length is taken from the edited XMP, because the decoding, the trimming and the insertion
  // can all change its size. The old number is skipped and the rest of the dictionary kept:
  // "/Length 500>>" with 900 bytes of XMP becomes "/Length 900>>".
  const std::string new_dict = trim_pdf_space(std::string(dict.substr(0, length)) + fmt::format("/Length {}", xmp.size()) +
                                              std::string(dict.substr(digits)));
  return new_dict + "\nstream\n" + xmp + "\nendstream";
}

}  // namespace

std::string pdf_literal_string(std::string_view text) {
  std::string out = "(";
  for (char c : text) {
    // An unescaped parenthesis could end the string early and a backslash would start an escape,
    // so "a(b" is written as "(a\(b)".
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

// Returns the updated file, or none as soon as a needed object can't be read or edited; the
// objects written until then are dropped with the writer. `title` is used only when the file has
// no information dictionary.
std::optional<ByteVec> add_pdfx_output_intent(const ByteVec& pdf, std::string_view title) {
  const std::optional<XrefIndex> index = XrefIndex::read(as_text(pdf));
  if (!index) return std::nullopt;
  const TrailerFacts& t = index->trailer();
  const std::optional<std::string> catalog = index->text(t.root);
  if (!catalog) return std::nullopt;

  UpdateWriter out(as_text(pdf));
  const std::vector<std::uint8_t>& profile = color::build_generic_cmyk_profile();
  // The trailer's size is one more than the highest object number, so new objects count up from
  // it. With a size of 20 the profile is object 20, the intent 21 and a new information dictionary
  // 22.
  const std::uint64_t s = t.size;
  out.write_object(s, fmt::format("<</N 4/Length {}>>\nstream\n", profile.size()) +
                          std::string(profile.begin(), profile.end()) + "\nendstream");
  // The condition text holds parentheses and goes through the escaping; the registry has none and
  // is put between parentheses directly.
  out.write_object(s + 1, fmt::format("<</Type/OutputIntent/S/GTS_PDFX/OutputConditionIdentifier{}/OutputCondition{}"
                                      "/Info{}/RegistryName({})/DestOutputProfile {} 0 R>>",
                                      pdf_literal_string("Custom"), pdf_literal_string(kCondition),
                                      pdf_literal_string(kCondition), kRegistry, s));
  const std::optional<std::string> new_catalog = insert_before_close(*catalog, fmt::format("/OutputIntents[{} 0 R]", s + 1));
  if (!new_catalog) return std::nullopt;
  // Written under its old number, so the trailer's root reference still leads to it.
  out.write_object(t.root, *new_catalog);

  TrailerFacts facts = t;
  // The size must stay one above the highest number in use: s + 2 after the profile and the
  // intent, s + 3 when an information dictionary is added too.
  std::uint64_t size = s + 2;
  if (t.info) {
    const std::optional<std::string> info = index->text(*t.info);
    if (!info) return std::nullopt;
    const std::optional<std::string> new_info = insert_before_close(*info, "/GTS_PDFXVersion(PDF/X-4)/Trapped/False");
    if (!new_info) return std::nullopt;
    out.write_object(*t.info, *new_info);
  } else {
    out.write_object(s + 2, "<</Title" + pdf_literal_string(title) + "/GTS_PDFXVersion(PDF/X-4)/Trapped/False>>");
    // The trailer must name the new dictionary, or no reader would reach it.
    facts.info = s + 2;
    size = s + 3;
  }

  // A catalog without metadata skips this step, and no XMP is created for it. Metadata that is
  // there but can't be edited fails the whole update.
  if (const std::optional<std::uint64_t> meta = trailer_number(*catalog, "/Metadata")) {
    const std::optional<BodyRange> body = index->find_object_body(*meta);
    if (!body) return std::nullopt;
    const std::optional<std::string> object =
        pdfx_metadata(as_text(pdf).substr(body->start, body->end - body->start));
    if (!object) return std::nullopt;
    out.write_object(*meta, *object);
  }
  return out.finish(facts, size, true);
}

// Overwrites the RGB group dictionaries in `text` and returns how many it changed. Only these two
// exact spellings match; other spacing or key order is left as it is.
std::size_t cmyk_group_dictionaries(std::span<char> text) {
  static constexpr std::string_view kFrom[] = {"/Group<</Type/Group/S/Transparency/I true/CS/DeviceRGB>>",
                                               "/Group<</Type/Group/S/Transparency/CS/DeviceRGB>>"};
  // Dropping the optional "/Type/Group" frees 11 bytes and "DeviceCMYK" takes one more than
  // "DeviceRGB", so 10 spaces fill the gap. Equal lengths keep the offsets in the cross-reference
  // table valid.
  static constexpr std::string_view kTo[] = {"/Group<</S/Transparency/I true/CS/DeviceCMYK>>          ",
                                             "/Group<</S/Transparency/CS/DeviceCMYK>>          "};
  static_assert(kFrom[0].size() == kTo[0].size() && kFrom[1].size() == kTo[1].size());
  const std::string_view range(text.data(), text.size());
  std::size_t replaced = 0;
  for (std::size_t p = 0; p < 2; ++p) {
    // `range` views the same bytes that are being overwritten; since lengths are equal, the search
    // can go on right behind the replacement.
    for (std::size_t i = range.find(kFrom[p]); i != std::string_view::npos; i = range.find(kFrom[p], i + kFrom[p].size())) {
      std::copy(kTo[p].begin(), kTo[p].end(), text.begin() + static_cast<std::ptrdiff_t>(i));
      ++replaced;
    }
  }
  return replaced;
}

// Returns the number of groups changed, which may be 0, or none when the cross-reference table
// can't be read. Only the table that the last "startxref" points at is followed, so objects listed
// solely in an earlier one stay unchanged.
std::optional<std::size_t> blend_groups_in_cmyk(ByteVec& pdf) {
  if (pdf.size() <= 8) return std::nullopt;
  const std::string_view file = as_text(pdf);
  const std::optional<std::size_t> sx = find_last(file, "startxref");
  if (!sx) return std::nullopt;
  const std::optional<std::uint64_t> at = trailer_number(file.substr(*sx), "startxref");
  // A cross-reference stream doesn't begin with "xref" and is refused here, as is an offset past
  // the end.
  if (!at || *at > file.size() || file.substr(*at, 4) != "xref") return std::nullopt;
  const std::optional<std::size_t> trailer = find_after(file, "trailer", *at);
  if (!trailer) return std::nullopt;

  // The dictionary ranges of the objects in use, read first so that a
  // broken table changes nothing.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::string_view table = file.substr(*at + 4, *trailer - *at - 4);
  std::vector<std::string_view> tok;
  for (std::size_t i = 0; i < table.size();) {
    while (i < table.size() && (is_pdf_space(table[i]) || table[i] == '\f')) ++i;
    const std::size_t start = i;
    while (i < table.size() && !is_pdf_space(table[i])) ++i;
    if (i > start) tok.push_back(table.substr(start, i - start));
  }
  auto number = [](std::string_view s) -> std::optional<std::uint64_t> {
    // Nineteen digits fit in 64 bits whatever they are, so the conversion below can't overflow or
    // throw.
    if (s.empty() || s.size() > 19 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    return std::stoull(std::string(s));
  };
  for (std::size_t k = 0; k < tok.size();) {
    if (k + 2 > tok.size()) return std::nullopt;
    const std::optional<std::uint64_t> count = number(tok[k + 1]);
    // Each subsection has a first number and a count, then three tokens per entry: offset,
    // generation and "n" or "f". Dividing the tokens left by 3 bounds the count without overflow:
    // with 8 tokens from k = 0, (8 - 2) / 3 allows 2 entries and a count of 3 is refused. The
    // entry loop can therefore index without further checks.
    if (!number(tok[k]) || !count || *count > (tok.size() - k - 2) / 3) return std::nullopt;
    k += 2;
    for (std::uint64_t e = 0; e < *count; ++e, k += 3) {
      // Free entries have no object to look at.
      if (tok[k + 2] != "n") continue;
      const std::optional<std::uint64_t> offset = number(tok[k]);
      if (!offset || *offset >= file.size()) return std::nullopt;
      const std::optional<std::size_t> endobj = find_after(file, "endobj", *offset);
      if (!endobj) return std::nullopt;
      std::size_t end = *endobj;
      // Stops at the stream keyword when it comes before "endobj", so that stream data which
      // happens to contain a pattern isn't altered.
      if (const std::optional<std::size_t> stream = find_after(file, "stream", *offset); stream && *stream < end)
        end = *stream;
      ranges.emplace_back(*offset, end);
    }
  }

  std::size_t replaced = 0;
  // The buffer is never resized here, so the ranges collected above stay valid while it is
  // changed.
  for (const auto& [start, end] : ranges)
    replaced += cmyk_group_dictionaries(std::span(reinterpret_cast<char*>(pdf.data()) + start, end - start));
  return replaced;
}

}  // namespace qw::pdf
