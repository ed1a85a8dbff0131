// "file.print" and "file.printers" against spooler stubs on the search path,
// and "file.printBooklet".
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "qw/base/testing/tools.hpp"
#include "qw/commands/output/export_commands.hpp"
#include "qw/commands/output/print_commands.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/table.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::commands {
namespace {

namespace fs = std::filesystem;

json::Value parse(std::string_view text) { return json::parse(text).value(); }

// Results are compared as JSON text, so null reads as `null` and a string keeps its quotes: the
// printer office is compared as `"office"`, quotes included. A value that can't be written gives
// an empty string, which equals none of the expected texts.
std::string compact(const json::Value& v) { return json::to_compact(v).value_or(""); }

class PrintCommands : public ::testing::Test {
 protected:
  // Each test gets a fresh engine over a table of just these two groups, holding one document of
  // three single pages with a black box on its first spread.
  void SetUp() override {
    std::vector<engine::GroupBuilder> groups{export_commands, package_print_commands};
    table_ = engine::build_command_table(groups);
    engine_ = std::make_unique<engine::Engine>(engine::create_engine(table_));
    doc::NewDocumentOptions o;
    o.pages = 3;
    o.facing_pages = false;
    doc::Document d = doc::new_document(o);
    // The dry run expects `"-t",""` in the lp command, so the job title has to be empty here.
    d.title.clear();
    doc::Item box = doc::new_item(ItemId(900), d.layers.front().id, doc::Shape::kRectangle,
                                  geom::make_rect_path({50, 50}, {200, 200}));
    box.fill->swatch = "[Black]";
    d.spreads.front().mut().items.push_back(doc::ItemRef(box));
    engine::add_document_slot(*engine_, engine::make_document_slot(std::move(d), std::nullopt));

    // The stub scripts write their traces to `$D`, and the tests look for those files under
    // `dir_`, so both have to name the same directory.
    stubs_.emplace("qw_print_cmd_");
    dir_ = stubs_->dir();
  }
  void TearDown() override { stubs_.reset(); }
  void stub(const std::string& name, const std::string& body) { stubs_->stub(name, body); }
  engine::CommandResult run(std::string_view id, std::string_view params) {
    return engine::execute_command(*engine_, id, parse(params));
  }
  engine::CommandTable table_;
  std::unique_ptr<engine::Engine> engine_;
  std::optional<qw::testing::StubPath> stubs_;
  fs::path dir_;
};

TEST_F(PrintCommands, RowsAsTheTableCarriesThem) {
  const engine::CommandDescriptor* print = table_.find("file.print");
  const engine::CommandDescriptor* printers = table_.find("file.printers");
  // The assertion ends the test when a row is missing, since the checks below dereference both
  // pointers.
  ASSERT_TRUE(print && printers);
  EXPECT_EQ(print->shortcut, std::optional<std::string_view>("Cmd+P"));
  EXPECT_TRUE(print->changes_state);
  EXPECT_FALSE(print->edits_document);
  EXPECT_FALSE(printers->changes_state);
  EXPECT_TRUE(printers->menu.empty());
  EXPECT_EQ(printers->params, "{} \u2192 {printers: [names], default}");
}

TEST_F(PrintCommands, DryRunReportsTheJobAndRunsNothing) {
  // An lp that would leave a trace: a dry run must not start it.
  stub("lp", R"(/usr/bin/touch "$D/ran")");
  struct Case {
    const char* params;
    const char* printer;
    const char* copies;
    const char* pages;
    const char* command_start;
  };
  // A copy count outside 1 to 999 is brought to the nearer bound: 0 and -3 give 1, 5000 gives 999.
  // `pages` is the number of pages printed, so leaving it out gives 3 and the selection "2" gives
  // 1. The first command text ends in `]` and so pins the whole argument list, with no `-d` when
  // no printer is named; the others stop after the copy count.
  const Case cases[] = {
      {R"({"dryRun": true})", "null", "1", "3",
       R"(["lp","-n","1","-t","","-o","collate=true","-o","print-scaling=auto-fit"])"},
      {R"({"printer": "office", "copies": 2, "dryRun": true})", "\"office\"", "2", "3", R"(["lp","-d","office","-n","2",)"},
      {R"({"copies": 0, "dryRun": true})", "null", "1", "3", R"(["lp","-n","1",)"},
      {R"({"copies": -3, "dryRun": true})", "null", "1", "3", R"(["lp","-n","1",)"},
      {R"({"copies": 5000, "dryRun": true})", "null", "999", "3", R"(["lp","-n","999",)"},
      {R"({"pages": "2", "dryRun": true})", "null", "1", "1", R"(["lp","-n","1",)"},
  };
  // A number out of range is clamped, but a value of the wrong type is refused, even in a dry run.
  // The text compared ends at the backtick that opens the rest of the message.
  for (const char* params : {R"({"copies": "2", "dryRun": true})", R"({"printer": 4, "dryRun": true})"}) {
    auto r = run("file.print", params);
    ASSERT_FALSE(r) << params;
    EXPECT_TRUE(r.error().display().starts_with("invalid parameters for `file.print`: `")) << r.error().display();
  }
  for (const Case& c : cases) {
    auto r = run("file.print", c.params);
    ASSERT_TRUE(r) << c.params << ": " << r.error().display();
    EXPECT_EQ(compact(*r->find("printer")), c.printer) << c.params;
    EXPECT_EQ(compact(*r->find("copies")), c.copies) << c.params;
    EXPECT_EQ(compact(*r->find("pages")), c.pages) << c.params;
    EXPECT_TRUE(compact(*r->find("command")).starts_with(c.command_start)) << compact(*r->find("command"));
    // The size is reported although nothing is sent. A missing or non-integer count falls back to
    // 0 and fails here too.
    EXPECT_GT(r->find("bytes")->get_u64().value_or(0), 1000u);
  }
  // One check after both loops covers the refused calls as well as the accepted ones.
  EXPECT_FALSE(fs::exists(dir_ / "ran"));
}

TEST_F(PrintCommands, SubmitsThePdfOrReportsTheSpooler) {
  // The stub copies its standard input to a file, which is how the test sees the exact bytes
  // handed to lp.
  stub("lp", R"sh(/bin/cat > "$D/job"; echo "request id is lab-3 (0 file(s))")sh");
  auto r = run("file.print", R"({"printer": "lab"})");
  ASSERT_TRUE(r) << r.error().display();
  std::ifstream in(dir_ / "job", std::ios::binary);
  const std::string job{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(job.starts_with("%PDF-"));
  EXPECT_EQ(r->find("bytes")->get_u64(), job.size());

  struct Case {
    const char* name;
    const char* lp;  // nullptr: not installed
    const char* params;
    std::string want;
  };
  // The refusing stub drains its input before it exits with 1, so the failure under test is the
  // exit status and not a broken pipe. The last two cases fail over the page selection before lp
  // is started, which the missing `ran` file shows. A bad range is reported under
  // `file.exportPdf`, although `file.print` was called.
  const Case cases[] = {
      {"refused", "/bin/cat >/dev/null; exit 1", "{}", "invalid parameters for `file.print`: the print job was refused"},
      {"not installed", nullptr, "{}",
       "invalid parameters for `file.print`: the print spooler is not available: No such file or directory (os error 2)"},
      {"nothing selected", "/usr/bin/touch \"$D/ran\"", R"({"pages": []})", "nothing to export (no pages selected)"},
      {"bad range", "/usr/bin/touch \"$D/ran\"", R"({"pages": "3-1"})",
       "invalid parameters for `file.exportPdf`: bad page range `3-1`"},
  };
  for (const Case& c : cases) {
    // The stub of the previous case would otherwise still be found, and "not installed" would run
    // the refusing one. Removing a file that is absent is no error.
    fs::remove(dir_ / "lp");
    if (c.lp) stub("lp", c.lp);
    auto failed = run("file.print", c.params);
    ASSERT_FALSE(failed) << c.name;
    EXPECT_EQ(failed.error().display(), c.want) << c.name;
  }
  EXPECT_FALSE(fs::exists(dir_ / "ran"));
}

TEST_F(PrintCommands, PrintersListTheSpoolersDestinations) {
  // With no lpstat stub in place yet, the answer is an empty list and a null default, not a
  // failure.
  auto none = run("file.printers", "{}");
  ASSERT_TRUE(none);
  EXPECT_EQ(compact(*none), R"({"default":null,"printers":[]})");
  // The stub answers by its joined arguments: `-p -d` gives two printers and the default, `-e`
  // gives three names in another order.
  stub("lpstat", R"(case "$*" in
  "-p -d") printf 'printer office is idle.\nprinter lab is idle.\nsystem default destination: lab\n' ;;
  "-e") printf 'lab\noffice\nremote\n' ;;
esac)");
  auto r = run("file.printers", "{}");
  ASSERT_TRUE(r);
  // The `-p` names come first in their own order, then those only `-e` knows. So office and lab
  // are not repeated, and remote is added at the end.
  EXPECT_EQ(compact(*r), R"({"default":"lab","printers":["office","lab","remote"]})");
}

TEST_F(PrintCommands, BookletTypesAndSpace) {
  struct Case {
    const char* params;
    std::uint64_t sheets;  // 0: the error below
    const char* error;
  };
  // Three letter pages: saddle stitch fills one sheet (2 sides), two-up
  // takes 2 sides as well, so the page width tells them apart.
  const Case cases[] = {
      {R"({})", 2, ""},
      {R"({"type": 3, "spaceBetween": 12})", 0, "invalid parameters for `file.printBooklet`: `type` must be a string"},
      {R"({"spaceBetween": "12"})", 0, "invalid parameters for `file.printBooklet`: `spaceBetween` must be a number"},
      {R"({"spaceBetween": 0})", 2, ""},
      {R"({"type": "twoUp", "spaceBetween": 10})", 2, ""},
      {R"({"type": "twoUpConsecutive", "spaceBetween": 10})", 2, ""},
      {R"({"type": "SaddleStitch"})", 0,
       "invalid parameters for `file.printBooklet`: unknown type `SaddleStitch` (saddleStitch, twoUpConsecutive)"},
      {R"({"spaceBetween": -5})", 2, ""},
  };
  // Only successful cases are kept, so the indices below skip the refused ones: 0 is the plain
  // call, 1 space 0, 2 `twoUp`, 3 `twoUpConsecutive`, 4 space -5.
  std::vector<std::string> pdfs;
  for (const Case& c : cases) {
    auto r = run("file.printBooklet", c.params);
    if (c.sheets == 0) {
      ASSERT_FALSE(r) << c.params;
      EXPECT_EQ(r.error().display(), c.error);
      continue;
    }
    ASSERT_TRUE(r) << c.params << ": " << r.error().display();
    EXPECT_EQ(r->find("sheets")->get_u64(), c.sheets);
    EXPECT_TRUE(r->find("warnings")->is_array());
    const auto bytes = engine::decode_base64(*r->find("base64")->get_string());
    EXPECT_EQ(r->find("bytes")->get_u64(), bytes.size());
    pdfs.emplace_back(bytes.begin(), bytes.end());
  }
  ASSERT_EQ(pdfs.size(), 5u);
  EXPECT_NE(pdfs[1].find("/MediaBox[0 0 1224 792]"), std::string::npos);  // no space between
  EXPECT_NE(pdfs[4].find("/MediaBox[0 0 1224 792]"), std::string::npos);  // a negative space is none
  // Two letter pages of 612 pt side by side make 1224, and the space of 10 between them makes
  // 1234.
  EXPECT_NE(pdfs[2].find("/MediaBox[0 0 1234 792]"), std::string::npos);
  // The two spellings of two-up make the same pages.
  EXPECT_EQ(pdfs[2].substr(0, pdfs[2].find("/CreationDate")), pdfs[3].substr(0, pdfs[3].find("/CreationDate")));
}

// With a path the booklet goes to its file as it is made, and the file is
// the one the answer carries without a path, byte for byte; a write the
// file system refuses midway fails the call with the file's name and
// leaves the old file, with no temporary beside it.
TEST_F(PrintCommands, ABookletWrittenAsItIsMadeIsTheOneMadeInMemory) {
  auto in_memory = run("file.printBooklet", "{}");
  ASSERT_TRUE(in_memory) << in_memory.error().display();
  const auto made = engine::decode_base64(*in_memory->find("base64")->get_string());
  const std::string expected(made.begin(), made.end());

  const fs::path dir = fs::temp_directory_path() / ("qw_booklet_streamed-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "booklet.pdf").string();
  // Building the object through the JSON writer escapes whatever characters the temporary path
  // holds.
  const std::string params = compact(json::Value::object({{"path", path}}));
  auto to_file = run("file.printBooklet", params);
  ASSERT_TRUE(to_file) << to_file.error().display();
  EXPECT_EQ(to_file->find("sheets")->get_u64(), 2u);
  EXPECT_EQ(*to_file->find("path")->get_string(), path);
  EXPECT_EQ(to_file->find("base64"), nullptr);
  std::ifstream in(path, std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(to_file->find("bytes")->get_u64(), written.size());
  EXPECT_TRUE(written == expected) << "the file is the one made in memory";

  struct rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  // Half the finished size makes the write fail partway through. Only the soft limit is lowered,
  // because an unprivileged process could not raise the hard limit again.
  const struct rlimit small {written.size() / 2, limit.rlim_max};
  // By default SIGXFSZ ends the process; when it is ignored, the write past the limit returns an
  // error instead.
  const auto signal_was = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The limit and the signal handler belong to the whole process, so both are put back before any
  // assertion can leave the test.
  auto stopped = run("file.printBooklet", params);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, signal_was);
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(stopped.error().display().starts_with(path + ": ")) << stopped.error().display();
  EXPECT_EQ(fs::file_size(path), written.size()) << "the old file stays";
  // The one entry left is booklet.pdf itself, written by the first call.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1) << "no temporary is left";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qw::commands
