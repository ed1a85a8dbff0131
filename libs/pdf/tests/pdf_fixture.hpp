#pragma once
// Small documents for the PDF export tests, and the checking tools
// (qpdf, pdffonts, pdftotext, pdfinfo) run on written files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include <unistd.h>

#include "qw/base/testing/tools.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/testing/test_doc.hpp"
#include "qw/pdf/export.hpp"

namespace qw::pdf::testing {

using qw::testing::run_tool;

struct TestDoc : doc::testing::TestDoc {
  explicit TestDoc(std::uint64_t pages = 1, bool facing = false) : doc::testing::TestDoc(pages, facing) {}

  // A text frame holding a new story with `text`; the story's id.
  std::uint64_t text_frame(std::size_t spread, Box b, std::string_view text) {
    return doc::testing::TestDoc::text_frame(spread, b, text).id;
  }
};

// A folder of this process's own under the temporary folder, removed when
// the process ends: another checkout's suite may run the same tests at once.
inline const std::filesystem::path& temp_folder() {
  static const struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qw_pdf_tests-" + std::to_string(::getpid()));
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } folder;
  return folder.path;
}

// Writes the bytes to a file of the test's own under the temporary folder.
inline std::string write_temp(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  std::filesystem::create_directories(temp_folder());
  return qw::testing::write_file(temp_folder(), name, bytes);
}

inline std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace qw::pdf::testing
