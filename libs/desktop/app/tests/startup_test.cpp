// The desktop program's command line, its port values, its version text
// and the notices and dialogs of its start-up.
#include <gtest/gtest.h>

#include "qw/base/log.hpp"
#include "qw/desktop/app/application.hpp"
#include "qw/desktop/app/file_choosers.hpp"
#include "qw/desktop/app/startup.hpp"

namespace qw::desktop {
namespace {

// The warnings logged while `run` runs.
template <class Run>
std::vector<std::string> warnings_of(Run&& run) {
  std::vector<std::string> lines;
  // Any sink left from before goes first, so what `run` logs reaches only the collector added
  // next.
  log::clear_sinks();
  log::add_sink([&](log::Level level, std::string_view, std::string_view message) {
    // Copies the message into a string of its own, since `lines` outlives the view handed to the
    // sink. Other levels are dropped, so the tests can count warnings exactly.
    if (level == log::Level::warn) lines.emplace_back(message);
  });
  run();
  // The sink holds `lines` by reference, so it must be gone before the function returns, or a
  // later log call would write to a dead vector.
  log::clear_sinks();
  return lines;
}

TEST(Startup, PortValuesAreTrimmedDecimalNumbersUpTo65535) {
  struct Case {
    std::optional<std::string_view> value;
    std::optional<std::uint16_t> port;
  };
  // Trimming covers Unicode spaces too (U+00A0, U+2003), and one plus sign is accepted. The limit
  // is on the value, not the digit count: "000007979" is 7979, while 65536 is one past what 16
  // bits hold.
  const Case cases[] = {
      {" 7979 ", 7979}, {"+7979", 7979}, {"0", 0},          {"65535", 65535}, {"\u00a07979\u2003", 7979},
      {"65536", {}},    {"-1", {}},      {"79x", {}},       {"", {}},         {"   ", {}},
      {"++1", {}},      {"7 9", {}},     {"000007979", 7979}, {std::nullopt, {}},
  };
  for (const Case& c : cases) {
    std::optional<std::uint16_t> port;
    auto warned = warnings_of([&] { port = parse_control_port("QUIREWRIGHT_CONTROL_PORT", c.value); });
    std::string shown(c.value.value_or("(none)"));
    EXPECT_EQ(port, c.port) << "'" << shown << "'";
    // An absent value is silent, but a present one that gives no port warns: "" expects one
    // warning, `std::nullopt` expects none.
    bool should_warn = c.value && !c.port;
    ASSERT_EQ(warned.size(), should_warn ? 1u : 0u) << "'" << shown << "'";
    if (should_warn) {
      // The message repeats the value as given, untrimmed: for "   " the three spaces stand in it.
      EXPECT_EQ(warned[0], "QUIREWRIGHT_CONTROL_PORT: " + shown + " is not a port number; the control channel is off");
    }
  }
}

TEST(Startup, TheCommandLineTakesOptionsExactlyAndEverythingElseAsFiles) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::uint16_t> environment;
    std::vector<std::string> files;
    std::optional<std::uint16_t> port;
    bool sample;
  };
  // The last `--control` wins (7001 over 7000), and a bad or missing value clears the
  // environment's 7979 instead of falling back to it. Files keep their order and their duplicates.
  const Case cases[] = {
      {{"a.quirewright", "--control", "7000", "b.idml", "--control", "7001"}, {}, {"a.quirewright", "b.idml"}, 7001, false},
      {{"--control"}, 7979, {}, {}, false},  // the last argument: off, whatever the environment said
      {{"--control", "x"}, 7979, {}, {}, false},
      {{"--control", "--sample"}, {}, {}, {}, false},  // the option's value, not the option
      {{"--sample", "--sample"}, 7979, {}, 7979, true},
      {{"--help", "-v", "--Sample", "--control=1"}, {}, {"--help", "-v", "--Sample", "--control=1"}, {}, false},
      {{"x.idml", "x.idml"}, {}, {"x.idml", "x.idml"}, {}, false},
  };
  for (const Case& c : cases) {
    // The parsed line comes out through the capture, as `warnings_of` returns only the warnings;
    // those are checked once, after the loop.
    CommandLine line;
    (void)warnings_of([&] { line = parse_command_line(c.args, c.environment); });
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(line.files, c.files) << shown;
    EXPECT_EQ(line.control_port, c.port) << shown;
    EXPECT_EQ(line.open_sample, c.sample) << shown;
    EXPECT_FALSE(line.version) << shown;
  }
  auto warned = warnings_of([] { (void)parse_command_line(std::vector<std::string>{"--control", "x"}, 7979); });
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_EQ(warned[0], "--control: x is not a port number; the control channel is off");

  // `--version` doesn't end the parsing: "a" is still a file, and "bad" is consumed as the value
  // of `--control`, so it isn't listed as one.
  CommandLine version = parse_command_line(std::vector<std::string>{"a", "--version", "--control", "bad"}, {});
  EXPECT_TRUE(version.version);
  EXPECT_EQ(version.files, std::vector<std::string>{"a"});

  CommandLine roots = parse_command_line(
      std::vector<std::string>{"--automation-read-root", "/data/in", "--automation-write-root", "/data/out"}, {});
  EXPECT_EQ(roots.read_root, "/data/in");
  EXPECT_EQ(roots.write_root, "/data/out");
  EXPECT_TRUE(roots.files.empty());
  // The root options also take their value after "=", unlike `--control=1` above, which counts as
  // a file. A longer word that merely begins with the option's name is a file too.
  CommandLine joined = parse_command_line(std::vector<std::string>{"--automation-read-root=/data/in", "--automation-read-rootx"}, {});
  EXPECT_EQ(joined.read_root, "/data/in");
  EXPECT_EQ(joined.files, std::vector<std::string>{"--automation-read-rootx"});
  CommandLine dangling;
  EXPECT_EQ(warnings_of([&] { dangling = parse_command_line(std::vector<std::string>{"--automation-write-root"}, {}); })
                .size(),
            1u);
  EXPECT_FALSE(dangling.write_root);
}

TEST(Startup, TheVersionIsTwoLines) {
  EXPECT_EQ(version_text(), "Omvex Rodove 0.8.1\nhttps://desktop.omvex.com/products/omlayout/\n");
}

TEST(Startup, TheRecoveryNoticeCountsTheReopenedDocuments) {
  // The number is the array's length, not its contents: [3] is one document, in the singular.
  EXPECT_EQ(recovery_notice(json::parse(R"({"opened": [0, 1]})").value()),
            "Recovered 2 unsaved documents from the last session.");
  EXPECT_EQ(recovery_notice(json::parse(R"({"opened": [3]})").value()),
            "Recovered 1 unsaved document from the last session.");
  for (const char* none : {R"({"opened": []})", R"({"opened": 2})", "[]", "null"})
    EXPECT_FALSE(recovery_notice(json::parse(none).value())) << none;
}

TEST(FileChoosers, EachPurposeOffersItsFiltersAndAnyOtherTheDocumentOnes) {
  EXPECT_EQ(open_dialog_filters("icc"), (std::vector<FileFilter>{{"ICC profile", {"icc", "icm"}}}));
  auto place = open_dialog_filters("place");
  // Stops the test here on a wrong count, before `place[3]` is read.
  ASSERT_EQ(place.size(), 4u);
  EXPECT_EQ(place[0].label, "Graphics and text");
  // The size and the two positions pin the order: an extension inserted before "txt" shifts both.
  EXPECT_EQ(place[0].extensions.size(), 28u);
  EXPECT_EQ(place[0].extensions[13], "txt");
  EXPECT_EQ(place[0].extensions[19], "quirewright");
  EXPECT_EQ(place[3], (FileFilter{"Video and sound", {"mp4", "m4v", "mov", "webm", "mp3", "m4a", "wav", "ogg"}}));
  auto documents = std::vector<FileFilter>{
      {"Omvex Rodove or IDML", {"quirewright", "idml"}}, {"Omvex Rodove", {"quirewright"}}, {"IDML package (IDML)", {"idml"}}};
  // Purposes match by exact case, so "Place" and "ICC" get the document filters.
  for (const char* other : {"", "open", "Place", "ICC"}) EXPECT_EQ(open_dialog_filters(other), documents) << other;
  EXPECT_EQ(open_dialog_arguments("swatches"),
            (std::vector<std::string>{"--file-selection", "--file-filter=Swatch Exchange (ASE) | *.ase"}));
  EXPECT_EQ(save_dialog_arguments("Untitled-1.quirewright"),
            (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite",
                                      "--filename=Untitled-1.quirewright"}));
}

TEST(FileChoosers, AChildsOutputCountsOnlyWhenItEndsWell) {
  // The argument reaches the child whole: split at its space, `printf` would reuse "%s" and print
  // "/tmp/ab.txt". The final newline is kept.
  EXPECT_EQ(run_for_output("printf", {"%s", "/tmp/a b.txt\n"}), "/tmp/a b.txt\n");
  // A failing exit gives no value at all, which differs from an empty output; a program that can't
  // be found gives the same.
  EXPECT_EQ(run_for_output("false", {}), std::nullopt);
  EXPECT_EQ(run_for_output("no-such-program-anywhere", {}), std::nullopt);
}

}  // namespace
}  // namespace qw::desktop
