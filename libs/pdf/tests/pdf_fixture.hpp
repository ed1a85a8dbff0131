#pragma once
// Small documents for the PDF export tests, and the checking tools
// (qpdf, pdffonts, pdftotext, pdfinfo) run on written files.
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include <unistd.h>

#include "qw/base/testing/tools.hpp"
#include "qw/base/utf8.hpp"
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

// The quoted texts that pdfinfo -struct-text prints, one a marked-content
// piece, joined: what a screen reader following the structure reads.
inline std::string structure_text(const std::string& path) {
  const std::string tree = run_tool("pdfinfo -struct-text " + path);
  std::string out;
  std::size_t at = 0;
  while ((at = tree.find('"', at)) != std::string::npos) {
    const std::size_t end = tree.find("\"\n", at + 1);
    if (end == std::string::npos) break;
    out += tree.substr(at + 1, end - at - 1);
    at = end + 2;
  }
  return out;
}

// The structure's text, one entry a paragraph element (P, H1…), each the
// joined texts of its marked-content pieces.
inline std::vector<std::string> structure_paragraphs(const std::string& path) {
  const std::string tree = run_tool("pdfinfo -struct-text " + path);
  std::vector<std::string> out;
  std::istringstream lines(tree);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t quote = line.find('"');
    if (quote == std::string::npos) {
      if (line.find_first_not_of(' ') != std::string::npos && line.find("Document") == std::string::npos)
        out.emplace_back();
      continue;
    }
    if (out.empty()) out.emplace_back();
    out.back() += line.substr(quote + 1, line.rfind('"') - quote - 1);
  }
  return out;
}

// What pdftotext reads, without the marks of direction it sets around what
// it reorders, one entry a line. Within right-to-left lines it sets a
// space that follows a left-to-right run (an English word, digits) before
// the run, in its mark, whoever wrote the file: that space goes back after
// the run. `page`: that page's alone (from 1).
inline std::vector<std::string> extracted_lines(const std::string& path, int page = 0) {
  const std::string pages = page > 0 ? "-f " + std::to_string(page) + " -l " + std::to_string(page) + " " : "";
  std::string text = run_tool("pdftotext " + pages + path + " -");
  for (std::size_t at = 0; (at = text.find("\u202A ", at)) != std::string::npos;) {
    const std::size_t end = text.find("\u202C", at);
    if (end == std::string::npos) break;
    text.erase(at + 3, 1);
    text.insert(end + 2, " ");
    at = end;
  }
  for (const char* mark : {"\u202A", "\u202B", "\u202C", "\f"})
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, std::string_view(mark).size());
  std::vector<std::string> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// What mutool's text device reads (content order, no ActualText), one
// entry a line. `page`: that page's alone (from 1).
inline std::vector<std::string> mutool_lines(const std::string& path, int page = 0) {
  const std::string pages = page > 0 ? " " + std::to_string(page) : "";
  const std::string text = run_tool("mutool draw -q -F txt -o - " + path + pages + " 2>/dev/null");
  std::vector<std::string> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
    // Its own notes ("warning: ICC support is not available") come on the
    // same stream.
    if (!line.empty() && !line.starts_with("warning: ")) out.push_back(line);
  }
  return out;
}

// Whether a text holds a tatweel or an Arabic presentation form: what the
// page draws, not what was typed.
inline bool holds_drawn_forms(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = utf8::decode(s, i);
    if (c == 0x640 || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || c == 0xFFFD) return true;
  }
  return false;
}


}  // namespace qw::pdf::testing
