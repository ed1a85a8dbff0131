// The sample document exported through the process's engine, checked with
// the tools PDF readers trust.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "qw/base/testing/tools.hpp"
#include "qw/commands/registry.hpp"
#include "qw/engine/execute.hpp"

namespace qw::commands {
namespace {

using qw::testing::run_tool;

// The sample is opened and exported through the command table, and the PDF on disk is then read by
// command-line tools whose printed output is searched.
TEST(SampleExport, TheSampleExportsToAPdfTheReadersAccept) {
  engine::Engine engine = make_engine();
  auto opened = engine::execute_command(engine, "file.newSample", json::Value::empty_object());
  if (!opened) GTEST_SKIP() << "no sample document: " << opened.error().display();
  // The process id in the directory's name keeps test processes that run at the same time from
  // writing over each other's PDF.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qw_sample_export-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "sample.pdf").string();
  json::Value params = json::Value::empty_object();
  params.set("path", path);
  auto r = engine::execute_command(engine, "file.exportPdf", params);
  ASSERT_TRUE(r) << r.error().display();
  // An answer whose page count is no unsigned number counts as 0 and fails here.
  EXPECT_GE(r->find("pages")->get_u64().value_or(0), 1u);

  EXPECT_NE(run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
  const std::string fonts = run_tool("pdffonts " + path);
  std::istringstream lines(fonts);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    // Skips the two heading lines pdffonts prints, and blank or very short ones, so that only font
    // rows are counted.
    if (line.starts_with("name") || line.starts_with("----") || line.size() < 10) continue;
    ++count;
    // Six capitals and a plus sign are the prefix of a subset font's name; the three yes columns
    // say embedded, subset and with a Unicode map.
    EXPECT_TRUE(std::regex_search(line, std::regex("^[A-Z]{6}\\+.* yes yes yes "))) << line;
  }
  // Without this a PDF with no fonts would pass, as the loop would have checked nothing.
  EXPECT_GE(count, 1) << fonts;
  const std::string text = run_tool("pdftotext " + path + " -");
  EXPECT_GT(text.size(), 500u) << text;
  const std::string images = run_tool("pdfimages -list " + path);
  EXPECT_NE(images.find(" image "), std::string::npos) << images;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qw::commands
