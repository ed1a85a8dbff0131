#include "qw/print/print.hpp"

#include "qw/base/testing/tools.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <system_error>

namespace qw::print {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

TEST(LpArguments, StandardOptionsInOrder) {
  PrintJob bare;
  bare.copy_count = 0;
  bare.collate = false;
  bare.fit_to_page = false;
  EXPECT_EQ(lp_arguments(bare), (Args{"-n", "1", "-t", "", "-o", "collate=false", "-o", "fit-to-page=false"}));

  PrintJob full;
  full.destination = "office";
  full.copy_count = 1000;
  full.job_title = "Brochure";
  full.sides = Sides::TwoSidedShortEdge;
  full.monochrome = true;
  EXPECT_EQ(lp_arguments(full),
            (Args{"-d", "office", "-n", "999", "-t", "Brochure", "-o", "collate=true", "-o",
                  "sides=two-sided-short-edge", "-o", "print-color-mode=monochrome", "-o", "print-scaling=auto-fit"}));
  full.copy_count = 999;
  EXPECT_EQ(lp_arguments(full)[3], "999");
}

TEST(LpArguments, ExtraOptionsAreFiltered) {
  PrintJob job;
  job.extra_options = {{"media", "A4"},
                       {"PageSize", "A4"},
                       {"Duplex", "None"},
                       {"job-sheets", "a b"},
                       {"uri", "http://x/y"},
                       {std::string(65, 'k'), "1"},
                       {"k", ""},
                       {"a=b", "c"},
                       {"quote", "\"x\""},
                       {"orientation-requested", "4"}};
  const Args args = lp_arguments(job);
  const Args tail(args.end() - 4, args.end());
  EXPECT_EQ(tail, (Args{"-o", "media=A4", "-o", "orientation-requested=4"}));
  EXPECT_EQ(args.size(), 12u);
}

TEST(PrinterList, ParsesBothOutputs) {
  struct Case {
    const char* name;
    std::string_view first;
    std::optional<std::string_view> second;
    std::vector<PrinterEntry> want;
  };
  const Case cases[] = {
      {"default and extra names",
       "printer office is idle.  enabled since Mon\r\nprinter lab disabled since Tue -\n\treason unknown\n"
       "system default destination: lab\n",
       "lab\noffice\nremote\n",
       {{"office", false}, {"lab", true}, {"remote", false}}},
      {"no default line", "printer office is idle.\nprinter lab is idle.\n", std::nullopt,
       {{"office", false}, {"lab", false}}},
      {"first output repeats a name", "printer a is idle.\nprinter a is idle.\nprinter \n", "a\n\n  b  \nb\n",
       {{"a", false}, {"a", false}, {"b", false}}},
      {"no destinations", "no system default destination\n", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_printer_list(c.first, c.second), c.want) << c.name;
}

// Spooler stubs in a private folder that is the whole search path.
class Spooler : public ::testing::Test {
 protected:
  void SetUp() override {
    stubs_.emplace("qw_print_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_");
    dir_ = stubs_->dir();
  }
  void TearDown() override { stubs_.reset(); }
  void stub(const std::string& name, const std::string& body) { stubs_->stub(name, body); }
  std::string read(const std::string& name) { return stubs_->read(name); }
  std::optional<qw::testing::StubPath> stubs_;
  fs::path dir_;
};

std::vector<std::uint8_t> job_bytes(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  std::mt19937 gen(7);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(gen());
  return bytes;
}

TEST_F(Spooler, JobReachesLpOnStandardInput) {
  stub("lp", R"(for a in "$@"; do printf '%s|' "$a"; done > "$D/args"
/bin/cat > "$D/job"
echo "request id is office-12 (0 file(s))  ")");
  PrintJob job;
  job.destination = "office";
  job.job_title = "My doc";
  const std::vector<std::uint8_t> pdf = job_bytes(300000);
  auto r = print_pdf(job, pdf);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(*r, "request id is office-12");
  EXPECT_EQ(read("args"), "-d|office|-n|1|-t|My doc|-o|collate=true|-o|print-scaling=auto-fit|");
  EXPECT_EQ(read("job"), std::string(pdf.begin(), pdf.end()));
}

TEST_F(Spooler, FailuresBecomeMessages) {
  struct Case {
    const char* name;
    const char* lp;  // nullptr: no lp at all
    std::size_t job_size;
    std::string want_prefix;
  };
  const Case cases[] = {
      {"refused without a message", "/bin/cat > /dev/null; exit 1", 10, "the print job was refused"},
      {"refusal message", "/bin/cat > /dev/null; echo ' lp: The printer or class does not exist. ' >&2; exit 1", 10,
       "lp: The printer or class does not exist."},
      {"killed by a signal", "kill -9 $$", 10, "the print job was refused"},
      {"not installed", nullptr, 10, "the print spooler is not available: No such file or directory (os error 2)"},
      // The stub ends without reading: the job can't be delivered, which is
      // not success even though lp said 0.
      {"never reads its input", "echo 'request id is x-1 (0 file(s))'", 4 << 20,
       "the print job could not be sent to the spooler: Broken pipe (os error 32)"},
      {"never reads and refuses", "echo busy >&2; exit 3", 4 << 20, "busy"},
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "lp");
    if (c.lp != nullptr) stub("lp", c.lp);
    auto r = print_pdf(PrintJob{}, job_bytes(c.job_size));
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().message.substr(0, c.want_prefix.size()), c.want_prefix) << c.name << ": " << r.error().message;
    if (c.want_prefix.find("os error") == std::string::npos) {
      EXPECT_EQ(r.error().message, c.want_prefix) << c.name;
    }
  }
}

TEST_F(Spooler, LargeJobAgainstStubFloodingItsOutput) {
  // The stub writes 8 MB to each output before it reads a byte: a service
  // that wrote the job before draining would wait for ever.
  stub("lp", R"(/usr/bin/head -c 8000000 /dev/zero
/usr/bin/head -c 8000000 /dev/zero >&2
/bin/cat > "$D/job"
/usr/bin/head -c 8000000 /dev/zero)");
  const std::vector<std::uint8_t> pdf = job_bytes(50u << 20);
  auto r = print_pdf(PrintJob{}, pdf);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(fs::file_size(dir_ / "job"), pdf.size());
  EXPECT_TRUE(read("job") == std::string(pdf.begin(), pdf.end()));
}

TEST_F(Spooler, PrinterListFromLpstat) {
  // Only the untranslated English output is understood, so the stub answers
  // only when it is asked for it.
  stub("lpstat", R"([ "$LC_ALL" = C ] && [ "$LANG" = C ] && [ "$SOFTWARE" = Wright ] || exit 1
case "$*" in
  "-p -d") printf 'printer office is idle.\nprinter lab is idle.\nsystem default destination: lab\n' ;;
  "-e") printf 'lab\noffice\nremote\n' ;;
esac)");
  EXPECT_EQ(list_printers(), (std::vector<PrinterEntry>{{"office", false}, {"lab", true}, {"remote", false}}));
  fs::remove(dir_ / "lpstat");
  EXPECT_TRUE(list_printers().empty());
}

}  // namespace
}  // namespace qw::print

namespace qw::print {
namespace {

// A private CUPS scheduler on a loopback port with one queue whose backend
// keeps each job in a file. Skipped where cupsd is not installed or can't
// run as root here.
class PrivateCups : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("/usr/sbin/cupsd") || ::geteuid() != 0) GTEST_SKIP() << "no cupsd to run";
    dir_ = fs::temp_directory_path() / ("qw_cups_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    for (const char* d : {"spool", "tmp", "cache", "state", "out", "serverbin/backend"}) fs::create_directories(dir_ / d);
    fs::permissions(dir_ / "out", fs::perms::all);
    fs::permissions(dir_ / "tmp", fs::perms::all);
    fs::create_directory_symlink("/usr/lib/cups/daemon", dir_ / "serverbin/daemon");
    fs::create_directory_symlink("/usr/lib/cups/filter", dir_ / "serverbin/filter");
    const fs::path backend = dir_ / "serverbin/backend/keep";
    std::ofstream(backend) << "#!/bin/sh\n"
                              "[ $# -eq 0 ] && { echo 'direct keep \"Unknown\" \"Keep job\"'; exit 0; }\n"
                              "out=${DEVICE_URI#keep:}\n"
                              "if [ -n \"$6\" ]; then cat \"$6\" > \"$out\"; else cat > \"$out\"; fi\n";
    fs::permissions(backend, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    const int port = 20000 + ::getpid() % 20000;
    server_ = "127.0.0.1:" + std::to_string(port);
    std::ofstream(dir_ / "cupsd.conf") << "Listen " << server_
                                       << "\nLogLevel warn\nDefaultAuthType None\nWebInterface No\nBrowsing No\n"
                                          "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                          "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    const std::string d = dir_.string();
    std::ofstream(dir_ / "cups-files.conf") << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\nTempDir " << d
                                            << "/tmp\nCacheDir " << d << "/cache\nStateDir " << d << "/state\nErrorLog "
                                            << d << "/error_log\nAccessLog " << d << "/access_log\nPageLog " << d
                                            << "/page_log\nSandboxing Relaxed\nServerBin " << d << "/serverbin\n"
                                            << "DataDir /usr/share/cups\n";
    // The scheduler is this process's own child, waited for at the end: a
    // number the test signals is then never another process's, as a
    // scheduler that ended early and was reaped elsewhere would leave it.
    const std::string conf = d + "/cupsd.conf", files = d + "/cups-files.conf";
    scheduler_ = ::fork();
    ASSERT_GE(scheduler_, 0) << "fork: " << std::strerror(errno);
    if (scheduler_ == 0) {
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setenv("CUPS_SERVER", server_.c_str(), 1);
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
      up = std::system("lpstat -r 2>/dev/null | grep -q 'scheduler is running'") == 0;
      if (!up) ::usleep(100000);
    }
    ASSERT_TRUE(up) << "cupsd did not start\n" << log();
    const std::string add = "lpadmin -p keepq -E -v 'keep:" + d + "/out/job.pdf' -m raw 2>/dev/null && lpadmin -d keepq && "
                            "lpadmin -p otherq -E -v 'keep:" + d + "/out/other.pdf' -m raw 2>/dev/null";
    ASSERT_EQ(std::system(add.c_str()), 0) << log();
  }
  // The scheduler's own log, shown when a step fails.
  std::string log() const {
    std::ifstream in(dir_ / "error_log");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void TearDown() override {
    if (dir_.empty()) return;
    if (scheduler_ > 0) {
      // The scheduler writes its state files as it stops: wait until it has
      // gone before the folder is removed under it.
      ::kill(scheduler_, SIGTERM);
      bool gone = false;
      for (int i = 0; i < 100 && !gone; ++i) {
        gone = ::waitpid(scheduler_, nullptr, WNOHANG) != 0;
        if (!gone) ::usleep(50000);
      }
      if (!gone) {
        ::kill(scheduler_, SIGKILL);
        ::waitpid(scheduler_, nullptr, 0);
      }
    }
    ::unsetenv("CUPS_SERVER");
    std::error_code ec;
    for (int i = 0; i < 20; ++i) {
      fs::remove_all(dir_, ec);
      if (!ec) break;
      ::usleep(50000);
    }
  }
  fs::path dir_;
  pid_t scheduler_ = -1;
  std::string server_;
};

TEST_F(PrivateCups, QueueKeepsTheJobAndListsItsPrinters) {
  const std::vector<std::uint8_t> pdf = job_bytes(2u << 20);
  PrintJob job;
  job.destination = "keepq";
  job.job_title = "Spring issue";
  auto r = print_pdf(job, pdf);
  ASSERT_TRUE(r) << r.error().message << "\n" << log();
  EXPECT_TRUE(r->starts_with("request id is keepq-")) << *r;
  EXPECT_FALSE(r->ends_with(")")) << *r;
  const fs::path out = dir_ / "out/job.pdf";
  for (int i = 0; i < 100 && !(fs::exists(out) && fs::file_size(out) == pdf.size()); ++i) ::usleep(100000);
  std::ifstream in(out, std::ios::binary);
  const std::string kept{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(kept == std::string(pdf.begin(), pdf.end())) << kept.size() << "\n" << log();

  // The list is what lpstat -p -d says, in its order, with its default.
  std::string listed;
  for (const PrinterEntry& e : list_printers()) listed += e.printer_name + (e.is_default ? "*" : "") + " ";
  EXPECT_EQ(listed, "keepq* otherq ") << log();
  job.destination = "nowhere";
  auto refused = print_pdf(job, pdf);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "lp: Error - The printer or class does not exist.");
}

}  // namespace
}  // namespace qw::print
