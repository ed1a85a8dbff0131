// PDF/A-2b validation of a written file, on its parsed objects: the XMP
// identification, the output intent, embedded fonts, no encryption, a file
// identifier, no interpolation, and no transparency group blending in a
// device space the output intent doesn't describe.
#define POINTERHOLDER_TRANSITION 4
#include "pdfa.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>

#include <fmt/format.h>

namespace qw::pdf {
namespace {

bool is_name(QPDFObjectHandle h, std::string_view name) { return h.isName() && h.getName() == name; }

std::string stream_text(QPDFObjectHandle stream) {
  std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
  return data ? std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()) : std::string();
}

bool has_font_file(QPDFObjectHandle font) {
  QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
  if (!descriptor.isDictionary()) return false;
  return descriptor.getKey("/FontFile").isStream() || descriptor.getKey("/FontFile2").isStream() ||
         descriptor.getKey("/FontFile3").isStream();
}

}  // namespace

std::vector<std::string> pdfa2b_findings(std::string_view file) {
  std::vector<std::string> out;
  auto add = [&](std::string f) {
    if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(std::move(f));
  };
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(false);
    pdf.processMemoryFile("pdfa.pdf", file.data(), file.size());
    if (pdf.isEncrypted()) add("the file is encrypted");
    if (!pdf.getTrailer().getKey("/ID").isArray()) add("the trailer has no file identifier");
    QPDFObjectHandle root = pdf.getRoot();

    QPDFObjectHandle metadata = root.getKey("/Metadata");
    const std::string xmp = metadata.isStream() ? stream_text(metadata) : std::string();
    if (xmp.find("<pdfaid:part>2</pdfaid:part>") == std::string::npos ||
        xmp.find("<pdfaid:conformance>B</pdfaid:conformance>") == std::string::npos)
      add("the XMP metadata doesn't name PDF/A-2b");

    int intent_components = 0;
    QPDFObjectHandle intents = root.getKey("/OutputIntents");
    if (intents.isArray())
      for (int i = 0; i < intents.getArrayNItems(); ++i) {
        QPDFObjectHandle intent = intents.getArrayItem(i);
        if (!intent.isDictionary() || !is_name(intent.getKey("/S"), "/GTS_PDFA1")) continue;
        QPDFObjectHandle profile = intent.getKey("/DestOutputProfile");
        if (profile.isStream() && profile.getDict().getKey("/N").isInteger())
          intent_components = static_cast<int>(profile.getDict().getKey("/N").getIntValue());
      }
    if (intent_components == 0) add("no PDF/A output intent");

    for (QPDFObjectHandle h : pdf.getAllObjects()) {
      QPDFObjectHandle dict = h.isStream() ? h.getDict() : h;
      if (!dict.isDictionary()) continue;
      QPDFObjectHandle interpolate = dict.getKey("/Interpolate");
      if (interpolate.isBool() && interpolate.getBoolValue()) add("an image asks for interpolation");
      if (is_name(dict.getKey("/Type"), "/Font")) {
        QPDFObjectHandle subtype = dict.getKey("/Subtype");
        if (is_name(subtype, "/Type3") || is_name(subtype, "/Type0")) continue;  // Type 0: its descendant is checked
        if (!has_font_file(dict)) {
          QPDFObjectHandle base = dict.getKey("/BaseFont");
          add(fmt::format("the font `{}` isn't embedded", base.isName() ? base.getName().substr(1) : "?"));
        }
      }
      QPDFObjectHandle group = dict.getKey("/Group");
      if (group.isDictionary() && is_name(group.getKey("/S"), "/Transparency")) {
        QPDFObjectHandle cs = group.getKey("/CS");
        if ((is_name(cs, "/DeviceCMYK") && intent_components != 4) || (is_name(cs, "/DeviceRGB") && intent_components != 3))
          add("a transparency group blends in a device colour space the output intent doesn't describe");
      }
    }
  } catch (const std::exception& e) {
    add(fmt::format("the file couldn't be read: {}", e.what()));
  }
  return out;
}

}  // namespace qw::pdf
