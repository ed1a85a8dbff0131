// Placed pages are read by qpdf in the PDF object module; what they reach is
// written here through our writer.
#include "placed_pdf.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "qw/images/pdf_objects_module.hpp"

namespace qw::pdf {
namespace {

// Splits at the first dot and reads a number on each side, so "1.7" gives {1, 7}. Text without a
// dot, or a side that std::stoi rejects or can't fit in an int, gives 1.4 as a whole, never a
// half-read version.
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

// What one embedding gathers: the forms of the pages, in order (none for a
// page whose box is empty), and the version check for a single placed page.
struct Embedding {
  PdfWriter& writer;
  // When empty, accept_version lets every version through.
  std::optional<PdfVersion> output;  // the written file's version, for a placed page
  PdfVersion version;
  std::vector<std::optional<PdfFormRef>> forms;
  std::string failure;

  // The callbacks capture nothing and find their way back through the context pointer, so this
  // object must stay alive and in place for as long as the sink is used.
  images::PdfObjectSink sink() {
    images::PdfObjectSink s;
    s.context = this;
    s.reserve = [](void* c) { return self(c).writer.reserve(); };
    s.put = [](void* c, std::uint32_t num, std::string body) { self(c).writer.put(num, std::move(body)); };
    s.put_raw_stream = [](void* c, std::uint32_t num, std::string_view dict, std::string_view data) {
      self(c).writer.put_raw_stream(num, dict, data);
    };
    s.name = [](std::string_view name) { return pdf_name(name); };
    s.number = [](double v) { return pdf_number(v); };
    s.version = [](void* c, std::string_view text) { return self(c).accept_version(text); };
    s.page = [](void* c, const double* bbox, const double* matrix, std::uint32_t* num) {
      return self(c).accept_page(bbox, matrix, num);
    };
    return s;
  }

  static Embedding& self(void* c) { return *static_cast<Embedding*>(c); }

  bool accept_version(std::string_view text) {
    // Stored before the comparison, so that embed_placed_pdf can report the version of a file that
    // is refused too.
    version = parse_version(std::string(text));
    // A header beyond 2.x or before 1.0 is not a version we know.
    if (version.major < 1 || version.minor < 0 || version.minor > 9) version = PdfVersion{1, 4};
    return !output || !(version > *output);
  }

  bool accept_page(const double* bbox, const double* matrix, std::uint32_t* num) {
    if (!bbox) {
      // An empty entry still takes the page's place, which keeps the index in forms equal to the
      // page's position.
      forms.emplace_back();
      return false;
    }
    const Box b{bbox[0], bbox[1], bbox[2], bbox[3]};
    const Transform m{matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]};
    const Box visible = b.transformed(m);
    // The negated comparisons also catch NaN, which a plain <= 0 test would let through.
    if (!(visible.width() > 0) || !(visible.height() > 0) || !std::isfinite(visible.width()) ||
        !std::isfinite(visible.height())) {
      forms.emplace_back();
      return false;
    }
    *num = writer.reserve();
    auto out = std::make_shared<PdfForm>();
    out->object = *num;
    out->bbox = visible;
    forms.emplace_back(PdfFormRef(out));
    return true;
  }

  images::PdfEmbedEnd run(std::string_view bytes, const char* file_name, std::uint32_t page) {
    auto module = images::pdf_objects_module();
    if (!module) {
      failure = module.error().message;
      return images::PdfEmbedEnd::kFailed;
    }
    const images::PdfObjectSink s = sink();
    return (*module)->embed(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), file_name, page, &s,
        [](void* c, std::string_view text) { self(c).failure = std::string(text); }, this);
  }
};

}  // namespace

Res<std::vector<std::optional<PdfFormRef>>> embed_all_pdf_pages(PdfWriter& writer, std::string_view bytes) {
  Embedding e{writer, std::nullopt, {}, {}, {}};
  if (e.run(bytes, "merged.pdf", 0) != images::PdfEmbedEnd::kDone) return error(e.failure);
  return std::move(e.forms);
}

PlacedPdfResult embed_placed_pdf(PdfWriter& writer, std::string_view bytes, std::uint32_t page, PdfVersion output) {
  PlacedPdfResult result;
  Embedding e{writer, output, {}, {}, {}};
  // Page 0 is raised to 1, because 0 is what embed_all_pdf_pages passes to get all pages.
  const images::PdfEmbedEnd end = e.run(bytes, "placed.pdf", std::max<std::uint32_t>(page, 1));
  result.version = e.version;
  if (end == images::PdfEmbedEnd::kStopped) {
    result.status = PlacedPdfResult::Status::kNewer;
  } else if (end == images::PdfEmbedEnd::kDone && !e.forms.empty() && e.forms.front()) {
    result.form = e.forms.front();
    result.status = PlacedPdfResult::Status::kOk;
  }
  return result;
}

// Each change swaps one digit for another, so the length stays the same and byte offsets stored in
// the file still hold.
std::string downgrade_pdf_17_to_16(std::string_view bytes) {
  std::string copy(bytes);
  const std::size_t head = copy.substr(0, std::min<std::size_t>(copy.size(), 1024)).find("%PDF-1.7");
  if (head != std::string::npos && head + 8 <= 1024) copy[head + 7] = '6';
  auto is_space = [](char c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; };
  std::size_t at = 0;
  while ((at = copy.find("/Version", at)) != std::string::npos) {
    std::size_t i = at + 8;
    while (i < copy.size() && is_space(copy[i])) ++i;
    // With "/Version /1.7" at 0, i goes from 8 past the space to 9, the name matches at 9 to 12,
    // and the 7 at 12 becomes 6. If i has reached the end, compare sees an empty rest and doesn't
    // match.
    if (copy.compare(i, 4, "/1.7") == 0) {
      const std::size_t after = i + 4;
      // A longer name such as /1.75 or /1.7.1 only begins like the version and is left alone.
      const bool followed = after < copy.size() && (std::isalnum(static_cast<unsigned char>(copy[after])) || copy[after] == '.');
      if (!followed) copy[i + 3] = '6';
    }
    at += 8;
  }
  return copy;
}

}  // namespace qw::pdf
