/*
 * Checks how the `run` subcommand reads its arguments. The first tests call the helpers directly:
 * the choice of export format from a file name, the search for an option that no export follows,
 * and the parsing of page numbers and scales. The later ones run the whole program and compare
 * exit status, output and error text, which also shows which of several possible errors is
 * reported first.
 */
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "cli_test_support.hpp"
#include "qw/cli/export.hpp"
#include "qw/cli/run.hpp"

namespace qw::cli {
namespace {

using testing::run_program;

TEST(ExportKind, OneTableOnTheLowerCasedEnding) {
  struct Case {
    const char* name;
    std::optional<ExportKind> kind;  // none: refused
  };
  // Only the last part of the path counts, from its last dot on. No dot, a dot in a directory
  // name, or a single leading dot means no ending, and that gives PNG. "a.png." does have an
  // ending, an empty one, and is refused.
  const Case cases[] = {
      {"a.pdf", ExportKind::kPdf},        {"a.PDF", ExportKind::kPdf},        {"a.Pdf", ExportKind::kPdf},
      {"a.epub", ExportKind::kEpub},      {"a.EPUB", ExportKind::kEpub},      {"a.pptx", ExportKind::kPptx},
      {"a.PPTX", ExportKind::kPptx},      {"a.html", ExportKind::kHtml},      {"a.HTML", ExportKind::kHtml},
      {"a.idml", ExportKind::kIdml},      {"a.IDML", ExportKind::kIdml},
      {"a.quirewright", ExportKind::kNative}, {"a.QuireWright", ExportKind::kNative},
      {"a.jpg", ExportKind::kJpeg},       {"a.JPG", ExportKind::kJpeg},       {"a.jpeg", ExportKind::kJpeg},
      {"a.JPEG", ExportKind::kJpeg},      {"a.png", ExportKind::kPng},        {"a", ExportKind::kPng},
      {"pdf", ExportKind::kPng},          {"a.pdf.png", ExportKind::kPng},    {"dir.v2/page", ExportKind::kPng},
      {".hidden", ExportKind::kPng},      {"dir/.hidden", ExportKind::kPng},
      // Endings nothing exports: typing slips and formats of other programs.
      {"a.pfd", std::nullopt},            {"a.tiff", std::nullopt},           {"a.png.", std::nullopt},
      {"a.pdfx", std::nullopt},           {"a.htm", std::nullopt},
  };
  for (const Case& c : cases) {
    auto kind = export_kind_of(c.name);
    // A refusal carries an error text, so the result is first turned into an optional; a refused
    // name then compares equal to nullopt.
    EXPECT_EQ(kind ? std::optional(*kind) : std::nullopt, c.kind) << c.name;
  }
  EXPECT_EQ(export_kind_of("out.pfd").error(),
            "out.pfd: can't export files ending in `.pfd` (the endings known: .pdf, .epub, .pptx, .html, .idml, "
            ".quirewright, .png, .jpg, .jpeg)");
}

TEST(RunOptions, PendingOptionIsTheFirstAfterTheLastExport) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> pending;
  };
  // An export clears what is pending, and the first option after it stays. In the longest row
  // --pdf-options is cleared by --all-pages, then --page becomes pending and the second
  // --pdf-options does not replace it.
  const Case cases[] = {
      {{}, std::nullopt},
      {{"--page", "2"}, "--page"},
      {{"--export", "a.png", "--scale", "2"}, "--scale"},
      {{"--page"}, "--page"},
      {{"--scale", "2", "--page", "1"}, "--scale"},
      {{"--page", "1", "--export", "a.png"}, std::nullopt},
      {{"--pdf-options", "{}", "--all-pages", "d", "--page", "1", "--pdf-options", "null"}, "--page"},
      // A value is skipped even when it looks like an option.
      {{"--in", "--page", "--export", "--scale"}, std::nullopt},
      {{"--cmd", "x", "--scale", "1", "--all-pages", "d"}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(pending_export_option(c.args), c.pending) << joined;
  }
}

TEST(RunOptions, PageIndexAndScaleParsing) {
  EXPECT_EQ(parse_unsigned("0"), 0u);
  EXPECT_EQ(parse_unsigned("+3"), 3u);
  // The largest 64-bit value is still accepted; one more, in the list below, is refused instead of
  // wrapping to 0. One leading plus is allowed, but no minus, blank or fraction.
  EXPECT_EQ(parse_unsigned("18446744073709551615"), 18446744073709551615ull);
  for (const char* bad : {"", "+", "-", "-1", "1.5", "x", "3a", "++3", "18446744073709551616", " 3"})
    EXPECT_FALSE(parse_unsigned(bad)) << bad;

  // A scale must be finite and above zero. "1e999" is too large for a double and "-0" equals zero,
  // so both are refused although they are written as numbers.
  EXPECT_EQ(parse_scale("2"), 2.0);
  EXPECT_EQ(parse_scale("+0.5"), 0.5);
  EXPECT_EQ(parse_scale("1e-1"), 0.1);
  // A scale that cannot draw a picture is refused where it is given.
  for (const char* bad : {"", "+", "nan", "NaN", "inf", "-inf", "infinity", "0", "-0", "-2", "1e999", "2x", "++2"})
    EXPECT_FALSE(parse_scale(bad)) << bad;
}

TEST(RunSubcommand, ErrorsBeforeAndWhileRunning) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::string placement =
      " has no --export or --all-pages after it; options apply to the exports that follow them, so put it before "
      "its --export";
  // The rows also fix the order of the checks. A lone --page gets the placement error, not "needs
  // a value", and an option after an export is reported before that export is tried. Bad values
  // are named only when an export follows, and "no active document" comes once the arguments
  // themselves are accepted.
  const Case cases[] = {
      {{"--page", "2"}, "--page" + placement},
      {{"--export", "a.png", "--scale", "2"}, "--scale" + placement},
      {{"--page"}, "--page" + placement},
      {{"sample.pdf"}, "unknown option sample.pdf"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--in"}, "--in needs a value"},
      {{"--export"}, "--export needs a value"},
      {{"--page", "-1", "--export", "a.png"}, "bad --page"},
      {{"--page", "1.5", "--export", "a.png"}, "bad --page"},
      {{"--scale", "nan", "--export", "a.png"}, "bad --scale"},
      {{"--scale", "inf", "--export", "a.png"}, "bad --scale"},
      {{"--scale", "0", "--export", "a.png"}, "bad --scale"},
      {{"--scale", "-2", "--export", "a.png"}, "bad --scale"},
      {{"--pdf-options", "[1]", "--export", "a.pdf"}, "--pdf-options: expected a JSON object"},
      {{"--pdf-options", "{", "--export", "a.pdf"}, "--pdf-options: EOF while parsing an object at line 1 column 1"},
      {{"--all-pages", "d"}, "no active document"},
      {{"--export", "a.png"}, "no active document"},
      {{"--export", "a.JPG"}, "no active document"},
  };
  for (const Case& c : cases) {
    // The lambda puts the subcommand name in front, so the rows list only what follows `run`.
    auto r = run_program([&] {
      std::vector<std::string> args{"run"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      return args;
    }());
    EXPECT_EQ(r.status, 1) << c.error;
    EXPECT_EQ(r.err, "omlayout-cli: " + c.error + "\n");
    // Nothing may reach standard output on failure, since callers may read it as results.
    EXPECT_EQ(r.out, "");
  }
}

TEST(RunSubcommand, NoArgumentsIsASilentSuccess) {
  // An empty list also has no pending option, so it passes the placement check and there is
  // nothing left to run.
  auto r = run_program({"run"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace qw::cli
