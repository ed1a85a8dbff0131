// Every call into qpdf: placed files' page boxes and layers, pages of placed
// files copied into a written file, and the PDF/A-2b and PDF/X-4 checks
// read on a written file's objects. Every file is checked for a page tree
// too deep for qpdf's walks before they run. qpdf throws on damaged files;
// every entry catches everything, so nothing leaves the module as an
// exception.
#include "pdf_objects.hpp"

// Only the modern smart-pointer interface of qpdf is used.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "pdfx_rgb.hpp"

namespace qw::pdf::objects {
namespace {

using images::PdfRect;

const char* chars(const std::uint8_t* data) { return reinterpret_cast<const char*>(data); }

bool is_name(QPDFObjectHandle h, std::string_view name) { return h.isName() && h.getName() == name; }

// ---- every file: the page tree's depth ----

// Why qpdf may not walk the file's page tree: it nests deeper than
// kMaxPdfPageTreeDepth levels along some path from the root (qpdf's own
// walk recurses once a level and would exhaust the stack). Measured here
// with a stack of our own; a node met again below another parent counts at
// its greatest depth (heights are kept, so a shared subtree is read once),
// and a node met again on its own path (a loop, which qpdf reports) is not
// followed.
std::optional<std::string> page_tree_refusal(QPDF& pdf) {
  constexpr int kMax = images::kMaxPdfPageTreeDepth;
  const auto refused = [] {
    return fmt::format("the page tree nests deeper than {} levels", images::kMaxPdfPageTreeDepth);
  };
  QPDFObjectHandle root = pdf.getTrailer().getKey("/Root");
  if (!root.isDictionary()) return std::nullopt;
  QPDFObjectHandle top = root.getKey("/Pages");
  if (!top.isDictionary() || !top.getKey("/Kids").isArray()) return std::nullopt;

  struct Level {
    QPDFObjectHandle node, kids;
    int next = 0, count = 0;
    int height = 1;  // levels of tree nodes from this one down
  };
  std::map<QPDFObjGen, int> heights;  // of the indirect nodes read to the end
  std::set<QPDFObjGen> on_path;
  std::vector<Level> path;
  const auto enter = [&](QPDFObjectHandle node, QPDFObjectHandle kids) {
    if (node.isIndirect()) on_path.insert(node.getObjGen());
    path.push_back(Level{node, kids, 0, kids.getArrayNItems(), 1});
  };
  enter(top, top.getKey("/Kids"));
  while (!path.empty()) {
    Level& level = path.back();
    if (level.next == level.count) {
      const Level done = level;
      path.pop_back();
      if (done.node.isIndirect()) {
        on_path.erase(done.node.getObjGen());
        heights[done.node.getObjGen()] = done.height;
      }
      if (!path.empty()) path.back().height = std::max(path.back().height, done.height + 1);
      continue;
    }
    QPDFObjectHandle kid = level.kids.getArrayItem(level.next++);
    if (!kid.isDictionary()) continue;
    const int depth = static_cast<int>(path.size()) + 1;  // the kid's level
    if (kid.isIndirect()) {
      const QPDFObjGen og = kid.getObjGen();
      if (on_path.contains(og)) continue;
      if (auto it = heights.find(og); it != heights.end()) {
        if (depth - 1 + it->second > kMax) return refused();
        level.height = std::max(level.height, it->second + 1);
        continue;
      }
    }
    QPDFObjectHandle kids = kid.getKey("/Kids");
    if (!kids.isArray()) continue;  // a page, or a node qpdf will take for one
    if (depth > kMax) return refused();
    enter(kid, kids);
  }
  return std::nullopt;
}

// Opens `data` for reading and checks it as above; throws the refusal.
void open_checked(QPDF& pdf, const char* file_name, const std::uint8_t* data, std::size_t size) {
  pdf.processMemoryFile(file_name, reinterpret_cast<const char*>(data), size);
  if (auto why = page_tree_refusal(pdf)) throw std::runtime_error(*why);
}

// ---- placed files: page boxes ----

std::optional<PdfRect> read_rect(QPDFObjectHandle h) {
  if (!h.isRectangle()) return std::nullopt;
  const auto r = h.getArrayAsRectangle();
  return PdfRect{std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx), std::max(r.lly, r.ury)};
}

bool page_boxes(const std::uint8_t* data, std::size_t size, long long index, images::PdfPageBoxes* out) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    open_checked(pdf, "placed.pdf", data, size);
    const std::vector<QPDFObjectHandle>& pages = pdf.getAllPages();
    images::PdfPageBoxes p;
    p.page_count = static_cast<std::uint32_t>(pages.size());
    if (index >= 0 && static_cast<std::size_t>(index) < pages.size()) {
      QPDFPageObjectHelper page(pages[static_cast<std::size_t>(index)]);
      p.media = read_rect(page.getMediaBox()).value_or(PdfRect{});
      p.crop = read_rect(page.getCropBox()).value_or(p.media);
      QPDFObjectHandle dict = page.getObjectHandle();
      QPDFObjectHandle uu = dict.getKey("/UserUnit");
      if (uu.isNumber()) {
        const double v = uu.getNumericValue();
        if (std::isfinite(v) && v > 0) p.user_unit = v;
      }
      QPDFObjectHandle rot = page.getAttribute("/Rotate", false);
      if (rot.isInteger()) {
        const long long r = rot.getIntValue();
        const long long q = ((r % 360) + 360) % 360;
        if (q % 90 == 0) p.rotation = static_cast<int>(q);
      }
      const auto optional_box = [&](const char* key, bool& has, PdfRect& box) {
        const auto r = read_rect(dict.getKey(key));
        has = r.has_value();
        if (r) box = *r;
      };
      optional_box("/ArtBox", p.has_art, p.art);
      optional_box("/TrimBox", p.has_trim, p.trim);
      optional_box("/BleedBox", p.has_bleed, p.bleed);
      p.has_page = true;
    }
    *out = p;
    return true;
  } catch (...) {
    return false;
  }
}

// ---- placed files: layers ----

// The object numbers of the references in an /ON or /OFF array; other
// entries are ignored.
std::set<std::uint32_t> reference_numbers(QPDFObjectHandle array) {
  std::set<std::uint32_t> out;
  if (!array.isArray()) return out;
  for (int i = 0, n = array.getArrayNItems(); i < n; ++i) {
    QPDFObjectHandle entry = array.getArrayItem(i);
    if (entry.isIndirect()) out.insert(static_cast<std::uint32_t>(entry.getObjectID()));
  }
  return out;
}

void read_layers(QPDF& pdf, void (*layer)(void*, std::uint32_t, std::string_view, bool), void* context) {
  QPDFObjectHandle catalog = pdf.getTrailer().getKey("/Root");
  if (!catalog.isDictionary()) return;
  QPDFObjectHandle props = catalog.getKey("/OCProperties");
  if (!props.isDictionary()) return;
  QPDFObjectHandle groups = props.getKey("/OCGs");
  if (!groups.isArray()) return;

  bool base_off = false;
  std::set<std::uint32_t> on, off;
  QPDFObjectHandle config = props.getKey("/D");
  if (config.isDictionary()) {
    QPDFObjectHandle base = config.getKey("/BaseState");
    base_off = base.isName() && base.getName() == "/OFF";
    on = reference_numbers(config.getKey("/ON"));
    off = reference_numbers(config.getKey("/OFF"));
  }

  // Gathered first: a group that throws half-way gives no layers at all.
  struct Layer {
    std::uint32_t number;
    std::string name;
    bool visible;
  };
  std::vector<Layer> layers;
  for (int i = 0, n = groups.getArrayNItems(); i < n; ++i) {
    QPDFObjectHandle entry = groups.getArrayItem(i);
    if (!entry.isIndirect() || entry.isNull()) continue;  // a direct entry, or a dangling reference
    Layer l{static_cast<std::uint32_t>(entry.getObjectID()), {}, false};
    if (entry.isDictionary()) {
      QPDFObjectHandle name = entry.getKey("/Name");
      if (name.isString()) l.name = name.getStringValue();
    }
    l.visible = base_off ? on.contains(l.number) : !off.contains(l.number);
    layers.push_back(std::move(l));
  }
  for (const Layer& l : layers) layer(context, l.number, l.name, l.visible);
}

bool layers(const std::uint8_t* data, std::size_t size, images::PdfLayerFile* file,
            void (*layer)(void*, std::uint32_t, std::string_view, bool), void* context) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    open_checked(pdf, "placed.pdf", data, size);
    images::PdfLayerFile f;
    f.encrypted = pdf.isEncrypted();
    QPDFObjectHandle trailer_size = pdf.getTrailer().getKey("/Size");
    f.has_size = trailer_size.isInteger();
    if (f.has_size) f.size = trailer_size.getIntValue();
    try {
      QPDFObjectHandle pages = pdf.getTrailer().getKey("/Root").getKey("/Pages");
      f.pages_indirect = pages.isIndirect();
      if (f.pages_indirect) {
        f.pages_number = pages.getObjectID();
        f.pages_generation = pages.getGeneration();
      }
    } catch (...) {
      // No page tree to point at: the layers can be read, not switched.
      f.pages_indirect = false;
    }
    read_layers(pdf, layer, context);
    *file = f;
    return true;
  } catch (...) {
    return false;
  }
}

// ---- placed files: pages copied into the written file ----

// Walks an object graph of the placed file and writes what it reaches into
// our file, each indirect object once.
class Copier {
 public:
  explicit Copier(const images::PdfObjectSink& sink) : sink_(sink) {}

  std::string value(QPDFObjectHandle h, int depth) {
    if (depth > 200 || ++visits_ > 2000000) throw std::runtime_error("placed PDF nests too deeply");
    if (h.isIndirect()) {
      const QPDFObjGen og = h.getObjGen();
      if (auto it = done_.find(og); it != done_.end()) return fmt::format("{} 0 R", it->second);
      if (done_.size() > 200000) throw std::runtime_error("placed PDF holds too many objects");
      const std::uint32_t num = sink_.reserve(sink_.context);
      done_.emplace(og, num);
      if (h.isStream()) {
        write_stream(num, h, depth);
      } else {
        sink_.put(sink_.context, num, direct(h, depth));
      }
      return fmt::format("{} 0 R", num);
    }
    return direct(h, depth);
  }

  void write_stream(std::uint32_t num, QPDFObjectHandle h, int depth) {
    QPDFObjectHandle dict = h.getDict();
    std::string entries;
    for (const std::string& key : dict.getKeys()) {
      if (key == "/Length") continue;
      entries += sink_.name(key.substr(1)) + " " + value(dict.getKey(key), depth + 1);
    }
    std::shared_ptr<Buffer> data = h.getRawStreamData();
    const std::string_view raw(data ? reinterpret_cast<const char*>(data->getBuffer()) : "", data ? data->getSize() : 0);
    sink_.put_raw_stream(sink_.context, num, entries, raw);
  }

  std::string direct(QPDFObjectHandle h, int depth) {
    if (h.isBool()) return h.getBoolValue() ? "true" : "false";
    if (h.isInteger()) return fmt::format("{}", h.getIntValue());
    if (h.isReal()) {
      const double v = h.getNumericValue();
      return sink_.number(std::isfinite(v) ? v : 0.0);
    }
    if (h.isName()) return sink_.name(h.getName().substr(1));
    if (h.isString()) {
      std::string out = "<";
      for (unsigned char c : h.getStringValue()) out += fmt::format("{:02X}", c);
      return out + ">";
    }
    if (h.isArray()) {
      std::string out = "[";
      const int n = h.getArrayNItems();
      for (int i = 0; i < n; ++i) out += (i ? " " : "") + value(h.getArrayItem(i), depth + 1);
      return out + "]";
    }
    if (h.isDictionary()) {
      std::string out = "<<";
      for (const std::string& key : h.getKeys()) out += sink_.name(key.substr(1)) + " " + value(h.getKey(key), depth + 1);
      return out + ">>";
    }
    if (h.isStream()) {
      // A direct stream cannot be written inline: it becomes an object.
      const std::uint32_t num = sink_.reserve(sink_.context);
      write_stream(num, h, depth);
      return fmt::format("{} 0 R", num);
    }
    return "null";
  }

 private:
  const images::PdfObjectSink& sink_;
  std::map<QPDFObjGen, std::uint32_t> done_;
  std::uint64_t visits_ = 0;
};

double number_of(QPDFObjectHandle h, double fallback) { return h.isNumber() ? h.getNumericValue() : fallback; }

// The page as a form XObject written through `copier`, when the sink takes
// it.
void page_form(Copier& copier, const images::PdfObjectSink& sink, QPDFPageObjectHelper page) {
  QPDFObjectHandle form = page.getFormXObjectForPage(true);
  QPDFObjectHandle dict = form.isStream() ? form.getDict() : QPDFObjectHandle::newNull();
  QPDFObjectHandle bbox = dict.isDictionary() ? dict.getKey("/BBox") : QPDFObjectHandle::newNull();
  std::uint32_t num = 0;
  if (!bbox.isArray() || bbox.getArrayNItems() != 4) {
    sink.page(sink.context, nullptr, nullptr, &num);
    return;
  }
  const double box[4] = {number_of(bbox.getArrayItem(0), 0), number_of(bbox.getArrayItem(1), 0),
                         number_of(bbox.getArrayItem(2), 0), number_of(bbox.getArrayItem(3), 0)};
  double m[6] = {1, 0, 0, 1, 0, 0};
  QPDFObjectHandle matrix = dict.getKey("/Matrix");
  if (matrix.isArray() && matrix.getArrayNItems() == 6)
    for (int i = 0; i < 6; ++i) m[i] = number_of(matrix.getArrayItem(i), i == 0 || i == 3 ? 1 : 0);
  if (sink.page(sink.context, box, m, &num)) copier.write_stream(num, form, 0);
}

images::PdfEmbedEnd embed(const std::uint8_t* data, std::size_t size, const char* file_name, std::uint32_t page,
                          const images::PdfObjectSink* sink, images::PdfTextSink failure, void* failure_context) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(true);
    open_checked(pdf, file_name, data, size);
    if (!sink->version(sink->context, pdf.getPDFVersion())) return images::PdfEmbedEnd::kStopped;
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    // One copier for the file: resources its pages share are written once.
    Copier copier(*sink);
    if (page == 0) {
      for (QPDFPageObjectHelper& p : pages) page_form(copier, *sink, p);
    } else if (!pages.empty()) {
      page_form(copier, *sink, pages[std::min<std::size_t>(page, pages.size()) - 1]);
    }
    return images::PdfEmbedEnd::kDone;
  } catch (const std::exception& e) {
    failure(failure_context, e.what());
  } catch (...) {
    failure(failure_context, "the file couldn't be read");
  }
  return images::PdfEmbedEnd::kFailed;
}

// ---- PDF/A-2b ----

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

void pdfa2b_findings(const std::uint8_t* data, std::size_t size, images::PdfTextSink finding, void* context) {
  std::vector<std::string> out;
  auto add = [&](std::string f) {
    if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(std::move(f));
  };
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(false);
    open_checked(pdf, "pdfa.pdf", data, size);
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
  } catch (...) {
    add("the file couldn't be read");
  }
  for (const std::string& f : out) finding(context, f);
}

// ---- PDF/X-4 ----

constexpr int kMaxDepth = 16;

std::string decoded(QPDFObjectHandle stream) {
  try {
    std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    if (!data) return {};
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  } catch (const std::exception&) {
    return {};
  }
}

void object_facts(QPDF& pdf, images::PdfxFacts& f) {
  QPDFObjectHandle root = pdf.getRoot();
  QPDFObjectHandle intents = root.getKey("/OutputIntents");
  if (intents.isArray()) {
    for (int i = 0; i < intents.getArrayNItems(); ++i) {
      QPDFObjectHandle intent = intents.getArrayItem(i);
      if (!intent.isDictionary()) continue;
      if (is_name(intent.getKey("/S"), "/GTS_PDFX")) f.pdfx_intent = true;
      if (intent.getKey("/DestOutputProfile").isStream()) f.profile = true;
    }
  }

  QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
  QPDFObjectHandle version = info.isDictionary() ? info.getKey("/GTS_PDFXVersion") : QPDFObjectHandle::newNull();
  f.info_names = version.isString() && version.getUTF8Value().rfind("PDF/X-4", 0) == 0;

  QPDFObjectHandle metadata = root.getKey("/Metadata");
  const std::string xmp = metadata.isStream() ? decoded(metadata) : std::string();
  f.xmp_names = xmp.find("GTS_PDFXVersion>PDF/X-4") != std::string::npos ||
                xmp.find("GTS_PDFXVersion=\"PDF/X-4") != std::string::npos ||
                xmp.find("GTS_PDFXVersion='PDF/X-4") != std::string::npos;

  for (QPDFObjectHandle h : pdf.getAllObjects()) {
    QPDFObjectHandle dict = h.isStream() ? h.getDict() : h;
    if (!dict.isDictionary()) continue;
    QPDFObjectHandle interp = dict.getKey("/Interpolate");
    if (h.isStream() && interp.isBool() && interp.getBoolValue()) f.interpolate = true;
    if (is_name(dict.getKey("/Subtype"), "/Type3")) f.type3 = true;
  }
  f.encrypted = pdf.isEncrypted();
  f.every_page_trim = true;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    if (!page.getObjectHandle().getKey("/TrimBox").isArray()) {
      f.every_page_trim = false;
      break;
    }
  }
}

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

bool pdfx4_facts(const std::uint8_t* data, std::size_t size, images::PdfxFacts* facts, images::PdfTextSink finding,
                 void* context) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(true);
    open_checked(pdf, "checked.pdf", data, size);
    images::PdfxFacts f;
    object_facts(pdf, f);
    std::vector<std::string> found;
    colour_walk(pdf, found);
    *facts = f;
    for (const std::string& text : found) finding(context, text);
    return true;
  } catch (...) {
    return false;
  }
}

bool refusal(const std::uint8_t* data, std::size_t size, images::PdfTextSink reason, void* context) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("placed.pdf", chars(data), size);
    if (auto why = page_tree_refusal(pdf)) {
      reason(context, *why);
      return true;
    }
  } catch (...) {
  }
  return false;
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

const images::PdfObjectsModule* table() {
  static const images::PdfObjectsModule t{
      images::kPdfObjectsModuleVersion, sizeof(images::PdfObjectsModule), page_boxes, layers, embed,
      pdfa2b_findings, pdfx4_facts, refusal};
  return &t;
}

}  // namespace qw::pdf::objects
