/*
 * Checks the PDF/X-4 validation command with a small checker function in place of the real one, so
 * the rules themselves are not tested here. A helper runs the command with temporary files as its
 * console and returns status, output and error text. The one test writes its sample files into a
 * directory of its own, goes through passing, failing, non-PDF and unreadable input, and removes
 * the directory at the end.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cli_test_support.hpp"
#include "qw/cli/validate_pdf.hpp"

namespace qw::cli {
namespace {

namespace fs = std::filesystem;

// A stand-in checker: a file is conforming when it says so.
std::vector<std::string> fake_check(std::span<const std::uint8_t> pdf) {
  std::string text(pdf.begin(), pdf.end());
  // The whole content must match, so the same words after some leading bytes do not conform; the
  // late.pdf case below relies on this.
  if (text == "%PDF-1.7 conforming") return {};
  return {"no PDF/X output intent", "every page needs a trim box"};
}

testing::Captured validate(const std::vector<std::string>& args) {
  Console console;
  console.out = std::tmpfile();
  console.err = std::tmpfile();
  testing::Captured c;
  // report_error must run before the two files are read back, because the error line is written by
  // it and not by validate_pdf. Its result becomes the exit status.
  c.status = report_error(console, validate_pdf(console, args, fake_check)) ? 1 : 0;
  c.out = testing::read_all(console.out);
  c.err = testing::read_all(console.err);
  std::fclose(console.out);
  std::fclose(console.err);
  return c;
}

TEST(ValidatePdf, VerdictStatusAndErrors) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // files.
  fs::path dir = fs::temp_directory_path() / fmt::format("qw-cli-validate-{}", ::getpid());
  fs::create_directories(dir);
  std::string good = (dir / "good.pdf").string(), bad = (dir / "plain").string(), empty = (dir / "empty.pdf").string();
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the command reads it.
  std::ofstream(good) << "%PDF-1.7 conforming";
  std::ofstream(bad) << "%PDF-1.7 whatever";
  // Braces are needed: with parentheses this line would declare a new stream named `empty` and
  // create no file.
  std::ofstream{empty};

  // Only the first name is used; the second neither has to exist nor appears in the report.
  auto ok = validate({good, "ignored.pdf"});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.err, "");
  EXPECT_EQ(ok.out, "{\n  \"issues\": [],\n  \"path\": \"" + good + "\",\n  \"standard\": \"PDF/X-4\",\n  \"valid\": true\n}\n");

  // Any name, and the verdict comes before the failure.
  auto no = validate({bad});
  EXPECT_EQ(no.status, 1);
  EXPECT_EQ(no.out, "{\n  \"issues\": [\n    \"no PDF/X output intent\",\n    \"every page needs a trim box\"\n  ],\n"
                    "  \"path\": \"" + bad + "\",\n  \"standard\": \"PDF/X-4\",\n  \"valid\": false\n}\n");
  EXPECT_EQ(no.err, "omlayout-cli: " + bad + " failed PDF/X-4 validation\n");

  // A file that is not a PDF (an empty one too) says so instead of listing
  // the rules it breaks; the header may follow up to 1024 bytes of junk.
  std::string text = (dir / "notes.pdf").string(), late = (dir / "late.pdf").string();
  std::ofstream(text) << "hello, not a PDF";
  // The header starts at byte 1000, inside the 1024 bytes that are searched.
  std::ofstream(late) << std::string(1000, ' ') << "%PDF-1.7 conforming";
  for (const std::string& path : {text, empty}) {
    auto not_pdf = validate({path});
    EXPECT_EQ(not_pdf.status, 1) << path;
    EXPECT_EQ(not_pdf.out, "{\n  \"issues\": [\n    \"not a PDF file (no %PDF- header in its first 1024 bytes)\"\n  ],\n"
                           "  \"path\": \"" + path + "\",\n  \"standard\": \"PDF/X-4\",\n  \"valid\": false\n}\n");
    EXPECT_EQ(not_pdf.err, "omlayout-cli: " + path + " failed PDF/X-4 validation\n");
  }
  auto judged = validate({late});  // passes the header test, so the checker judges it
  EXPECT_NE(judged.out.find("no PDF/X output intent"), std::string::npos) << judged.out;

  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // These cases never reach a verdict, so unlike a failed validation they print no report, only
  // the error.
  const Case cases[] = {
      {{}, "usage: omlayout-cli validate-pdf FILE.pdf"},
      {{(dir / "missing.pdf").string()}, (dir / "missing.pdf").string() + ": No such file or directory"},
      {{dir.string()}, dir.string() + ": Is a directory"},
  };
  for (const Case& c : cases) {
    auto r = validate(c.args);
    EXPECT_EQ(r.status, 1) << c.error;
    EXPECT_EQ(r.out, "") << c.error;
    EXPECT_EQ(r.err, "omlayout-cli: " + c.error + "\n");
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qw::cli
