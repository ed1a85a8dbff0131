// The PDF/X-4 conformance check. A file that qpdf parses is checked on its
// objects (so other producers' spellings, compressed metadata and stream
// bytes that merely look like keys give no false findings); a file that
// doesn't parse gets byte searches for the same rules.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <set>

#include <fmt/format.h>

#include "pdfx_rgb.hpp"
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
constexpr int kMaxDepth = 16;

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

bool is_name(QPDFObjectHandle h, std::string_view name) { return h.isName() && h.getName() == name; }

std::string decoded(QPDFObjectHandle stream) {
  try {
    std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    if (!data) return {};
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  } catch (const std::exception&) {
    return {};
  }
}

// The same rules as the byte tests, read from the parsed objects.
void object_tests(QPDF& pdf, std::vector<std::string>& out) {
  QPDFObjectHandle root = pdf.getRoot();
  bool pdfx_intent = false, profile = false;
  QPDFObjectHandle intents = root.getKey("/OutputIntents");
  if (intents.isArray()) {
    for (int i = 0; i < intents.getArrayNItems(); ++i) {
      QPDFObjectHandle intent = intents.getArrayItem(i);
      if (!intent.isDictionary()) continue;
      if (is_name(intent.getKey("/S"), "/GTS_PDFX")) pdfx_intent = true;
      if (intent.getKey("/DestOutputProfile").isStream()) profile = true;
    }
  }
  if (!pdfx_intent) out.emplace_back(kNoIntent);
  if (!profile) out.emplace_back(kNoProfile);

  QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
  QPDFObjectHandle version = info.isDictionary() ? info.getKey("/GTS_PDFXVersion") : QPDFObjectHandle::newNull();
  if (!version.isString() || version.getUTF8Value().rfind("PDF/X-4", 0) != 0) out.emplace_back(kNoInfo);

  QPDFObjectHandle metadata = root.getKey("/Metadata");
  const std::string xmp = metadata.isStream() ? decoded(metadata) : std::string();
  const bool xmp_names = xmp.find("GTS_PDFXVersion>PDF/X-4") != std::string::npos ||
                         xmp.find("GTS_PDFXVersion=\"PDF/X-4") != std::string::npos ||
                         xmp.find("GTS_PDFXVersion='PDF/X-4") != std::string::npos;
  if (!xmp_names) out.emplace_back(kNoXmp);

  bool interpolate = false, type3 = false;
  for (QPDFObjectHandle h : pdf.getAllObjects()) {
    QPDFObjectHandle dict = h.isStream() ? h.getDict() : h;
    if (!dict.isDictionary()) continue;
    QPDFObjectHandle interp = dict.getKey("/Interpolate");
    if (h.isStream() && interp.isBool() && interp.getBoolValue()) interpolate = true;
    if (is_name(dict.getKey("/Subtype"), "/Type3")) type3 = true;
  }
  if (interpolate) out.emplace_back(kInterpolate);
  if (pdf.isEncrypted()) out.emplace_back(kEncrypted);
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    if (!page.getObjectHandle().getKey("/TrimBox").isArray()) {
      out.emplace_back(kTrim);
      break;
    }
  }
  if (type3) out.emplace_back(kType3);
}

// ---- the colour walk ----

// Resource dictionaries from the innermost out: a name missing from a
// form's resources is looked up in its parent's.
using ResourceChain = std::vector<QPDFObjectHandle>;

QPDFObjectHandle lookup(const ResourceChain& chain, std::string_view category, const std::string& name) {
  for (QPDFObjectHandle res : chain) {
    if (!res.isDictionary()) continue;
    QPDFObjectHandle dict = res.getKey(std::string(category));
    if (dict.isDictionary() && dict.hasKey(name)) return dict.getKey(name);
  }
  return QPDFObjectHandle::newNull();
}

bool defines_default_rgb(const ResourceChain& chain) {
  return !lookup(chain, "/ColorSpace", "/DefaultRGB").isNull();
}

class ColourWalk {
 public:
  explicit ColourWalk(std::vector<std::string>& findings) : findings_(findings) {}

  void page(QPDFPageObjectHelper& page) {
    seen_.clear();
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    const ResourceChain chain{resources};
    QPDFObjectHandle group = page.getObjectHandle().getKey("/Group");
    if (group.isDictionary()) group_check(group, chain);
    try {
      QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
      if (contents.isStream() || contents.isArray()) walk_content(contents, chain, 0);
    } catch (const std::exception&) {
      // Content that can't be read is skipped; what was found stays.
    }
  }

 private:
  struct Callbacks : QPDFObjectHandle::ParserCallbacks {
    ColourWalk& walk;
    const ResourceChain& chain;
    int depth;
    std::vector<QPDFObjectHandle> operands;
    Callbacks(ColourWalk& w, const ResourceChain& c, int d) : walk(w), chain(c), depth(d) {}
    void handleObject(QPDFObjectHandle h) override {
      if (!h.isOperator()) {
        if (operands.size() < 64) operands.push_back(h);
        return;
      }
      walk.op(h.getOperatorValue(), operands, chain, depth);
      operands.clear();
    }
    void handleEOF() override {}
  };

  void add(std::string text) {
    if (std::find(findings_.begin(), findings_.end(), text) == findings_.end()) findings_.push_back(std::move(text));
  }

  void walk_content(QPDFObjectHandle content, const ResourceChain& chain, int depth) {
    if (depth > kMaxDepth) return;
    const bool rgb_mapped = defines_default_rgb(chain);
    const bool saved = rgb_mapped_;
    rgb_mapped_ = rgb_mapped;
    Callbacks cb(*this, chain, depth);
    try {
      QPDFObjectHandle::parseContentStream(content, &cb);
    } catch (const std::exception&) {
    }
    rgb_mapped_ = saved;
  }

  void op(const std::string& name, std::vector<QPDFObjectHandle>& operands, const ResourceChain& chain,
          int depth) {
    const bool last_is_name = !operands.empty() && operands.back().isName();
    if (name == "rg" || name == "RG") {
      if (!rgb_mapped_) add("RGB fills or strokes");
    } else if ((name == "cs" || name == "CS") && last_is_name) {
      const std::string cs = operands.back().getName();
      if (!rgb_mapped_ && (cs == "/DeviceRGB" || is_rgb_colour_space(lookup(chain, "/ColorSpace", cs))))
        add("RGB fills or strokes");
    } else if (name == "ID") {
      // The inline image's dictionary: the key and value pairs since "BI".
      QPDFObjectHandle space;
      for (std::size_t i = 0; i + 1 < operands.size(); i += 2)
        if (is_name(operands[i], "/CS") || (is_name(operands[i], "/ColorSpace") && space.isNull()))
          space = operands[i + 1];
      if (!rgb_mapped_ && space.isName()) {
        const std::string n = space.getName();
        static const std::set<std::string> kDirect = {"/G", "/CMYK", "/RGB", "/DeviceRGB", "/DeviceCMYK", "/DeviceGray"};
        const bool rgb = kDirect.count(n) ? (n == "/RGB" || n == "/DeviceRGB")
                                          : is_rgb_colour_space(lookup(chain, "/ColorSpace", n));
        if (rgb) add("an RGB inline image");
      }
    } else if (name == "Do" && last_is_name) {
      QPDFObjectHandle x = lookup(chain, "/XObject", operands.back().getName());
      if (!x.isStream()) return;
      QPDFObjectHandle subtype = x.getDict().getKey("/Subtype");
      if (is_name(subtype, "/Form")) form_walk(x, chain, depth);
      else if (is_name(subtype, "/Image")) image_check(x, chain);
    } else if (name == "gs" && last_is_name) {
      QPDFObjectHandle gs = lookup(chain, "/ExtGState", operands.back().getName());
      if (!gs.isDictionary()) return;
      QPDFObjectHandle mask = gs.getKey("/SMask");
      if (mask.isDictionary()) {
        QPDFObjectHandle g = mask.getKey("/G");
        if (g.isStream()) form_walk(g, chain, depth);
      }
    } else if (name == "sh" && last_is_name) {
      shading_check(lookup(chain, "/Shading", operands.back().getName()), chain);
    } else if ((name == "scn" || name == "SCN") && last_is_name) {
      QPDFObjectHandle pattern = lookup(chain, "/Pattern", operands.back().getName());
      if (pattern.isStream()) form_walk(pattern, chain, depth);
      else if (pattern.isDictionary()) shading_check(pattern.getKey("/Shading"), chain);
    }
  }

  void group_check(QPDFObjectHandle group, const ResourceChain& chain) {
    if (defines_default_rgb(chain)) return;
    if (is_rgb_colour_space(group.getKey("/CS"))) add("a transparency group blending in RGB");
  }

  void form_walk(QPDFObjectHandle form, const ResourceChain& parent, int depth) {
    if (depth >= kMaxDepth) return;
    if (!seen_.insert(form.getObjGen()).second && form.isIndirect()) return;
    QPDFObjectHandle dict = form.getDict();
    ResourceChain chain;
    QPDFObjectHandle own = dict.getKey("/Resources");
    if (own.isDictionary()) chain.push_back(own);
    chain.insert(chain.end(), parent.begin(), parent.end());
    if (chain.size() > kMaxDepth + 2) chain.resize(kMaxDepth + 2);
    QPDFObjectHandle group = dict.getKey("/Group");
    if (group.isDictionary()) group_check(group, chain);
    walk_content(form, chain, depth + 1);
  }

  void image_check(QPDFObjectHandle image, const ResourceChain& chain) {
    if (defines_default_rgb(chain)) return;
    if (image.isIndirect() && !seen_.insert(image.getObjGen()).second) return;
    QPDFObjectHandle dict = image.getDict();
    QPDFObjectHandle mask = dict.getKey("/ImageMask");
    if (mask.isBool() && mask.getBoolValue()) return;
    if (!is_rgb_colour_space(dict.getKey("/ColorSpace"))) return;
    auto dimension = [&](const char* key) -> long long {
      QPDFObjectHandle v = dict.getKey(key);
      return v.isInteger() ? v.getIntValue() : 0;
    };
    add(fmt::format("an RGB image (object {}, {} \u00d7 {} px)", image.isIndirect() ? image.getObjectID() : 0,
                    dimension("/Width"), dimension("/Height")));
  }

  void shading_check(QPDFObjectHandle shading, const ResourceChain& chain) {
    if (defines_default_rgb(chain)) return;
    QPDFObjectHandle dict = shading.isStream() ? shading.getDict() : shading;
    if (dict.isDictionary() && is_rgb_colour_space(dict.getKey("/ColorSpace"))) add("RGB gradients");
  }

  std::vector<std::string>& findings_;
  std::set<QPDFObjGen> seen_;
  bool rgb_mapped_ = false;
};

bool cmyk_pdfx_intent(QPDF& pdf) {
  QPDFObjectHandle intents = pdf.getRoot().getKey("/OutputIntents");
  if (!intents.isArray()) return false;
  for (int i = 0; i < intents.getArrayNItems(); ++i) {
    QPDFObjectHandle intent = intents.getArrayItem(i);
    if (!intent.isDictionary() || !is_name(intent.getKey("/S"), "/GTS_PDFX")) continue;
    QPDFObjectHandle profile = intent.getKey("/DestOutputProfile");
    if (!profile.isStream()) continue;
    QPDFObjectHandle n = profile.getDict().getKey("/N");
    if (n.isInteger() && n.getIntValue() == 4) return true;
  }
  return false;
}

void colour_walk(QPDF& pdf, std::vector<std::string>& out) {
  if (!cmyk_pdfx_intent(pdf)) return;
  std::vector<std::pair<std::string, std::vector<std::size_t>>> by_message;
  std::size_t number = 0;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    ++number;
    std::vector<std::string> findings;
    ColourWalk(findings).page(page);
    for (std::string& f : findings) {
      auto it = std::find_if(by_message.begin(), by_message.end(), [&](const auto& e) { return e.first == f; });
      if (it == by_message.end()) it = by_message.insert(by_message.end(), {std::move(f), {}});
      if (it->second.empty() || it->second.back() != number) it->second.push_back(number);
    }
  }
  for (const auto& [message, pages] : by_message) {
    std::string text = message + " on page" + (pages.size() == 1 ? "" : "s") + " ";
    for (std::size_t i = 0; i < pages.size() && i < 10; ++i) text += (i ? ", " : "") + std::to_string(pages[i]);
    if (pages.size() > 10) text += ", \u2026";
    out.push_back(text + ": under a CMYK output intent RGB needs an ICC profile");
  }
}

}  // namespace

bool is_rgb_colour_space(QPDFObjectHandle space) {
  try {
    if (space.isName()) return space.getName() == "/DeviceRGB" || space.getName() == "/RGB";
    if (space.isArray() && space.getArrayNItems() >= 2) {
      QPDFObjectHandle base = space.getArrayItem(0), second = space.getArrayItem(1);
      return (is_name(base, "/Indexed") || is_name(base, "/I")) &&
             (is_name(second, "/DeviceRGB") || is_name(second, "/RGB"));
    }
  } catch (const std::exception&) {
  }
  return false;
}

std::vector<std::string> check_pdfx4(std::span<const std::uint8_t> bytes) {
  std::vector<std::string> out;
  if (!version_ok(bytes)) out.emplace_back(kVersion);
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(true);
    pdf.processMemoryFile("checked.pdf", raw.data(), raw.size());
    std::vector<std::string> found;
    object_tests(pdf, found);
    colour_walk(pdf, found);
    out.insert(out.end(), found.begin(), found.end());
    return out;
  } catch (const std::exception&) {
    // Not parseable: the byte searches, and no colour walk.
  }
  byte_tests(lenient_utf8(raw), out);
  out.emplace_back("the file couldn't be read to check its colour spaces");
  return out;
}

}  // namespace qw::pdf
