// qpdf's smart pointers are plain std::shared_ptr.
#define POINTERHOLDER_TRANSITION 4
#include "placed_pdf.hpp"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include <fmt/format.h>

namespace qw::pdf {
namespace {

// Walks an object graph of the placed file and writes what it reaches into
// our file, each indirect object once.
class Copier {
 public:
  explicit Copier(PdfWriter& writer) : writer_(writer) {}

  std::string value(QPDFObjectHandle h, int depth) {
    if (depth > 200 || ++visits_ > 2000000) throw std::runtime_error("placed PDF nests too deeply");
    if (h.isIndirect()) {
      const QPDFObjGen og = h.getObjGen();
      if (auto it = done_.find(og); it != done_.end()) return fmt::format("{} 0 R", it->second);
      if (done_.size() > 200000) throw std::runtime_error("placed PDF holds too many objects");
      const std::uint32_t num = writer_.reserve();
      done_.emplace(og, num);
      if (h.isStream()) {
        write_stream(num, h, depth);
      } else {
        writer_.put(num, direct(h, depth));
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
      entries += pdf_name(key.substr(1)) + " " + value(dict.getKey(key), depth + 1);
    }
    std::shared_ptr<Buffer> data = h.getRawStreamData();
    const std::string_view raw(data ? reinterpret_cast<const char*>(data->getBuffer()) : "", data ? data->getSize() : 0);
    writer_.put_raw_stream(num, entries, raw);
  }

  std::string direct(QPDFObjectHandle h, int depth) {
    if (h.isBool()) return h.getBoolValue() ? "true" : "false";
    if (h.isInteger()) return fmt::format("{}", h.getIntValue());
    if (h.isReal()) {
      const double v = h.getNumericValue();
      return pdf_number(std::isfinite(v) ? v : 0.0);
    }
    if (h.isName()) return pdf_name(h.getName().substr(1));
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
      for (const std::string& key : h.getKeys()) out += pdf_name(key.substr(1)) + " " + value(h.getKey(key), depth + 1);
      return out + ">>";
    }
    if (h.isStream()) {
      // A direct stream cannot be written inline: it becomes an object.
      const std::uint32_t num = writer_.reserve();
      write_stream(num, h, depth);
      return fmt::format("{} 0 R", num);
    }
    return "null";
  }

 private:
  PdfWriter& writer_;
  std::map<QPDFObjGen, std::uint32_t> done_;
  std::uint64_t visits_ = 0;
};

PdfVersion parse_version(const std::string& text) {
  PdfVersion v{1, 4};
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos) return v;
  try {
    v.major = std::stoi(text.substr(0, dot));
    v.minor = std::stoi(text.substr(dot + 1));
  } catch (...) {
    return PdfVersion{1, 4};
  }
  return v;
}

double number_of(QPDFObjectHandle h, double fallback) {
  return h.isNumber() ? h.getNumericValue() : fallback;
}

// The page as a form XObject written through `copier`; none when its box
// is empty or can't be read.
std::optional<PdfFormRef> page_form(Copier& copier, PdfWriter& writer, QPDFPageObjectHelper page) {
  QPDFObjectHandle form = page.getFormXObjectForPage(true);
  if (!form.isStream()) return std::nullopt;
  QPDFObjectHandle dict = form.getDict();
  QPDFObjectHandle bbox = dict.getKey("/BBox");
  if (!bbox.isArray() || bbox.getArrayNItems() != 4) return std::nullopt;
  Box b{number_of(bbox.getArrayItem(0), 0), number_of(bbox.getArrayItem(1), 0), number_of(bbox.getArrayItem(2), 0),
        number_of(bbox.getArrayItem(3), 0)};
  Transform m;
  QPDFObjectHandle matrix = dict.getKey("/Matrix");
  if (matrix.isArray() && matrix.getArrayNItems() == 6)
    m = Transform{number_of(matrix.getArrayItem(0), 1), number_of(matrix.getArrayItem(1), 0),
                  number_of(matrix.getArrayItem(2), 0), number_of(matrix.getArrayItem(3), 1),
                  number_of(matrix.getArrayItem(4), 0), number_of(matrix.getArrayItem(5), 0)};
  const Box visible = b.transformed(m);
  if (!(visible.width() > 0) || !(visible.height() > 0) || !std::isfinite(visible.width()) ||
      !std::isfinite(visible.height()))
    return std::nullopt;
  const std::uint32_t num = writer.reserve();
  copier.write_stream(num, form, 0);
  auto out = std::make_shared<PdfForm>();
  out->object = num;
  out->bbox = visible;
  return PdfFormRef(out);
}

}  // namespace

Res<std::vector<std::optional<PdfFormRef>>> embed_all_pdf_pages(PdfWriter& writer, std::string_view bytes) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(true);
    pdf.processMemoryFile("merged.pdf", bytes.data(), bytes.size());
    // One copier for the file: resources its pages share are written once.
    Copier copier(writer);
    std::vector<std::optional<PdfFormRef>> out;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages())
      out.push_back(page_form(copier, writer, page));
    return out;
  } catch (const std::exception& e) {
    return error(e.what());
  } catch (...) {
    return error("the file couldn't be read");
  }
}

PlacedPdfResult embed_placed_pdf(PdfWriter& writer, std::string_view bytes, std::uint32_t page, PdfVersion output) {
  PlacedPdfResult result;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(true);
    pdf.processMemoryFile("placed.pdf", bytes.data(), bytes.size());
    result.version = parse_version(pdf.getPDFVersion());
    // A header beyond 2.x or before 1.0 is not a version we know.
    if (result.version.major < 1 || result.version.minor < 0 || result.version.minor > 9) result.version = PdfVersion{1, 4};
    if (result.version > output) {
      result.status = PlacedPdfResult::Status::kNewer;
      return result;
    }
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pages.empty()) return result;
    Copier copier(writer);
    result.form = page_form(copier, writer,
                            pages[std::min<std::size_t>(std::max<std::uint32_t>(page, 1), pages.size()) - 1]);
    if (!result.form) return result;
    result.status = PlacedPdfResult::Status::kOk;
  } catch (...) {
    result.status = PlacedPdfResult::Status::kUnreadable;
    result.form.reset();
  }
  return result;
}

std::string downgrade_pdf_17_to_16(std::string_view bytes) {
  std::string copy(bytes);
  const std::size_t head = copy.substr(0, std::min<std::size_t>(copy.size(), 1024)).find("%PDF-1.7");
  if (head != std::string::npos && head + 8 <= 1024) copy[head + 7] = '6';
  auto is_space = [](char c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; };
  std::size_t at = 0;
  while ((at = copy.find("/Version", at)) != std::string::npos) {
    std::size_t i = at + 8;
    while (i < copy.size() && is_space(copy[i])) ++i;
    if (copy.compare(i, 4, "/1.7") == 0) {
      const std::size_t after = i + 4;
      const bool followed = after < copy.size() && (std::isalnum(static_cast<unsigned char>(copy[after])) || copy[after] == '.');
      if (!followed) copy[i + 3] = '6';
    }
    at += 8;
  }
  return copy;
}

}  // namespace qw::pdf
