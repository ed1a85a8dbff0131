/*
 * Checks how the first argument picks a sub-command, and which stream and exit status each outcome
 * uses. Help that was asked for goes to standard output with status 0; the same kind of text for a
 * missing or unknown word goes to standard error with status 1.
 */
#include <gtest/gtest.h>

#include "cli_test_support.hpp"

namespace qw::cli {
namespace {

using testing::run_program;

TEST(Dispatch, NoArgumentsAndUnknownWordsPrintHelpOnStderrAndFail) {
  // "RUN" and "Run" are here because sub-command names must match in case.
  for (std::vector<std::string> args :
       {std::vector<std::string>{}, {"RUN"}, {"Run"}, {"frobnicate"}, {"--nope"}}) {
    auto c = run_program(args);
    // Labels failures, and avoids reading args[0] from an empty list.
    std::string name = args.empty() ? "(none)" : args[0];
    EXPECT_EQ(c.status, 1) << name;
    EXPECT_EQ(c.out, "") << name;
    EXPECT_TRUE(c.err.starts_with("usage: omlayout-cli run ")) << name;
    EXPECT_NE(c.err.find("\n\nCommunity: "), std::string::npos) << name;
  }
}

TEST(Dispatch, HelpVersionAndLinksGoToStdoutAndIgnoreFurtherArguments) {
  auto help = run_program({"help", "extra", "--bogus"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out, std::string(usage_text()) + "\n\nCommunity: https://desktop.omvex.com/  \u00b7  " +
                          "https://desktop.omvex.com/products/omlayout/  \u00b7  https://desktop.omvex.com/products/omlayout/\n");
  // The short and long forms are compared with the output already checked, so they must match it
  // byte for byte.
  EXPECT_EQ(run_program({"-h"}).out, help.out);
  EXPECT_EQ(run_program({"--help"}).out, help.out);

  auto version = run_program({"--version", "x"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "omlayout-cli 0.8.1\nhttps://desktop.omvex.com/products/omlayout/\n");
  EXPECT_EQ(run_program({"-V"}).out, version.out);
  EXPECT_EQ(run_program({"version"}).out, version.out);

  auto links = run_program({"links", "y"});
  EXPECT_EQ(links.status, 0);
  EXPECT_EQ(links.out,
            "Discord   https://desktop.omvex.com/\nWebsite   https://omvex.com/\n"
            "App page  https://desktop.omvex.com/products/omlayout/\nGitHub    https://desktop.omvex.com/products/omlayout/\n"
            "Issues    https://desktop.omvex.com/products/omlayout/\n");
}

// The program's name and a colon are put before the sub-command's own message, here a usage line
// that names the program again.
TEST(Dispatch, SubcommandFailureIsOneErrorLineAndStatusOne) {
  auto c = run_program({"describe"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(c.err, "omlayout-cli: usage: omlayout-cli describe COMMAND\n");
}

}  // namespace
}  // namespace qw::cli
