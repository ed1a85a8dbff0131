// Random tables written by Python's csv module parse to the rows Python's
// reader gives back (blank rows left out, as the parser drops them).
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "qw/base/json.hpp"
#include "qw/commands/datamerge/source_parse.hpp"
#include "qw/engine/unicode_text.hpp"

namespace qw::commands::datamerge {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR and LF bytes as Python wrote them; a translated line end would change the
// input under test. A file that can't be opened comes back as empty text.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CsvOracle, PythonWrittenTablesReadBackAlike) {
  // The seed is fixed and handed to the script, so a failing case can be made again from the seed
  // and case number in the trace.
  constexpr int kSeed = 4180, kCases = 300;
  // The process id keeps test runs going on at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / fmt::format("qw_csv_oracle_{}", ::getpid());
  fs::create_directories(dir);
  const std::string cmd = fmt::format("python3 " QW_TEST_DATA_DIR "/csv_oracle.py '{}' {} {}", dir.string(), kSeed, kCases);
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (int n = 0; n < kCases; ++n) {
    SCOPED_TRACE(fmt::format("seed {} case {}", kSeed, n));
    const std::string text = slurp(dir / fmt::format("case_{}.csv", n));
    auto expected = json::parse(slurp(dir / fmt::format("case_{}.json", n)));
    ASSERT_TRUE(expected);
    // The .csv name settles the comma, so the delimiter is not guessed from random content.
    auto parsed = parse_delimited_text(text, "case.csv", std::nullopt);
    ASSERT_TRUE(parsed) << parsed.error();
    const json::Array& rows = *expected->as_array();
    // Row 0 is the header. Only its width is compared here, since the parser may change names by
    // trimming or reading prefixes.
    ASSERT_EQ(parsed->fields.size(), rows[0].size());
    std::vector<std::vector<std::string>> want;
    for (std::size_t r = 1; r < rows.size(); ++r) {
      std::vector<std::string> cells;
      bool blank = true;
      for (const json::Value& c : *rows[r].as_array()) {
        cells.push_back(*c.as_string());
        // A row counts as blank when each of its cells trims to nothing; the cells themselves are
        // kept untrimmed for the comparison.
        blank = blank && engine::trim_white_space(cells.back()).empty();
      }
      if (!blank) want.push_back(std::move(cells));
    }
    EXPECT_EQ(parsed->records, want) << text;
    EXPECT_TRUE(parsed->warnings.empty());
  }
  // A failed ASSERT returns before this, which leaves the case files in place to look at.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qw::commands::datamerge
