#pragma once
// Small documents for the PPTX tests and the tools that check the package
// (unzip, python3 with zipfile and ElementTree, LibreOffice, pdftotext).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "qw/base/testing/tools.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/testing/test_doc.hpp"
#include "writer.hpp"

namespace qw::pptx::testing {

using qw::testing::file_bytes;
using qw::testing::ProcessTempDir;
using qw::testing::run_tool;

struct TestDoc : doc::testing::TestDoc {
  explicit TestDoc(std::uint64_t pages = 1) : doc::testing::TestDoc(pages, false, "Slides") {}

  // A frame whose story is "Before" and a 2 × 2 table whose first row is
  // one cell over both columns.
  void table_frame(std::size_t spread, Box b) {
    doc::Story& story = text_frame(spread, b, "Before\n\U0000E009");
    doc::Table table;
    table.id = 11;
    table.rows.resize(2);
    table.columns.assign(2, doc::Column{100});
    table.cells.resize(4);
    table.cells[0].col_span = 2;
    table.cells[0].text = doc::new_story_with_text(0, "Wide head", {});
    table.cells[2].text = doc::new_story_with_text(0, "Left cell", {});
    table.cells[3].text = doc::new_story_with_text(0, "Right cell", {});
    story.extras.mut().tables.mut()[11] = qw::Shared<doc::Table>(table);
    story.paras.edit(1).table = 11;
  }
};

inline std::filesystem::path temp_dir() {
  static const ProcessTempDir dir("qw_pptx_tests_");
  return dir.path;
}

inline std::string write_temp(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  return qw::testing::write_file(temp_dir(), name, bytes);
}

// LibreOffice converts the files into `format` (pdf, fodp) in the temporary
// folder, each to its own name with the format's extension.
inline void convert_with_libreoffice(const std::vector<std::string>& paths, const std::string& format) {
  qw::testing::convert_with_libreoffice(temp_dir(), paths, format);
}

inline std::string entry_text(const std::string& zip, const std::string& entry) {
  return qw::testing::zip_entry_text(zip, entry);
}

// The texts of a shape tree's runs, each paragraph on a line.
inline std::string run_texts(const std::string& xml) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t t = xml.find("<a:t>", at), p = xml.find("</a:p>", at);
    if (t == std::string::npos && p == std::string::npos) break;
    if (t != std::string::npos && t < p) {
      const std::size_t end = xml.find("</a:t>", t);
      out += xml.substr(t + 5, end - t - 5);
      at = end;
    } else {
      out += '\n';
      at = p + 1;
    }
  }
  return out;
}

// A writer over the document with one slide started on its first page.
struct WriterFixture {
  TestDoc t;
  compose::CompositionCacheRef cache = compose::make_composition_cache();
  std::optional<SlideWriter> w;

  SlideWriter& writer(PptxOptions options = {}) {
    w.emplace(new_slide_writer(t.d, *cache, options));
    w->slide_area = {-1e6, -1e6, 1e6, 1e6};
    return *w;
  }
};

}  // namespace qw::pptx::testing
