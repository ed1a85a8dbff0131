#pragma once
// Hand-made PDF files for the tests of the readers of written files: the
// objects in number order, a classic cross-reference table and a trailer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace qw::pdf::testing {

// A stream object's text with its /Length.
inline std::string stream_object(std::string_view dict_entries, std::string_view data) {
  return fmt::format("<<{}/Length {}>>\nstream\n", dict_entries, data.size()) + std::string(data) + "\nendstream";
}

struct HandPdf {
  std::string version = "1.6";
  std::vector<std::string> objects;  // object i + 1
  std::string trailer_extra;         // entries after /Size and /Root
  std::uint64_t root = 1;
  bool final_line_feed = true;

  std::uint64_t add(std::string text) {
    objects.push_back(std::move(text));
    return objects.size();
  }

  std::string text() const {
    std::string out = "%PDF-" + version + "\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      offsets.push_back(out.size());
      out += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
    }
    const std::size_t xref = out.size();
    out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
    for (std::size_t o : offsets) out += fmt::format("{:010} 00000 n \n", o);
    out += fmt::format("trailer\n<</Size {}/Root {} 0 R{}>>\nstartxref\n{}\n%%EOF", objects.size() + 1, root,
                       trailer_extra, xref);
    if (final_line_feed) out += "\n";
    return out;
  }

  std::vector<std::uint8_t> bytes() const {
    const std::string t = text();
    return {t.begin(), t.end()};
  }
};

// A catalog, a page tree and `pages` pages (objects 1, 2, 3…), each page
// showing `content` with `resources`.
inline HandPdf pages_pdf(std::size_t pages, std::string_view content = "", std::string_view resources = "<<>>",
                         std::string_view catalog_extra = "", std::string_view page_extra = "/TrimBox[0 0 100 100]") {
  HandPdf pdf;
  pdf.add("");  // catalog, filled below
  pdf.add("");  // pages
  std::string kids;
  for (std::size_t i = 0; i < pages; ++i) {
    const std::uint64_t page = pdf.add("");
    const std::uint64_t stream = pdf.add(stream_object("", content));
    pdf.objects[page - 1] = fmt::format("<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]{}/Resources{}/Contents {} 0 R>>",
                                        page_extra, resources, stream);
    kids += fmt::format("{}{} 0 R", kids.empty() ? "" : " ", page);
  }
  pdf.objects[0] = fmt::format("<</Type/Catalog/Pages 2 0 R{}>>", catalog_extra);
  pdf.objects[1] = fmt::format("<</Type/Pages/Kids[{}]/Count {}>>", kids, pages);
  return pdf;
}

}  // namespace qw::pdf::testing
