#pragma once
// Writes a small classic PDF file from its object bodies (object i + 1 is
// objects[i]; object 1 is the catalog), with a cross-reference table, for
// tests that need PDF bytes of a known structure.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qw::images::testing {

inline std::string pdf_file(const std::vector<std::string>& objects, std::string_view header = "%PDF-1.6\n") {
  std::string pdf(header);
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace qw::images::testing
