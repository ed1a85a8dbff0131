#pragma once
// Small documents for the EPUB and HTML tests, and the checking tools
// (epubcheck, xmllint, unzip, zipinfo) run on written files.
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/testing/tools.hpp"
#include "qw/doc/testing/test_doc.hpp"

namespace qw::epub::testing {

using qw::testing::file_bytes;
using qw::testing::ProcessTempDir;
using qw::testing::run_tool;

struct TestDoc : doc::testing::TestDoc {
  explicit TestDoc(std::uint64_t pages = 1) : doc::testing::TestDoc(pages, false, "Test Book") { d.created = 1700000000; }
};

inline std::string write_temp(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  static const ProcessTempDir dir("qw_epub_tests_");
  return qw::testing::write_file(dir.path, name, bytes);
}

inline std::string write_temp_text(std::string_view text, const std::string& name) {
  return write_temp(std::vector<std::uint8_t>(text.begin(), text.end()), name);
}

inline std::string entry_text(const std::string& zip, const std::string& entry) {
  return qw::testing::zip_entry_text(zip, entry);
}

}  // namespace qw::epub::testing
