/*
 * Checks the desktop logger from line formatting to the log file on disk, comparing whole strings,
 * which works because a fixed clock stamps every record with the same time. Lines logged before a
 * file is open are held in memory, and opening the file writes them out ahead of new records. The
 * file tests each work in a temporary folder that they remove at the end. The last test is
 * different: it touches the process-wide logger, so its result depends on what ran earlier in the
 * process.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

#include "control_fixture.hpp"
#include "qw/desktop/app/logger.hpp"

namespace qw::desktop {
namespace {

using namespace std::chrono_literals;
using test::make_temp_folder;
using test::read_file;

// 2026-03-01T09:14:03.207Z
const std::chrono::system_clock::time_point kMorning{std::chrono::milliseconds(1772356443207)};

// An echo descriptor of -1 keeps test output off standard error; a test that wants the echo sets
// its own descriptor afterwards.
DesktopLogger::Options quiet(std::string_view filter = log::kDefaultFilter) {
  DesktopLogger::Options o;
  o.filter = log::parse_log_filter(filter);
  o.echo_fd = -1;
  o.clock = [] { return kMorning; };
  return o;
}

TEST(Logger, LineFormat) {
  EXPECT_EQ(format_log_line(kMorning, log::Level::info, "main", "quirewright", "Omvex Rodove 0.8.0"),
            "2026-03-01T09:14:03.207Z INFO  [main] quirewright: Omvex Rodove 0.8.0\n");
  // A message that already ends in a newline gets no extra one: two go in and two come out.
  EXPECT_EQ(format_log_line(kMorning, log::Level::error, "?", "t", "two\n\n"),
            "2026-03-01T09:14:03.207Z ERROR [?] t: two\n\n");
  EXPECT_EQ(format_log_line(kMorning, log::Level::warn, "x", "t", "m"), "2026-03-01T09:14:03.207Z WARN  [x] t: m\n");
  // Times before 1970 are clamped to the epoch instead of printing a negative date.
  EXPECT_EQ(format_log_timestamp(std::chrono::system_clock::time_point(-5s)), "1970-01-01T00:00:00.000Z");
  // A leap day, with 59 ms padded to three digits as .059.
  EXPECT_EQ(format_log_timestamp(std::chrono::system_clock::time_point(951782400s + 59ms)),
            "2000-02-29T00:00:00.059Z");
}

TEST(Logger, EchoesEveryLineAndLabelsThreads) {
  int pipe_fds[2];
  // Non-blocking, so that if nothing was echoed the read below returns -1 and fails the test
  // instead of hanging.
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK), 0);
  DesktopLogger::Options o = quiet();
  o.echo_fd = pipe_fds[1];
  DesktopLogger logger(o);
  logger.log(log::Level::info, "quirewright::gpu", "from main");
  logger.log(log::Level::info, "wgpu_core", "filtered out");
  // Joining each thread before the next step fixes the order of the lines and has them all in the
  // pipe before the single read.
  std::thread([&] {
    log::set_thread_name("quirewright-render");
    logger.log(log::Level::warn, "quirewright_render", "from the worker");
  }).join();
  std::thread([&] { logger.log(log::Level::warn, "x", "unnamed"); }).join();
  char buffer[4096];
  ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)),
            "2026-03-01T09:14:03.207Z INFO  [main] quirewright::gpu: from main\n"
            "2026-03-01T09:14:03.207Z WARN  [quirewright-render] quirewright_render: from the worker\n"
            "2026-03-01T09:14:03.207Z WARN  [?] x: unnamed\n");
  // Four calls, three held: the filtered record is neither echoed nor kept.
  EXPECT_EQ(logger.held_lines(), 3u);
}

TEST(Logger, HeldLinesGoFirstIntoTheFile) {
  auto folder = make_temp_folder("qw-logs");
  DesktopLogger logger(quiet());
  // 600 lines against room for 512 leaves 88 dropped. The earliest are the ones kept, "early 0" to
  // "early 511".
  for (int i = 0; i < 600; ++i) logger.log(log::Level::warn, "quirewright", fmt::format("early {}", i));
  EXPECT_EQ(logger.held_lines(), 512u);
  EXPECT_EQ(logger.dropped_lines(), 88u);
  auto path = logger.open_log_file(folder / "logs");
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(*path, folder / "logs" / "quirewright.log");
  logger.log(log::Level::info, "quirewright", "after");
  // The logger is still alive here, so lines must reach the file without waiting for its
  // destructor.
  std::string text = read_file(*path);
  std::string expected;
  for (int i = 0; i < 512; ++i)
    expected += format_log_line(kMorning, log::Level::warn, "main", "quirewright", fmt::format("early {}", i));
  expected += "88 earlier log lines were dropped before the log file was opened\n";
  expected += format_log_line(kMorning, log::Level::info, "main", "quirewright", "after");
  EXPECT_EQ(text, expected);
  EXPECT_EQ(logger.held_lines(), 0u);
  EXPECT_EQ(logger.dropped_lines(), 0u);
  std::filesystem::remove_all(folder);
}

TEST(Logger, EachStartShiftsTheOlderLogs) {
  auto folder = make_temp_folder("qw-logs");
  const auto logs = folder / "logs";
  // Each logger is destroyed before the next run opens the folder. With three files kept, run 4
  // pushes run 1 out.
  for (int run = 1; run <= 4; ++run) {
    DesktopLogger logger(quiet());
    ASSERT_TRUE(logger.open_log_file(logs));
    logger.log(log::Level::warn, "quirewright", fmt::format("run {}", run));
  }
  auto holds = [&](const char* name, int run) {
    return read_file(logs / name).find(fmt::format("run {}\n", run)) != std::string::npos;
  };
  EXPECT_TRUE(holds("quirewright.log", 4));
  EXPECT_TRUE(holds("quirewright.1.log", 3));
  EXPECT_TRUE(holds("quirewright.2.log", 2));
  EXPECT_FALSE(std::filesystem::exists(logs / "quirewright.3.log"));
  std::filesystem::remove_all(folder);
}

TEST(Logger, ByteLimitEndsTheFileWithANote) {
  auto folder = make_temp_folder("qw-logs");
  DesktopLogger::Options o = quiet();
  const std::string line = format_log_line(kMorning, log::Level::warn, "main", "quirewright", "0123456789");
  // Room for three lines and 5 bytes: the fourth is left out whole, not cut, and the note appears
  // once although three records are refused.
  o.byte_limit = 3 * line.size() + 5;
  DesktopLogger logger(o);
  auto path = logger.open_log_file(folder / "logs");
  ASSERT_TRUE(path);
  for (int i = 0; i < 6; ++i) logger.log(log::Level::warn, "quirewright", "0123456789");
  EXPECT_EQ(read_file(*path), line + line + line +
                                  fmt::format("log file reached {} bytes; later records go to standard error only\n",
                                              o.byte_limit));
  std::filesystem::remove_all(folder);
  EXPECT_EQ(kLogByteLimit, 16777216u);
}

TEST(Logger, FolderThatCannotBeMadeLeavesTheLinesHeld) {
  auto folder = make_temp_folder("qw-logs");
  { std::ofstream(folder / "logs") << "a file"; }
  // A plain file already has the folder's name, so the directory cannot be created.
  DesktopLogger logger(quiet());
  logger.log(log::Level::warn, "quirewright", "kept");
  auto path = logger.open_log_file(folder / "logs");
  ASSERT_FALSE(path);
  EXPECT_TRUE(path.error().starts_with((folder / "logs").string() + ": ")) << path.error();
  EXPECT_EQ(logger.held_lines(), 1u);
  std::filesystem::remove_all(folder);
}

TEST(Logger, InstalledOnce) {
  DesktopLogger* first = init_logging();
  // Null here means logging was already installed in this process, so only the second call's
  // result is certain.
  if (first) {
    EXPECT_EQ(log::max_level(), first->filter().max_level());
  }
  EXPECT_EQ(init_logging(), nullptr);
}

}  // namespace
}  // namespace qw::desktop
