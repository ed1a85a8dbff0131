// The PDF/X-4 conformance check. A file that qpdf parses (in the PDF object
// module) is checked on its objects (so other producers' spellings,
// compressed metadata and stream bytes that merely look like keys give no
// false findings); a file that doesn't parse gets byte searches for the same
// rules.
#include <cstdint>

#include <fmt/format.h>

#include "qw/images/pdf_objects_module.hpp"
#include "qw/pdf/pdfx.hpp"
#include "update_text.hpp"

namespace qw::pdf {
namespace {

constexpr std::string_view kVersion = "the PDF version must be 1.6 or lower";
constexpr std::string_view kNoIntent = "no PDF/X output intent";
constexpr std::string_view kNoProfile = "the output intent has no destination profile";
constexpr std::string_view kNoInfo = "the document information doesn't name PDF/X-4";
constexpr std::string_view kNoXmp = "the XMP metadata doesn't name PDF/X-4";
constexpr std::string_view kInterpolate = "an image asks for interpolation";
constexpr std::string_view kEncrypted = "the file is encrypted";
constexpr std::string_view kTrim = "every page needs a trim box";
constexpr std::string_view kType3 = "Type 3 fonts aren't allowed";

bool version_ok(std::span<const std::uint8_t> pdf) {
  static constexpr std::string_view kHead = "%PDF-1.";
  if (pdf.size() < 8) return false;
  for (std::size_t i = 0; i < kHead.size(); ++i)
    if (pdf[i] != static_cast<std::uint8_t>(kHead[i])) return false;
  return pdf[7] <= '6';
}

std::size_t count(std::string_view text, std::string_view pattern) {
  std::size_t n = 0;
  for (std::size_t i = text.find(pattern); i != std::string_view::npos; i = text.find(pattern, i + pattern.size())) ++n;
  return n;
}

void byte_tests(std::string_view text, std::vector<std::string>& out) {
  auto has = [&](std::string_view p) { return text.find(p) != std::string_view::npos; };
  if (!has("/S/GTS_PDFX")) out.emplace_back(kNoIntent);
  if (!has("/DestOutputProfile")) out.emplace_back(kNoProfile);
  if (!has("/GTS_PDFXVersion(PDF/X-4)")) out.emplace_back(kNoInfo);
  if (!has("pdfxid:GTS_PDFXVersion>PDF/X-4<")) out.emplace_back(kNoXmp);
  if (has("/Interpolate true")) out.emplace_back(kInterpolate);
  if (has("/Encrypt")) out.emplace_back(kEncrypted);
  if (count(text, "/TrimBox") < count(text, "/Type/Page/") + count(text, "/Type/Page>")) out.emplace_back(kTrim);
  if (has("/Subtype/Type3")) out.emplace_back(kType3);
}

// The same rules as the byte tests, from the facts read on the objects.
void object_tests(const images::PdfxFacts& f, std::vector<std::string>& out) {
  if (!f.pdfx_intent) out.emplace_back(kNoIntent);
  if (!f.profile) out.emplace_back(kNoProfile);
  if (!f.info_names) out.emplace_back(kNoInfo);
  if (!f.xmp_names) out.emplace_back(kNoXmp);
  if (f.interpolate) out.emplace_back(kInterpolate);
  if (f.encrypted) out.emplace_back(kEncrypted);
  if (!f.every_page_trim) out.emplace_back(kTrim);
  if (f.type3) out.emplace_back(kType3);
}

}  // namespace

std::vector<std::string> check_pdfx4(std::span<const std::uint8_t> bytes) {
  std::vector<std::string> out;
  if (!version_ok(bytes)) out.emplace_back(kVersion);
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto module = images::pdf_objects_module();
  images::PdfxFacts facts;
  std::vector<std::string> colours;
  if (module && (*module)->pdfx4_facts(bytes.data(), bytes.size(), &facts, images::append_text, &colours)) {
    object_tests(facts, out);
    out.insert(out.end(), colours.begin(), colours.end());
    return out;
  }
  // Not parseable (or no module to parse it): the byte searches, and no
  // colour walk.
  byte_tests(lenient_utf8(raw), out);
  std::string reason;
  if (!module) {
    reason = module.error().message;
  } else {
    std::vector<std::string> refused;
    if ((*module)->refusal(bytes.data(), bytes.size(), images::append_text, &refused) && !refused.empty())
      reason = refused.front();
  }
  out.push_back("the file couldn't be read to check its colour spaces" + (reason.empty() ? "" : ": " + reason));
  return out;
}

}  // namespace qw::pdf
