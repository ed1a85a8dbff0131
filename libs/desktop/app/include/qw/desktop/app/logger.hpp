#pragma once
// The desktop program's logger behind the logging facade (qw/base/log.hpp).
//
// Each record that passes the filter (QUIREWRIGHT_LOG, default
// "warn,quirewright*=info") becomes one line
//   2026-03-01T09:14:03.207Z INFO  [main] quirewright: message
// (UTC time to the millisecond, the level padded to five characters, the
// thread's label, the target), which goes to standard error and to the log
// file. Until the file is open the first 512 lines are held in memory and
// later ones counted; opening the file writes them first, then a note of
// how many were dropped. The file takes at most 16 MiB a run: past that a
// last line says so and later lines go to standard error only. A write
// failure closes the file without a message.
//
// The file is logs/quirewright.log in the configuration folder; each start
// shifts quirewright.1.log to quirewright.2.log and the last run's log to
// quirewright.1.log.
//
//   DesktopLogger* logger = init_logging();        // first thing in main
//   ...
//   if (logger && config) open_log_file(*logger, *config / "logs");
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/log.hpp"
#include "qw/base/result.hpp"

namespace qw::desktop {

inline constexpr std::size_t kEarlyLogLines = 512;
inline constexpr std::uint64_t kLogByteLimit = 16777216;
inline constexpr std::string_view kLogFileName = "quirewright.log";

// "2026-03-01T09:14:03.207Z"; a time before 1970 gives the first instant of 1970.
std::string format_log_timestamp(std::chrono::system_clock::time_point t);
// One line with its line feed; one line feed ending the message is dropped.
std::string format_log_line(std::chrono::system_clock::time_point t, log::Level level, std::string_view thread,
                            std::string_view target, std::string_view message);

class DesktopLogger final : public log::Logger {
 public:
  struct Options {
    log::LogFilter filter;
    // Standard error, or another descriptor (tests); -1 for none.
    int echo_fd = 2;
    std::uint64_t byte_limit = kLogByteLimit;
    std::function<std::chrono::system_clock::time_point()> clock = [] { return std::chrono::system_clock::now(); };
  };

  explicit DesktopLogger(Options options);
  ~DesktopLogger() override;

  bool enabled(log::Level level, std::string_view target) const override;
  void log(log::Level level, std::string_view target, std::string_view message) override;

  // Creates the folder, shifts the older logs, opens a fresh log file and
  // writes the held lines into it; the file's path, or
  // "<folder>: <system error>" with nothing changed.
  Result<std::filesystem::path, std::string> open_log_file(const std::filesystem::path& logs);

  const log::LogFilter& filter() const { return filter_; }
  std::size_t held_lines() const;
  std::uint64_t dropped_lines() const;

 private:
  void write_log_line(std::string_view line);  // with lock_ held

  const log::LogFilter filter_;
  const int echo_fd_;
  const std::function<std::chrono::system_clock::time_point()> clock_;
  mutable std::mutex lock_;
  std::vector<std::string> early_lines_;
  std::uint64_t dropped_lines_ = 0;
  std::uint64_t bytes_written_ = 0;
  const std::uint64_t byte_limit_;
  int file_ = -1;
  bool stopped_ = false;
};

// Reads the filter, installs the process's logger and sets the facade's
// most verbose level; none when a logger was installed already.
DesktopLogger* init_logging();
Result<std::filesystem::path, std::string> open_log_file(DesktopLogger& logger, const std::filesystem::path& logs);

}  // namespace qw::desktop
