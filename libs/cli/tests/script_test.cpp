/*
 * Runs the `script` subcommand as a whole, with the script text passed as standard input, and
 * checks exit status, report and error text. It goes from empty input and option errors through
 * help and parse errors to scripts with failing steps, with and without --keep-going. Reports are
 * compared as text where their layout or key order matters and parsed as JSON otherwise.
 */
#include <gtest/gtest.h>

#include "cli_test_support.hpp"

namespace qw::cli {
namespace {

using testing::run_program;

TEST(ScriptSubcommand, EmptyInputIsAnEmptyReport) {
  // Without a file name the script comes from standard input, and "-" says the same explicitly, so
  // both must give one result.
  for (std::vector<std::string> args : {std::vector<std::string>{"script"}, {"script", "-"}}) {
    auto r = run_program(args, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\n  \"completed\": 0,\n  \"results\": []\n}\n");
    EXPECT_EQ(r.err, "");
  }
  // Blank lines and lines starting with # or // are no steps, also with a CRLF line end.
  auto comments = run_program({"script"}, "# nothing\n\n// at all\r\n");
  EXPECT_EQ(comments.out, "{\n  \"completed\": 0,\n  \"results\": []\n}\n");
}

TEST(ScriptSubcommand, OptionErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The first bare argument is the script, and "-" counts as one, so a second bare argument is
  // refused as an unknown option even when it is "-" again.
  const Case cases[] = {
      {{"script", "--in"}, "--in needs a value"},
      {{"script", "--save"}, "--save needs a value"},
      {{"script", "--export"}, "--export needs a value"},
      {{"script", "--connect"}, "--connect needs a value"},
      {{"script", "--bogus"}, "unknown script option `--bogus`"},
      {{"script", "a.txt", "b.txt"}, "unknown script option `b.txt`"},
      {{"script", "/no/such/script.txt"}, "/no/such/script.txt: No such file or directory"},
      {{"script", "-", "-"}, "unknown script option `-`"},
  };
  for (const Case& c : cases) {
    auto r = run_program(c.args, "");
    EXPECT_EQ(r.status, 1) << c.error;
    EXPECT_EQ(r.err, "omlayout-cli: " + c.error + "\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(ScriptSubcommand, HelpStandingAsAnOptionPrintsUsage) {
  // --help ends the reading of options at once: the unknown --bogus after it is not reported and
  // the status is 0.
  auto r = run_program({"script", "--help", "--bogus"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("usage: omlayout-cli script [FILE|-]"));
  EXPECT_TRUE(r.out.ends_with("non-zero exit when a step fails.\n"));
  EXPECT_NE(r.out.find("\n  --export OUT           export after the script succeeds (.pdf, .idml, .epub, .png, .jpg); "
                       "repeatable\n"),
            std::string::npos);
  // After --in it is the file name.
  auto taken = run_program({"script", "--in", "--help"}, "");
  EXPECT_EQ(taken.status, 1);
  EXPECT_EQ(taken.out, "");
}

TEST(ScriptSubcommand, ParseErrorsFailUnchanged) {
  // The object is never closed. The error names the line of the script, and no report is printed,
  // unlike for a step that fails while running.
  auto r = run_program({"script"}, "prefs.set {\"x\": \n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("omlayout-cli: line 1: ")) << r.err;
  EXPECT_EQ(r.out, "");
}

// Five steps; the third names no command.
constexpr const char* kFiveSteps =
    "prefs.set\n"
    "prefs.set\n"
    "no.suchCommand {\"a\": 1}\n"
    "prefs.set\n"
    "prefs.set\n";

TEST(ScriptSubcommand, FailingStepStopsTheRunAndSkipsSaveAndExport) {
  auto r = run_program({"script", "--export", "never.png", "--save", "never.quirewright"}, kFiveSteps);
  EXPECT_EQ(r.status, 1);
  auto report = json::parse(r.out);
  ASSERT_TRUE(report) << r.out;
  // Indexes start at 0: steps 0 and 1 completed, so the failing third step has index 2, the same
  // number as the count of completed steps.
  EXPECT_EQ((*report)["completed"], json::Value(2));
  EXPECT_EQ((*report)["failedIndex"], json::Value(2));
  EXPECT_EQ((*report)["failedCommand"], json::Value("no.suchCommand"));
  EXPECT_EQ((*report)["error"], json::Value("unknown command `no.suchCommand`"));
  EXPECT_EQ((*report)["results"].size(), 2u);
  EXPECT_EQ(r.err, "omlayout-cli: step 2 (no.suchCommand) failed: unknown command `no.suchCommand`\n");
  // The order of the keys can be seen only in the raw text, so it is checked there and not on the
  // parsed object.
  EXPECT_LT(r.out.find("\"completed\""), r.out.find("\"error\""));
  EXPECT_LT(r.out.find("\"failedIndex\""), r.out.find("\"results\""));
}

TEST(ScriptSubcommand, KeepGoingRecordsTheFailureInPlace) {
  auto r = run_program({"script", "--keep-going"}, kFiveSteps);
  EXPECT_EQ(r.status, 0) << r.err;
  auto report = json::parse(r.out);
  ASSERT_TRUE(report) << r.out;
  // With --keep-going a failed step counts as completed and fills its own place in the results.
  // Later steps thus keep their indexes, on which references such as $3 rely, and the exit status
  // stays 0.
  EXPECT_EQ((*report)["completed"], json::Value(5));
  EXPECT_EQ((*report)["results"].size(), 5u);
  EXPECT_EQ((*report)["results"][2],
            json::Value::object({{"command", "no.suchCommand"}, {"error", "unknown command `no.suchCommand`"}}));
  // A null result means the key is absent: the failure is told in the step's entry, not at the top
  // of the report.
  EXPECT_EQ(report->find("failedIndex"), nullptr);
  EXPECT_EQ(report->find("error"), nullptr);
}

TEST(ScriptSubcommand, KeepGoingReferencesToFailedAndLaterSteps) {
  // Step 1 reads the error object of step 0; step 2 names a step that has
  // not run and fails itself.
  auto r = run_program({"script", "--keep-going"},
                       "no.such\n"
                       "no.other {\"why\": \"$0.error\"}\n"
                       "no.third {\"x\": \"$5.id\"}\n");
  auto report = json::parse(r.out);
  ASSERT_TRUE(report) << r.out;
  // "$0.error" was resolved from the entry of the failed step, so what fails here is only the
  // command name.
  EXPECT_EQ((*report)["results"][1]["error"], json::Value("unknown command `no.other`"));
  auto third = (*report)["results"][2]["error"].get_string();
  ASSERT_TRUE(third);
  // The message speaks of step 5 although no.third is an unknown name as well.
  EXPECT_NE(third->find("step 5 hasn't run"), std::string_view::npos) << *third;
}

}  // namespace
}  // namespace qw::cli
