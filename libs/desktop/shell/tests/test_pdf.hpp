#pragma once
// A small PDF of blank pages, for the tests of files that choose a page.
#include <cstdint>
#include <string>
#include <vector>

#include "../../../images/tests/pdf_fixture.hpp"

namespace qw::desktop::testing {

inline std::vector<std::uint8_t> pdf_with_pages(int pages) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i) objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>");
  const std::string pdf = images::testing::pdf_file(objects, "%PDF-1.4\n");
  return {pdf.begin(), pdf.end()};
}

}  // namespace qw::desktop::testing
